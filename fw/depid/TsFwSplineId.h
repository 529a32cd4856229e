#pragma once
// A curve id of a B-spline edge that keeps the curve of its last compute, so
// that sketch geometry projected from the edge reads it without recomputing.
#include "depid/TsFwCurveId.h"

#include <gkr/geometry.h>

#include <memory>

class TsFwSplineId : public TsFwCurveId {
    FW_DECLARE_DATABASE_MEMBERS(TsFwSplineId);

    TsFwSplineId() = default;
    TsFwSplineId(const DbRef__TsFwBodyId& bodyId, EDGE* edge) : TsFwCurveId(bodyId, edge) {}
    ~TsFwSplineId() override = default;

    // The curve of the last compute when it found a B-spline (status 0), else
    // null with that compute's status; 5103 when excluded.
    using TsFwCurveId::getTarget;
    Fw::Status getTarget(const intcurve*& spline) const;
    Fw::Status status() const { return mStatus; }

    using TsFwDepId::dwgInFields;
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer, const TsFwVersion& version) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;
    Fw::Status compute(const TsFwComputeContext& ctx) override;
    Fw::Status transformBy(const TsGeMatrix3d& xform) override;

protected:
    void copyReplicaFields(const TsFwDepId& source, DGrNodeResolveDb* resolver) override;

private:
    // Shared between copies: the cache is replaced, never changed in place.
    std::shared_ptr<const intcurve> mSpline;
    Fw::Status mStatus = FwDepId::eNotFound;
};
