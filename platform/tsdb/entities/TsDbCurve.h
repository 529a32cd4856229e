#pragma once
#include <memory>
#include <tsdb/entities/TsDbEntity.h>
#include <tsge/TsGeCurve3d.h>

// Base of the curve entities. The parametric queries work on the geometry-library curve
// the entity gives (geCurve), whose parameters are the entity's own: length along a
// line, angle on arcs, circles and ellipses, knot values on splines, vertex index on
// polylines.
class TsDbCurve : public TsDbEntity {
    TSRX_DECLARE_MEMBERS(TsDbCurve);

    TsDbCurve();
    ~TsDbCurve() override;

    // A new geometry-library curve equal to this entity, in world coordinates; nullptr
    // when the entity is degenerate.
    virtual std::unique_ptr<TsGeCurve3d> geCurve() const = 0;

    virtual bool isClosed() const;
    virtual bool isPeriodic() const;
    Tsrn::ErrorStatus getPlane(TsGePlane& plane, TsDb::Planarity& planarity) const override;

    virtual Tsrn::ErrorStatus getStartParam(double& param) const;
    virtual Tsrn::ErrorStatus getEndParam(double& param) const;
    virtual Tsrn::ErrorStatus getStartPoint(TsGePoint3d& point) const;
    virtual Tsrn::ErrorStatus getEndPoint(TsGePoint3d& point) const;
    // eInvalidInput for a parameter outside the curve's range.
    virtual Tsrn::ErrorStatus getPointAtParam(double param, TsGePoint3d& point) const;
    // eInvalidInput for a point that is not on the curve.
    virtual Tsrn::ErrorStatus getParamAtPoint(const TsGePoint3d& point, double& param) const;
    virtual Tsrn::ErrorStatus getDistAtParam(double param, double& dist) const;
    virtual Tsrn::ErrorStatus getParamAtDist(double dist, double& param) const;
    Tsrn::ErrorStatus getDistAtPoint(const TsGePoint3d& point, double& dist) const;
    Tsrn::ErrorStatus getPointAtDist(double dist, TsGePoint3d& point) const;
    virtual Tsrn::ErrorStatus getFirstDeriv(double param, TsGeVector3d& firstDeriv) const;
    Tsrn::ErrorStatus getFirstDeriv(const TsGePoint3d& point, TsGeVector3d& firstDeriv) const;
    virtual Tsrn::ErrorStatus getSecondDeriv(double param, TsGeVector3d& secondDeriv) const;
    Tsrn::ErrorStatus getSecondDeriv(const TsGePoint3d& point, TsGeVector3d& secondDeriv) const;
    // Closest point on the curve (extend: on its unbounded carrier, for lines and arcs).
    virtual Tsrn::ErrorStatus getClosestPointTo(const TsGePoint3d& givenPoint, TsGePoint3d& pointOnCurve,
                                                bool extend = false) const;
    // Closest point as seen along a direction (the curve and the point projected onto the
    // plane normal to it).
    virtual Tsrn::ErrorStatus getClosestPointTo(const TsGePoint3d& givenPoint, const TsGeVector3d& direction,
                                                TsGePoint3d& pointOnCurve, bool extend = false) const;
    // Area enclosed by a closed planar curve (open curves: closed by their chord).
    virtual Tsrn::ErrorStatus getArea(double& area) const;
    // Pieces between the sorted parameters (new entities, not in a database).
    virtual Tsrn::ErrorStatus getSplitCurves(const std::vector<double>& params, std::vector<TsDbEntity*>& curves) const;
    Tsrn::ErrorStatus getSplitCurvesAtPoints(const std::vector<TsGePoint3d>& points,
                                             std::vector<TsDbEntity*>& curves) const;
    virtual Tsrn::ErrorStatus reverseCurve();

    Tsrn::ErrorStatus getGeomExtents(TsDbExtents& extents) const override;
    Tsrn::ErrorStatus getOsnapPoints(TsDb::OsnapMode mode, std::intptr_t gsSelectionMark,
                                     const TsGePoint3d& pickPoint, const TsGePoint3d& lastPoint,
                                     const TsGeMatrix3d& viewXform, std::vector<TsGePoint3d>& snapPoints,
                                     std::vector<int>& geomIds) const override;

protected:
    // One piece of the curve between two parameters inside its range; nullptr when the
    // class cannot make one.
    virtual TsDbCurve* makePiece(double fromParam, double toParam) const;
};
