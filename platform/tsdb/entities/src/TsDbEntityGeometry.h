#pragma once
// Internal helpers of the entity classes (not part of the public entity API).
#include <tsdb/entities/TsDbEntity.h>
#include <tsge/TsGeMatrix3d.h>
#include <vector>

struct TsResBufItem;

namespace TsDbEntityGeometry {

// Angle of a direction about a normal, measured from the normal's perpVector, in [0, 2pi).
double angleAbout(const TsGeVector3d& normal, const TsGeVector3d& direction);
// Point at an angle on a circle measured the same way.
TsGePoint3d pointAt(const TsGePoint3d& center, const TsGeVector3d& normal, double radius, double angle);
// Angle brought into [0, 2pi).
double normalizeAngle(double a);
// Scale of a matrix that scales uniformly; false when it does not (or is singular).
bool uniformScale(const TsGeMatrix3d& m, double& scale);

// A transform applied to points given in the coordinates of a plane (normal and
// elevation): the transformed plane's normal, and each point's coordinates in it (z is the
// new elevation). A mirroring transform reverses the sense of arcs in the plane.
class PlaneTransform {
public:
    PlaneTransform(const TsGeMatrix3d& xform, const TsGeVector3d& normal, double elevation);
    TsGePoint3d operator()(double x, double y) const;
    const TsGeVector3d& newNormal() const { return mNewNormal; }
    bool mirrored() const { return mMirrored; }

private:
    TsGeMatrix3d mToNewPlane; // old plane coordinates to new ones
    TsGeVector3d mNewNormal;
    double mElevation;
    bool mMirrored;
};
// World point at plane coordinates (x, y) in the plane of a normal at an elevation.
TsGePoint3d planePoint(const TsGeVector3d& normal, double elevation, double x, double y);
// The plane of a normal at an elevation, for entities that lie in it whatever their points.
Tsrn::ErrorStatus elevationPlane(const TsGeVector3d& normal, double elevation, TsGePlane& plane,
                                 TsDb::Planarity& planarity);

// A direction read from a drawing-exchange item: the item's point as a unit vector; a
// zero vector leaves the direction as it was. Always true (the item is consumed).
bool readDirection(const TsResBufItem& item, TsGeVector3d& direction);

} // namespace TsDbEntityGeometry

class TsGeCurve3d;
class TsGeCircArc3d;
class TsDbArc;
class TsDbCurve;
class TsDbEntity;
class TsGiWorldDraw;

namespace TsDbEntityGeometry {

// The segment from p1 to p2 (in a plane of the given normal) with a bulge: a line for
// bulge 0 or coincident ends, else the arc whose included angle is 4 atan(bulge),
// counter-clockwise about the normal for a positive bulge. New object, caller owns it.
TsGeCurve3d* bulgeSegment(const TsGePoint3d& p1, const TsGePoint3d& p2, double bulge, const TsGeVector3d& normal);

// Bulge of the arc through p1, a point on it and p2 as seen about the normal.
double bulgeOf(const TsGePoint3d& p1, const TsGePoint3d& onArc, const TsGePoint3d& p2, const TsGeVector3d& normal);

// Entities for exploded pieces: an arc entity on a circular arc, and for a segment of a
// polyline an arc or a line between its ends. New objects, caller owns them.
TsDbArc* arcEntity(const TsGeCircArc3d& arc);
TsDbCurve* segmentEntity(const TsGeCurve3d& segment);
// The segment entities of a polyline-like curve (its geCurve is a segment curve, or null
// when it has no segment), each taking the curve's properties, appended to entitySet.
void explodeSegments(const TsDbCurve& curve, std::vector<TsDbEntity*>& entitySet);
// Draws one segment of a polyline in the plane of the normal: an arc or a line.
void drawSegment(TsGiWorldDraw* wd, const TsGeCurve3d& segment, const TsGeVector3d& normal);
// Points of a curve as drawn: a polyline within the view's curve deviation near a point.
std::vector<TsGePoint3d> drawnPoints(const TsGiWorldDraw* wd, const TsGeCurve3d& curve, const TsGePoint3d& near);

} // namespace TsDbEntityGeometry
