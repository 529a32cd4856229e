#pragma once
// Internal: the geometry-library curve of a polyline, parameter i at vertex i (not part
// of the public entity API).
#include <memory>
#include <vector>
#include <tsge/TsGeCurve3d.h>

class TsDbSegmentCurve : public TsGeCurve3d {
public:
    TsDbSegmentCurve() = default;
    TsDbSegmentCurve(const TsDbSegmentCurve& other);
    TsDbSegmentCurve& operator=(const TsDbSegmentCurve& other) = delete;

    // Takes ownership; segment i covers parameters [i, i + 1].
    void append(TsGeCurve3d* segment) { mSegs.emplace_back(segment); }
    int numSegments() const { return static_cast<int>(mSegs.size()); }
    const TsGeCurve3d* segment(int i) const { return mSegs[static_cast<std::size_t>(i)].get(); }

    TsGe::EntityId type() const override { return TsGe::kCompositeCrv3d; }
    TsGeEntity3d* copy() const override { return new TsDbSegmentCurve(*this); }
    TsDbSegmentCurve& transformBy(const TsGeMatrix3d& m) override;
    void getInterval(TsGeInterval& interval) const override;
    using TsGeCurve3d::evalPoint;
    TsGePoint3d evalPoint(double param, int numDeriv, std::vector<TsGeVector3d>& derivatives) const override;
    TsGeCurve3d& reverseParam() override;
    double paramOf(const TsGePoint3d& p, const TsGeTol& tol = TsGeContext::gTol) const override;
    double length(double fromParam, double toParam, double tol = 1e-8) const override;
    using TsGeCurve3d::length;

protected:
    int searchSamples() const override { return 16 * std::max(1, numSegments()); }

private:
    // Segment index and its own parameter for a global parameter.
    int locate(double param, double& local, double& scale) const;
    std::vector<std::unique_ptr<TsGeCurve3d>> mSegs;
};
