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

// The most through points one fit takes (more answer TsMe::eFail).
constexpr int GKRFitMaxPoints = 100000;

// Fits `curve` to the constraints; `params` receives the parameter of each through
// point. Method 0 takes chord-length parameters, method 2 centripetal ones (square
// roots of the chords). A derivative may be given at any through point. `closed`
// returns the curve to its first point (repeated or not by the caller) with one shared
// derivative at the join: a given start derivative, else one from its neighbours.
// Answers TsMe::eOk, TsMe::eFail (fewer than two distinct points, equal consecutive
// points, a non-finite or huge value, too many points, a singular system) or
// TsMe::eNotSupported (another method, not `interpolate`).
int GKRFitNURB(const GKRSplineConstraintList& constraints, TsGeNurbCurve3d& curve, std::vector<double>& params,
               bool closed, bool interpolate, const TsGeTol& tol, int method);

// Brings `constraints` up to date with `changed`: a condition of the same kind at the
// same point is replaced, another is added.
int GKRModifyNURBConstraints(const GKRSplineConstraintList& changed, const std::vector<double>& params,
                             GKRSplineConstraintList& constraints, bool closed, const TsGeTol& tol, int method);

// Turns the derivatives of the list (along the parameter on [0, 1]) into natural
// tangents: the same vectors per unit of the through points' chord length.
// TsMe::eFail when the through points have no length.
int GKRDerivativeToNaturalTangent(GKRSplineConstraintList& constraints, bool closed, int method);
