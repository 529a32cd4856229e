/*
 * Defines the common base of straight curves, stored as a point and a vector. The vector's length
 * sets the parameter scale: parameter 1 is one whole vector away from the point. Derived classes
 * supply the interval, and the shared methods consult it when they project or search for closest
 * points.
 */
#pragma once
#include <tsge/TsGeCurve3d.h>

// Declarations are enough for the references used here, and they avoid a circular include with the
// line header, which includes this one.
class TsGeLine3d;
class TsGePlane;
class TsGePlanarEnt;

// Points pointOnLine() + t * vector; the interval bounds t for rays and segments.
class TsGeLinearEnt3d : public TsGeCurve3d {
public:
    bool isKindOf(TsGe::EntityId id) const override { return id == TsGe::kLinearEnt3d || TsGeCurve3d::isKindOf(id); }

    // The point at parameter 0.
    TsGePoint3d pointOnLine() const { return mPoint; }
    // Unit direction.
    TsGeVector3d direction() const { return mDir.normal(); }
    // Carrier as an infinite line.
    void getLine(TsGeLine3d& line) const;
    void getPerpPlane(const TsGePoint3d& p, TsGePlane& plane) const;

    bool isParallelTo(const TsGeLinearEnt3d& other, const TsGeTol& tol = TsGeContext::gTol) const;
    bool isParallelTo(const TsGePlanarEnt& plane, const TsGeTol& tol = TsGeContext::gTol) const;
    bool isPerpendicularTo(const TsGeLinearEnt3d& other, const TsGeTol& tol = TsGeContext::gTol) const;
    bool isColinearTo(const TsGeLinearEnt3d& other, const TsGeTol& tol = TsGeContext::gTol) const;
    // Single crossing point of two non-parallel lines within both intervals.
    bool intersectWith(const TsGeLinearEnt3d& other, TsGePoint3d& p, const TsGeTol& tol = TsGeContext::gTol) const;
    bool intersectWith(const TsGePlanarEnt& plane, TsGePoint3d& p, const TsGeTol& tol = TsGeContext::gTol) const;

    // Evaluates beyond the interval too: on a segment, parameter 2 gives a point past the end.
    TsGePoint3d evalPoint(double param) const override { return mPoint + mDir * param; }
    TsGePoint3d evalPoint(double param, int numDeriv, std::vector<TsGeVector3d>& derivatives) const override;
    // Nearest parameter within the interval, so evaluating it may not give back p.
    double paramOf(const TsGePoint3d& p, const TsGeTol& tol = TsGeContext::gTol) const override;
    using TsGeCurve3d::closestPointTo;
    TsGePoint3d closestPointTo(const TsGeCurve3d& other, TsGePoint3d& pntOnOther,
                               const TsGeTol& tol = TsGeContext::gTol) const override;
    // Parameters may come in either order. The using declaration keeps the other base overloads
    // visible beside this one.
    double length(double fromParam, double toParam, double tol = 1e-8) const override;
    using TsGeCurve3d::length;
    double paramAtLength(double datumParam, double length, bool posParamDir = true, double tol = 1e-8) const override;
    bool isPlanar(TsGePlane& plane, const TsGeTol& tol = TsGeContext::gTol) const override;
    TsGeLinearEnt3d& transformBy(const TsGeMatrix3d& m) override;

    // Closest parameters of two linear entities within their intervals.
    static void closestParams(const TsGeLinearEnt3d& a, const TsGeLinearEnt3d& b, double& ta, double& tb);

protected:
    // Protected, so an entity is created through a derived class that fixes its interval.
    TsGeLinearEnt3d() = default;
    TsGePoint3d mPoint;
    // Not kept at unit length; use direction() for that. The default gives a new entity a usable
    // direction.
    TsGeVector3d mDir{1.0, 0.0, 0.0};
};
