#pragma once
// Spline fitting of the engine library: a cubic NURBS curve through points, with
// end derivatives where given. Parameters are chord-length on [0, 1], so an end
// derivative is taken as the derivative along that normalised parameter (its
// length matters, not only its direction).
#include <tsge/TsGeContext.h>
#include <tsge/TsGeNurbCurve3d.h>
#include <tsge/TsGePoint3d.h>
#include <tsge/TsGeVector3d.h>

#include <memory>
#include <vector>

// One condition of a fit; `index` is the number of the through point it belongs to.
class GKRSplineConstraint {
public:
    explicit GKRSplineConstraint(int index) : mIndex(index) {}
    virtual ~GKRSplineConstraint() = default;
    int index() const { return mIndex; }

private:
    int mIndex;
};

class GKRSplineThroughConstraint : public GKRSplineConstraint {
public:
    GKRSplineThroughConstraint(const TsGePoint3d& point, int index) : GKRSplineConstraint(index), mPoint(point) {}
    const TsGePoint3d& point() const { return mPoint; }

private:
    TsGePoint3d mPoint;
};

class GKRSplineTangentConstraint : public GKRSplineConstraint {
public:
    GKRSplineTangentConstraint(const TsGeVector3d& derivative, int index)
        : GKRSplineConstraint(index), mDerivative(derivative) {}
    const TsGeVector3d& derivative() const { return mDerivative; }

private:
    TsGeVector3d mDerivative;
};

using GKRSplineConstraintList = std::vector<std::unique_ptr<GKRSplineConstraint>>;

// Fits `curve` to the constraints; `params` receives the parameter of each through
// point. `closed` without end derivatives makes both ends share one derivative.
// Answers TsMe::eOk, TsMe::eFail (fewer than two distinct points, a non-finite value,
// a singular system) or TsMe::eNotSupported (a derivative inside the curve, a method
// other than 0, not `interpolate`).
int GKRFitNURB(const GKRSplineConstraintList& constraints, TsGeNurbCurve3d& curve, std::vector<double>& params,
               bool closed, bool interpolate, const TsGeTol& tol, int method);
