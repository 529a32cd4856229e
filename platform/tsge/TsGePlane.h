#pragma once
#include <tsge/TsGePlanarEnt.h>

class TsGePlane : public TsGePlanarEnt {
public:
    TsGePlane() = default;
    // The in-plane u axis is the normal's perpVector, v = normal x u.
    TsGePlane(const TsGePoint3d& origin, const TsGeVector3d& normal);
    TsGePlane(const TsGePoint3d& origin, const TsGeVector3d& uAxis, const TsGeVector3d& vAxis);
    TsGePlane(const TsGePoint3d& p1, const TsGePoint3d& origin, const TsGePoint3d& p2);
    // a x + b y + c z + d = 0
    TsGePlane(double a, double b, double c, double d);

    static const TsGePlane kXYPlane;
    static const TsGePlane kYZPlane;
    static const TsGePlane kZXPlane;

    TsGe::EntityId type() const override { return TsGe::kPlane; }
    bool isKindOf(TsGe::EntityId id) const override { return id == TsGe::kPlane || TsGePlanarEnt::isKindOf(id); }
    TsGeEntity3d* copy() const override { return new TsGePlane(*this); }

    TsGePlane& set(const TsGePoint3d& origin, const TsGeVector3d& normal);
    TsGePlane& set(const TsGePoint3d& origin, const TsGeVector3d& uAxis, const TsGeVector3d& vAxis);
    TsGePlane& set(double a, double b, double c, double d);
    // False (plane unchanged) when the three points are collinear.
    bool set(const TsGePoint3d& p1, const TsGePoint3d& origin, const TsGePoint3d& p2);
};
