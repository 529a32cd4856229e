/*
 * Puts blend radii, chamfer distances and corner blends on a body's edges and then carries the
 * blends out in the kernel. The setters only attach blend data to edges and vertices, so they have
 * to run before blendGraphs. That function takes the edges one blend graph at a time, makes a
 * sheet of blend faces, names them and joins the sheet to the body. Faces are named before the
 * join, and those still without a tag after it are named from their neighbours.
 */
#include "feature/localmod/FwFilletCompute.h"

#include "feature/localmod/FwFilletTargets.h"

#include "acisutil/FwProgressPolling.h"
#include "depmgr/TsFwErrorMgr.h"
#include "feature/volume/FwToolBodyAttribs.h"

#include <gkr/api.h>
#include <gkr/attrib.h>
#include <gkr/blend.h>
#include <gkr/geometry.h>
#include <gkr/options.h>
#include <gkr/tolerances.h>
#include <gkr/topology.h>
#include <gkr/volume_ops.h>
#include <tsme/TsMeRegistry.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace FwLocalMod {

namespace {

constexpr double kPi = 3.14159265358979323846;

// Records the kernel's error, then maps it: an interrupt becomes kBlendBroken, so callers can tell
// a user's break from kBlendFailed, which stands for the rest.
Fw::Status kernelFailure(const outcome& r)
{
    TsFwErrorMgr::registerAcisError(r);
    return r.error_number() == GKR_INTERRUPT ? kBlendBroken : kBlendFailed;
}

// Pushes one kernel option for a scope, when the kernel knows it.
class OptionScope {
public:
    // An inactive scope or a name the kernel does not know leaves mOption null, and then nothing
    // is pushed or popped.
    OptionScope(const char* name, int value, bool active) : mOption(active ? find_option(name) : nullptr)
    {
        if (mOption != nullptr)
            mOption->push(value);
    }
    ~OptionScope()
    {
        if (mOption != nullptr)
            mOption->pop();
    }
    OptionScope(const OptionScope&) = delete;
    OptionScope& operator=(const OptionScope&) = delete;

private:
    option_header* mOption;
};

} // namespace

std::vector<option_header*> pushLocalOpOptions()
{
    static const std::pair<const char*, int> kOptions[] = {
        {"lop_repair_self_int", 1}, {"lop_check_invert", 0}, {"rbi_remove_inv_face", 1}};
    std::vector<option_header*> pushed;
    // Just the options whose push succeeded are returned, so popLocalOpOptions undoes exactly
    // those.
    for (const auto& [name, value] : kOptions)
        if (option_header* o = find_option(name); o != nullptr && o->push(value))
            pushed.push_back(o);
    return pushed;
}

void popLocalOpOptions(std::vector<option_header*>& pushed)
{
    for (auto it = pushed.rbegin(); it != pushed.rend(); ++it)
        (*it)->pop();
    pushed.clear();
}

LocalOpOptionScope::LocalOpOptionScope(int featCheckBit)
{
    int settings = 0;
    if (TsMeRegistry::kelvora().get("KVFEATCHECK", settings) && (settings & featCheckBit) != 0)
        mPushed = pushLocalOpOptions();
}

