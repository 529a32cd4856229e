#pragma once
// The point graph of a 3D spline path: its points in path order (fit points, through
// which the curve is fitted, or control points of the curve) and the NURBS curve it
// computes from them, in part coordinates. Flags: 0x1 closed, 0x2 defined by control
// points, 0x4 made from a host spline (fit method 0 instead of 2).
#include "feature/path3d/pointgraph/TsFwPointGraph.h"

#include <tsge/TsGeNurbCurve3d.h>
#include <tsme/GKRFitNURB.h>

#include <cstdint>
#include <memory>
#include <utility>

class EDGE;
class TsFwDGraphAsTable;
class TsFwSplinePath3dTraits;
class TsFwTangentStringGNodeAttrib;
class TsDbSpline;

class TsFwSplineDAG : public TsFwParametricPointDAG {
    FW_DECLARE_DATABASE_MEMBERS(TsFwSplineDAG);

    enum : std::uint32_t { kClosed = 1, kControlPoints = 2, kFromHostSpline = 4 };
    // Points beyond this many are refused where they enter.
    static constexpr int kMaxNodes = 10000;

    TsFwSplineDAG() = default;

    std::uint32_t flags() const { return mFlags; }
    void setFlags(std::uint32_t bits) { mFlags |= bits; }
    void clearFlags(std::uint32_t bits) { mFlags &= ~bits; }
    bool isClosed() const { return (mFlags & kClosed) != 0; }
    bool isControlPts() const { return (mFlags & kControlPoints) != 0; }
    int fitMethod() const { return (mFlags & kFromHostSpline) != 0 ? 0 : 2; }
    const TsGeNurbCurve3d& curve() const { return mCurve; }
    void setCurve(const TsGeNurbCurve3d& c) { mCurve = c; }

    // Fit points: the curve fitted through the points with their tangents; control
    // points: the curve rebuilt from them. 5000 when no curve results.
    Fw::Status evaluate() override;
    Fw::Status transformBy(const TsGeMatrix3d& m) override;
    int writeTo(TsDbDwgFiler* filer, TsMeDirectedGraphOperation& op) const override;
    int readFrom(TsDbDwgFiler* filer, TsMeDirectedGraphOperation& op) override;
    // Contexts 0 to 2: the nodes, then flags and curve; context 0 gives every copied
    // fit point a free tangent unless it has a given one.
    int replicate(TsMeDirectedGraphOperation& op, DGrNodeResolveDb* resolveDb) override;

    // The fit conditions: through every point (part coordinates) and the given tangents.
    virtual void collectSplineConstraints(GKRSplineConstraintList& list) const;
    // The node's tangent attribute (given or free); null when it has none.
    TsFwTangentStringGNodeAttrib* tangentOf(const TsMeDirectedGraphNode* node) const;
    Fw::Status fitCurve();
    Fw::Status buildCurveFromControlPoints();
    Fw::Status getNodeWeights(std::vector<double>& weights) const;
    // Knots follow a control point inserted at (already in the list) or removed from
    // index, and the curve is rebuilt.
    Fw::Status insertKnotForControlPoint(int index);
    Fw::Status removeControlPoint(int index);
    // Start and end tangents (part coordinates) stored at the end points, then a fit.
    Fw::Status setEndTangents(const TsGeVector3d& start, const TsGeVector3d& end);

    Fw::Status evaluateDerivative(double u, TsGeVector3d& d) const;
    Fw::Status curveLength(double& length) const;
    Fw::Status getPointsOnCurve(std::vector<TsGePoint3d>& points, double tolerance) const;
    bool isSelfIntersecting() const;
    // The kernel edge of the curve (knots scaled by the control polygon's length),
    // named 1 when asked. 5000 when the kernel refuses it.
    Fw::Status buildEdge(EDGE*& edge, bool tag) const;
    bool isCollinear() const;
    void list() const;
    // 5124 with fewer than two points or no curve.
    Fw::Status isValidDefinition() const;

protected:
    // A node at the position (local frame) with the attributes of the graph's kind.
    Fw::Status addPointNode(int index, const TsGePoint3d& local, TsFwPositionGraphNode*& made);
    void storeUValues(const std::vector<double>& params);
    void storeFittedTangents();
    void removeAllNodes();

