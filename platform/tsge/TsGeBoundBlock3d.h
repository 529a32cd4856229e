#pragma once
#include <tsge/TsGeMatrix3d.h>

// Axis-aligned box; an empty block grows to the first point it is extended by.
class TsGeBoundBlock3d {
public:
    TsGeBoundBlock3d() = default;
    TsGeBoundBlock3d(const TsGePoint3d& p1, const TsGePoint3d& p2) { set(p1, p2); }

    TsGeBoundBlock3d& set(const TsGePoint3d& p1, const TsGePoint3d& p2);
    TsGeBoundBlock3d& extend(const TsGePoint3d& p);
    TsGeBoundBlock3d& extend(const TsGeBoundBlock3d& b);
    // Grows by delta on every side.
    TsGeBoundBlock3d& swell(double delta);
    // Box of the eight transformed corners.
    TsGeBoundBlock3d& transformBy(const TsGeMatrix3d& m);
    bool isEmpty() const { return mEmpty; }
    void getMinMaxPoints(TsGePoint3d& minPoint, TsGePoint3d& maxPoint) const { minPoint = mMin; maxPoint = mMax; }
    TsGePoint3d minPoint() const { return mMin; }
    TsGePoint3d maxPoint() const { return mMax; }
    bool contains(const TsGePoint3d& p, const TsGeTol& tol = TsGeContext::gTol) const;
    bool isDisjoint(const TsGeBoundBlock3d& b, const TsGeTol& tol = TsGeContext::gTol) const;

private:
    TsGePoint3d mMin;
    TsGePoint3d mMax;
    bool mEmpty = true;
};