namespace {

// A long kernel step the user may break off: the step's own failure, else the poll's break.
template <class Step>
outcome polled(Step step)
{
    FwAcisUtil::beginProgressPolling();
    const outcome r = step();
    // Polling ends whether the step succeeded or not. The step's result stands when the step was
    // itself interrupted or the polling ended well; otherwise the polling's outcome replaces it,
    // even a success.
    const outcome poll = FwAcisUtil::endProgressPolling();
    if (r.error_number() == GKR_INTERRUPT || poll.ok())
        return r;
    return poll;
}

std::vector<EDGE*> edgesOf(const ENTITY_LIST& list)
{
    std::vector<EDGE*> out;
    for (int i = 0; i < list.count(); ++i)
        if (list[i] != nullptr)
            out.push_back(static_cast<EDGE*>(list[i]));
    return out;
}

// Vertices at which two or more of the edges meet, in the order the edges give them.
std::vector<VERTEX*> sharedVertices(const ENTITY_LIST& edges)
{
    std::vector<VERTEX*> seen, shared;
    for (EDGE* e : edgesOf(edges))
        for (VERTEX* v : {e->start(), e->end()}) {
            // A closed edge has one vertex at both ends, which would otherwise look like two edges
            // meeting, so it adds no vertex at all.
            if (v == nullptr || (e->start() == e->end() && v == e->end()))
                continue;
            if (std::find(seen.begin(), seen.end(), v) == seen.end())
                seen.push_back(v);
            else if (std::find(shared.begin(), shared.end(), v) == shared.end())
                shared.push_back(v);
        }
    return shared;
}

// Roots of f over [a, b], found by sampling and halving.
template <class F>
std::vector<double> roots(F f, double a, double b)
{
    // A root is a sample where f is exactly 0 or an interval whose ends differ in sign, which is
    // then halved 60 times. A zero at t1 is left to the next round, or to the test after the loop,
    // so it is not reported twice.
    constexpr int kSamples = 64;
    std::vector<double> out;
    double t0 = a, f0 = f(a);
    for (int i = 1; i <= kSamples; ++i) {
        const double t1 = a + (b - a) * i / kSamples;
        const double f1 = f(t1);
        if (f0 == 0) {
            out.push_back(t0);
        } else if (f0 * f1 < 0) {
            double lo = t0, hi = t1, flo = f0;
            for (int k = 0; k < 60; ++k) {
                const double mid = 0.5 * (lo + hi);
                const double fm = f(mid);
                if (flo * fm <= 0) {
                    hi = mid;
                } else {
                    lo = mid;
                    flo = fm;
                }
            }
            out.push_back(0.5 * (lo + hi));
        }
        t0 = t1;
        f0 = f1;
    }
    if (f0 == 0)
        out.push_back(b);
    return out;
}

// The root whose point lies nearest the edge's middle.
bool nearestToMiddle(const std::vector<double>& ts, const curve& c, EDGE* edge, double& best)
{
    const position mid = edge->mid_pos();
    double dist = -1;
    for (double t : ts) {
        const double d = (c.eval_position(t) - mid).len();
        if (dist < 0 || d < dist) {
            dist = d;
            best = t;
        }
    }
    return dist >= 0;
}

FACE* faceOf(COEDGE* c) { return c != nullptr && c->loop() != nullptr ? c->loop()->face() : nullptr; }

} // namespace

// Hands back the raw kernel outcome: unlike the other setters it does not register the error, so
// that is left to the caller.
outcome setConstantRounds(const ENTITY_LIST& edges, double radius)
{
    return api_set_const_rounds(edges, radius, 0, 0, 0, 0, 1, 1, 0, 0, 0);
}

Fw::Status setChainRadius(const ENTITY_LIST& edges, int kind, const std::vector<double>& values)
{
    if (values.empty())
        return kBlendFailed;
    // Each tangent chain among the edges runs its own radius from its start to its end.
    ENTITY_LIST covered;
    for (EDGE* e : edgesOf(edges)) {
        // An edge already handled as part of an earlier chain must not get a second radius.
        if (covered.lookup(e) >= 0)
            continue;
        ENTITY_LIST sequence, chain;
        if (api_smooth_edge_seq(e, sequence).ok())
            for (EDGE* s : edgesOf(sequence))
                if (edges.lookup(s) >= 0)
                    chain.add(s);
        chain.add(e);
        covered.add(chain);
        curve* along = nullptr;
        EDGE* first = nullptr;
        EDGE* last = nullptr;
        outcome r = api_smooth_edges_to_curve(chain, along, first, last);
        // Owned from here on so that the early return on a failure frees the curve too; the radius
        // below is held the same way.
        const std::unique_ptr<curve> owned(along);
        var_radius* radius = nullptr;
        // Kind 5 runs from the first value to the second, or keeps the first when it is alone;
        // other kinds read the first value as a fixed width.
        if (r.ok())
            r = kind == 5 ? api_make_radius_two_ends(values[0], values.size() > 1 ? values[1] : values[0], radius)
                          : api_make_radius_fixed_width(values[0], radius);
        const std::unique_ptr<var_radius> ownedRadius(radius);
        if (r.ok())
            r = api_set_abh_blends(chain, radius, nullptr, nullptr, along, first, last);
        if (!r.ok())
            return kernelFailure(r);
    }
    return Fw::eOk;
}

