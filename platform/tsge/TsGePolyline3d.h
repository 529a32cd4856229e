/*
 * A curve made of its fit points alone: the interval, evaluation and closest parameter are worked
 * out from that list on each call, with nothing cached. Reversing or transforming therefore only
 * has to rewrite the points.
 */
#pragma once
#include <tsge/TsGeCurve3d.h>

// Chain of straight segments through fit points; parameter i at fit point i.
class TsGePolyline3d : public TsGeCurve3d {
public:
    TsGePolyline3d() = default;
    explicit TsGePolyline3d(const std::vector<TsGePoint3d>& points) : mPoints(points) {}
    // Approximation of a bounded curve whose chords stay within approxEps of it.
    TsGePolyline3d(const TsGeCurve3d& curve, double approxEps);

    TsGe::EntityId type() const override { return TsGe::kPolyline3d; }
    bool isKindOf(TsGe::EntityId id) const override
    {
        // Also reports itself as kSplineEnt3d, although it derives directly from TsGeCurve3d.
        return id == TsGe::kPolyline3d || id == TsGe::kSplineEnt3d || TsGeCurve3d::isKindOf(id);
    }
    // Returns a new object with its own point list; the caller must delete it.
    TsGeEntity3d* copy() const override { return new TsGePolyline3d(*this); }

    int numFitPoints() const { return static_cast<int>(mPoints.size()); }
    // i is not checked and must lie in [0, numFitPoints()).
    TsGePoint3d fitPointAt(int i) const { return mPoints[static_cast<std::size_t>(i)]; }
    // The reference is valid only while this polyline exists.
    const std::vector<TsGePoint3d>& fitPoints() const { return mPoints; }

    void getInterval(TsGeInterval& interval) const override;
    using TsGeCurve3d::evalPoint;
    TsGePoint3d evalPoint(double param, int numDeriv, std::vector<TsGeVector3d>& derivatives) const override;
    TsGeCurve3d& reverseParam() override;
    TsGePolyline3d& transformBy(const TsGeMatrix3d& m) override;
    double paramOf(const TsGePoint3d& p, const TsGeTol& tol = TsGeContext::gTol) const override;

private:
    std::vector<TsGePoint3d> mPoints;
};
