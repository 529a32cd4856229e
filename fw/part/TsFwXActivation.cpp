/*
 * Hides, shows and activates a part named only by its id. Each request goes through one gate that
 * opens the part for write or gives the status to return; the request then acts on the part,
 * closes it and translates the result.
 */
#include "TsFwXActivation.h"

#include "TsFwPart.h"
#include "TsFwXBody.h"

#include <tsme/DbRef.h>

FW_DEFINE_RUNTIME(TsFwXActivation, TsMeXActivation)

namespace {

// The part of the working database opened for write, or why not.
TsMe::Status openForChange(const TsDbObjectId& id, TsFwPart*& part)
{
    // Null unless the open is reached. On eOk the caller holds the part for write and must close
    // it.
    part = nullptr;
    // Tested first, since an unloaded part would also fail the next test and be reported as a
    // wrong object.
    if (DbRef<TsFwPart>(id).isUnloaded())
        return TsMe::eInUnloadedXref;
    if (!TsFwXBody().isInWorkingDatabase(id) || tsdbOpenObject(part, id, TsDb::kForWrite) != Tsrn::eOk)
        return TsMe::eWrongObject;
    return TsMe::eOk;
}

} // namespace

TsMe::Status TsFwXActivation::blank(const TsDbObjectId& id)
{
    TsFwPart* part = nullptr;
    const TsMe::Status st = openForChange(id, part);
    if (st != TsMe::eOk)
        return st;
    part->blank();
    part->close();
    return TsMe::eOk;
}

TsMe::Status TsFwXActivation::unblank(const TsDbObjectId& id)
{
    TsFwPart* part = nullptr;
    const TsMe::Status st = openForChange(id, part);
    if (st != TsMe::eOk)
        return st;
    part->unblank();
    part->close();
    return TsMe::eOk;
}

TsMe::Status TsFwXActivation::makeActive(const TsDbObjectId& id, const TsGeMatrix3d& xform, const TsDbObjectId& owner,
                                         int showFlag)
{
    TsFwPart* part = nullptr;
    const TsMe::Status st = openForChange(id, part);
    if (st != TsMe::eOk)
        return st;
    // The result is kept so that the part is closed on failure too.
    const Fw::Status fs = part->makeActive(xform, owner, showFlag, 0);
    part->close();
    return fs == Fw::eOk ? TsMe::eOk : TsMe::eFail;
}
