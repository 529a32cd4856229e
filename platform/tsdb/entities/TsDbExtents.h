#pragma once
#include <tsdb/TsrnErrorStatus.h>
#include <tsge/TsGeMatrix3d.h>

// Axis-aligned extents of geometry in world coordinates; empty until a point is added.
class TsDbExtents {
public:
    TsDbExtents() = default;
    TsDbExtents(const TsGePoint3d& minPoint, const TsGePoint3d& maxPoint);

    TsGePoint3d minPoint() const { return mMin; }
    TsGePoint3d maxPoint() const { return mMax; }
    bool isEmpty() const { return mEmpty; }
    // eInvalidExtents when min is not below max on every axis.
    Tsrn::ErrorStatus set(const TsGePoint3d& minPoint, const TsGePoint3d& maxPoint);
    void addPoint(const TsGePoint3d& p);
    void addExt(const TsDbExtents& other);
    void expandBy(const TsGeVector3d& v);
    // Extents of the eight transformed corners.
    void transformBy(const TsGeMatrix3d& m);
    bool contains(const TsGePoint3d& p, double tol = 1e-10) const;

private:
    TsGePoint3d mMin;
    TsGePoint3d mMax;
    bool mEmpty = true;
};
