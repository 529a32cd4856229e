/*
 * Finds the closed loops in which a tool body cuts faces of a blank, keeps those that go around
 * the tool, and orders them along it. withCrossingGraph drives the work: it intersects the bodies,
 * gathers the wires on each face, splits them into rings, keeps rings that cross the lateral
 * curves an odd number of times, sorts them and passes the result to a callback. Lateral curves
 * lead from the start cap to the end cap, and a lateral value j + f means fraction f along curve
 * j, so smaller values lie nearer the start cap. The graph is cleared after the callback, so its
 * wires and edges must not be kept.
 */
#include "feature/sweeploft/constrainedbool/CbLoops.h"

#include "feature/sweeploft/constrainedbool/CbGeometry.h"
#include "feature/sweeploft/constrainedbool/CbHusk.h"

#include <gkr/stages.h>
#include <gkr/warp.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <set>

namespace Cb {
namespace {

// Edges and faces give positions in their own body's space, so points have to pass through here
// before those of two bodies are compared. Without a body or a transform the position is taken as
// it is.
position toModel(const position& p, BODY* body)
{
    return body != nullptr && body->transform() != nullptr ? p * *body->transform() : p;
}

BODY* bodyOf(COEDGE* c) { return c != nullptr && c->edge() != nullptr ? c->edge()->body() : nullptr; }

position startOf(COEDGE* c)
{
    // A reversed coedge runs against its edge, so its start is the edge's end; endOf mirrors this.
    EDGE* e = c->edge();
    return toModel(c->sense() == FORWARD ? e->start_pos() : e->end_pos(), e->body());
}
position endOf(COEDGE* c)
{
    EDGE* e = c->edge();
    return toModel(c->sense() == FORWARD ? e->end_pos() : e->start_pos(), e->body());
}
position midOf(COEDGE* c) { return toModel(edge_mid_pos(c->edge()), c->edge()->body()); }

FACE* faceOf(COEDGE* c) { return c != nullptr && c->loop() != nullptr ? c->loop()->face() : nullptr; }

int loopCount(FACE* f)
{
    int n = 0;
    for (LOOP* l = f != nullptr ? f->loop() : nullptr; l != nullptr && n < 1000; l = l->next())
        ++n;
    return n;
}

int toolFaceCount(FACE* cap)
{
    BODY* b = cap != nullptr ? cap->body() : nullptr;
    return b != nullptr ? (int)b->entities(GK_FACE).size() : 0;
}

ATTRIB_INTEDGE* intEdge(EDGE* e)
{
    return e != nullptr ? static_cast<ATTRIB_INTEDGE*>(find_attrib(e, ATTRIB_SYS_TYPE, ATTRIB_INTEDGE_TYPE)) : nullptr;
}

std::vector<COEDGE*> ringOf(WIRE* w)
{
    std::vector<COEDGE*> out;
    COEDGE* first = w != nullptr ? w->coedge() : nullptr;
    // The walk stops on returning to the first coedge or at the end of an open chain. The body's
    // coedge count bounds a chain that enters a cycle without passing the first coedge again.
    const int bound = first != nullptr && bodyOf(first) ? (int)bodyOf(first)->entities(GK_COEDGE).size() : 0;
    for (COEDGE* c = first; c != nullptr && (int)out.size() <= bound; c = c->next()) {
        out.push_back(c);
        if (c->next() == first)
            break;
    }
    return out;
}

// The faces that share an edge with one of the faces, appended once each.
void addNeighbourFaces(std::vector<FACE*>& faces)
{
    std::set<FACE*> have(faces.begin(), faces.end());
    // The count is taken before anything is appended, so one call adds a single layer of
    // neighbours and does not go on to the neighbours of those.
    const size_t n = faces.size();
    for (size_t i = 0; i < n; ++i) {
        ENTITY_LIST edges;
        api_get_edges(faces[i], edges);
        for (ENTITY* e = edges.first(); e != nullptr; e = edges.next()) {
            COEDGE* first = static_cast<EDGE*>(e)->coedge();
            COEDGE* c = first;
            for (int k = 0; c != nullptr && k < 64; ++k) {
                if (FACE* f = faceOf(c); f != nullptr && have.insert(f).second)
                    faces.push_back(f);
                c = c->partner();
                if (c == first)
                    break;
            }
        }
    }
}

double fraction(const LateralCurves& curves, int j, double t)
{
    EDGE* e = curves.edge(j);
    const double a = e->start_param(), b = e->end_param();
    if (!(std::fabs(b - a) > 0))
        return 0;
    // For a range of 0 to 10 and t = 2 this is 0.2 on a forward curve and (2 - 10) / (0 - 10) =
    // 0.8 on a reversed one. The fraction thus grows from the start cap to the end cap whichever
    // way the edge runs.
    return curves.reversed(j) ? (t - b) / (a - b) : (t - a) / (b - a);
}

} // namespace

void LateralCurves::release()
{
    // Owned curves are lines made by extractLateralCurves, removed together with the bodies that
    // hold them. Borrowed ones are edges of the tool itself, and deleting their body would destroy
    // the tool.
    if (mOwned)
        for (EDGE* e : mEdges)
            if (e != nullptr && e->body() != nullptr)
                api_del_entity(e->body());
    mEdges.clear();
    mReversed.clear();
    mOwned = false;
}

// Builds the chain of curves that leads along the tool's side. It either borrows the edges of a
// single lateral face or makes straight lines across a run of planar four-sided faces. On false
// the list is empty, and on true the caller has to release it, since the lines may be owned.
bool extractLateralCurves(FACE* startCap, FACE* endCap, LateralCurves& out)
{
    cbTrace(10, "extract lateral curves\n");
    out.release();
    if (startCap == nullptr || endCap == nullptr || startCap->loop() == nullptr || startCap->loop()->start() == nullptr)
        return false;
    COEDGE* s0 = startCap->loop()->start();
    COEDGE* c = s0->partner();
    FACE* f = faceOf(c);
    if (f == nullptr)
        return false;
    // The first edge of the start cap may border the end cap directly, which leaves no side to
    // follow there; the next edge of the cap is then tried, once.
    if (f == endCap) {
        c = s0->next() != nullptr ? s0->next()->partner() : nullptr;
        f = faceOf(c);
        if (f == nullptr || f == endCap)
            return false;
    }
    int r = countCoedgesInLoop(c);
    if (r < 4 && loopCount(f) == 1) {
        // A better neighbour of the start cap: one with four sides or more.
        COEDGE* k = s0->next();
        for (int i = 1; i < countCoedgesInLoop(s0) && k != nullptr && k != s0; ++i, k = k->next()) {
            COEDGE* kc = k->partner();
            FACE* kf = faceOf(kc);
            if (kf != nullptr && kf != endCap && countCoedgesInLoop(kc) > 3) {
                c = kc;
                f = kf;
                r = countCoedgesInLoop(c);
                break;
            }
        }
    }
    const bool planar = f->geometry() != nullptr && f->geometry()->equation().type() == plane_type;
    bool curvedEdge = false;
    for (COEDGE* x : [&] {
             std::vector<COEDGE*> ring;
             COEDGE* y = c;
             for (int i = 0; i < r && y != nullptr; ++i, y = y->next())
                 ring.push_back(y);
             return ring;
         }())
        if (x->edge()->geometry() == nullptr || x->edge()->geometry()->equation().type() != straight_type)
            curvedEdge = true;
    // Taking the loop's coedges in order from the start cap, up to the one that borders the end
    // cap, gives one side of the outline. A loop of start edge, A, B, end edge, C, D yields A and
    // B. The edges belong to the tool, so the list stays not owned.
    if (loopCount(f) == 1 && (r > 4 || (r == 4 && planar && curvedEdge))) {
        // One lateral face all round: its own coedges from the start cap to the end cap.
        for (COEDGE* x = c->next(); x != nullptr && x != c; x = x->next()) {
            if (faceOf(x->partner()) == endCap)
                break;
            out.add(x->edge(), x->sense() == REVERSED);
        }
        return out.count() > 0;
    }
    if (loopCount(f) > 2)
        return false;
    // Set before the first line is made, so that each later failure can delete the lines already
    // there by calling release.
    out.setOwned(true);
    position p = midOf(c);
    // Face by face to the end cap, at most once over every face of the tool.
    const int bound = toolFaceCount(startCap);
    // The end cap is tested at the top of a step, after the previous step has crossed onto the new
    // face. Running out of steps means the walk circles the tool without reaching the cap, and it
    // fails below.
    for (int step = 0; step <= bound; ++step) {
        if (f == endCap)
            return true;
        if (!(f->geometry() != nullptr && f->geometry()->equation().type() == plane_type && r == 4)) {
            // Curved lateral faces would need iso-curves, which this kernel does not make.
            out.release();
            return false;
        }
        const position a = startOf(c), b = endOf(c);
        const double ab = (b - a).len();
        if (!(ab > resabs)) {
            out.release();
            return false;
        }
        // Measured from the end of the entry edge because the opposite coedge runs the other way
        // round the loop. With a = (0,0), b = (10,0) and p = (8,0), t is 0.2; on the opposite edge
        // from (10,20) to (0,20) that gives q = (8,20), straight across from p.
        const double t = (b - p).len() / ab;
        COEDGE* c2 = c->next() != nullptr ? c->next()->next() : nullptr;
        if (c2 == nullptr) {
            out.release();
            return false;
        }
        const position a2 = startOf(c2), b2 = endOf(c2);
        const position q = a2 + t * (b2 - a2);
        EDGE* made = nullptr;
        if (!api_mk_ed_line(p, q, made).ok() || made == nullptr) {
            out.release();
            return false;
        }
        out.add(made, false);
        p = q;
        // The coedge of the same loop nearest the end point leads to the next face.
        COEDGE* best = nullptr;
        double bestD = 0;
        COEDGE* x = c;
        for (int i = 0; i < r && x != nullptr; ++i, x = x->next()) {
            // The edge the walk came in by is left out, or it could lead straight back to the
            // previous face.
            if (x == c)
                continue;
            std::unique_ptr<curve> cu(modelCurve(x->edge()));
            if (!cu)
                continue;
            position foot;
            cu->point_perp(p, foot);
            const double d = (foot - p).len();
            if (best == nullptr || d < bestD) {
                best = x;
                bestD = d;
            }
        }
        // The partner of the chosen coedge lies on the adjoining face and becomes the entry edge
        // of the next step. Without a partner the face is null and the search fails.
        c = best != nullptr ? best->partner() : nullptr;
        f = faceOf(c);
        if (f == nullptr || loopCount(f) > 2) {
            out.release();
            return false;
        }
        r = countCoedgesInLoop(c);
    }
    out.release();
    return false;
}

namespace {

position hStart(const HalfEdge& h)
{
    return toModel(h.forward ? h.edge->start_pos() : h.edge->end_pos(), h.edge->body());
}
position hEnd(const HalfEdge& h)
{
    return toModel(h.forward ? h.edge->end_pos() : h.edge->start_pos(), h.edge->body());
}
position hMid(const HalfEdge& h) { return toModel(edge_mid_pos(h.edge), h.edge->body()); }

// The direction along the half-edge (model space) at its start (atEnd false) or end.
vector hDirection(const HalfEdge& h, bool atEnd)
{
    std::unique_ptr<curve> cu(modelCurve(h.edge));
    if (!cu)
        return vector(0, 0, 0);
    // The edge's end parameter serves for the end of a forward half edge and for the start of a
    // backward one. The direction is then negated for a backward half edge, so it points along the
    // way of travel in both cases.
    const double t = (atEnd == h.forward) ? h.edge->end_param() : h.edge->start_param();
    const vector d = cu->eval_direction(t);
    return h.forward ? d : -d;
}

Ring ringOfWire(WIRE* w)
{
    Ring out;
    for (COEDGE* c : ringOf(w))
        out.push_back({c->edge(), c->sense() == FORWARD});
    return out;
}

// The outward normal of a face at a model-space point near it.
vector faceNormalAt(FACE* f, const position& p)
{
    if (f == nullptr || f->geometry() == nullptr || f->body() == nullptr)
        return vector(0, 0, 0);
    const transf* t = f->body()->transform();
    // The surface is asked in the body's own space, so the model point is first taken back through
    // the inverse transform.
    const position local = t != nullptr ? p * t->inverse() : p;
    position foot;
    unit_vector n;
    f->geometry()->equation().point_perp(local, foot, &n);
    vector out = n;
    // The normal is carried over as the difference of two transformed points, which cancels the
    // translation. A scaling transform changes its length, so callers divide by the length or use
    // a test that allows for it.
    if (t != nullptr)
        out = (foot + n) * *t - foot * *t;
    return f->sense() == REVERSED ? -out : out;
}

// The vertices and ways of one graph wire: ends matched by position, so chains
// the kernel left apart at a branch meet again.
struct WireGraph {
    std::vector<position> nodes;
    // The pairing lets h ^ 1 give the reverse of way h: edge 3 owns ways 6 and 7, and 6 ^ 1 = 7.
    // Ways must therefore be added two at a time, forward first.
    std::vector<HalfEdge> ways;  // 2k forward along edge k, 2k + 1 backward
    std::vector<int> from, to;
    std::vector<std::vector<int>> out;  // per node, the ways leaving it

