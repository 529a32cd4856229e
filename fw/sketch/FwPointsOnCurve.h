#pragma once
// One place where curve ends meet while a new sketch's end points are merged:
// the implicit end points gathered there and the curve of each, then the point
// node made for them. Lives only while the merge runs; never filed.
#include "sketch/TsFwConstrainedGeometry.h"
#include "sketch/TsFwVirtualPoint.h"

#include <tsge/TsGePoint3d.h>

class TsFwConstrainedPoint;
class TsFwConstraintGroup;

class FwPointsOnCurve {
public:
    explicit FwPointsOnCurve(const TsGePoint3d& at) : mAt(at) {}

    // Appends a point and the curve whose end it is (the lists run in step).
    void addVirtualPoint(const DbRef<TsFwVirtualPoint>& point, const DbRef<TsFwConstrainedGeometry>& curve);
    // 1 when the curve is one of the gathered ones.
    int isOn(const DbRef<TsFwConstrainedGeometry>& curve) const;
    // Moves every gathered point onto other's place and hands points and
    // curves over; this one is left empty (place and point node stay).
    void mergeInto(FwPointsOnCurve& other);
    // One point node for the gathered points, tied to each curve by a
    // point-on-curve constraint (no solver check). Nothing without points.
    void addPointsAndConstraints(const DbRef<TsFwConstraintGroup>& group);
    // Holds the point node on the curve by a projection constraint (no
    // solver check); nothing without points or point node.
    void attachPointsToCurve(const DbRef<TsFwConstraintGroup>& group, const DbRef<TsFwConstrainedGeometry>& curve);

    DbRef<TsFwConstrainedGeometry> firstCurve() const;
    const TsGePoint3d& thePoint() const { return mAt; }
    int nPoints() const { return mPoints.length(); }
    const TsDbObjectId& pointNode() const { return mPointNode; }
    const DbRefTsMeValArray<TsFwConstrainedGeometry>& curves() const { return mCurves; }

private:
    DbRefTsMeValArray<TsFwVirtualPoint> mPoints;
    DbRefTsMeValArray<TsFwConstrainedGeometry> mCurves;
    TsDbObjectId mPointNode;
    TsGePoint3d mAt;
};
