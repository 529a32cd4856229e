#pragma once
// Places along a fillet's chain of target edges. The chain runs through its
// edges in target order; vertex 0 is its start, vertex i + 1 the far end of edge
// i. A position p along the chain is the point at fraction p - trunc(p) of the
// edge between vertices trunc(p) and trunc(p) + 1 (by the edge's parameter), so
// whole numbers are vertices and the others interior radius points.
#include <gkr/position.h>

#include <vector>

class EDGE;
class ENTITY_LIST;

namespace FwLocalMod {

struct FilletChain {
    std::vector<EDGE*> edges;
    // Whether each edge runs against the chain.
    std::vector<bool> reversed;
    // The vertices' points, one more than the edges.
    std::vector<position> vertices;

    // The edges given, in order, each ending where the next starts. False (the chain
    // left empty) for no edges, a null edge or edges that do not join end to end.
    bool build(const ENTITY_LIST& edges);
    // The point of a position along the chain; false when it lies beyond the chain
    // or is no number.
    bool pointAt(double position, ::position& point) const;
    // The position of the chain nearest the point on the given edge (its index), as
    // a fraction of that edge from the chain's side; false without such an edge.
    bool fractionOn(int edge, const ::position& point, double& fraction) const;
    int vertexCount() const { return static_cast<int>(vertices.size()); }
};

} // namespace FwLocalMod
