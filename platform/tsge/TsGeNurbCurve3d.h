#pragma once
#include <tsge/TsGeCurve3d.h>
#include <tsge/TsGeKnotVector.h>

class TsGeEllipArc3d;
class TsGeLineSeg3d;

// Non-uniform rational B-spline curve. A definition whose sizes do not agree (knots !=
// control points + degree + 1, weights != control points, decreasing knots, weight <= 0)
// is kept but flagged invalid; an invalid curve evaluates to the origin over [0, 0].
class TsGeNurbCurve3d : public TsGeCurve3d {
public:
    TsGeNurbCurve3d() = default;
    TsGeNurbCurve3d(int degree, const TsGeKnotVector& knots, const std::vector<TsGePoint3d>& controlPoints,
                    bool isPeriodic = false);
    TsGeNurbCurve3d(int degree, const TsGeKnotVector& knots, const std::vector<TsGePoint3d>& controlPoints,
                    const std::vector<double>& weights, bool isPeriodic = false);
    // Interpolating curve through fit points (chord-length parameters, averaged knots) of
    // degree 3 or less when there are too few points; end tangents are matched when given.
    TsGeNurbCurve3d(const std::vector<TsGePoint3d>& fitPoints, const TsGeVector3d& startTangent,
                    const TsGeVector3d& endTangent, bool startTangentDefined = true, bool endTangentDefined = true,
                    const TsGeTol& fitTol = TsGeContext::gTol);
    explicit TsGeNurbCurve3d(const std::vector<TsGePoint3d>& fitPoints, const TsGeTol& fitTol = TsGeContext::gTol);
    explicit TsGeNurbCurve3d(const TsGeLineSeg3d& line);
    // Rational quadratic form of an elliptical or circular arc.
    explicit TsGeNurbCurve3d(const TsGeEllipArc3d& ellipse);

    TsGe::EntityId type() const override { return TsGe::kNurbCurve3d; }
    bool isKindOf(TsGe::EntityId id) const override
    {
        return id == TsGe::kNurbCurve3d || id == TsGe::kSplineEnt3d || TsGeCurve3d::isKindOf(id);
    }
    TsGeEntity3d* copy() const override { return new TsGeNurbCurve3d(*this); }

    void set(int degree, const TsGeKnotVector& knots, const std::vector<TsGePoint3d>& controlPoints,
             const std::vector<double>& weights, bool isPeriodic = false);
    void getDefinitionData(int& degree, bool& rational, bool& periodic, TsGeKnotVector& knots,
                           std::vector<TsGePoint3d>& controlPoints, std::vector<double>& weights) const;
    bool isValid() const { return mValid; }
    int degree() const { return mDegree; }
    int order() const { return mDegree + 1; }
    bool isRational(const TsGeTol& tol = TsGeContext::gTol) const;
    int numControlPoints() const { return static_cast<int>(mPoints.size()); }
    TsGePoint3d controlPointAt(int i) const { return mPoints[static_cast<std::size_t>(i)]; }
    void setControlPointAt(int i, const TsGePoint3d& p) { mPoints[static_cast<std::size_t>(i)] = p; }
    double weightAt(int i) const { return mWeights.empty() ? 1.0 : mWeights[static_cast<std::size_t>(i)]; }
    void setWeightAt(int i, double w);
    int numKnots() const { return mKnots.length(); }
    double knotAt(int i) const { return mKnots[i]; }
    const TsGeKnotVector& knots() const { return mKnots; }
    double startParam() const;
    double endParam() const;

    void getInterval(TsGeInterval& interval) const override;
    using TsGeCurve3d::evalPoint;
    TsGePoint3d evalPoint(double param, int numDeriv, std::vector<TsGeVector3d>& derivatives) const override;
    TsGeCurve3d& reverseParam() override;
    // Inserts a knot (the curve does not change); false outside the domain or when the
    // knot is already there degree times.
    bool insertKnot(double param);
    // The part of the curve between two parameters of its domain, as a clamped curve
    // over [fromParam, toParam]; false for an invalid curve or range.
    bool getTrimmed(double fromParam, double toParam, TsGeNurbCurve3d& piece) const;
    TsGeNurbCurve3d& transformBy(const TsGeMatrix3d& m) override;
    bool isPeriodic(double& period) const override;

protected:
    int searchSamples() const override;

private:
    void validate();
    int findSpan(double u) const;
    void basisDerivatives(int span, double u, int n, std::vector<std::vector<double>>& ders) const;
    void interpolate(const std::vector<TsGePoint3d>& fit, const TsGeVector3d* startTangent,
                     const TsGeVector3d* endTangent);

    int mDegree = 0;
    TsGeKnotVector mKnots;
    std::vector<TsGePoint3d> mPoints;
    std::vector<double> mWeights; // empty when non-rational
    bool mPeriodic = false;
    bool mValid = false;
};