    explicit WireGraph(WIRE* w)
    {
        if (w == nullptr)
            return;
        const double tol = std::max(resabs * 10, 1e-6);
        // Returns the first node within the tolerance, or adds a new one together with its empty
        // list of leaving ways, so nodes and out keep the same length.
        auto nodeOf = [&](const position& p) {
            for (size_t i = 0; i < nodes.size(); ++i)
                if ((nodes[i] - p).len() <= tol)
                    return (int)i;
            nodes.push_back(p);
            out.emplace_back();
            return (int)nodes.size() - 1;
        };
        for (COEDGE* c : w->coedges()) {
            if (c == nullptr || c->edge() == nullptr)
                continue;
            EDGE* e = c->edge();
            const int a = nodeOf(toModel(e->start_pos(), e->body()));
            const int b = nodeOf(toModel(e->end_pos(), e->body()));
            for (int k = 0; k < 2; ++k) {
                ways.push_back({e, k == 0});
                from.push_back(k == 0 ? a : b);
                to.push_back(k == 0 ? b : a);
                // Both ways of an edge whose ends coincide leave the same node. A lone closed edge
                // thus gives its node two ways and counts neither as open nor as branched.
                out[from.back()].push_back((int)ways.size() - 1);
            }
        }
    }
    bool freeEnd() const
    {
        return std::any_of(out.begin(), out.end(), [](const std::vector<int>& o) { return o.size() < 2; });
    }
    bool branched() const
    {
        return std::any_of(out.begin(), out.end(), [](const std::vector<int>& o) { return o.size() > 2; });
    }

