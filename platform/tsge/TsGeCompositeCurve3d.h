#pragma once
#include <tsge/TsGeCurve3d.h>

#include <memory>

// Chain of bounded curves. Its parameter runs from 0 through the intervals of the member
// curves laid end to end: curve i covers [offset(i), offset(i) + its interval length].
class TsGeCompositeCurve3d : public TsGeCurve3d {
public:
    TsGeCompositeCurve3d() = default;
    // The curves are copied.
    explicit TsGeCompositeCurve3d(const std::vector<const TsGeCurve3d*>& curves);
    TsGeCompositeCurve3d(const TsGeCompositeCurve3d& other);
    TsGeCompositeCurve3d& operator=(const TsGeCompositeCurve3d& other);

    TsGe::EntityId type() const override { return TsGe::kCompositeCrv3d; }
    bool isKindOf(TsGe::EntityId id) const override { return id == TsGe::kCompositeCrv3d || TsGeCurve3d::isKindOf(id); }
    TsGeEntity3d* copy() const override { return new TsGeCompositeCurve3d(*this); }

    // Takes ownership of curve; unbounded curves are refused (false).
    bool append(TsGeCurve3d* curve);
    void clear() { mCurves.clear(); }
    int numCurves() const { return static_cast<int>(mCurves.size()); }
    const TsGeCurve3d* curveAt(int i) const { return mCurves[static_cast<std::size_t>(i)].get(); }
    void getCurveList(std::vector<const TsGeCurve3d*>& curves) const;
    // Global parameter to (curve index, local parameter) and back.
    double globalToLocalParam(double param, int& segNum) const;
    double localToGlobalParam(double param, int segNum) const;

    void getInterval(TsGeInterval& interval) const override;
    using TsGeCurve3d::evalPoint;
    TsGePoint3d evalPoint(double param, int numDeriv, std::vector<TsGeVector3d>& derivatives) const override;
    TsGeCurve3d& reverseParam() override;
    TsGeCompositeCurve3d& transformBy(const TsGeMatrix3d& m) override;
    double paramOf(const TsGePoint3d& p, const TsGeTol& tol = TsGeContext::gTol) const override;
    double length(double fromParam, double toParam, double tol = 1e-8) const override;
    using TsGeCurve3d::length;

protected:
    int searchSamples() const override { return std::max(16, 16 * numCurves()); }

private:
    double offsetOf(int i) const;
    std::vector<std::unique_ptr<TsGeCurve3d>> mCurves;
};
