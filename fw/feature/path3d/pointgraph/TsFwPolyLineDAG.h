#pragma once
// The point graph of a 3D polyline path: one node per corner in path order, each with
// a fillet (radius and the setback and segment length of the last fit) and an edge
// name T; the options (bit 0 closed, 1 first point tangent, 2 last point tangent) and
// the composite curve of trimmed segments and fillet arcs it builds (bit 3 set when
// the last build produced nothing).
#include "feature/path3d/pointgraph/TsFwPointGraph.h"

#include <tsge/TsGeCompositeCurve3d.h>

#include <cstdint>
#include <memory>
#include <utility>

class BODY;
class TsFwFilletGNodeAttrib;
class TsGeCircArc3d;
class TsGeLineSeg3d;

class TsFwPolyLineDAG : public TsFwParametricPointDAG {
    FW_DECLARE_DATABASE_MEMBERS(TsFwPolyLineDAG);

    enum : std::uint32_t { kClosed = 1, kFirstPointTangent = 2, kLastPointTangent = 4, kCurveInvalid = 8 };
    // Nodes beyond this many are refused by the input (a typed or picked polyline).
    static constexpr int kMaxNodes = 100000;

    TsFwPolyLineDAG() = default;

    std::uint32_t flags() const { return mFlags; }
    std::uint32_t setFlags(std::uint32_t bits) { return mFlags |= bits; }
    std::uint32_t clearFlags(std::uint32_t bits) { return mFlags &= ~bits; }
    bool isClosed() const { return (mFlags & kClosed) != 0; }
    // The next node's name value: 3, 6, 9, ...
    std::int32_t nextEdgeTag();
    const TsGeCompositeCurve3d& curve() const { return mCurve; }
    // Copies flags, next tag and curve (not the nodes).
    void copyOwnFields(const TsFwPolyLineDAG& from);

    // Node positions, then the fillets fitted and the curve built.
    Fw::Status evaluate() override;
    // Setbacks from the radii where they fit, then buildCurve.
    virtual Fw::Status fitFillets();
    Fw::Status buildCurve();
    bool isSelfIntersecting() const;
    Fw::Status getStartPoint(TsGePoint3d& p) const;
    Fw::Status getStartTangent(TsGeVector3d& t) const;
    Fw::Status getPointsOnCurve(std::vector<TsGePoint3d>& points, double tolerance) const;
    // The curve's length; 5000 when it is invalid.
    Fw::Status curveLength(double& length) const;
    void list() const;
    // 5124 with fewer than two nodes or no valid curve.
    Fw::Status isValidDefinition() const;
    Fw::Status computeSegmentAngles();
    // The kernel wire of the curve (caller deletes it) and its edge and vertex names.
    Fw::Status buildWire(BODY*& wire) const;
    Fw::Status tagWire(BODY* wire) const;

    Fw::Status transformBy(const TsGeMatrix3d& m) override;
    // Graph fields, flags, next tag, curve; each write's failure is the record's.
    int writeTo(TsDbDwgFiler* filer, TsMeDirectedGraphOperation& op) const override;
    int readFrom(TsDbDwgFiler* filer, TsMeDirectedGraphOperation& op) override;
    int replicate(TsMeDirectedGraphOperation& op, DGrNodeResolveDb* resolveDb) override;

    // The fillet of a node (exactly one), or null.
    TsFwFilletGNodeAttrib* filletOf(const TsMeDirectedGraphNode* node) const;
    // The arc at corner B between A and D, radius r, setback d.
    static TsGeCircArc3d* makeFilletArc(const TsGePoint3d& A, const TsGePoint3d& B, const TsGePoint3d& D, double r,
                                        double d);
    // B -> D shortened by dB and dD; null when nothing of length is left.
    static TsGeLineSeg3d* makeTrimmedSegment(const TsGePoint3d& B, const TsGePoint3d& D, double dB, double dD);

protected:
    TsGeCompositeCurve3d mCurve;
    std::uint32_t mFlags = 0;
    std::int32_t mNextEdgeTag = 3;
};

class TsFwDGraphAsTable;
class TsFwPolyLinePath3dTraits;

// The input's copy: expression texts, inserted rows and the corner editing.
class TsFwEditablePolyLineDAG : public TsFwPolyLineDAG {
    FW_DECLARE_DATABASE_MEMBERS(TsFwEditablePolyLineDAG);

    TsFwEditablePolyLineDAG();
    explicit TsFwEditablePolyLineDAG(TsFwPolyLinePath3dTraits* input);
    ~TsFwEditablePolyLineDAG() override;

    TsFwPolyLinePath3dTraits* input() const { return mInput; }
    void setInput(TsFwPolyLinePath3dTraits* input) { mInput = input; }

    // fitFillets, then the segment angles.
    Fw::Status fitFillets() override;
    // Corner nodes from points (part coordinates) and radii: the first absolute, the
    // others relative to the one before. 5000 when the graph has nodes already.
    Fw::Status setPolyLine(const std::vector<TsGePoint3d>& points, const std::vector<double>& radii, bool closed,
                           bool firstTangent, bool lastTangent);
    Fw::Status setIsClosed(bool closed);
    // A new absolute node at list index rowIndex between its neighbours.
    Fw::Status insertNodeBefore(int rowIndex, TsFwPositionGraphNode*& node);
    Fw::Status insertionPoint(int rowIndex, TsGePoint3d& p) const;
    // A copy of this graph (nodes, attributes, list, options) with its own table.
    Fw::Status cloneInto(TsFwEditablePolyLineDAG& out) const;

    // The graph's table view, made on first use; owned by the graph.
    Fw::Status getTable(TsFwDGraphAsTable*& table);
    // A new absolute node takes the node's place, dependents, fillet, name and tracking.
    Fw::Status changeToAbsolute(TsFwPositionGraphNode* node, TsFwPositionGraphNode*& replacement);
    // Takes a corner out: nodes placed relative to it move onto an independent node
    // (or become absolute, listed in replaced by row) and do not move.
    Fw::Status removeCorner(TsFwPositionGraphNode* node,
                            std::vector<std::pair<int, TsFwPositionGraphNode*>>& replaced);

    // Absolute points are references too.
    bool canBeReference(const TsFwPositionGraphNode* node) const override;

protected:
    // The fillet and the name.
    Fw::Status transferNodeAttributes(TsFwPositionGraphNode* from, TsFwPositionGraphNode* to) override;
    TsMeDirectedGraphNodeAttrib* copyNodeAttrib(const TsMeDirectedGraphNodeAttrib& attrib) const override;

private:
    TsFwPolyLinePath3dTraits* mInput = nullptr;
    std::unique_ptr<TsFwDGraphAsTable> mTable;
};
