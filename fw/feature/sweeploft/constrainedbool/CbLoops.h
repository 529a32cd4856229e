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

// The intersection loops of a graph wire body (a loop is a closed wire of it),
// those that touch the face (an edge of the loop marks the face as the blank's;
// the loop's other edges may lie on other faces).
void getIntersectionWiresOnFace(BODY* graph, FACE* face, std::vector<WIRE*>& out);
bool wireIsClosed(WIRE* w);
bool wireHasBranchVertex(WIRE* w);
// A loop that runs on the tool's start or end cap can never go around the tool.
bool isLoopExcluded(WIRE* loop, FACE* startCap, FACE* endCap);
// Odd count of crossings with the lateral curves; a failed edge intersection
// answers its outcome.
outcome intersectionExtendsAroundTool(WIRE* loop, const LateralCurves& curves, bool& around);
// The loops that go around the tool, in the given order. INVALID_INTERSECTION_LOOPS
// when the lateral curves cannot be built or a test fails; a branched wire is refused
// the same way (its rings are not threaded apart here).
outcome findWiresAroundTool(const std::vector<WIRE*>& wires, FACE* startCap, FACE* endCap, LateralCurves& curves,
                            std::vector<WIRE*>& loops);
// j + f of the nearest crossing of the loop with the lateral curves (n for none).
double lateralValueOfLoop(WIRE* loop, const LateralCurves& curves);
// Ascending lateral value; ties (within resabs) keep their order.
void orderIntersectionWires(const LateralCurves& curves, const std::vector<WIRE*>& loops, std::vector<WIRE*>& out);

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
};
outcome withCrossingGraph(BODY* tool, FACE* startCap, FACE* endCap, BODY* blank, const std::vector<FACE*>& faces,
                          const std::function<outcome(CrossingGraph&)>& use);
// Whether two crossings are one loop: the same samples (within resabs).
bool sameCrossing(const CrossingLoop& a, const CrossingLoop& b);

} // namespace Cb
