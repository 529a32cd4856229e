// Face tapers over the engine's draft-angle operation: each face turns about its line of
// meeting with a neutral plane; the body keeps its entities through the engine's
// one-to-one image of every vertex, edge and face.
#include <gkr/api.h>
#include <gkr/taper.h>

#include "engine.h"
#include "shadow_taper.h"
#include "taper_vent.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRep_Tool.hxx>
#include <BRepOffsetAPI_DraftAngle.hxx>
#include <BRepTools_History.hxx>
#include <Message_ProgressRange.hxx>
#include <TopExp.hxx>
#include <TopoDS.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <gp_Pln.hxx>

#include <cmath>
#include <vector>

namespace {

// Both hooks are process-wide and null until set. A hook that returns 0 turns the taper into
// GKR_CHECK_FAILED.
gkr_vent_face_hook g_vent_hook = nullptr;
gkr_tweak_completion_hook g_completion_hook = nullptr;

constexpr double kHalfPi = 1.57079632679489661923;

// gp_Dir normalises its input and throws on a zero-length vector, so check_angle has to accept the
// pull before it comes here.
gp_Dir dir_of(const unit_vector& v) { return gp_Dir(v.x(), v.y(), v.z()); }
gp_Pnt pnt_of(const position& p) { return gp_Pnt(p.x(), p.y(), p.z()); }

// The faces' common body and its checks: every face given once, of one body.
outcome check_faces(int n, FACE* faces[], BODY*& body)
{
    body = nullptr;
    if (n <= 0 || !faces)
        return outcome(GKR_NULL_ARGUMENT);
    for (int i = 0; i < n; ++i) {
        FACE* f = gkr_cast<FACE>(faces[i]);
        // A null entry gives GKR_NULL_ARGUMENT; an entry that is not a live face on a body gives
        // GKR_WRONG_TYPE.
        if (!f || f->is_deleted() || !f->body())
            return outcome(faces[i] ? GKR_WRONG_TYPE : GKR_NULL_ARGUMENT);
        if (body && f->body() != body)
            return outcome(GKR_BAD_ARGUMENT);
        body = f->body();
        // Looks back over the faces already accepted: for {A, B, A} the third entry meets the
        // first at j = 0 and the call is refused.
        for (int j = 0; j < i; ++j)
            if (faces[j] == f)
                return outcome(GKR_BAD_ARGUMENT);
    }
    return outcome();
}

// Angles are radians strictly between minus and plus a quarter turn. A zero angle passes. The low
// and high points are only tested for being finite; no taper here uses them further.
outcome check_angle(double angle, const unit_vector& pull, const position& low, const position& high)
{
    if (!gkr_all_finite(angle, pull, low, high))
        return outcome(GKR_BAD_ARGUMENT);
    // A unit vector has length 1, so the 0.5 bound only catches a pull that has no direction.
    if (std::fabs(angle) >= kHalfPi || vector(pull.x(), pull.y(), pull.z()).len() < 0.5)
        return outcome(GKR_BAD_ARGUMENT);
    return outcome();
}

// Model space into the body's own coordinates.
transf to_body(const BODY* body)
{
    // A body without a transform has its own coordinates equal to model space, hence the identity.
    const transf* t = body->transform();
    return t ? t->inverse() : transf();
}

// Tapers faces[i] about planes[i] (body coordinates) along pull (body coordinates).
outcome taper(BODY* body, int n, FACE* faces[], const std::vector<gp_Pln>& planes, const gp_Dir& pull, double angle)
{
    bool vent = false;
    // Decided before any API block is opened, because gkr_vented_taper opens its own and runs the
    // completion hook itself.
    if (int err = gkr_guard([&] { vent = gkr_taper_needs_vent(gkr_body_root(body), n, faces, planes); }))
        return outcome(err == GKR_SIGNAL ? err : GKR_GEOMETRY_FAILED);
    if (vent)
        return gkr_vented_taper(body, n, faces, planes, pull, angle);
    return gkr_api_block([&]() -> outcome {
        const TopoDS_Shape& root = gkr_body_root(body);
        if (root.IsNull())
            return outcome(GKR_NULL_ARGUMENT);
        TopoDS_Shape result;
        Handle(BRepTools_History) hist = new BRepTools_History;
        // The guarded lambda returns nothing, so a refusal by the engine leaves it through this
        // flag, apart from the error code of the guard.
        bool refused = false;
        const int err = gkr_guard([&] {
            BRepOffsetAPI_DraftAngle op(root);
            for (int i = 0; i < n; ++i) {
                const TopoDS_Face f = TopoDS::Face(gkr_shape(faces[i]));
                op.Add(f, pull, angle, planes[(size_t)i]);
                if (!op.AddDone()) {
                    // The engine throws on the next Add unless the refused face goes first.
                    op.Remove(f);
                    refused = true;
                    return;
                }
            }
            op.Build(gkr_progress_range());
            if (!op.IsDone()) {
                refused = true;
                return;
            }
            result = op.Shape();
            // Holds every vertex, edge and face of the result, so that an image the engine reports
            // but did not use is not taken for a survivor.
            TopTools_IndexedMapOfShape in_result;
            for (TopAbs_ShapeEnum t : {TopAbs_VERTEX, TopAbs_EDGE, TopAbs_FACE})
                TopExp::MapShapes(result, t, in_result);
            for (TopAbs_ShapeEnum t : {TopAbs_VERTEX, TopAbs_EDGE, TopAbs_FACE}) {
                TopTools_IndexedMapOfShape olds;
                TopExp::MapShapes(root, t, olds);
                for (int i = 1; i <= olds.Extent(); ++i) {
                    // Three cases: no image in the result records a removal, a different image
                    // records a modification, and the same shape records nothing, which the
                    // history reads as unchanged.
                    const TopoDS_Shape m = op.ModifiedShape(olds(i));
                    if (m.IsNull() || !in_result.Contains(m))
                        hist->Remove(olds(i));
                    else if (!m.IsSame(olds(i)))
                        hist->AddModified(olds(i), m);
                }
            }
        });
        // Tested before err and refused, so that a cancelled build is reported as an interrupt and
        // not as a geometry failure.
        if (gkr_interrupted())
            return outcome(GKR_INTERRUPT);
        if (err)
            return outcome(err == GKR_SIGNAL ? err : GKR_GEOMETRY_FAILED);
        if (refused || result.IsNull())
            return outcome(GKR_GEOMETRY_FAILED);
        // A taper that makes the body cut itself is a failure, never a broken body.
        if (gkr_check(result) != 0 || gkr_check_finite(result) != 0)
            return outcome(GKR_GEOMETRY_FAILED);
        // The body is first changed here, after every check on the result has passed; the history
        // tells which old shape each new one continues.
        if (int e = gkr_update_body(body, result, hist.get(), {body}, GKR_LOCAL_OP))
            return outcome(e);
        // Runs last, so the hook sees the body with its tapered shape.
        if (g_completion_hook && g_completion_hook(body) == 0)
            return outcome(GKR_CHECK_FAILED);
        return outcome();
    });
}

// Points along an edge in body coordinates (its ends and three inner points).
void edge_points(EDGE* e, std::vector<gp_Pnt>& pts)
{
    BRepAdaptor_Curve c(TopoDS::Edge(gkr_shape(e)));
    const double a = c.FirstParameter(), b = c.LastParameter();
    // Five evenly spaced parameters: a range of 0 to 8 gives 0, 2, 4, 6 and 8. The inner points
    // matter for curved and closed edges; a full circle's two ends coincide and would give no
    // line.
    for (int i = 0; i <= 4; ++i)
        pts.push_back(c.Value(a + (b - a) * i / 4.0));
}

// The plane through one face's taper edges; GKR_NOT_SUPPORTED when they are not in one plane.
outcome plane_through(const ENTITY_LIST& edges, BODY* body, const gp_Dir& pull, gp_Pln& plane)
{
    std::vector<gp_Pnt> pts;
    const int count = edges.count();
    int taken = 0;
    for (int i = 0; i < count; ++i) {
        EDGE* e = gkr_cast<EDGE>(edges[i]);
        // Null entries in the list are skipped; a list holding nothing else is refused below as
        // empty.
        if (!edges[i])
            continue;
        if (!e || e->body() != body || e->is_deleted())
            return outcome(GKR_BAD_ARGUMENT);
        if (int err = gkr_guard([&] { edge_points(e, pts); }))
            return outcome(err);
        ++taken;
    }
    if (taken == 0)
        return outcome(GKR_BAD_ARGUMENT);
    // The two points farthest apart give the line; the point farthest from it the plane.
    const gp_Pnt& o = pts.front();
    // Distances are measured from the first point only, not between every pair.
    size_t far = 0;
    for (size_t i = 1; i < pts.size(); ++i)
        if (o.Distance(pts[i]) > o.Distance(pts[far]))
            far = i;
    // All points coincide, so there is no line to build a plane on.
    if (o.Distance(pts[far]) < resabs)
        return outcome(GKR_BAD_ARGUMENT);
    const gp_Vec line(o, pts[far]);
    gp_Vec best(0, 0, 0);
    for (const gp_Pnt& p : pts) {
        // The cross product's length is the line's length times the distance of p from it. With a
        // line of length 10 and p 3 away it is 30, and dividing by 10 below gives back 3.
        const gp_Vec cr = line.Crossed(gp_Vec(o, p));
        if (cr.Magnitude() > best.Magnitude())
            best = cr;
    }
    gp_Vec normal;
    if (best.Magnitude() / line.Magnitude() < resabs) {
        // One straight line: the plane through it across the pull direction.
        const gp_Vec t = line.Normalized();
        const gp_Vec d(pull);
        // Takes out the part of the pull that runs along the edge. For pull (0, 0, 1) and edge
        // direction (0.6, 0, 0.8) the normal is (-0.48, 0, 0.36), square to the edge; an edge
        // parallel to the pull leaves nothing and is refused.
        normal = d - t * (d.Dot(t));
        if (normal.Magnitude() < resnor)
            return outcome(GKR_BAD_ARGUMENT);
    } else {
        normal = best;
    }
    const gp_Dir n(normal);
    // Three points always fit a plane, so the rest have to be tested; n has unit length, which
    // makes the dot product a distance.
    for (const gp_Pnt& p : pts)
        if (std::fabs(gp_Vec(o, p).Dot(gp_Vec(n))) > resabs)
            return outcome(GKR_NOT_SUPPORTED);
    plane = gp_Pln(o, n);
    return outcome();
}

} // namespace

