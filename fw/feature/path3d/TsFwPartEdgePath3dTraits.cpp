/*
 * Turns a loose pick of edges into one connected chain with a start vertex and a leaving edge, and
 * answers questions about its ends and tangency. The static functions work on the edge list they
 * are given; the members run them on the picked edges. getEndVertices sorts closed from open
 * chains, generateStartVertexAndEdge settles where the chain begins, and orderEdgesAsPath walks it
 * from there; the tangency test builds on that walk. Edges and vertices are plain pointers
 * compared by address. apply and reset move the input to and from the path feature being edited.
 */
#include "feature/path3d/TsFwPartEdgePath3dTraits.h"

#include "feature/path3d/TsFwPath3dFeat.h"
#include "feature/path3d/TsFwSpecificPath3d.h"

#include <gkr/api.h>
#include <gkr/geometry.h>

#include <algorithm>
#include <map>
#include <unordered_map>
#include <utility>

FW_DEFINE_CONSTRUCTIBLE(TsFwPartEdgePath3dTraits, TsFwPath3dTraits)

namespace {
using Edges = TsFwPartEdgePath3dTraits::Edges;

bool touches(EDGE* e, VERTEX* v) { return e->start() == v || e->end() == v; }
// v must be an end of the edge: for a vertex at neither end this returns the start. For an edge
// closed on v it returns v again.
VERTEX* otherEnd(EDGE* e, VERTEX* v) { return e->start() == v ? e->end() : e->start(); }

// Both directions follow the curve, so a caller that wants the way out of an edge through its end
// has to negate endDirection.
vector startDirection(EDGE* e) { return e->geometry()->equation().eval_direction(e->start_param()); }
vector endDirection(EDGE* e) { return e->geometry()->equation().eval_direction(e->end_param()); }

// The direction in which the edge leaves v; for an edge closed at v its start
// direction with closedStart, else its end direction reversed.
bool leaving(VERTEX* v, EDGE* e, bool closedStart, vector& out)
{
    // The closed edge is tested first because it would also satisfy either single-end branch
    // below, and closedStart would then be ignored.
    if (e->start() == v && e->end() == v)
        out = closedStart ? startDirection(e) : -endDirection(e);
    else if (e->end() == v)
        out = -endDirection(e);
    else if (e->start() == v)
        out = startDirection(e);
    else
        return false;
    return true;
}

// The curve direction of the edge at v as the curve runs.
vector curveDirectionAt(EDGE* e, VERTEX* v) { return e->start() == v ? startDirection(e) : endDirection(e); }
} // namespace

TsFwPartEdgePath3dTraits::TsFwPartEdgePath3dTraits(const DbRef__TsFwPart& part, int onLogicalBody)
    : TsFwPath3dTraits(part, onLogicalBody)
{
    setPathType(kPartEdge);
}

bool TsFwPartEdgePath3dTraits::isEdgeInPath(EDGE* edge) const
{
    return std::find(mEdges.begin(), mEdges.end(), edge) != mEdges.end();
}

void TsFwPartEdgePath3dTraits::clearEdgesInPath()
{
    // The start vertex and start edge keep their values; generateStartVertexAndEdge keeps or
    // replaces them against the next picks.
    mEdges.clear();
    setTraitsIsDirty(true);
}

int TsFwPartEdgePath3dTraits::addEdgeToPath(EDGE* edge)
{
    if (edge == nullptr)
        return 0;
    if (!isEdgeInPath(edge))
        mEdges.push_back(edge);
    setTraitsIsDirty(true);
    return 1;
}

int TsFwPartEdgePath3dTraits::addEdgesToPath(const Edges& edges)
{
    // A duplicate counts as added although it is stored once, so the result is the number of
    // non-null edges: for A, A, null it is 2 with one edge kept.
    int added = 0;
    for (EDGE* e : edges)
        added += addEdgeToPath(e);
    return added;
}

int TsFwPartEdgePath3dTraits::removeEdgeFromPath(EDGE* edge)
{
    auto it = std::find(mEdges.begin(), mEdges.end(), edge);
    if (it == mEdges.end())
        return 0;
    mEdges.erase(it);
    setTraitsIsDirty(true);
    return 1;
}

void TsFwPartEdgePath3dTraits::clearTraits()
{
    TsFwPath3dTraits::clearTraits();
    mEdges.clear();
    mStartVertex = nullptr;
    setTraitsIsDirty(true);
}

