#pragma once
// Typed edge: a topology id (head) depends on one instance (tail) of a
// pattern or feature array. The instance id packs two 16-bit numbers.
#include "depmgr/TsFwDepEdge.h"

#include <tsme/TsMeInstanceSchedule.h>

#include <cstdint>

class TsFwDepEdgePatternInstance : public TsFwDepEdge {
    FW_DECLARE_DATABASE_MEMBERS(TsFwDepEdgePatternInstance);

    TsFwDepEdgePatternInstance();
    explicit TsFwDepEdgePatternInstance(std::uint32_t instanceId);
    ~TsFwDepEdgePatternInstance() override;
    EdgeType type() const override { return kPatternInstance; }

    std::uint32_t instanceId() const { return mInstanceId; }
    void setInstanceId(std::uint32_t id);

    int replicateNode(DGrNodeResolveDb* resolver, TsDbDatabase* db, DbRef<TsMeDGrNode>& out) const override;
    void printNodeSpecificData(std::string& out) const override;
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

private:
    std::uint32_t mInstanceId = TsMeInstanceSchedule::NullInstId;
};
