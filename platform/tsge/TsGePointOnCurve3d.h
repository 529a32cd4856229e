/*
 * Pairs a curve with a parameter and evaluates the point on request, so it follows later changes
 * to the curve. The curve must outlive this object.
 */
#pragma once
#include <tsge/TsGeCurve3d.h>

// A parameter on a curve (the curve is referenced, not owned).
class TsGePointOnCurve3d {
public:
    TsGePointOnCurve3d() = default;
    explicit TsGePointOnCurve3d(const TsGeCurve3d& curve, double param = 0.0) : mCurve(&curve), mParam(param) {}
    const TsGeCurve3d* curve() const { return mCurve; }
    double parameter() const { return mParam; }
    TsGePoint3d point() const { return mCurve ? mCurve->evalPoint(mParam) : TsGePoint3d::kOrigin; }
    // Stores param as the new current parameter, not just for this call.
    TsGePoint3d point(double param) { mParam = param; return point(); }
    TsGePointOnCurve3d& setCurve(const TsGeCurve3d& curve) { mCurve = &curve; return *this; }
    TsGePointOnCurve3d& setParameter(double param) { mParam = param; return *this; }

private:
    // Null until a curve is set; point() then returns the origin.
    const TsGeCurve3d* mCurve = nullptr;
    double mParam = 0.0;
};