int TsFwPartEdgePath3dTraits::edgesUsingVertex(Edges& out, VERTEX* vertex, const Edges& edges)
{
    // An edge closed on the vertex is listed once though both its ends are there. On a closed
    // chain a count of 1 therefore means a single closed edge.
    out.clear();
    for (EDGE* e : edges)
        if (touches(e, vertex))
            out.push_back(e);
    return static_cast<int>(out.size());
}

int TsFwPartEdgePath3dTraits::getEndVertices(std::vector<VERTEX*>& ends, const Edges& edges)
{
    // Counts the edge ends at each vertex. Edges AB and BC give A 1, B 2, C 1, so the ends are A
    // and C; adding CA makes each count 2 and the result 0. One edge closed on A also gives 0, and
    // so does an empty list, which callers have to tell apart themselves.
    ends.clear();
    // The map is sorted by address, so this list is what keeps the result in the order the
    // vertices were met.
    std::vector<VERTEX*> order;
    std::map<VERTEX*, int> seen;
    for (EDGE* e : edges)
        for (VERTEX* v : {e->start(), e->end()}) {
            int& n = seen[v];
            if (n == 0)
                order.push_back(v);
            // Each edge brings two ends, so without a branch the number of single-use vertices is
            // even. That leaves 1 free to report a branch, and callers that accept 0 or 2 refuse
            // it.
            if (++n > 2) {
                ends.assign(1, v);
                return 1;
            }
        }
    for (VERTEX* v : order)
        if (seen[v] == 1)
            ends.push_back(v);
    return static_cast<int>(ends.size());
}

bool TsFwPartEdgePath3dTraits::isEndVertex(VERTEX* vertex, const Edges& edges)
{
    if (vertex == nullptr)
        return false;
    std::vector<VERTEX*> ends;
    const int n = getEndVertices(ends, edges);
    // On a closed chain any vertex touched by an edge passes; on an open one just the two ends do.
    // Connectivity is not tested here but by the walk in orderEdgesAsPath.
    if (n != 0 && n != 2)
        return false;
    if (n == 2 && std::find(ends.begin(), ends.end(), vertex) == ends.end())
        return false;
    return std::any_of(edges.begin(), edges.end(), [&](EDGE* e) { return touches(e, vertex); });
}

Fw::Status TsFwPartEdgePath3dTraits::orderEdgesAsPath(const Edges& edges, Edges& ordered, VERTEX* startVertex,
                                                      EDGE* startEdge)
{
    if (startVertex == nullptr)
        return Fw::eGenericError;
    // Each edge's ends are asked once, and the edges at a vertex are found by their
    // places, so a chain of k edges is ordered in O(k).
    const size_t n = edges.size();
    std::vector<std::pair<VERTEX*, VERTEX*>> ends(n);
    std::unordered_map<VERTEX*, std::vector<size_t>> at;
    for (size_t i = 0; i < n; ++i) {
        ends[i] = {edges[i]->start(), edges[i]->end()};
        at[ends[i].first].push_back(i);
        // An edge closed on one vertex is filed once; filed twice, it would look like two
        // candidates to the walk and be refused.
        if (ends[i].second != ends[i].first)
            at[ends[i].second].push_back(i);
    }
    auto otherEndOf = [&](size_t i, VERTEX* v) { return ends[i].first == v ? ends[i].second : ends[i].first; };
    std::vector<bool> used(n, false);
    size_t left = n;
    Edges chain;
    VERTEX* v = startVertex;
    // On a closed chain of two or more edges two of them leave the start vertex, so without a
    // start edge the walk would find two candidates and fail. The start edge also sets the way
    // round.
    if (startEdge != nullptr) {
        // For a start edge outside the list i equals n, which is refused before it can index ends
        // or used.
        const size_t i = static_cast<size_t>(std::find(edges.begin(), edges.end(), startEdge) - edges.begin());
        if (!touches(startEdge, v) || i == n)
            return Fw::eGenericError;
        v = otherEndOf(i, v);
        chain.push_back(startEdge);
        used[i] = true;
        --left;
    }
    // Stops when the edges run out or the walk is back at its start; the chain test lets the first
    // step through. For AB, BC, CA from A along AB, v goes B, C, A and left reaches 0 on the last
    // step. Back at A with edges left means edges outside the loop, which is refused afterwards.
    while (left > 0 && !(v == startVertex && !chain.empty())) {
        // Exactly one edge not yet taken leaves v.
        size_t next = n;
        if (auto it = at.find(v); it != at.end())
            for (size_t i : it->second)
                if (!used[i]) {
                    if (next != n)
                        return Fw::eGenericError;
                    next = i;
                }
        if (next == n)
            return Fw::eGenericError;
        v = otherEndOf(next, v);
        chain.push_back(edges[next]);
        used[next] = true;
        --left;
    }
    if (left > 0)
        return Fw::eGenericError;
    // Written on success alone, so a failed call leaves the caller's list as it was.
    ordered = chain;
    return Fw::eOk;
}