Fw::Status setVariableRadius(const FilletChain& chain, const std::vector<std::pair<double, double>>& radiusAt)
{
    const int n = static_cast<int>(chain.edges.size());
    if (n == 0)
        return kBlendFailed;
    // The engine runs one law along a tangent-continuous run of edges; where the
    // chain turns a corner a new run (and law) starts.
    const auto tangentAt = [&](int vertex) {
        ENTITY_LIST sequence;
        return api_smooth_edge_seq(chain.edges[vertex - 1], sequence).ok() &&
               sequence.lookup(chain.edges[vertex]) >= 0;
    };
    for (int first = 0; first < n;) {
        int last = first;
        while (last + 1 < n && tangentAt(last + 1))
            ++last;
        ENTITY_LIST run;
        for (int i = first; i <= last; ++i)
            run.add(chain.edges[i]);
        std::vector<position> points;
        std::vector<double> radii;
        for (const auto& [at, r] : radiusAt) {
            // A run over edges first to last covers positions first to last + 1, both included.
            // With 3 edges and a corner at vertex 2 the runs cover 0 to 2 and 2 to 3, so a radius
            // given at 2 goes into both laws. The margin of 1e-9 absorbs rounding in the
            // positions.
            if (at < first - 1e-9 || at > last + 1 + 1e-9)
                continue;
            position p;
            if (!chain.pointAt(at, p))
                return kBlendFailed;
            points.push_back(p);
            radii.push_back(r);
        }
        var_radius* law = nullptr;
        outcome r = api_make_radius_pos_rads(static_cast<int>(points.size()), points.data(), radii.data(), law);
        const std::unique_ptr<var_radius> owned(law);
        if (r.ok())
            r = api_set_abh_blends(run, law, nullptr, nullptr, nullptr, chain.edges[first], chain.edges[last]);
        if (!r.ok())
            return kernelFailure(r);
        first = last + 1;
    }
    return Fw::eOk;
}