// One hook is held at a time: setting another replaces it, and passing null is the same as a
// reset.
void AcisSetVentFaceFromEdgeHandler(gkr_vent_face_hook hook) { g_vent_hook = hook; }
void AcisResetVentFaceFromEdgeHandler() { g_vent_hook = nullptr; }
void AcisSetOnCompletionOfTweak(gkr_tweak_completion_hook hook) { g_completion_hook = hook; }
void AcisResetOnCompletionOfTweak() { g_completion_hook = nullptr; }
// Returns the hook now in place, or null, and changes nothing; the vented taper reads both hooks
// through these two getters.
gkr_vent_face_hook gkr_vent_face_hook_set() { return g_vent_hook; }
gkr_tweak_completion_hook gkr_tweak_completion_hook_set() { return g_completion_hook; }

// All faces share one neutral plane, through the point and square to the pull. It is repeated n
// times because taper pairs planes with faces by index.
outcome api_taper_faces(int n, FACE* faces[], const position& point, const unit_vector& pull, double angle,
                        const position& low, const position& high)
{
    BODY* body = nullptr;
    if (outcome r = check_faces(n, faces, body); !r.ok())
        return r;
    if (outcome r = check_angle(angle, pull, low, high); !r.ok())
        return r;
    if (!gkr_finite(point))
        return outcome(GKR_BAD_ARGUMENT);
    const transf t = to_body(body);
    const position p = point * t;
    const unit_vector d = pull * t;
    const gp_Pln plane(pnt_of(p), dir_of(d));
    return taper(body, n, faces, std::vector<gp_Pln>((size_t)n, plane), dir_of(d), angle);
}

