#pragma once
// The input of a 3D spline path: its editable spline graph (fit or control points)
// and the host spline it was made from. Each input owns its graph: a copy gets a
// graph of its own.
#include "feature/path3d/TsFwPath3dTraits.h"

#include <tsdb/TsDbObjectId.h>
#include <tsge/TsGePoint3d.h>
#include <tsge/TsGeVector3d.h>

#include <memory>
#include <vector>

class TsFwDatumOrientedPlane;
class TsFwDGraphAsTable;
class TsFwEditableSplineDAG;
class TsFwFeature;

class TsFwSplinePath3dTraits : public TsFwPath3dTraits {
    FW_DECLARE_MEMBERS(TsFwSplinePath3dTraits);

    TsFwSplinePath3dTraits();
    TsFwSplinePath3dTraits(const DbRef__TsFwPart& part, int onLogicalBody);
    TsFwSplinePath3dTraits(const TsFwSplinePath3dTraits& other);
    TsFwSplinePath3dTraits& operator=(const TsFwSplinePath3dTraits& other);
    ~TsFwSplinePath3dTraits() override;

    // The graph, made empty on first use; null only when it cannot be made.
    TsFwEditableSplineDAG* graph();
    const TsFwEditableSplineDAG* graph() const { return mGraph.get(); }
    void setGraph(std::unique_ptr<TsFwEditableSplineDAG> graph);

    // Fit points in part coordinates, optional end tangents (zero: none). 5000 as the
    // graph's setFitPoints refuses.
    Fw::Status setFitPoints(const std::vector<TsGePoint3d>& points, bool closed,
                            const TsGeVector3d& startTangent = TsGeVector3d(),
                            const TsGeVector3d& endTangent = TsGeVector3d());
    // The host spline's fit points (its end derivatives as tangents) or, without fit
    // data, its control points. 5000 for a spline that cannot be read, a damaged
    // NURBS record, or a graph that has points already.
    Fw::Status setSpline(const TsDbObjectId& spline, bool reverse);
    TsDbObjectId getSpline() const { return mSpline; }

    Fw::Status setSketchPlane(const DbRef<TsFwDatumOrientedPlane>& plane);
    DbRef<TsFwDatumOrientedPlane> getSketchPlane() const;
    // 5124 with fewer than two points or no curve.
    Fw::Status isValidDefinition() const;
    bool isClosed() const;
    Fw::Status setIsClosed(bool closed);
    bool isCollinear() const;
    bool isControlPts() const;
    Fw::Status convertToControlPts();
    Fw::Status convertToFitPtsUsingNumberPts(int n);
    Fw::Status convertToFitPtsUsingTolerance(double tol);
    Fw::Status getTable(TsFwDGraphAsTable*& table);
    // Whether a point may be tied to the feature (a work point made before the path).
    bool canConstrainToFeature(const DbRef<TsFwFeature>& feature) const;
    Fw::Status getPtsOnSpline(std::vector<TsGePoint3d>& points, double tolerance) const;
    Fw::Status getSplineDefinitionPts(std::vector<TsGePoint3d>& points) const;

    void clearTraits() override;
    using TsFwPath3dTraits::makeCopy;
    Fw::Status makeCopy(TsFwSplinePath3dTraits& out) const;
    Fw::Status makeCopy(TsFwFeatureTraits*& copy) const override;

private:
    std::unique_ptr<TsFwEditableSplineDAG> mGraph;
    TsDbObjectId mSpline;
};