Fw::Status TsFwPartEdgePath3dTraits::generateStartVertexAndEdge(VERTEX*& vertex, EDGE*& edge, const Edges& edges)
{
    std::vector<VERTEX*> ends;
    const int n = getEndVertices(ends, edges);
    if ((n != 0 && n != 2) || edges.empty())
        return Fw::eGenericError;
    Edges at;
    if (isEndVertex(vertex, edges)) {
        // A start edge that is no longer picked, or leaves elsewhere, gives way to
        // the (first) edge at the vertex.
        const bool kept =
            edge != nullptr && touches(edge, vertex) && std::find(edges.begin(), edges.end(), edge) != edges.end();
        if (!kept && edgesUsingVertex(at, vertex, edges) > 0)
            edge = at.front();
        return Fw::eOk;
    }
    // A vertex that is no longer an end still serves as the reference point, so the new start lies
    // near the old one. Without a vertex the origin serves.
    const position ref = vertex != nullptr ? vertex->coords() : position(0, 0, 0);
    VERTEX* chosen = nullptr;
    if (n == 2) {
        // At equal distances the end met first wins.
        chosen =
            distance_to_point(ends[1]->coords(), ref) < distance_to_point(ends[0]->coords(), ref) ? ends[1] : ends[0];
        if (edgesUsingVertex(at, chosen, edges) != 1)
            return Fw::eGenericError;
    } else {
        chosen = edges.front()->start();
        for (EDGE* e : edges)
            for (VERTEX* v : {e->start(), e->end()})
                if (distance_to_point(v->coords(), ref) < distance_to_point(chosen->coords(), ref))
                    chosen = v;
        // One edge here is a single closed edge, two are an ordinary joint. The call also fills
        // at, whose first edge becomes the start edge and so fixes the way round.
        const int k = edgesUsingVertex(at, chosen, edges);
        if (k != 1 && k != 2)
            return Fw::eGenericError;
    }
    // Set only after the checks, so on failure the caller keeps the vertex and edge it passed in.
    vertex = chosen;
    edge = at.front();
    return Fw::eOk;
}

Fw::Status TsFwPartEdgePath3dTraits::validateEdgesAsPath(const Edges& edges)
{
    // With no vertex given, the search starts from the end or vertex nearest the origin; whether
    // the edges form a chain does not depend on that choice.
    VERTEX* v = nullptr;
    EDGE* e = nullptr;
    if (edges.empty() || generateStartVertexAndEdge(v, e, edges) != Fw::eOk)
        return Fw::Status(5124);
    Edges ordered;
    return orderEdgesAsPath(edges, ordered, v, e);
}

bool TsFwPartEdgePath3dTraits::edgesAreTangentContinuous(const Edges& edges, Edges& ordered, VERTEX* startVertex,
                                                         EDGE* startEdge)
{
    // An empty list orders successfully into an empty chain, so it is ruled out before front() is
    // used.
    if (orderEdgesAsPath(edges, ordered, startVertex, startEdge) != Fw::eOk || ordered.empty())
        return false;
    VERTEX* v = otherEnd(ordered.front(), startVertex);
    for (size_t i = 1; i < ordered.size(); ++i) {
        const vector d1 = curveDirectionAt(ordered[i - 1], v);
        const vector d2 = curveDirectionAt(ordered[i], v);
        v = otherEnd(ordered[i], v);
        // Curve directions ignore the walk: where two edges both end at a smooth joint the vectors
        // are opposite, so either sign has to pass.
        if (!biparallel(d1, d2))
            return false;
    }
    // A walk that ends elsewhere is an open chain. The loop compares neighbours only, so a closed
    // chain still needs its last edge compared with its first.
    if (v != startVertex)
        return true;
    return biparallel(curveDirectionAt(ordered.back(), startVertex), curveDirectionAt(ordered.front(), startVertex));
}

bool TsFwPartEdgePath3dTraits::pathIsTangentContinuous() const
{
    Edges ordered;
    return edgesAreTangentContinuous(mEdges, ordered, mStartVertex, mStartEdge);
}