    TsGeNurbCurve3d mCurve;
    std::uint32_t mFlags = 0;
};

// The input's copy: its table, the conversions and the edits behind the table.
class TsFwEditableSplineDAG : public TsFwSplineDAG {
    FW_DECLARE_DATABASE_MEMBERS(TsFwEditableSplineDAG);

    TsFwEditableSplineDAG();
    explicit TsFwEditableSplineDAG(TsFwSplinePath3dTraits* input);
    ~TsFwEditableSplineDAG() override;

    TsFwSplinePath3dTraits* input() const { return mInput; }
    void setInput(TsFwSplinePath3dTraits* input) { mInput = input; }

    // Fit points (part coordinates) with optional end tangents (zero: none). 5000 for
    // a graph that has points already, fewer than two points (three closed), more
    // than kMaxNodes, a point that is not finite, two equal neighbours, or no fit.
    Fw::Status setFitPoints(const std::vector<TsGePoint3d>& points, bool closed, const TsGeVector3d& startTangent,
                            const TsGeVector3d& endTangent);
    // The host spline's fit points or control points (reverse: from its end).
    Fw::Status setFromHostSpline(const TsDbSpline& spline, const TsGeMatrix3d& toPart, bool reverse);
    Fw::Status setIsClosed(bool closed);
    Fw::Status refitCurve();
    Fw::Status defaultInsertPosition(int index, TsGePoint3d& local) const;
    Fw::Status insertNodeBefore(int index, TsFwPositionGraphNode*& node);
    // The points tied to the node (directly or through other rows) are freed where
    // they stand (their rows' new nodes in replaced), then the node leaves the path.
    // 5000 below two fit points or at the curve's order of control points.
    Fw::Status removeSplineNode(TsFwPositionGraphNode* node,
                                std::vector<std::pair<int, TsFwPositionGraphNode*>>& replaced);
    // The node and every node that depends on it become floating points where they
    // stand, keeping their data; (row, new node) for each in replaced. 5000 without
    // a table view; nothing changes when a node cannot be made.
    Fw::Status changeNodesToFloating(TsFwPositionGraphNode* node,
                                     std::vector<std::pair<int, TsFwPositionGraphNode*>>& replaced);
    // A relative row refers to a tied point only, never to a floating one.
    Fw::Status changeNodeToRelative(TsFwPositionGraphNode* node, TsFwPositionGraphNode*& made)
    {
        return changeToConstrained(node, made);
    }
    Fw::Status changeNodeToFeaturePoint(const DbRef<TsFwFeature>& feature, TsFwPositionGraphNode* node,
                                        TsFwPositionGraphNode*& made)
    {
        return changeToFeaturePoint(feature, node, made);
    }
    bool canConstrainToFeature(const DbRef<TsFwFeature>& feature) const { return hasFeaturePoint(feature); }
    Fw::Status convertToControlPoints();
    // The control-point curve sampled (n points, or within tol) and fitted again.
    Fw::Status convertToFitPoints(int numPoints, double tol);
    Fw::Status getTable(TsFwDGraphAsTable*& table);
    // A copy of this graph (nodes, attributes, list, flags, curve) with its own table.
    Fw::Status cloneInto(TsFwEditableSplineDAG& out) const;

protected:
    // Tangent and curve parameter of a fit point, weight of a control point.
    Fw::Status transferNodeAttributes(TsFwPositionGraphNode* from, TsFwPositionGraphNode* to) override;
    TsMeDirectedGraphNodeAttrib* copyNodeAttrib(const TsMeDirectedGraphNodeAttrib& attrib) const override;

private:
    // New points (part coordinates) replace the old ones; the first and the last keep
    // the work points they were tied to (the last only on an open path).
    Fw::Status replaceDefinition(const std::vector<TsGePoint3d>& partPoints, bool controlPoints);
    TsFwSplinePath3dTraits* mInput = nullptr;
    std::unique_ptr<TsFwDGraphAsTable> mTable;
};
