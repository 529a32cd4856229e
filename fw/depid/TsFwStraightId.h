#pragma once
// A curve id of a straight edge that keeps the line of its last compute, so
// that a work axis on the edge reads it without recomputing. The line runs
// along the edge as seen from the first named face.
#include "depid/TsFwCurveId.h"

#include <gkr/geometry.h>

class TsFwStraightId : public TsFwCurveId {
    FW_DECLARE_DATABASE_MEMBERS(TsFwStraightId);

    TsFwStraightId() = default;
    TsFwStraightId(const DbRef__TsFwBodyId& bodyId, EDGE* edge) : TsFwCurveId(bodyId, edge) {}
    ~TsFwStraightId() override = default;

    // The line of the last compute that found one, and that compute's status
    // (5000 before any, or when the curve was not straight).
    const straight& cachedLine() const { return mLine; }
    Fw::Status status() const { return mStatus; }

    using TsFwDepId::dwgInFields;
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer, const TsFwVersion& version) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;
    Fw::Status compute(const TsFwComputeContext& ctx) override;
    Fw::Status transformBy(const TsGeMatrix3d& xform) override;

protected:
    void copyReplicaFields(const TsFwDepId& source, DGrNodeResolveDb* resolver) override;

private:
    straight mLine;
    Fw::Status mStatus = FwDepId::eNotFound;
};
