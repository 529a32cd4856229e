#pragma once
// Intersection loops around the tool: the lateral curves that run over the tool
// from its start cap to its end cap, the test that a loop goes around the tool
// (it crosses the chain of lateral curves an odd number of times) and the order
// of loops along the tool. The loft's crossing pick and the constrained boolean
// both count crossings through these, so a chosen position is the one kept.
#include <gkr/api.h>

#include <functional>
#include <vector>

namespace Cb {

// Curves across the tool, each from the start-cap side to the end-cap side:
// either straight edges made for the purpose (owned, deleted by release) or
// the coedges of one lateral face of the tool.
class LateralCurves {
public:
    LateralCurves() = default;
    LateralCurves(const LateralCurves&) = delete;
    LateralCurves& operator=(const LateralCurves&) = delete;
    ~LateralCurves() { release(); }

    int count() const { return (int)mEdges.size(); }
    EDGE* edge(int j) const { return mEdges[j]; }
    bool reversed(int j) const { return mReversed[j]; }
    bool owned() const { return mOwned; }
    void add(EDGE* e, bool reversed) { mEdges.push_back(e); mReversed.push_back(reversed); }
    void setOwned(bool owned) { mOwned = owned; }
    // Deletes made edges (a lateral face's own coedges stay in the body).
    void release();

private:
    std::vector<EDGE*> mEdges;
    std::vector<bool> mReversed;
    bool mOwned = false;
};

// The lateral curves of the tool between its caps; false (and none) when the
// tool's faces give none.
bool extractLateralCurves(FACE* startCap, FACE* endCap, LateralCurves& out);

// One way along an edge of the intersection graph, and a closed ring of them:
// one intersection loop.
struct HalfEdge {
    EDGE* edge = nullptr;
    bool forward = true;
};
using Ring = std::vector<HalfEdge>;

// The wires of a graph wire body (in model space) that have an edge on the face.
void getIntersectionWiresOnFace(BODY* graph, FACE* face, std::vector<WIRE*>& out);
// A wire with a free end (a vertex of one edge) bounds no loop.
bool wireHasFreeEnd(WIRE* w);
// A vertex of the wire with more than two edges about it.
bool wireHasBranchVertex(WIRE* w);
// The loops of a graph wire: its one ring when it is a simple closed wire; when it
// branches, the rings re-threaded at its branch vertices: a ring arriving at one
// turns to the edge next about the blank face's normal, so each ring bounds one
// region (a figure eight gives its two loops and the ring around both); none with
// a free end. The walk takes each way along each edge at most once.
std::vector<Ring> wireLoops(WIRE* w);
// A loop that runs on the tool's start or end cap, or passes a vertex twice, can
// never go around the tool.
bool isLoopExcluded(const Ring& loop, FACE* startCap, FACE* endCap);
// Odd count of crossings with the lateral curves; a failed edge intersection
// answers its outcome.
outcome intersectionExtendsAroundTool(const Ring& loop, const LateralCurves& curves, bool& around);
// A loop found around the tool: its wire, its place among the wire's loops, its ring.
struct AroundLoop {
    WIRE* wire = nullptr;
    int ring = 0;
    Ring edges;
};
// The loops of the wires that go around the tool, in the given order.
// INVALID_INTERSECTION_LOOPS when the lateral curves cannot be built or a test fails.
outcome findWiresAroundTool(const std::vector<WIRE*>& wires, FACE* startCap, FACE* endCap, LateralCurves& curves,
                            std::vector<AroundLoop>& loops);
// j + f of the nearest crossing of the loop with the lateral curves (n for none).
double lateralValueOfLoop(const Ring& loop, const LateralCurves& curves);
// j + f of the foot of the point on the nearest lateral curve whose range holds
// it; false when no curve's range does.
bool closestLateralValue(const position& p, const LateralCurves& curves, double& value);
// Ascending lateral value; ties (within resabs) keep their order.
void orderIntersectionWires(const LateralCurves& curves, const std::vector<AroundLoop>& loops,
                            std::vector<AroundLoop>& out);
// Whether the tool passes through the blank along the edge (its face and the
// blank's are not tangent there); an edge that does not name both faces passes.
bool toolPassesThroughAlong(EDGE* edge, BODY* tool, BODY* blank);

// The ordered loops where the tool crosses the face: intersect every tool face
// with the face, and with its neighbours while a wire on it runs open over its
// edges (a graph of our own, deleted before returning), keep the loops that touch
// the face and go around the tool, in order along it.
// Positions along the loops are model-space sample points (the middle of each
// edge); the same loop found from two faces has the same samples.
struct CrossingLoop {
    double lateralValue = 0;
    std::vector<position> samples;
    position low, high;  // the loop's extent (its edges' ends and middles)
    int wire = -1;       // position of the loop's wire in the graph's wire list
    int ring = 0;        // position of the loop among its wire's loops
};
outcome crossingsOfFace(BODY* tool, FACE* startCap, FACE* endCap, BODY* blank, FACE* face,
                        std::vector<CrossingLoop>& loops);

// The intersection graph of the tool with several faces of the blank at once (and
// their neighbours while a wire on them runs open), and the ordered crossings of
// each face in it. The graph lives in the kernel's boolean context while `use`
// runs (inside the same bulletin board); `use` may imprint it, otherwise it is
// dropped afterwards.
struct CrossingGraph {
    BODY* graph = nullptr;
    std::vector<WIRE*> wires;                      // the graph's wire list, by position
    std::vector<std::vector<CrossingLoop>> loops;  // per face, in order along the tool
    std::vector<std::vector<Ring>> rings;          // the same loops' edges
};
outcome withCrossingGraph(BODY* tool, FACE* startCap, FACE* endCap, BODY* blank, const std::vector<FACE*>& faces,
                          const std::function<outcome(CrossingGraph&)>& use);
// Whether two crossings are one loop: the same samples (within resabs).
bool sameCrossing(const CrossingLoop& a, const CrossingLoop& b);

} // namespace Cb
