#pragma once
// The solver node of a spline that is not edited through a control polygon (a
// spline of the model). The solver gets the spline as a parametric curve (a
// record without a curve as a line from its start point towards its end
// point), so points can lie on it. The node never moves: the solver holds it,
// its moves are dropped and committing writes nothing.
#include "sketch/TsFwConstrainedGeometry.h"
#include "sketch/TsFwVirtualSpline.h"

class TsFwConstrainedSpline : public TsFwConstrainedGeometry {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwConstrainedSpline);

    TsFwConstrainedSpline() = default;
    explicit TsFwConstrainedSpline(const DbRef<TsFwVirtualSpline>& spline);

    int DCM_type() const override;
    int DCM_parametricLimits(double& start, double& end) const override;
    void DCM_evaluate(double t, double pt[2], double d1[2], double d2[2]) const override;
    int holdInSolver() const override { return 1; }
    // The record's own curve (a new one the caller owns), null without one.
    curve* pMakeAcisCurve() const override;
    int commitUpdate(const TsGeMatrix3d&, const TsGeMatrix3d&) override;

protected:
    bool readGeometry(double work[6]) const override;
    bool applyMove(const TsGeMatrix3d&) override { return true; }
};