// Finds the second chamfer distance from the first and an angle by working in the plane square to
// the edge at its middle. There P is the edge, Q lies the given distance away on the reference
// face, and a line from Q at the angle meets the other face at H; the result is the length PH.
// With flat faces at right angles, distance 2 and 30 degrees give 2 x tan 30 = 1.155. A step that
// finds no answer returns kNoDistanceFromAngle.
Fw::Status distanceFromAngle(double distance, double angleDegrees, EDGE* edge, bool rightFace, double& out)
{
    // Written as negated comparisons so that a NaN is refused as well.
    if (!(distance > 0) || !(angleDegrees > 0 && angleDegrees < 180) || edge == nullptr || edge->geometry() == nullptr)
        return kNoDistanceFromAngle;
    FACE* f1 = nullptr;
    FACE* f2 = nullptr;
    edge_manifold_faces(edge, f1, f2);
    COEDGE* forward = edge->coedge();
    // The left face is the one of the coedge that runs with the edge, so a reversed coedge is
    // swapped for its partner.
    if (forward != nullptr && forward->sense() == REVERSED)
        forward = forward->partner();
    FACE* left = faceOf(forward);
    if (f1 == nullptr || f2 == nullptr || left == nullptr || (left != f1 && left != f2))
        return kNoDistanceFromAngle;
    FACE* reference = rightFace ? (left == f1 ? f2 : f1) : left;

    const curve& c = edge->geometry()->equation();
    const double tm = 0.5 * (edge->start_param() + edge->end_param());
    const position p = c.eval_position(tm);
    const vector along = c.eval_direction(tm);
    if (along.is_zero())
        return kNoDistanceFromAngle;
    const unit_vector normal = normalise(along);
    BODY* wire = nullptr;
    if (!api_planar_slice(get_owning_body(edge), p, normal, wire).ok() || wire == nullptr)
        return kNoDistanceFromAngle;
    // Deletes the temporary slice on every return below.
    const std::unique_ptr<BODY, void (*)(BODY*)> slice(wire, [](BODY* b) { api_del_entity(b); });

    // The two wire edges that meet at the edge's middle: one on each face.
    EDGE* onReference = nullptr;
    EDGE* opposite = nullptr;
    int atP = 0;
    for (ENTITY* e : wire->entities(GK_EDGE)) {
        auto* w = static_cast<EDGE*>(e);
        if ((w->start_pos() - p).len() > resabs && (w->end_pos() - p).len() > resabs)
            continue;
        ++atP;
        bool ref = false;
        for (ENTITY* ce : wire->entities(GK_COEDGE)) {
            auto* co = static_cast<COEDGE*>(ce);
            if (co->edge() != w)
                continue;
            // The slice's coedges carry the face they were cut from, which is how a wire edge is
            // matched to the reference face.
            for (ATTRIB* a = find_attrib(co, ATTRIB_SYS_TYPE, ATTRIB_INTCOED_TYPE); a != nullptr;
                 a = find_next_attrib(a, ATTRIB_SYS_TYPE, ATTRIB_INTCOED_TYPE))
                ref = ref || static_cast<ATTRIB_INTCOED*>(a)->face == reference;
        }
        (ref && onReference == nullptr ? onReference : opposite) = w;
    }
    if (atP != 2 || onReference == nullptr || opposite == nullptr || onReference->geometry() == nullptr ||
        opposite->geometry() == nullptr)
        return kNoDistanceFromAngle;

    // Q: `distance` from P along the reference face's section.
    const curve& cr = onReference->geometry()->equation();
    double tq = 0;
    // No root means the section does not reach the distance, for example distance 5 on a straight
    // section 3 long.
    if (!nearestToMiddle(roots([&](double t) { return (cr.eval_position(t) - p).len() - distance; },
                               onReference->start_param(), onReference->end_param()),
                         cr, onReference, tq))
        return kNoDistanceFromAngle;
    const position q = cr.eval_position(tq);
    vector t = cr.eval_direction(tq);
    if (t.is_zero())
        return kNoDistanceFromAngle;
    t = normalise(t);
    // The tangent is turned to point from Q back towards P, the direction from which the angle is
    // measured.
    if (t % (p - q) < 0)
        t = -t;
    vector u = normalise(p - q);
    // On a straight section the tangent and the direction to P are parallel and their cross
    // product vanishes, so it gives no side to turn to. A point one unit from P along the other
    // section's direction supplies it; that direction is flipped when the section ends at P, so
    // that it leads away.
    if ((t * u).len() < 1e-9) {
        // Q lies on a line through P: turn towards the opposite section.
        const curve& co = opposite->geometry()->equation();
        const bool fromStart = (opposite->start_pos() - p).len() <= resabs;
        vector b = co.eval_direction(fromStart ? opposite->start_param() : opposite->end_param());
        if (!fromStart)
            b = -b;
        if (b.is_zero())
            return kNoDistanceFromAngle;
        u = normalise((p + normalise(b)) - q);
    }
    // The part of u square to t: cos and sin of the angle then combine two unit vectors at right
    // angles into the chamfer line's direction.
    const vector n = (t * u) * t;
    if (n.is_zero())
        return kNoDistanceFromAngle;
    const double angle = angleDegrees * kPi / 180.0;
    const vector dir = std::cos(angle) * t + std::sin(angle) * normalise(n);

    // H: where the chamfer line from Q meets the opposite section, ahead of Q.
    const curve& co = opposite->geometry()->equation();
    std::vector<double> ahead;
    // The function is the signed distance of a point from the line through Q, so its roots are
    // crossings; those behind Q are dropped.
    for (double th : roots([&](double s) { return ((co.eval_position(s) - q) * dir) % normal; },
                           opposite->start_param(), opposite->end_param()))
        if ((co.eval_position(th) - q) % dir > resabs)
            ahead.push_back(th);
    double th = 0;
    if (!nearestToMiddle(ahead, co, opposite, th))
        return kNoDistanceFromAngle;
    out = (co.eval_position(th) - p).len();
    return out > resabs ? Fw::eOk : kNoDistanceFromAngle;
}