    // The ways leaving each branch vertex in the order of their angle about the
    // mean normal of the blank faces there (the first way stays first).
    void sortByAngle()
    {
        for (size_t v = 0; v < nodes.size(); ++v) {
            std::vector<int>& o = out[v];
            if (o.size() < 3)
                continue;
            // Unit normals are summed so that each way with a known blank face has equal weight.
            // The sum's direction decides which way round counts as increasing angle.
            vector sum(0, 0, 0);
            for (int h : o)
                if (ATTRIB_INTEDGE* a = intEdge(ways[h].edge); a != nullptr)
                    if (vector n = faceNormalAt(a->body_face, nodes[v]); n.len() > 0)
                        sum = sum + n / n.len();
            // Without the faces' normals, the plane of the ways leaving the vertex.
            for (size_t a = 0; !(sum.len() > resnor) && a < o.size(); ++a)
                for (size_t b = a + 1; !(sum.len() > resnor) && b < o.size(); ++b)
                    sum = hDirection(ways[o[a]], false) * hDirection(ways[o[b]], false);
            if (!(sum.len() > resnor))
                continue;  // no plane to turn in: the ways keep their order
            const vector n = sum / sum.len();
            std::vector<std::pair<double, int>> byAngle;
            vector u0(0, 0, 0);
            for (int h : o) {
                vector d = hDirection(ways[h], false);
                // Removes the part along the normal, so that the angles are measured in the plane
                // of turning.
                d = d - (d % n) * n;
                const double len = d.len();
                double angle = 0;
                if (len > 0) {
                    d = d / len;
                    if (byAngle.empty())
                        u0 = d;
                    else {
                        angle = std::atan2((u0 * d) % n, u0 % d);
                        if (angle < 0)
                            angle += 2 * M_PI;
                        // A way that leaves in the same direction as the first would get an angle
                        // near 0 or just under a full turn, depending on rounding. Both become a
                        // full turn, which places it last.
                        if (angle < resabs || std::fabs(angle - 2 * M_PI) < resabs)
                            angle = 2 * M_PI;
                    }
                }
                byAngle.emplace_back(angle, h);
            }
            std::stable_sort(byAngle.begin() + 1, byAngle.end(),
                             [](const auto& x, const auto& y) { return x.first < y.first; });
            for (size_t k = 0; k < o.size(); ++k)
                o[k] = byAngle[k].second;
        }
    }

