/*
 * Carries a packed instance id on a graph edge and takes it along when the edge is copied, printed
 * or filed. The overrides run the base class first and handle the id after it, so the id follows
 * the base data in a record.
 */
#include "TsFwDepEdgePatternInstance.h"

#include <tsme/TsMeStatus.h>
#include <tsme/TsMeWriteAccess.h>

#include <cstdio>

FW_DEFINE_DATABASE(TsFwDepEdgePatternInstance, TsFwDepEdge, "DEPEDGEPATTERNINSTANCE");

TsFwDepEdgePatternInstance::TsFwDepEdgePatternInstance() = default;
TsFwDepEdgePatternInstance::TsFwDepEdgePatternInstance(std::uint32_t instanceId) : mInstanceId(instanceId) {}
TsFwDepEdgePatternInstance::~TsFwDepEdgePatternInstance() = default;

void TsFwDepEdgePatternInstance::setInstanceId(std::uint32_t id)
{
    // The object must be open for write before the field changes.
    assertWriteEnabled();
    mInstanceId = id;
}

int TsFwDepEdgePatternInstance::replicateNode(DGrNodeResolveDb* resolver, TsDbDatabase* db,
                                              DbRef<TsMeDGrNode>& out) const
{
    int st = TsFwDepEdge::replicateNode(resolver, db, out);
    if (st != TsMe::eOk)
        return st;
    // The clone is opened for write to receive the id; if it is not of this class, it stays as the
    // base class made it.
    TsMeWriteAccess access(out.id());
    if (auto* copy = TsFwDepEdgePatternInstance::cast(access.object()))
        copy->setInstanceId(mInstanceId);
    return st;
}

void TsFwDepEdgePatternInstance::printNodeSpecificData(std::string& out) const
{
    TsFwDepEdge::printNodeSpecificData(out);
    char buf[64];
    // The two 16-bit halves print apart: 0x00020005 shows as 2 and 5.
    std::snprintf(buf, sizeof buf, "......InstId:[%3d][%3d]", TsMeInstanceSchedule::highHalf(mInstanceId),
                  TsMeInstanceSchedule::lowHalf(mInstanceId));
    out += buf;
}

Tsrn::ErrorStatus TsFwDepEdgePatternInstance::dwgOutFields(TsDbDwgFiler* filer) const
{
    Tsrn::ErrorStatus es = TsFwDepEdge::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    filer->writeUInt32(mInstanceId);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwDepEdgePatternInstance::dwgInFields(TsDbDwgFiler* filer)
{
    Tsrn::ErrorStatus es = TsFwDepEdge::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    std::uint32_t id = 0;
    // A failed read keeps the id the edge already had.
    if (filer->readUInt32(&id) == Tsrn::eOk)
        mInstanceId = id;
    return filer->filerStatus();
}