// The list edges[i] belongs to faces[i] and gives that face a neutral plane of its own. All planes
// are found before the taper starts, so one bad list stops the call with the body unchanged.
outcome api_edge_taper_faces(int n, FACE* faces[], const ENTITY_LIST edges[], const unit_vector& pull, double angle,
                             const position& low, const position& high, int /*version*/)
{
    BODY* body = nullptr;
    if (outcome r = check_faces(n, faces, body); !r.ok())
        return r;
    if (!edges)
        return outcome(GKR_NULL_ARGUMENT);
    if (outcome r = check_angle(angle, pull, low, high); !r.ok())
        return r;
    const gp_Dir d = dir_of(pull * to_body(body));
    std::vector<gp_Pln> planes((size_t)n);
    for (int i = 0; i < n; ++i)
        if (outcome r = plane_through(edges[i], body, d, planes[(size_t)i]); !r.ok())
            return r;
    return taper(body, n, faces, planes, d, angle);
}

outcome api_shadow_taper_faces(int n, FACE* faces[], const unit_vector& pull, double angle, const position& low,
                               const position& high)
{
    BODY* body = nullptr;
    if (outcome r = check_faces(n, faces, body); !r.ok())
        return r;
    if (outcome r = check_angle(angle, pull, low, high); !r.ok())
        return r;
    // Unlike the other two tapers, this one refuses a zero angle.
    if (angle == 0)
        return outcome(GKR_BAD_ARGUMENT);
    return gkr_shadow_taper(body, n, faces, pull * to_body(body), angle);
}
