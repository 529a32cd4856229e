/*
 * Ties geometry to a drawing entity by holding the entity's name. The name is filed for file and
 * undo filers, compared for equality, and exchanged for the clone's name when the owner is
 * replicated within a deep clone.
 */
#include "TsFwTdsID.h"

#include "app/TsFwEditorReactor.h"
#include "part/TsFwPart.h"

#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/TsDbIdMapping.h>
#include <tsdb/TsDbObjectId.h>
#include <tsme/TsMeTdsName.h>

FW_DEFINE_RUNTIME(TsFwTdsID, TsFwGeometryID);

TsFwTdsID& TsFwTdsID::operator=(const TsFwTdsID& other)
{
    tdsNameSet(other.mName, mName);
    return *this;
}

int TsFwTdsID::isEqual(const TsFwGeometryID& other) const
{
    const TsFwTdsID* tds = TsFwTdsID::cast(&other);
    return tds != nullptr && tdsNameEqual(tds->mName, mName) ? 1 : 0;
}

namespace {
// Writing and reading share this test, so other filers neither receive the name nor change it.
bool filesName(const TsDbDwgFiler* filer)
{
    return filer->filerType() == TsDb::kFileFiler || filer->filerType() == TsDb::kUndoFiler;
}
} // namespace

Tsrn::ErrorStatus TsFwTdsID::dwgOutFields(TsDbDwgFiler* filer) const
{
    if (filesName(filer))
        writeTdsName(filer, mName);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwTdsID::dwgInFields(TsDbDwgFiler* filer)
{
    if (filesName(filer))
        readTdsName(filer, mName);
    return filer->filerStatus();
}

// A source of another class, a null name or no deep clone in progress counts as success with an
// empty name.
int TsFwTdsID::replicateGeometryID(FwGeometryIdResolver*, TsFwGeometryID* source)
{
    const TsFwTdsID* from = TsFwTdsID::cast(source);
    if (from == nullptr || tdsNameNull(from->mName) || TsFwEditorReactor::dcInProgress() == 0) {
        tdsNameClear(mName);
        return 1;
    }
    // The entity's clone in the running deep clone: the one made already, or
    // made now when the entity itself was not selected.
    TdsName original = {from->mName[0], from->mName[1]};
    // The original was copied out first, so clearing is harmless even if source is this object.
    tdsNameClear(mName);
    return TsFwPart::cloneAndAddToMap(original, mName) == Tsrn::eOk ? 1 : 0;
}