    // The way a ring arriving along `h` leaves by: the one before h's reverse in
    // the angular order about the vertex.
    int turn(int h) const
    {
        const std::vector<int>& o = out[to[h]];
        const int back = h ^ 1;
        const auto at = std::find(o.begin(), o.end(), back);
        if (at == o.end() || o.size() < 2)
            return -1;
        const size_t j = at - o.begin();
        // With leaving ways A, B, C in angular order, a ring that arrives against B leaves by A,
        // and one that arrives against A wraps round to C. At a vertex with two ways this is
        // simply the other way.
        return o[(j + o.size() - 1) % o.size()];
    }
};

} // namespace

bool wireHasFreeEnd(WIRE* w) { return WireGraph(w).freeEnd(); }

bool wireHasBranchVertex(WIRE* w) { return WireGraph(w).branched(); }

// Splits a wire into closed rings. A wire without edges or with a free end gives none, and an
// unbranched wire gives its own ring. In a branched wire each way is walked at most once, so an
// edge may belong to two rings, in opposite directions. Three edges A, B, C joining the same two
// vertices, with mirrored angular orders there, give three rings: A out and B back, B out and C
// back, C out and A back.
std::vector<Ring> wireLoops(WIRE* w)
{
    WireGraph g(w);
    if (g.ways.empty() || g.freeEnd())
        return {};
    if (!g.branched())
        return {ringOfWire(w)};
    // turn reads the angular order, so the sort has to come before the walk.
    g.sortByAngle();
    std::vector<Ring> rings;
    std::vector<bool> used(g.ways.size(), false);
    for (size_t first = 0; first < g.ways.size(); ++first) {
        if (used[first])
            continue;
        Ring ring;
        bool closed = false;
        // Each way is taken once at most: the walk ends within their number.
        for (int h = (int)first, steps = 0; h >= 0 && steps < (int)g.ways.size(); ++steps) {
            used[h] = true;
            ring.push_back(g.ways[h]);
            const int next = g.turn(h);
            if (next == (int)first) {
                closed = true;
                break;
            }
            // A walk that finds no way on, or meets one already used other than its first, ends
            // unclosed. Its ways stay marked as used and the ring is dropped.
            h = next >= 0 && !used[next] ? next : -1;
        }
        if (closed)
            rings.push_back(std::move(ring));
    }
    return rings;
}

void getIntersectionWiresOnFace(BODY* graph, FACE* face, std::vector<WIRE*>& out)
{
    cbTrace(10, "Get intersection wires on face\n");
    out.clear();
    if (graph == nullptr)
        return;
    for (WIRE* w = graph->wire(); w != nullptr; w = w->next())
        for (COEDGE* c : w->coedges()) {
            // One edge on the face is enough to list the whole wire, even where the rest lies on
            // other faces. The break keeps a wire with several such edges from being listed twice.
            ATTRIB_INTEDGE* a = intEdge(c->edge());
            if (a != nullptr && a->body_face == face) {
                out.push_back(w);
                break;
            }
        }
}

bool isLoopExcluded(const Ring& loop, FACE* startCap, FACE* endCap)
{
    std::map<VERTEX*, int> uses;
    for (const HalfEdge& h : loop) {
        if (h.edge->geometry() == nullptr)
            return true;
        // A ring that passes a vertex once counts it twice, as the end of one edge and the start
        // of the next. Four counts mean the ring comes through the same vertex a second time and
        // so touches itself.
        if (++uses[h.edge->start()] >= 4 || ++uses[h.edge->end()] >= 4)
            return true;
        ATTRIB_INTEDGE* a = intEdge(h.edge);
        // An edge cut by one of the caps shows that the loop runs over the tool's end and not just
        // round its sides.
        if (a != nullptr && (a->tool_face == startCap || a->tool_face == endCap))
            return true;
    }
    return false;
}

// Decides by parity: a ring that goes around the tool crosses the chain of lateral curves an odd
// number of times, while one that stays on a side crosses it and comes back. Three counted
// crossings mean around, two mean not. Most of the work is to count a crossing at a vertex or at a
// joint of two curves once.
outcome intersectionExtendsAroundTool(const Ring& ring, const LateralCurves& curves, bool& around)
{
    cbTrace(10, "intersection extends around tool body\n");
    around = false;
    int count = 0;
    for (size_t k = 0; k < ring.size(); ++k) {
        const HalfEdge& ck = ring[k];
        const HalfEdge& next = ring[(k + 1) % ring.size()];
        const position ps = hStart(ck), pe = hEnd(ck);
        const bool single = ring.size() == 1 && samePoint(ps, pe);
        for (int j = 0; j < curves.count(); ++j) {
            std::vector<CurveInt> hits;
            if (outcome r = intersectTwoEdges(ck.edge, curves.edge(j), hits); !r.ok())
                return r;
            EDGE* lj = curves.edge(j);
            const position pl = toModel(curves.reversed(j) ? lj->end_pos() : lj->start_pos(), lj->body());
            std::unique_ptr<curve> lc(modelCurve(lj));
            // Tells crossing from touching at a vertex. With the curve along (0,0,1) and both ring
            // directions (1,0,0), the two cross products agree and the ring passes over. If it
            // leaves along (-1,0,0) they oppose and it turns back. A direction parallel to the
            // curve gives a zero product and counts as no crossing.
            auto sideTest = [&](const CurveInt& x) {
                vector t = lc ? lc->eval_direction(x.param2) : vector(0, 0, 0);
                if (curves.reversed(j))
                    t = -t;
                vector din = hDirection(ck, true);
                vector dout = hDirection(next, false);
                const vector a = t * dout, b = t * din;
                if (a.len() <= 0 || b.len() <= 0)
                    return false;
                return (a / a.len()) % (b / b.len()) > resnor;
            };
            bool countedAtStart = false;
            for (const CurveInt& x : hits) {
                // The start of a later curve is also the end of the one before it, where the point
                // has been met already. Curve 0 has no predecessor, so its start still counts.
                const bool atLateralStart = samePoint(x.point, pl) && j != 0;
                // A hit at an edge's start is the end of the previous edge and is handled there. A
                // ring of one closed edge has no previous edge, so it is judged here, and once
                // even if the kernel reports the point for both ends.
                if (samePoint(x.point, ps)) {
                    if (single && !countedAtStart && sideTest(x) && !atLateralStart) {
                        ++count;
                        countedAtStart = true;
                    }
                } else if (samePoint(x.point, pe)) {
                    ATTRIB_INTEDGE* a1 = intEdge(ck.edge);
                    ATTRIB_INTEDGE* a2 = intEdge(next.edge);
                    if (a1 != nullptr && a2 != nullptr && a1->tool_face != nullptr && a1->tool_face == a2->tool_face) {
                        // The loop touches the curve at a vertex and stays on one tool face:
                        // it crosses only when it passes to the other side.
                        if (sideTest(x) && !atLateralStart)
                            ++count;
                    } else {
                        // Where the tool face changes at the vertex, or is not known, the hit is
                        // counted without the side test.
                        ++count;
                    }
                } else if (!atLateralStart) {
                    ++count;
                }
            }
        }
    }
    around = (count % 2) == 1;
    return outcome();
}

outcome findWiresAroundTool(const std::vector<WIRE*>& wires, FACE* startCap, FACE* endCap, LateralCurves& curves,
                            std::vector<AroundLoop>& loops)
{
    cbTrace(10, "Get intersection wires which loop around the tool\n");
    loops.clear();
    cbTrace(30, "\tget the lateral curves\n");
    // The curves are left filled for the caller, who needs them to order the loops and then has to
    // release them.
    if (!extractLateralCurves(startCap, endCap, curves))
        return outcome(cbHuskError(INVALID_INTERSECTION_LOOPS));
    cbTrace(30, "\tfind intersections around tool body\n");
    for (WIRE* w : wires) {
        const std::vector<Ring> rings = wireLoops(w);
        for (size_t i = 0; i < rings.size(); ++i) {
            if (isLoopExcluded(rings[i], startCap, endCap))
                continue;
            bool around = false;
            if (!intersectionExtendsAroundTool(rings[i], curves, around).ok())
                return outcome(cbHuskError(INVALID_INTERSECTION_LOOPS));
            // The index counts all of the wire's rings, rejected ones included, so it matches the
            // ring's place in what wireLoops returns.
            if (around)
                loops.push_back({w, (int)i, rings[i]});
        }
    }
    return outcome();
}

double lateralValueOfLoop(const Ring& loop, const LateralCurves& curves)
{
    // Starts one past the last curve, so a loop that meets no curve sorts behind those that do.
    // Otherwise the smallest hit wins: hits at 0.3 of curve 1 and 0.8 of curve 0 give 1.3 and 0.8,
    // and the value is 0.8.
    double v = curves.count();
    for (const HalfEdge& h : loop)
        for (int j = 0; j < curves.count(); ++j) {
            std::vector<CurveInt> hits;
            if (!intersectTwoEdges(h.edge, curves.edge(j), hits).ok())
                continue;
            for (const CurveInt& x : hits)
                v = std::min(v, j + fraction(curves, j, x.param2));
        }
    return v;
}

bool closestLateralValue(const position& p, const LateralCurves& curves, double& value)
{
    double best = -1;
    for (int j = 0; j < curves.count(); ++j) {
        std::unique_ptr<curve> c(modelCurve(curves.edge(j)));
        double t0 = 0, t1 = 0;
        if (!c || !edgeRange(curves.edge(j), t0, t1))
            continue;
        position foot;
        double t = 0;
        c->point_perp(p, foot, &t);
        t = intoRange(*c, t, t0, t1);
        if (t < t0 - resnor || t > t1 + resnor)
            continue;  // the foot lies beyond this curve's ends
        const double d = (c->eval_position(t) - p).len();
        if (best < 0 || d < best) {
            best = d;
            // The foot may lie outside the range by the tolerance. Clamping the fraction keeps the
            // value from slipping below j or beyond j + 1. When no curve has a foot within its
            // range, value is left untouched and the result is false.
            value = j + std::clamp(fraction(curves, j, t), 0.0, 1.0);
        }
    }
    return best >= 0;
}

namespace {

// The loop's corner at the point: the mean of the way back along the edge that
// arrives there and the way on along the next one; none when no edge of the loop
// ends near the point. Loops that meet a lateral curve at one point do so where
// their edges meet it nearly tangentially, so the point is only known to the
// precision of those crossings (a thousandth here).
bool cornerAt(const Ring& ring, const position& x, vector& corner)
{
    int best = -1;
    double bestD = 1e-3;
    for (size_t k = 0; k < ring.size(); ++k)
        if (const double d = (hEnd(ring[k]) - x).len(); d <= bestD) {
            best = (int)k;
            bestD = d;
        }
    if (best < 0)
        return false;
    vector in = hDirection(ring[best], true), out = hDirection(ring[(best + 1) % ring.size()], false);
    if (!(in.len() > 0) || !(out.len() > 0))
        return false;
    // Adds the way on to the reversed way in, so the vector points into the corner: arriving along
    // (1,0,0) and leaving along (0,1,0) gives (-1,1,0). A ring that passes straight through gives
    // about zero, has no corner and is answered with false.
    corner = out / out.len() - in / in.len();
    return corner.len() > resnor;
}

// Of two loops that meet the lateral curves at one value, the later one (moving
// down the order) goes first when the earlier one's corner there points on along
// the curve and its own points back.
bool tieGoesBefore(const LateralCurves& curves, double value, const Ring& later, const Ring& earlier)
{
    const int c = (int)std::floor(value);
    if (c < 0 || c >= curves.count())
        return false;
    EDGE* e = curves.edge(c);
    std::unique_ptr<curve> cu(modelCurve(e));
    if (!cu)
        return false;
    const double f = value - c, a = e->start_param(), b = e->end_param();
    // Undoes fraction(): value 1.3 on a curve with range 0 to 10 gives t = 3 when forward and 10 +
    // 0.3 * (0 - 10) = 7 when reversed. A loop that met no curve has the curve count as its value
    // and was turned away above.
    const double t = curves.reversed(c) ? b + f * (a - b) : a + f * (b - a);
    const position x = cu->eval_position(t);
    vector along = cu->eval_direction(t);
    if (curves.reversed(c))
        along = -along;
    vector cl, ce;
    if (!cornerAt(later, x, cl) || !cornerAt(earlier, x, ce))
        return false;
    return ce % along > 0 && cl % along < 0;
}

} // namespace

void orderIntersectionWires(const LateralCurves& curves, const std::vector<AroundLoop>& loops,
                            std::vector<AroundLoop>& out)
{
    cbTrace(30, "order intersection wires\n");
    cbTrace(30, "\tfind intersections between intersection wires and lateral curves\n");
    std::vector<std::pair<double, size_t>> items;
    for (size_t i = 0; i < loops.size(); ++i)
        items.emplace_back(lateralValueOfLoop(loops[i].edges, curves), i);
    cbTrace(30, "\torder intersection wires based on the values of the intersections\n");
    // An insertion sort from the start cap onwards: 2.0, 0.5, 1.3 becomes 0.5, 2.0, 1.3 and then
    // 0.5, 1.3, 2.0. Values within resabs are settled by the corner test between the two
    // neighbours, and the moving loop then goes no further. That comparison is not a consistent
    // ordering, so it could not be handed to std::sort.
    for (size_t i = 1; i < items.size(); ++i)
        for (size_t j = i; j > 0; --j) {
            const double a = items[j - 1].first, x = items[j].first;
            if (std::fabs(a - x) <= resabs) {
                if (tieGoesBefore(curves, x, loops[items[j].second].edges, loops[items[j - 1].second].edges))
                    std::swap(items[j - 1], items[j]);
                break;
            }
            if (a < x)
                break;
            std::swap(items[j - 1], items[j]);
        }
    out.clear();
    for (const auto& it : items)
        out.push_back(loops[it.second]);
}

bool toolPassesThroughAlong(EDGE* edge, BODY* tool, BODY* blank)
{
    // The answer is true unless both faces are known, belong to these two bodies and have usable
    // normals; touching has to be shown. The normals are compared at the middle of the edge alone.
    ATTRIB_INTEDGE* a = intEdge(edge);
    if (a == nullptr || a->tool_face == nullptr || a->body_face == nullptr || a->tool_face->body() != tool ||
        a->body_face->body() != blank)
        return true;
    const position m = toModel(edge_mid_pos(edge), edge->body());
    const vector nt = faceNormalAt(a->tool_face, m), nb = faceNormalAt(a->body_face, m);
    if (!(nt.len() > 0) || !(nb.len() > 0))
        return true;
    // Tangent faces along the edge: the tool touches the blank there.
    return !parallelVectors(nt, nb);
}

namespace {

bool ringTouchesFace(const Ring& ring, FACE* face)
{
    for (const HalfEdge& h : ring)
        if (ATTRIB_INTEDGE* a = intEdge(h.edge); a != nullptr && a->body_face == face)
            return true;
    return false;
}

CrossingLoop crossingOf(const AroundLoop& l, int at, const LateralCurves& curves)
{
    CrossingLoop loop;
    loop.wire = at;
    loop.ring = l.ring;
    loop.lateralValue = lateralValueOfLoop(l.edges, curves);
    bool first = true;
    for (const HalfEdge& h : l.edges) {
        // One midpoint per edge, which sameCrossing later compares. The box is built from the
        // start, middle and end of each edge, so a strongly curved edge may bulge out of it.
        loop.samples.push_back(hMid(h));
        for (const auto& p : {hStart(h), hMid(h), hEnd(h)}) {
            if (first) {
                loop.low = loop.high = p;
                first = false;
            }
            loop.low = position(std::min(loop.low.x(), p.x()), std::min(loop.low.y(), p.y()),
                                std::min(loop.low.z(), p.z()));
            loop.high = position(std::max(loop.high.x(), p.x()), std::max(loop.high.y(), p.y()),
                                 std::max(loop.high.z(), p.z()));
        }
    }
    return loop;
}

} // namespace

// Intersects the two bodies and gives the callback one ordered list of around-tool loops for each
// face passed in, in the same order. The callback's outcome becomes the result and is also what
// closes the bulletin, so a failure inside it counts as a failure of the whole call.
outcome withCrossingGraph(BODY* tool, FACE* startCap, FACE* endCap, BODY* blank, const std::vector<FACE*>& faces,
                          const std::function<outcome(CrossingGraph&)>& use)
{
    if (tool == nullptr || blank == nullptr || faces.empty() || startCap == nullptr || endCap == nullptr)
        return outcome(GKR_NULL_ARGUMENT);
    if (startCap->body() != tool || endCap->body() != tool)
        return outcome(GKR_NOT_IN_BODY);
    for (FACE* f : faces)
        if (f == nullptr || f->body() != blank)
            return outcome(f == nullptr ? GKR_NULL_ARGUMENT : GKR_NOT_IN_BODY);
    // The tool against the faces, and against their neighbours for as long as a
    // wire on one of them runs open over its edges: a crossing may pass onto
    // other faces and is still a crossing of each face it touches.
    std::vector<FACE*> blankFaces;
    // Repeated faces are intersected once, yet they still get their own entry in the result,
    // because the later loops run over faces.
    for (FACE* f : faces)
        if (std::find(blankFaces.begin(), blankFaces.end(), f) == blankFaces.end())
            blankFaces.push_back(f);
    const size_t allFaces = blank->entities(GK_FACE).size();
    api_bb_begin();
    outcome r;
    for (;;) {
        r = api_boolean_start(tool, blank);
        if (!r.ok())
            break;
        std::vector<FACE*> toolFaces, bodyFaces;
        // The call takes two parallel arrays of face pairs, so each tool face is paired with each
        // blank face: 6 tool faces and 2 blank faces make 12 pairs.
        for (ENTITY* f : tool->entities(GK_FACE))
            for (FACE* b : blankFaces) {
                toolFaces.push_back(static_cast<FACE*>(f));
                bodyFaces.push_back(b);
            }
        r = api_selectively_intersect((int)toolFaces.size(), toolFaces.data(), bodyFaces.data());
        BODY* graph = nullptr;
        if (r.ok())
            r = sg_bool1_end(tool, blank, graph);
        std::vector<std::vector<WIRE*>> onFace(faces.size());
        bool open = false;
        for (size_t k = 0; r.ok() && k < faces.size(); ++k) {
            getIntersectionWiresOnFace(graph, faces[k], onFace[k]);
            open = open || std::any_of(onFace[k].begin(), onFace[k].end(), wireHasFreeEnd);
        }
        // The intersection is repeated with one more layer of neighbours while a wire on a
        // requested face is open. Each repeat must have added a face, and the blank's face count
        // is the limit, so the loop ends. The current boolean is cleared before a new one starts.
        if (r.ok() && open && blankFaces.size() < allFaces) {
            const size_t before = blankFaces.size();
            addNeighbourFaces(blankFaces);
            if (blankFaces.size() > before) {
                api_boolean_clear();
                continue;
            }
        }
        if (r.ok()) {
            CrossingGraph g;
            g.graph = graph;
            for (WIRE* w = graph->wire(); w != nullptr; w = w->next())
                g.wires.push_back(w);
            LateralCurves curves;
            for (size_t k = 0; r.ok() && k < faces.size(); ++k) {
                std::vector<AroundLoop> around, ordered;
                r = findWiresAroundTool(onFace[k], startCap, endCap, curves, around);
                if (!r.ok())
                    break;
                orderIntersectionWires(curves, around, ordered);
                std::vector<CrossingLoop> loops;
                std::vector<Ring> rings;
                for (const AroundLoop& l : ordered) {
                    // A branched wire's loops may lie on the face's neighbours alone.
                    if (!ringTouchesFace(l.edges, faces[k]))
                        continue;
                    // The wire is passed on as its position in the graph's wire list, the
                    // numbering that g.wires uses.
                    const int at = (int)(std::find(g.wires.begin(), g.wires.end(), l.wire) - g.wires.begin());
                    loops.push_back(crossingOf(l, at, curves));
                    rings.push_back(l.edges);
                }
                g.loops.push_back(std::move(loops));
                g.rings.push_back(std::move(rings));
            }
            // The curves were refilled for each face and are released here once more for the last
            // one. This comes before the callback, which works from the lateral values already
            // stored in the loops.
            curves.release();
            if (r.ok())
                r = use(g);
        }
        // Runs after the callback whether it succeeded or not, so no graph is left in the boolean
        // context when the function returns.
        if (bool_context_graph() != nullptr)
            api_boolean_clear();
        break;
    }
    api_bb_end(r);
    return r;
}

outcome crossingsOfFace(BODY* tool, FACE* startCap, FACE* endCap, BODY* blank, FACE* face,
                        std::vector<CrossingLoop>& loops)
{
    loops.clear();
    if (tool == nullptr || blank == nullptr || face == nullptr || startCap == nullptr || endCap == nullptr)
        return outcome(GKR_NULL_ARGUMENT);
    if (face->body() != blank || startCap->body() != tool || endCap->body() != tool)
        return outcome(GKR_NOT_IN_BODY);
    return withCrossingGraph(tool, startCap, endCap, blank, {face}, [&](CrossingGraph& g) {
        // One face was passed in, so there is exactly one list to take. On a failure before this
        // point the caller's list stays empty.
        loops = std::move(g.loops[0]);
        return outcome();
    });
}

// Two crossings are the same when they have equally many edges and each midpoint of a has a match
// in b. Order does not matter, so rings that start at another edge or run the other way still
// match. Empty loops match nothing.
bool sameCrossing(const CrossingLoop& a, const CrossingLoop& b)
{
    if (a.samples.size() != b.samples.size() || a.samples.empty())
        return false;
    for (const position& p : a.samples)
        if (std::none_of(b.samples.begin(), b.samples.end(), [&](const position& q) { return samePoint(p, q); }))
            return false;
    return true;
}

} // namespace Cb
