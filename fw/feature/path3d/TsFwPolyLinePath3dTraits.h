#pragma once
// The input of a 3D polyline path: its editable point graph (corner points as
// expression texts, fillet radii, options) and the work plane the points are given
// in. Each input owns its graph: a copy gets a graph of its own.
#include "feature/path3d/TsFwPath3dTraits.h"
#include "feature/path3d/pointgraph/TsFwPolyLineDAG.h"

#include <tsdb/TsDbObjectId.h>
#include <tsge/TsGePoint3d.h>

#include <memory>
#include <vector>

class TsFwDatumOrientedPlane;
class TsFwEditablePolyLineDAG;
class TsGeCircArc3d;
class TsGeCurve3d;

class TsFwPolyLinePath3dTraits : public TsFwPath3dTraits {
    FW_DECLARE_MEMBERS(TsFwPolyLinePath3dTraits);

    TsFwPolyLinePath3dTraits();
    TsFwPolyLinePath3dTraits(const DbRef__TsFwPart& part, int onLogicalBody);
    TsFwPolyLinePath3dTraits(const TsFwPolyLinePath3dTraits& other);
    TsFwPolyLinePath3dTraits& operator=(const TsFwPolyLinePath3dTraits& other);
    ~TsFwPolyLinePath3dTraits() override;

    // The graph, made empty on first use; null only when it cannot be made.
    TsFwEditablePolyLineDAG* graph();
    const TsFwEditablePolyLineDAG* graph() const { return mGraph.get(); }
    // Takes the graph (the path's copy of its own graph).
    void setGraph(std::unique_ptr<TsFwEditablePolyLineDAG> graph);

    // The points (part coordinates) and their fillet radii: the ends of an open path
    // take none. 5000 for a graph that has points already, fewer than two points, a
    // coordinate or radius that is not a finite number (a radius below 0), more
    // points than a path takes.
    Fw::Status setPolyLine(const std::vector<TsGePoint3d>& points, const std::vector<double>& radii, bool closed);
    // The points from host lines, arcs and 3D or 2D polylines that make one chain,
    // walked from the end nearer `near` (a closed chain from its first curve's
    // start). Arcs become corners with their radius (one corner up to 150 degrees,
    // one more per further quarter). 5124 for no curve, a branch, a gap or several
    // chains; 5122 for an arc not tangent to its neighbours; 5000 for a curve of
    // another kind.
    Fw::Status setPolyLineFromCurves(const std::vector<TsDbObjectId>& curves, const TsGePoint3d& near);
    // The corners of an arc between its end tangents (see setPolyLineFromCurves).
    static void arcToCornerPoints(const TsGeCircArc3d& arc, std::vector<TsGePoint3d>& points);
    // Corner points and radii of a chain of segments and arcs in travelling order.
    static Fw::Status convertGeCurvesToPntRadius(const std::vector<const TsGeCurve3d*>& curves,
                                                 std::vector<TsGePoint3d>& points, std::vector<double>& radii,
                                                 bool& closed, bool& firstTangent, bool& lastTangent);
    // Whether every arc of the chain is tangent to the curves next to it.
    static bool areGeCurvesTangentAtArcs(const std::vector<const TsGeCurve3d*>& curves);
    Fw::Status setIsClosed(bool closed);
    bool isClosed() const;
    Fw::Status setIsFirstPointTangent(bool on);
    Fw::Status setIsLastPointTangent(bool on);
    bool isFirstPointTangent() const;
    bool isLastPointTangent() const;

    // With a graph: its work plane (a different one 5000); without: a new graph on it.
    Fw::Status setSketchPlane(const DbRef<TsFwDatumOrientedPlane>& plane);
    DbRef<TsFwDatumOrientedPlane> getSketchPlane() const;

    Fw::Status getPtsOnPolyLine(std::vector<TsGePoint3d>& points, double tolerance) const;
    Fw::Status getPolyLineDefinitionPts(std::vector<TsGePoint3d>& points) const;
    // 5124 without two points and a curve.
    Fw::Status isValidDefinition() const;

    // Whether a corner may be tied to the feature.
    bool canConstrainToFeature(const DbRef<TsFwFeature>& feature) const;

    // Drops the graph and the edited feature.
    void clearTraits() override;
    using TsFwPath3dTraits::makeCopy;
    Fw::Status makeCopy(TsFwPolyLinePath3dTraits& out) const;
    Fw::Status makeCopy(TsFwFeatureTraits*& copy) const override;

private:
    std::unique_ptr<TsFwEditablePolyLineDAG> mGraph;
};
