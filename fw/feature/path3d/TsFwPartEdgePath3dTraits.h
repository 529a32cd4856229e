#pragma once
// The input of a path along a chain of the part's edges: the picked edges, the
// start vertex and the edge that leaves it. The chain functions order the edges
// into one connected chain, find its ends and test its tangency.
#include "feature/path3d/TsFwPath3dTraits.h"

#include <gkr/vector.h>

#include <vector>

class EDGE;
class VERTEX;

class TsFwPartEdgePath3dTraits : public TsFwPath3dTraits {
    FW_DECLARE_MEMBERS(TsFwPartEdgePath3dTraits);

    using Edges = std::vector<EDGE*>;

    TsFwPartEdgePath3dTraits() = default;
    // An input for the part; path type 1.
    TsFwPartEdgePath3dTraits(const DbRef__TsFwPart& part, int onLogicalBody);
    TsFwPartEdgePath3dTraits(const TsFwPartEdgePath3dTraits&) = default;
    TsFwPartEdgePath3dTraits& operator=(const TsFwPartEdgePath3dTraits&) = default;
    ~TsFwPartEdgePath3dTraits() override = default;

    VERTEX* getStartVertex() const { return mStartVertex; }
    EDGE* getStartEdge() const { return mStartEdge; }
    const Edges& getEdgesInPath() const { return mEdges; }
    int edgesInPathCount() const { return static_cast<int>(mEdges.size()); }
    bool isEdgeInPath(EDGE* edge) const;
    bool useStartTangent() const { return mUseStartTangent != 0; }
    void clearEdgesInPath();
    // 0 for a null edge; an edge already there is kept once.
    int addEdgeToPath(EDGE* edge);
    int addEdgesToPath(const Edges& edges);
    // 0 when the edge is not there.
    int removeEdgeFromPath(EDGE* edge);
    // No edges, no start vertex (the start edge stays).
    void clearTraits() override;

    // --- chain functions ---------------------------------------------------------------
    static int edgesUsingVertex(Edges& out, VERTEX* vertex, const Edges& edges);
    // The vertices used by one edge only, in the order first met: 0 for a closed
    // chain, 2 for an open one, more for separate chains; 1 with the first vertex
    // used by three edge ends (a branch).
    static int getEndVertices(std::vector<VERTEX*>& ends, const Edges& edges);
    static bool isEndVertex(VERTEX* vertex, const Edges& edges);
    // The edges in chain order from the start vertex (leaving it along the start
    // edge when one is given); 5000 when they do not form one chain from there.
    static Fw::Status orderEdgesAsPath(const Edges& edges, Edges& ordered, VERTEX* startVertex, EDGE* startEdge);
    // Keeps a start vertex at an end of the chain, else takes the end (or, for a
    // closed chain, the vertex) nearest to it and the edge leaving there.
    static Fw::Status generateStartVertexAndEdge(VERTEX*& vertex, EDGE*& edge, const Edges& edges);
    Fw::Status generateStartVertexAndEdge() { return generateStartVertexAndEdge(mStartVertex, mStartEdge, mEdges); }
    // 5124 for no edges or no chain; else the ordering's status.
    static Fw::Status validateEdgesAsPath(const Edges& edges);
    // Whether each joint of the chain has parallel curve directions (the closing
    // joint of a closed chain too).
    static bool edgesAreTangentContinuous(const Edges& edges, Edges& ordered, VERTEX* startVertex, EDGE* startEdge);
    bool pathIsTangentContinuous() const;
    // The directions in which the edges at a vertex of the chain leave it.
    Fw::Status getVertexTangents(VERTEX* vertex, vector& d1, EDGE*& e1, vector& d2, EDGE*& e2) const;
    // The start vertex (an end of an open chain, any vertex of a closed one); the
    // direction picks the way round a closed chain.
    Fw::Status setStartVertex(VERTEX* vertex, const vector& direction);

    using TsFwPath3dTraits::makeCopy;
    Fw::Status makeCopy(TsFwPartEdgePath3dTraits& out) const;
    // The edited path takes this input over.
    Fw::Status apply() const override;
    // Cleared, then filled again from the edited path.
    void reset() override;

private:
    Edges mEdges;
    VERTEX* mStartVertex = nullptr;
    EDGE* mStartEdge = nullptr;
    int mUseStartTangent = 0;
};
