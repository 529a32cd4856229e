#pragma once
// A NURBS curve of the geometry library, made from the host's curve, and its samples
// for a refit: a number of points even in arc length, or as few points as keep every
// chord within a tolerance of the curve.
#include <tsge/TsGeNurbCurve3d.h>
#include <tsge/TsGePoint3d.h>
#include <tsge/TsGeTol.h>

#include <vector>

enum QgmStatus { kQgmOk = 0, kQgmBadInput = 1, kQgmTooManyPoints = 2 };

class QgmNurbCurve {
public:
    // The most samples one call gives.
    static constexpr int kMaxSamples = 100000;

    QgmNurbCurve() = default;
    explicit QgmNurbCurve(const TsGeNurbCurve3d& curve) : mCurve(curve) {}
    const TsGeNurbCurve3d& curve() const { return mCurve; }

    // n points (n >= 2) from start to end, even in arc length; the ends are exact.
    // kQgmBadInput (no points) for n < 2 or an invalid curve, kQgmTooManyPoints above
    // kMaxSamples.
    QgmStatus getSamplePoints(int n, std::vector<TsGePoint3d>& points) const;
    // Points from start to end whose chords stay within tol.equalPoint() of the curve;
    // at most maxPoints (0: kMaxSamples), else kQgmTooManyPoints and no points. `fitted`,
    // when given, receives the curve through the points (chord-length cubic).
    QgmStatus getSamplePoints(const TsGeTol& tol, int maxPoints, std::vector<TsGePoint3d>& points,
                              QgmNurbCurve* fitted) const;

private:
    TsGeNurbCurve3d mCurve;
};
