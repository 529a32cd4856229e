/*
 * Holds the shared id of no origin and the helpers that map an origin's node during replication
 * and file its reference. Writing and reading both go through filesOrigin, so they skip the same
 * filers and the stream stays in step.
 */
#include "TsFwGeometryID.h"

#include "depid/TsFwNullGeometryID.h"

#include <tsdb/TsDbDwgFiler.h>
#include <tsme/DGrNodeResolveDb.h>
#include <tsme/TsMeStatus.h>

FW_DEFINE_RUNTIME(TsFwGeometryID, TsRxObject);

const TsFwGeometryID& TsFwGeometryID::nullID()
{
    // Made on first use, gone when the module is unloaded.
    static const TsFwNullGeometryID kNull;
    return kNull;
}

int TsFwGeometryID::transferInputDepNode(DGrNodeResolveDb*) { return TsMe::eOk; }

namespace FwDepId {
TsDbObjectId mappedNode(DGrNodeResolveDb* resolver, const TsDbObjectId& node)
{
    if (resolver == nullptr || node.isNull())
        return TsDbObjectId();
    return resolver->refNewNode(DbRef<TsMeDGrNode>(node), 1).id();
}

namespace {
bool filesOrigin(const TsDbDwgFiler* filer)
{
    return filer->filerType() == TsDb::kFileFiler || filer->filerType() == TsDb::kUndoFiler;
}
} // namespace

Tsrn::ErrorStatus writeOriginRef(TsDbDwgFiler* filer, const TsDbObjectId& ref)
{
    if (filesOrigin(filer))
        filer->writeSoftPointerId(ref);
    return filer->filerStatus();
}

Tsrn::ErrorStatus readOriginRef(TsDbDwgFiler* filer, TsDbObjectId& ref)
{
    if (filesOrigin(filer)) {
        // Read into a local first, so a failed read leaves ref as it was; so does a filer that
        // carries no origin.
        TsDbObjectId read;
        if (filer->readObjectId(&read) == Tsrn::eOk)
            ref = read;
    }
    return filer->filerStatus();
}
} // namespace FwDepId