Fw::Status setChamfers(const ENTITY_LIST& edges, int kind, const std::vector<double>& values)
{
    if (values.empty() || edges.iteration_count() == 0)
        return kBlendFailed;
    // Kinds 3 and 4 take values[1] as an angle in degrees and replace it by a distance. Kind 3
    // measures on the left face and kind 4 on the right, so kind 4 swaps: 2 and 30 degrees between
    // flat, square faces give 1.155 and 2. For both, d1 ends up as the left face's distance.
    const auto distances = [&](EDGE* edge, double& d1, double& d2) {
        d1 = values[0];
        d2 = kind == 1 || values.size() < 2 ? values[0] : values[1];
        if (kind == 3 || kind == 4) {
            if (const Fw::Status st = distanceFromAngle(d1, d2, edge, kind == 4, d2); st != Fw::eOk)
                return st;
            if (kind == 4)
                std::swap(d1, d2);
        }
        return Fw::eOk;
    };
    const std::vector<EDGE*> all = edgesOf(edges);
    bool curved = hasComplexEdgeGeometry(edges);
    for (EDGE* e : all)
        curved = curved || (e->geometry() != nullptr && e->geometry()->equation().type() == intcurve_type);
    // With no shared vertex and a curved edge, each smooth chain gets its own distances, worked
    // out at its first edge. Otherwise one constant pair, worked out at the first edge of the
    // list, serves all edges.
    if (sharedVertices(edges).empty() && curved) {
        ENTITY_LIST left = edges;
        while (left.iteration_count() > 0) {
            EDGE* first = nullptr;
            for (int i = 0; i < left.count() && first == nullptr; ++i)
                first = static_cast<EDGE*>(left[i]);
            ENTITY_LIST chain;
            outcome r = api_smooth_edge_seq(first, chain);
            curve* along = nullptr;
            EDGE* start = nullptr;
            EDGE* end = nullptr;
            if (r.ok())
                r = api_smooth_edges_to_curve(chain, along, start, end);
            const std::unique_ptr<curve> ownedCurve(along);
            if (!r.ok())
                return kernelFailure(r);
            double d1 = 0, d2 = 0;
            if (const Fw::Status st = distances(first, d1, d2); st != Fw::eOk)
                return st;
            var_cross_section section(var_cross_section::CHAMFER, 0, 0);
            var_radius* leftRadius = nullptr;
            var_radius* rightRadius = nullptr;
            r = api_make_radius_rnd_chamfer(d2, d2, d1, d1, leftRadius, rightRadius);
            const std::unique_ptr<var_radius> ownedLeft(leftRadius), ownedRight(rightRadius);
            if (r.ok())
                r = api_set_abh_blends(chain, leftRadius, rightRadius, &section, along, start, end);
            if (!r.ok())
                return kernelFailure(r);
            for (int i = 0; i < chain.count(); ++i)
                left.remove(chain[i]);
            // Removed apart from its chain so that the list shrinks on each pass even if the
            // sequence does not hold it.
            left.remove(first);
        }
        return Fw::eOk;
    }
    double d1 = 0, d2 = 0;
    if (const Fw::Status st = distances(all.front(), d1, d2); st != Fw::eOk)
        return st;
    const outcome r = api_set_const_chamfers(edges, d1, d2, 0, 0, 0, 0, 1, 1, 0, 0);
    return r.ok() ? Fw::eOk : kernelFailure(r);
}

Fw::Status setVertexBlends(const ENTITY_LIST& edges, bool autoblendUnequalRadii)
{
    // The autoblend form is used only where the flag is set and the radii at the vertex differ;
    // the other corners get the plain vertex blend.
    for (VERTEX* v : sharedVertices(edges)) {
        const outcome r = autoblendUnequalRadii && !haveEqualBlendRadii(v) ? api_set_vblend_autoblend(v, 1.0, 2, 0)
                                                                           : api_set_vblend(v, 1.0, 0.0, 2, 0);
        if (!r.ok())
            return kernelFailure(r);
    }
    return Fw::eOk;
}