Fw::Status TsFwPartEdgePath3dTraits::getVertexTangents(VERTEX* vertex, vector& d1, EDGE*& e1, vector& d2,
                                                       EDGE*& e2) const
{
    e1 = e2 = nullptr;
    if (vertex == nullptr)
        return Fw::eGenericError;
    std::vector<VERTEX*> ends;
    const int n = getEndVertices(ends, mEdges);
    if (n != 0 && !(n == 2 && std::find(ends.begin(), ends.end(), vertex) != ends.end()))
        return Fw::eGenericError;
    Edges at;
    if (edgesUsingVertex(at, vertex, mEdges) == 0)
        return Fw::eGenericError;
    // At an end of an open chain one edge leaves, so e2 stays null and d2 is not set.
    if (n == 2) {
        e1 = at.front();
        leaving(vertex, e1, true, d1);
    } else if (at.size() == 1) {
        // A single closed edge leaves its vertex both ways, so it is returned twice: d1 runs out
        // at its start, d2 out through its end.
        e1 = e2 = at.front();
        d1 = startDirection(e1);
        d2 = -endDirection(e1);
    } else {
        e1 = at[0];
        e2 = at[1];
        leaving(vertex, e1, true, d1);
        leaving(vertex, e2, false, d2);
    }
    return Fw::eOk;
}

Fw::Status TsFwPartEdgePath3dTraits::setStartVertex(VERTEX* vertex, const vector& direction)
{
    if (vertex == nullptr)
        return Fw::eGenericError;
    std::vector<VERTEX*> ends;
    const int n = getEndVertices(ends, mEdges);
    if (n != 0 && n != 2)
        return Fw::eGenericError;
    Edges at;
    // An open chain can be left from its end in one way only, so direction is not used here.
    if (n == 2) {
        if (std::find(ends.begin(), ends.end(), vertex) == ends.end())
            return Fw::eGenericError;
        edgesUsingVertex(at, vertex, mEdges);
        mStartVertex = vertex;
        mStartEdge = at.front();
    } else {
        const int k = edgesUsingVertex(at, vertex, mEdges);
        if (k == 0)
            return Fw::eGenericError;
        mStartVertex = vertex;
        if (k == 1) {
            mStartEdge = at.front();
            // With one closed edge the start edge cannot tell which way round to go, so the flag
            // does. The difference must vanish, so direction has to match in length as well as
            // heading.
            mUseStartTangent = (startDirection(mStartEdge) - direction).is_zero() ? 1 : 0;
        } else {
            vector d1, d2;
            EDGE *e1 = nullptr, *e2 = nullptr;
            if (Fw::Status st = getVertexTangents(vertex, d1, e1, d2, e2); st != Fw::eOk)
                return st;
            // A direction that differs from the first edge's selects the second without being
            // compared with d2.
            mStartEdge = (d1 - direction).is_zero() ? e1 : e2;
        }
    }
    setTraitsIsDirty(true);
    return Fw::eOk;
}

Fw::Status TsFwPartEdgePath3dTraits::makeCopy(TsFwPartEdgePath3dTraits& out) const
{
    if (Fw::Status st = TsFwPath3dTraits::makeCopy(static_cast<TsFwPath3dTraits&>(out)); st != Fw::eOk)
        return st;
    // The copy points at the same edges and vertices; no topology is duplicated.
    out.mEdges = mEdges;
    out.mStartVertex = mStartVertex;
    out.mStartEdge = mStartEdge;
    out.mUseStartTangent = mUseStartTangent;
    return Fw::eOk;
}

Fw::Status TsFwPartEdgePath3dTraits::apply() const
{
    DbRef__TsFwFeature edited;
    getFeature(edited);
    if (edited.isNull())
        return Fw::eGenericError;
    // Opened for write because applyTraits changes the feature and may replace its computation
    // object.
    DbRef<TsFwPath3dFeat> path(edited.id(), TsDb::kForWrite);
    if (!path.isOpen())
        return Fw::eGenericError;
    return path->applyTraits(*this);
}

void TsFwPartEdgePath3dTraits::reset()
{
    // Cleared first, so the input stays empty of edges when there is no edited feature or it has
    // no path.
    clearTraits();
    DbRef__TsFwFeature edited;
    getFeature(edited);
    if (edited.isNull())
        return;
    DbRef<TsFwPath3dFeat> path(edited.id(), TsDb::kForRead);
    if (path.isOpen() && path->path() != nullptr)
        path->path()->getTraits(*this, 0);
}
