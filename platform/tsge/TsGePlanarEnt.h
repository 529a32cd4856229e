/*
 * Base for entities that carry a plane, stored as an origin, two in-plane axes and a normal. The
 * protected constructor leaves creation to derived classes, which fill the frame through setFrame.
 * Points and vectors convert to and from plane coordinates by reading that frame through get, so
 * the order and direction of the two axes decide what a 2D coordinate means.
 */
#pragma once
#include <tsge/TsGeEntity3d.h>
#include <tsge/TsGePoint2d.h>

// Both line types appear here only as references, so a declaration is enough and their headers
// need not be included.
class TsGeLinearEnt3d;
class TsGeLine3d;

// A plane with a frame: origin, unit normal and two perpendicular unit in-plane axes.
class TsGePlanarEnt : public TsGeEntity3d {
public:
    TsGe::EntityId type() const override { return TsGe::kPlanarEnt; }
    bool isKindOf(TsGe::EntityId id) const override
    {
        // Also answers to kSurface, then defers to the base so its wider kinds still match.
        return id == TsGe::kPlanarEnt || id == TsGe::kSurface || TsGeEntity3d::isKindOf(id);
    }

    // Returns the frame origin. TsGePoint3d::project uses it as its reference point on the plane.
    TsGePoint3d pointOnPlane() const { return mOrigin; }
    TsGeVector3d normal() const { return mNormal; }
    // Origin and the two in-plane axes.
    void get(TsGePoint3d& origin, TsGeVector3d& uAxis, TsGeVector3d& vAxis) const;
    void getCoordSystem(TsGePoint3d& origin, TsGeVector3d& axis1, TsGeVector3d& axis2) const { get(origin, axis1, axis2); }
    void getCoefficients(double& a, double& b, double& c, double& d) const;

    TsGePoint3d closestPointTo(const TsGePoint3d& p, const TsGeTol& tol = TsGeContext::gTol) const;
    double signedDistanceTo(const TsGePoint3d& p) const;
    double distanceTo(const TsGePoint3d& p) const;
    bool isOn(const TsGePoint3d& p, const TsGeTol& tol = TsGeContext::gTol) const override;
    bool isParallelTo(const TsGePlanarEnt& other, const TsGeTol& tol = TsGeContext::gTol) const;
    bool isParallelTo(const TsGeLinearEnt3d& line, const TsGeTol& tol = TsGeContext::gTol) const;
    bool isPerpendicularTo(const TsGeLinearEnt3d& line, const TsGeTol& tol = TsGeContext::gTol) const;
    bool isCoplanarTo(const TsGePlanarEnt& other, const TsGeTol& tol = TsGeContext::gTol) const;
    bool isCoplanarWith(const TsGePlanarEnt& other, const TsGeTol& tol = TsGeContext::gTol) const
    {
        return isCoplanarTo(other, tol);
    }
    // Intersection with a line (bounded lines must contain the point).
    bool intersectWith(const TsGeLinearEnt3d& line, TsGePoint3d& p, const TsGeTol& tol = TsGeContext::gTol) const;
    // Intersection line of two non-parallel planes.
    bool intersectWith(const TsGePlanarEnt& other, TsGeLine3d& line, const TsGeTol& tol = TsGeContext::gTol) const;

    TsGePlanarEnt& transformBy(const TsGeMatrix3d& m) override;
    void reverseNormal();

protected:
    TsGePlanarEnt() = default;
    void setFrame(const TsGePoint3d& origin, const TsGeVector3d& uAxis, const TsGeVector3d& vAxis);

    TsGePoint3d mOrigin;
    // The default axes and normal describe the XY plane, right-handed since X cross Y is Z.
    TsGeVector3d mU{1.0, 0.0, 0.0};
    TsGeVector3d mV{0.0, 1.0, 0.0};
    TsGeVector3d mNormal{0.0, 0.0, 1.0};
};