// Works through its own copy of the targets, one blend graph per pass: sheet, annotations,
// numbering, naming, wire, completion. A failure returns at once, and graphs completed before it
// stay in the body, so undoing them is up to the caller.
Fw::Status blendGraphs(FilletTables& t, ENTITY_LIST targets, BODY* body, BlendGraphs& run)
{
    if (body == nullptr)
        return kBlendFailed;
    const bool version3 = run.naming.version == 3;
    while (targets.iteration_count() > 0) {
        EDGE* first = nullptr;
        for (int i = 0; i < targets.count() && first == nullptr; ++i)
            first = static_cast<EDGE*>(targets[i]);
        ENTITY_LIST graph;
        {
            // For version 3 the option is held at 0 just for this call; the braces end the scope
            // right after it.
            OptionScope older("new_blngraph", 0, version3);
            if (const outcome r = api_blend_graph(first, graph); !r.ok())
                return kernelFailure(r);
        }
        if (graph.iteration_count() == 0) {
            // The call itself succeeded, so an error is registered here to give the failure a
            // reason.
            TsFwErrorMgr::registerAcisError(outcome(GKR_EMPTY_RESULT));
            return kBlendFailed;
        }
        BODY* sheet = nullptr;
        {
            OptionScope older("bl_new_capping", 0, version3);
            if (const outcome r = polled([&] { return api_make_blend_sheet(graph, sheet); }); !r.ok())
                return kernelFailure(r);
        }
        if (sheet == nullptr)
            return kBlendFailed;
        collectBlendAnnotations(t, sheet);
        // Taken before the passes below can add entries, since the numbering treats the annotated
        // ones differently.
        const int annotated = static_cast<int>(t.edgeBlendSheet.size());
        assignProtoSheetsByAdjacency(t, static_cast<int>(t.protoBlendSheet.size()));
        ENTITY_LIST inGraph;
        // Keeps the order of edgeArray, on which the support pass depends when several edges of
        // the list lie on one face.
        for (EDGE* e : t.edgeArray)
            if (e != nullptr && graph.lookup(e) >= 0)
                inGraph.add(e);
        assignProtoSheetsBySupport(t, inGraph);
        // Faces just given an edge by their supports can pass it on to neighbours still left over.
        if (!t.protoBlendSheet.empty())
            assignProtoSheetsByAdjacency(t, static_cast<int>(t.protoBlendSheet.size()));
        numberEdgeBlendFaces(t, run.edgeIds, annotated);
        if (run.onNumbered)
            run.onNumbered(t);
        Fw::Status named = Fw::eOk;
        // The call stands left of the || so that each sheet is named even when an earlier one
        // already set untagged.
        run.untagged = nameSheetSurfaces(sheet, t, run.naming, named) || run.untagged;
        if (named != Fw::eOk) {
            api_del_entity(sheet);
            return kBlendFailed;
        }
        if (run.onSheet)
            run.onSheet(sheet, t);

        FwVolume::attachToolFaceAttribs(sheet);
        BODY* wire = nullptr;
        if (const outcome r = polled([&] { return api_make_blend_wire(sheet, body, wire); }); !r.ok()) {
            api_del_entity(sheet);
            return kernelFailure(r);
        }
        if (wire == nullptr) {
            api_del_entity(sheet);
            return kBlendFailed;
        }
        ENTITY_LIST around;
        if (run.untagged) {
            collectEdgesAtChainVertices(graph, body, around);
            copyCurveOwnerTagsToEdges(around);
        }
        const outcome completed = polled([&] { return api_complete_blends(wire, sheet, body); });
        // Undone before the outcome is tested, so that a failed completion does not skip putting
        // the owner tags back.
        if (around.iteration_count() > 0)
            restoreCurveOwnerTags(body);
        if (!completed.ok())
            return kernelFailure(completed);
        FwVolume::removeToolFaceAttribs(body);
        ENTITY_LIST unnamed;
        collectUntaggedFaces(body, unnamed);
        for (int i = 0; i < unnamed.count(); ++i)
            if (unnamed[i] != nullptr &&
                !nameFaceFromNeighbours(static_cast<FACE*>(unnamed[i]), run.naming.fillet, run.naming.parents))
                return kBlendFailed;
        for (int i = 0; i < graph.count(); ++i)
            targets.remove(graph[i]);
        targets.remove(first);
    }
    return Fw::eOk;
}

void removeSystemTagAttribs(BODY* body)
{
    if (body == nullptr)
        return;
    for (gkr_kind kind : {GK_EDGE, GK_VERTEX, GK_FACE, GK_COEDGE}) {
        const std::vector<ENTITY*> entities = body->entities(kind);
        for (ENTITY* e : entities) {
            // Gathered first because losing an attribute while walking the entity's attributes
            // would invalidate the step to the next one.
            std::vector<ATTRIB*> tags;
            for (ATTRIB* a = find_attrib(e, ATTRIB_SYS_TYPE, ATTRIB_TAG_TYPE); a != nullptr;
                 a = find_next_attrib(a, ATTRIB_SYS_TYPE, ATTRIB_TAG_TYPE))
                tags.push_back(a);
            for (ATTRIB* a : tags)
                a->lose();
        }
    }
}

} // namespace FwLocalMod
