/*
 * Turns the chosen end crossings of a tool through a blank into a selection of loops and wires,
 * and tests that selection by imprinting it. Work runs on copies of both bodies, with the end
 * faces mapped into them, so the caller's bodies are not the ones imprinted. A crossing graph is
 * built on the copies, the ends are checked against it by count and index, and the kept loops,
 * wires and branch loops are filed. The trial then imprints the kept wires and asks whether they
 * divide the blank's faces. The trial spends the copies, so a later use must make them again.
 */
#include "feature/sweeploft/constrainedbool/CbSelection.h"

#include "feature/sweeploft/constrainedbool/CbGeometry.h"
#include "feature/sweeploft/constrainedbool/CbHusk.h"

#include <gkr/stages.h>

#include <algorithm>
#include <map>
#include <memory>
#include <numeric>
#include <set>
#include <vector>

namespace Cb {
namespace {

// The faces the graph is built against: the termination face, then the start face.
std::vector<FACE*> endFaces(const StretchEnds& ends)
{
    // This order fixes the indices used everywhere below: loops[0] and rings[0] belong to the
    // termination face, loops[1] and rings[1] to the start face. Entry 1 exists only when the ends
    // have a start, so guard it with withStart().
    std::vector<FACE*> faces{ends.termFace};
    if (ends.withStart())
        faces.push_back(ends.startFace);
    return faces;
}

// Takes a point from the body's own space to model space, where the graph's curves lie; without a
// transform the two spaces coincide and the point is returned unchanged.
position inModel(const position& p, BODY* body)
{
    return body != nullptr && body->transform() != nullptr ? p * *body->transform() : p;
}

// The curves of the graph edges that are about to be imprinted, to tell their
// imprints among the blank's edges afterwards.
struct LoopCurve {
    // Owned here, so the geometry stays usable after the imprint, whatever becomes of the graph's
    // edges.
    std::unique_ptr<curve> c;
    double t0 = 0, t1 = 0;
};

// Whether the model-space point lies on one of the curves within its edge's range. The foot of the
// perpendicular must coincide with the point, and then its parameter must fall in t0..t1.
bool onLoopCurve(const std::vector<LoopCurve>& curves, const position& p)
{
    for (const LoopCurve& lc : curves) {
        position foot;
        double t = 0;
        lc.c->point_perp(p, foot, &t);
        if (!samePoint(p, foot))
            continue;
        // The parameter is adjusted to the edge's range before the test, and the point is
        // evaluated again there, so a point on the same curve but beyond the edge's ends does not
        // count.
        t = intoRange(*lc.c, t, lc.t0, lc.t1);
        if (t >= lc.t0 - resnor && t <= lc.t1 + resnor && samePoint(p, lc.c->eval_position(t)))
            return true;
    }
    return false;
}

// Faces of the body joined across every edge but the loops' imprints; each
// imprinted edge must then have its two sides apart.
bool loopsPartTheirFaces(BODY* blank, const std::vector<LoopCurve>& curves, const std::set<ENTITY*>& before)
{
    // The faces are grouped by union-find over their list positions. With faces 0, 1 and 2, an
    // ordinary edge between 0 and 1 sets parent[1] = 0; an imprinted edge between 1 and 2 then
    // sees roots 0 and 2 and passes. Were there also an ordinary edge between 0 and 2, both roots
    // would be 0 and the answer false: one can still walk round from one side of the loop to the
    // other.
    const std::vector<ENTITY*>& faces = blank->entities(GK_FACE);
    std::map<ENTITY*, int> index;
    for (size_t i = 0; i < faces.size(); ++i)
        index[faces[i]] = (int)i;
    std::vector<int> parent(faces.size());
    std::iota(parent.begin(), parent.end(), 0);
    auto root = [&](int i) {
        while (parent[i] != i)
            i = parent[i] = parent[parent[i]];
        return i;
    };
    // Lists the face of each coedge round the edge. The walk ends at a missing partner or on
    // return to the first coedge, and the limit of 64 bounds it if the ring never closes. An edge
    // with the same face on both sides gives that face twice, which joins nothing when ordinary
    // but fails the test when imprinted.
    auto facesOf = [&](EDGE* e) {
        std::vector<int> out;
        COEDGE* first = e->coedge();
        COEDGE* c = first;
        for (int k = 0; c != nullptr && k < 64; ++k) {
            if (c->loop() != nullptr)
                if (auto it = index.find(c->loop()->face()); it != index.end())
                    out.push_back(it->second);
            c = c->partner();
            if (c == first)
                break;
        }
        return out;
    };
    std::vector<EDGE*> imprinted;
    for (ENTITY* x : blank->entities(GK_EDGE)) {
        auto* e = static_cast<EDGE*>(x);
        // An imprint is an edge that was not there before and whose middle lies on a loop curve.
        // Both parts are needed: the imprint can also split old edges, and those new pieces lie
        // off the curves and must still join their faces.
        if (!before.count(e) && onLoopCurve(curves, inModel(edge_mid_pos(e), blank))) {
            imprinted.push_back(e);
            continue;
        }
        const std::vector<int> fs = facesOf(e);
        for (size_t k = 1; k < fs.size(); ++k)
            parent[root(fs[k])] = root(fs[0]);
    }
    // No recognisable imprint means the loops divided nothing, so it counts as a failure rather
    // than as trivially true.
    if (imprinted.empty())
        return false;
    // This needs a second pass, since an ordinary edge late in the list can still join two groups
    // that looked apart earlier.
    for (EDGE* e : imprinted) {
        const std::vector<int> fs = facesOf(e);
        for (size_t a = 0; a < fs.size(); ++a)
            for (size_t b = a + 1; b < fs.size(); ++b)
                if (root(fs[a]) == root(fs[b]))
                    return false;
    }
    return true;
}

// An end wire of the graph: its rings and its around-tool loops (the crossings of
// the end faces on it) in lateral order, with their values; `number` is the
// place of the end loop among them.
void endWireOf(const CrossingGraph& g, const CrossingLoop& x, EndWire& w, std::vector<double>& values, int& number)
{
    w.rings = wireLoops(g.wires[x.wire]);
    std::vector<std::pair<double, int>> around;
    // A loop touching both end faces appears in both lists, so it is taken once, by ring. With
    // (5.2, ring 1) from the termination face and (2.4, ring 0), (5.2, ring 1) from the start
    // face, the result is ordered {0, 1} and values {2.4, 5.2}; an end on ring 1 gets number 1.
    for (const std::vector<CrossingLoop>& face : g.loops)
        for (const CrossingLoop& c : face)
            if (c.wire == x.wire &&
                std::none_of(around.begin(), around.end(), [&](auto& a) { return a.second == c.ring; }))
                around.push_back({c.lateralValue, c.ring});
    std::stable_sort(around.begin(), around.end(), [](auto& a, auto& b) { return a.first < b.first - resabs; });
    for (const auto& [value, ring] : around) {
        // These two lists stay parallel: values[n] is the lateral value of ring ordered[n].
        w.ordered.push_back(ring);
        values.push_back(value);
    }
    const auto at = std::find(w.ordered.begin(), w.ordered.end(), x.ring);
    number = at != w.ordered.end() ? (int)(at - w.ordered.begin()) : -1;
}

// The kept around-tool loops of an end wire by number: from the end loop on
// (`after`) or up to it.
CbList32 keptNumbers(int count, int from, int to)
{
    // Both ends are included and clipped to the numbers that exist: count 5 with from 2 and to 9
    // gives 2, 3, 4. When to is below from, the list is empty.
    CbList32 out;
    for (int n = std::max(from, 0); n <= to && n < count; ++n)
        out.append(n);
    return out;
}

} // namespace

// Sorts the rings of branching end wires into kept and dropped ones and records the order of the
// kept. It leaves the selection and order untouched when neither end wire branches or the lateral
// curves cannot be built. Ends sharing a wire are classified together, others one at a time.
void fileBranchLoops(const CrossingGraph& g, const StretchEnds& e, BODY* tool, BODY* blank, LoopSelection& sel,
                     SelectionOrder& order)
{
    const CrossingLoop& xt = g.loops[0][e.termIndex];
    const CrossingLoop* xs = e.withStart() ? &g.loops[1][e.startIndex] : nullptr;
    auto branched = [&](int wire) {
        return wire >= 0 && wire < (int)g.wires.size() && wireHasBranchVertex(g.wires[wire]);
    };
    if (!branched(xt.wire) && !(xs != nullptr && branched(xs->wire)))
        return;
    LateralCurves curves;
    if (!extractLateralCurves(e.startCap, e.endCap, curves))
        return;
    const LinkTest linked = [&](const HalfEdge& h) { return toolPassesThroughAlong(h.edge, tool, blank); };
    const MidValue value = midValueOn(curves);
    // Lateral values run below the number of curves, so the count itself stands for no crossing,
    // as in lateralValueOfLoop.
    const double noValue = curves.count();
    // The start may lie on either side of the termination along the tool. Without a start the
    // termination counts as the last end, so what lies before it is kept.
    const bool startFirst = xs == nullptr || xs->lateralValue <= xt.lateralValue;

    // On a shared wire the kept part is the span between both ends, so one classification serves
    // both and its lists are copied to the termination side.
    if (xs != nullptr && xs->wire == xt.wire) {
        EndWire w;
        std::vector<double> values;
        int nt = -1;
        endWireOf(g, xt, w, values, nt);
        const auto at = std::find(w.ordered.begin(), w.ordered.end(), xs->ring);
        const int ns = at != w.ordered.end() ? (int)(at - w.ordered.begin()) : -1;
        const CrossingLoop& first = startFirst ? *xs : xt;
        const CrossingLoop& second = startFirst ? xt : *xs;
        classifyBranchLoops(BranchSpan::Between, w, {xs->ring, xt.ring}, first.lateralValue, second.lateralValue,
                            value, linked, sel.startKeptBranchLoops, sel.startDroppedBranchLoops);
        sel.termKeptBranchLoops.assign(sel.startKeptBranchLoops);
        sel.termDroppedBranchLoops.assign(sel.startDroppedBranchLoops);
        // The ends may come in either order: with ns = 3 and nt = 1 the kept numbers are 1, 2, 3.
        const CbList32 kept = keptNumbers((int)w.ordered.size(), std::min(ns, nt), std::max(ns, nt));
        sortKeptLoops(w, values, kept, sel.startKeptBranchLoops, value, linked, noValue, order.start.sorted);
        order.term.sorted = order.start.sorted;
        order.start.number = ns;
        order.term.number = nt;
        return;
    }
    // An end on a wire of its own keeps what lies after it along the tool when it
    // comes first, what lies before it when it comes last.
    auto oneEnd = [&](const CrossingLoop& x, bool comesFirst, CbList32& kept, CbList32& dropped, EndOrder& out) {
        if (!branched(x.wire))
            return;
        EndWire w;
        std::vector<double> values;
        endWireOf(g, x, w, values, out.number);
        classifyBranchLoops(comesFirst ? BranchSpan::FromStart : BranchSpan::ToTermination, w, {x.ring},
                            x.lateralValue, x.lateralValue, value, linked, kept, dropped);
        const int count = (int)w.ordered.size();
        const CbList32 loops =
            comesFirst ? keptNumbers(count, out.number, count - 1) : keptNumbers(count, 0, out.number);
        sortKeptLoops(w, values, loops, kept, value, linked, noValue, out.sorted);
    };
    // With the start at 1.5 and the termination at 4.2, the start keeps its own number up to the
    // last and the termination keeps 0 up to its own. With the start at 6.0 instead, the two roles
    // swap.
    if (xs != nullptr)
        oneEnd(*xs, startFirst, sel.startKeptBranchLoops, sel.startDroppedBranchLoops, order.start);
    oneEnd(xt, !startFirst, sel.termKeptBranchLoops, sel.termDroppedBranchLoops, order.term);
}

// Deletes whichever copies still exist and clears the pointers, so it can be called repeatedly and
// after a make that stopped halfway.
void SelectionCopies::release()
{
    for (BODY* b : {tool, blank})
        if (b != nullptr && !b->is_deleted())
            api_del_entity(b);
    tool = blank = nullptr;
    fresh = false;
}

outcome SelectionCopies::make(BODY* fromTool, BODY* fromBlank, const StretchEnds& from)
{
    if (fresh)
        return outcome();
    release();
    if (outcome r = copyBodyForSelection(fromBlank, blank); !r.ok())
        return r;
    if (outcome r = copyBodyForSelection(fromTool, tool); !r.ok())
        return r;
    ends = from;
    ends.startCap = getFaceInCopy(from.startCap, tool);
    ends.endCap = getFaceInCopy(from.endCap, tool);
    ends.termFace = getFaceInCopy(from.termFace, blank);
    ends.startFace = getFaceInCopy(from.startFace, blank);
    if (ends.startCap == nullptr || ends.endCap == nullptr || ends.termFace == nullptr ||
        (from.startFace != nullptr && ends.startFace == nullptr))
        return outcome(GKR_GEOMETRY_FAILED);
    fresh = true;
    return outcome();
}

outcome copyBodyForSelection(BODY* body, BODY*& copy)
{
    copy = nullptr;
    return api_copy_body(body, copy);
}

FACE* getFaceInCopy(FACE* face, BODY* copy)
{
    cbTrace(30, "Get face in copy\n");
    if (face == nullptr || copy == nullptr || face->body() == nullptr)
        return nullptr;
    // A copy lists its faces in the order of the original's (lumps, shells and
    // faces in step), so the place in the list is the place in the body.
    const std::vector<ENTITY*>& from = face->body()->entities(GK_FACE);
    const std::vector<ENTITY*>& to = copy->entities(GK_FACE);
    if (from.size() != to.size())
        return nullptr;
    const auto at = std::find(from.begin(), from.end(), face);
    return at != from.end() ? static_cast<FACE*>(to[at - from.begin()]) : nullptr;
}

outcome selectIntersectionLoops(BODY* tool, BODY* blank, const StretchEnds& ends, LoopSelection& sel,
                                SelectionCopies& copies, const std::function<outcome(CrossingGraph&)>& then,
                                SelectionOrder* order)
{
    cbTrace(30, "select intersection loops\n");
    if (outcome r = copies.make(tool, blank, ends); !r.ok())
        return r;
    const StretchEnds& e = copies.ends;
    return withCrossingGraph(copies.tool, e.startCap, e.endCap, copies.blank, endFaces(e), [&](CrossingGraph& g) {
        const std::vector<CrossingLoop>& term = g.loops[0];
        if (e.withStart() && (int)g.loops[1].size() != e.startCount)
            return outcome(cbHuskError(NUMBER_START_INTS_CHANGED));
        if ((int)term.size() != e.termCount)
            return outcome(cbHuskError(NUMBER_START_INTS_CHANGED));
        if (e.termIndex < 0 || e.termIndex >= e.termCount)
            return outcome(GKR_BAD_ARGUMENT);
        const CrossingLoop& xt = term[e.termIndex];
        if (e.withStart()) {
            if (e.startIndex >= e.startCount)
                return outcome(GKR_BAD_ARGUMENT);
            const CrossingLoop& xs = g.loops[1][e.startIndex];
            // One loop may touch both faces: the stretch would have no length.
            if ((xs.wire == xt.wire && xs.ring == xt.ring) || sameCrossing(xs, xt))
                return outcome(cbHuskError(SAME_INTERSECTION_WIRE_FROM_TO));
            sel.startKeptLoops.append(e.startIndex);
            sel.keptWires.append(xs.wire);
        }
        // An end loop must be where the tool passes through the blank all round,
        // not where it only touches it.
        cbTrace(30, "check xsect wire1\n");
        std::vector<const Ring*> ends{&g.rings[0][e.termIndex]};
        if (e.withStart())
            ends.insert(ends.begin(), &g.rings[1][e.startIndex]);
        for (const Ring* ring : ends)
            for (const HalfEdge& h : *ring)
                if (!toolPassesThroughAlong(h.edge, copies.tool, copies.blank))
                    return outcome(cbHuskError(FEATURE_MUST_CROSS_TERMINATION_FACE));
        sel.termKeptLoops.append(e.termIndex);
        if (!sel.keptWires.contains(xt.wire))
            sel.keptWires.append(xt.wire);
        SelectionOrder unused;
        fileBranchLoops(g, e, copies.tool, copies.blank, sel, order != nullptr ? *order : unused);
        return then ? then(g) : outcome();
    });
}

outcome selectedLoops(const CrossingGraph& g, const StretchEnds& ends, const LoopSelection& sel, CrossingLoop* start,
                      CrossingLoop& term)
{
    auto find = [&](size_t face, const CbList32& kept, CrossingLoop& out) {
        if (face >= g.loops.size() || kept.count() != 1)
            return false;
        const int at = kept.get(0);
        if (at < 0 || at >= (int)g.loops[face].size())
            return false;
        out = g.loops[face][at];
        return sel.keptWires.contains(out.wire);
    };
    if (!find(0, sel.termKeptLoops, term))
        return outcome(cbHuskError(INVALID_INTERSECTION_LOOPS));
    if (start != nullptr && (!ends.withStart() || !find(1, sel.startKeptLoops, *start)))
        return outcome(cbHuskError(INVALID_INTERSECTION_LOOPS));
    return outcome();
}

namespace {

// The trial on a graph of fresh copies: pruned to the kept wires, imprinted on the
// part's copy, every kept loop must part the faces it lies on.
outcome tryOnGraph(CrossingGraph& g, SelectionCopies& copies, const LoopSelection& sel)
{
    copies.fresh = false;  // imprinted below
    const StretchEnds& e = copies.ends;
    CrossingLoop start, term;
    if (outcome s = selectedLoops(g, e, sel, e.withStart() ? &start : nullptr, term); !s.ok())
        return s;
    const std::set<ENTITY*> before(copies.blank->entities(GK_EDGE).begin(), copies.blank->entities(GK_EDGE).end());
    std::vector<LoopCurve> curves;
    std::vector<WIRE*> kept;
    for (int i = 0; i < sel.keptWires.count(); ++i) {
        const int at = sel.keptWires.get(i);
        if (at < 0 || at >= (int)g.wires.size())
            return outcome(cbHuskError(INVALID_INTERSECTION_LOOPS));
        WIRE* w = g.wires[at];
        kept.push_back(w);
        for (COEDGE* c : w->coedges()) {
            LoopCurve lc;
            lc.c.reset(modelCurve(c->edge()));
            if (lc.c && edgeRange(c->edge(), lc.t0, lc.t1))
                curves.push_back(std::move(lc));
        }
    }
    cbTrace(30, "imprint intersection loops on the blank and tool - stage two \n");
    if (outcome r = api_imprint_complete(copies.tool, copies.blank, kept); !r.ok())
        return r;
    if (!loopsPartTheirFaces(copies.blank, curves, before))
        return outcome(cbHuskError(TERM_ON_FACE_COVERING_HOLE));
    return outcome();
}

} // namespace

outcome checkXsectWire2(BODY* tool, BODY* blank, const StretchEnds& ends, const LoopSelection& sel,
                        SelectionCopies& copies)
{
    cbTrace(30, "check xsect wire2\n");
    if (outcome r = copies.make(tool, blank, ends); !r.ok())
        return r;
    const StretchEnds& e = copies.ends;
    return withCrossingGraph(copies.tool, e.startCap, e.endCap, copies.blank, endFaces(e),
                             [&](CrossingGraph& g) { return tryOnGraph(g, copies, sel); });
}

outcome selectAndTry(BODY* tool, BODY* blank, const StretchEnds& ends, LoopSelection& sel, SelectionOrder* order)
{
    SelectionCopies copies;
    return selectIntersectionLoops(
        tool, blank, ends, sel, copies,
        [&](CrossingGraph& g) {
            if (sel.keptWires.empty())
                return outcome(cbHuskError(FEATURE_NO_EFFECT));
            cbTrace(30, "check xsect wire2\n");
            return tryOnGraph(g, copies, sel);
        },
        order);
}

} // namespace Cb
