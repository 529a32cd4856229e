// Cones cut across their axis, faces given surfaces of their own, and face isolines.
#include "engine.h"

#include <BRepAlgoAPI_Section.hxx>
#include <BRepTools.hxx>
#include <BRepTools_History.hxx>
#include <BRepTools_Modification.hxx>
#include <BRepTools_Modifier.hxx>
#include <BRepTopAdaptor_FClass2d.hxx>
#include <BRep_Tool.hxx>
#include <Geom_Circle.hxx>
#include <Geom_ConicalSurface.hxx>
#include <Geom_CylindricalSurface.hxx>
#include <Geom_Surface.hxx>
#include <Geom2d_Curve.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <gp_Pln.hxx>

#include <gkr/bulletin.h>
#include <gkr/face_split.h>

#include <cmath>

namespace {

// The face's engine cone (cylinders included) in body coordinates; null otherwise.
Handle(Geom_ElementarySurface) engine_cone(const TopoDS_Face& f)
{
    // The surface comes back without its placement, which is put in loc, so the location still has
    // to be applied before the axis can be read in body coordinates.
    TopLoc_Location loc;
    Handle(Geom_Surface) s = BRep_Tool::Surface(f, loc);
    if (s.IsNull())
        return nullptr;
    // Transformed answers a new surface, so the one the face holds, perhaps shared with other
    // faces, is not moved.
    if (!loc.IsIdentity())
        s = Handle(Geom_Surface)::DownCast(s->Transformed(loc.Transformation()));
    if (Handle(Geom_CylindricalSurface) c = Handle(Geom_CylindricalSurface)::DownCast(s))
        return c;
    if (Handle(Geom_ConicalSurface) c = Handle(Geom_ConicalSurface)::DownCast(s))
        return c;
    return nullptr;
}

position pos(const gp_Pnt& p) { return position(p.X(), p.Y(), p.Z()); }
vector vec(const gp_Dir& d) { return vector(d.X(), d.Y(), d.Z()); }

// The tests run left to right, so nothing is asked of a null face or of a null body.
bool live_face(const FACE* face) { return face && !face->is_deleted() && face->body() && !face->body()->is_deleted(); }

// Gives the listed faces copies of their surfaces; every pcurve on them is kept.
class surface_copy : public BRepTools_Modification {
public:
    // The map compares shapes without regard to orientation, so the face is found whichever way
    // round the modifier presents it.
    explicit surface_copy(const TopoDS_Shape& face) { faces_.Add(face); }
    Standard_Boolean NewSurface(const TopoDS_Face& F, Handle(Geom_Surface)& S, TopLoc_Location& L, Standard_Real& tol,
                                Standard_Boolean& rev_wires, Standard_Boolean& rev_face) override
    {
        // False tells the modifier to keep the surface the face already has.
        if (!faces_.Contains(F))
            return Standard_False;
        // The copy is taken of the unplaced surface and L receives the face's location, so the two
        // together put the face where it was.
        S = Handle(Geom_Surface)::DownCast(BRep_Tool::Surface(F, L)->Copy());
        tol = BRep_Tool::Tolerance(F);
        rev_wires = rev_face = Standard_False;
        return !S.IsNull();
    }
    Standard_Boolean NewCurve(const TopoDS_Edge&, Handle(Geom_Curve)&, TopLoc_Location&, Standard_Real&) override
    {
        return Standard_False;
    }
    Standard_Boolean NewPoint(const TopoDS_Vertex&, gp_Pnt&, Standard_Real&) override { return Standard_False; }
    // An edge stores its pcurves by surface, so a new surface needs them given again. The copy has
    // the same parametrisation, so the old curve is handed back as it stands.
    Standard_Boolean NewCurve2d(const TopoDS_Edge& E, const TopoDS_Face& F, const TopoDS_Edge&, const TopoDS_Face&,
                                Handle(Geom2d_Curve)& C, Standard_Real& tol) override
    {
        if (!faces_.Contains(F))
            return Standard_False;
        double a = 0, b = 0;
        C = BRep_Tool::CurveOnSurface(E, F, a, b);
        tol = BRep_Tool::Tolerance(E);
        return !C.IsNull();
    }
    Standard_Boolean NewParameter(const TopoDS_Vertex&, const TopoDS_Edge&, Standard_Real&, Standard_Real&) override
    {
        return Standard_False;
    }
    GeomAbs_Shape Continuity(const TopoDS_Edge& E, const TopoDS_Face& F1, const TopoDS_Face& F2, const TopoDS_Edge&,
                             const TopoDS_Face&, const TopoDS_Face&) override
    {
        // Smoothness is read from the old edge and faces; the geometry is equal, so it still
        // holds.
        return BRep_Tool::Continuity(E, F1, F2);
    }

private:
    TopTools_IndexedMapOfShape faces_;
};

}  // namespace

// Signed distance of p from the base centre along the normal. With centre (0,0,1), normal (0,0,1)
// and p (3,0,5) the dot product is 4, and the sideways 3 does not count.
double gkr_cone_axial_param(const cone& c, const position& p)
{
    const vector n = c.base.normal;
    const double len = n.len();
    // Written as a negated comparison so that a NaN length is caught along with a zero one, before
    // the division below.
    if (!(len > 0.5))
        return 0.0;
    return ((p - c.base.centre) % n) / len;
}

// Here u is a distance along the axis from the surface's origin, not the surface's v, which on a
// cone runs along the slant. With a half angle of 60 degrees, u = 1 cuts at v = 2, since 2 cos 60
// = 1.
outcome api_split_face(FACE* face, double u)
{
    if (!face)
        return outcome(GKR_NULL_ARGUMENT);
    if (!live_face(face))
        return outcome(GKR_BAD_ARGUMENT);
    if (!gkr_finite(u))
        return outcome(GKR_BAD_ARGUMENT);
    const TopoDS_Face f = TopoDS::Face(gkr_shape(face));
    Handle(Geom_ElementarySurface) c = engine_cone(f);
    if (c.IsNull())
        return outcome(GKR_WRONG_TYPE);
    return gkr_api_block([&]() -> outcome {
        TopoDS_Shape edges;
        bool failed = false;
        if (int e = gkr_guard([&] {
                const gp_Ax3& ax = c->Position();
                const gp_Pnt at = ax.Location().Translated(gp_Vec(ax.Direction()) * u);
                // The False holds back the computation, so that the setting below is in place
                // before Build runs.
                BRepAlgoAPI_Section section(f, gp_Pln(at, ax.Direction()), Standard_False);
                section.Approximation(Standard_False);
                section.Build();
                if (!section.IsDone()) {
                    // The guarded lambda answers no outcome of its own, so a failed section is
                    // carried out in this flag and turned into an error after the guard.
                    failed = true;
                    return;
                }
                edges = section.Shape();
            }))
            return outcome(e);
        if (failed)
            return outcome(GKR_BOOLEAN_FAILED);
        // A plane that misses the face gives a section without edges; the call then succeeds and
        // leaves the body as it is.
        TopExp_Explorer any(edges, TopAbs_EDGE);
        if (!any.More())
            return outcome();
        return outcome(gkr_imprint_edges(face->body(), edges));
    });
}

// The whole body is run through a modifier that replaces one surface, and the body is then updated
// with the result and a history of what was replaced. Other faces that shared the surface keep the
// old one.
outcome api_face_own_surface(FACE* face)
{
    if (!face)
        return outcome(GKR_NULL_ARGUMENT);
    if (!live_face(face))
        return outcome(GKR_BAD_ARGUMENT);
    BODY* body = face->body();
    return gkr_api_block([&]() -> outcome {
        const TopoDS_Shape root = gkr_body_root(body);
        const TopoDS_Shape f = gkr_shape(face);
        TopoDS_Shape result;
        BRepTools_History hist;
        bool failed = false;
        if (int e = gkr_guard([&] {
                Handle(surface_copy) mod = new surface_copy(f);
                // This constructor also performs the modification, so IsDone can be asked at once.
                BRepTools_Modifier modifier(root, mod);
                if (!modifier.IsDone()) {
                    failed = true;
                    return;
                }
                result = modifier.ModifiedShape(root);
                for (TopAbs_ShapeEnum kind : {TopAbs_FACE, TopAbs_EDGE, TopAbs_VERTEX}) {
                    TopTools_IndexedMapOfShape subs;
                    // The map lists a shared edge or vertex once, so it gets one history entry
                    // however many faces use it. Its indices start at 1.
                    TopExp::MapShapes(root, kind, subs);
                    for (int i = 1; i <= subs.Extent(); ++i) {
                        const TopoDS_Shape& now = modifier.ModifiedShape(subs(i));
                        // Sub-shapes that came through unchanged get no entry.
                        if (!now.IsSame(subs(i)))
                            hist.AddModified(subs(i), now);
                    }
                }
            }))
            return outcome(e);
        if (failed || result.IsNull())
            return outcome(GKR_NOT_SUPPORTED);
        return outcome(gkr_update_body(body, result, &hist, {body}, GKR_MODIFY));
    });
}

outcome api_face_nu_nv_isolines(FACE* face, int nu, int nv, const transf* t, std::vector<gkr_isoline>& lines)
{
    // Cleared before any test, so a refused call leaves an empty list, not the lines of an earlier
    // one.
    lines.clear();
    if (!face)
        return outcome(GKR_NULL_ARGUMENT);
    if (!live_face(face) || nv < 0 || nv > 100000 || (t && !gkr_finite(*t)))
        return outcome(GKR_BAD_ARGUMENT);
    if (nu != 0)
        return outcome(GKR_NOT_SUPPORTED);
    const TopoDS_Face f = TopoDS::Face(gkr_shape(face));
    if (engine_cone(f).IsNull())
        return outcome(GKR_WRONG_TYPE);
    std::vector<gkr_isoline> found;
    const int e = gkr_guard([&] {
        TopLoc_Location loc;
        Handle(Geom_Surface) s = BRep_Tool::Surface(f, loc);
        double u0, u1, v0, v1;
        BRepTools::UVBounds(f, u0, u1, v0, v1);
        BRepTopAdaptor_FClass2d inside(f, 1e-9);
        const double period = 2 * M_PI;
        constexpr int kSamples = 96;
        // A point on the boundary counts as inside. The classifier brings u back into the period
        // itself, so callers may pass values beyond it.
        auto in = [&](double u, double v) { return inside.Perform(gp_Pnt2d(u, v)) != TopAbs_OUT; };
        for (int i = 0; i < nv; ++i) {
            // Lines sit in the middle of nv equal bands, so none falls on the ends of the v range:
            // for 0 to 10 and nv = 5 they are at 1, 3, 5, 7 and 9.
            const double v = v0 + (v1 - v0) * (i + 0.5) / nv;
            Handle(Geom_Circle) circle = Handle(Geom_Circle)::DownCast(s->VIso(v));
            if (circle.IsNull())
                continue;
            // Only the face's location is applied here; the body's transform follows after the
            // guard.
            if (!loc.IsIdentity())
                circle = Handle(Geom_Circle)::DownCast(circle->Transformed(loc.Transformation()));
            ellipse el;
            el.centre = pos(circle->Location());
            el.normal = unit_vector(vec(circle->Axis().Direction()));
            el.major_axis = vec(circle->XAxis().Direction()) * circle->Radius();
            el.radius_ratio = 1.0;
            // Runs of samples on the face, each widened to the boundary by halving.
            bool flags[kSamples];
            int count_in = 0;
            // The 96 samples stand 3.75 degrees apart, starting at the face's lowest u.
            for (int k = 0; k < kSamples; ++k)
                count_in += (flags[k] = in(u0 + period * k / kSamples, v)) ? 1 : 0;
            if (count_in == kSamples) {
                found.push_back({el, interval(0.0, period)});
                continue;
            }
            if (count_in == 0)
                continue;
            auto edge_between = [&](double out_u, double in_u) {
                // Throughout, out_u is off the face and in_u on it. Thirty halvings shrink one
                // sample step to about 6e-11 radians, and the side on the face is answered.
                for (int h = 0; h < 30; ++h) {
                    const double m = 0.5 * (out_u + in_u);
                    (in(m, v) ? in_u : out_u) = m;
                }
                return in_u;
            };
            // Some sample is off the face here, so the search ends. Starting from it keeps a run
            // that crosses the end of the array in one piece.
            int first_out = 0;
            while (flags[first_out])
                ++first_out;
            for (int k = 1; k <= kSamples; ++k) {
                const int a = (first_out + k) % kSamples;
                const int prev = (first_out + k - 1) % kSamples;
                if (!flags[a] || flags[prev])
                    continue;
                int b = a;
                int steps = 0;
                // Stops at first_out at the latest, which is known to be off the face.
                while (flags[(b + 1) % kSamples]) {
                    b = (b + 1) % kSamples;
                    ++steps;
                }
                // Uses the unwrapped index, so the run stays continuous across the period. With
                // samples 94, 95, 0 and 1 inside, first_out is 2, the run is met at k = 92 with
                // steps = 3, and goes from 94/96 to 97/96 of a turn.
                const double ua = u0 + period * (first_out + k) / kSamples;
                const double ub = ua + period * steps / kSamples;
                // The samples just before and just after the run are off the face, which is what
                // the halving needs.
                const double lo = edge_between(ua - period / kSamples, ua);
                const double hi = edge_between(ub + period / kSamples, ub);
                // Circle parameters run from the surface's u origin, as the face's u does.
                double start = std::fmod(lo, period);
                // fmod keeps the sign of its argument, so -0.5 becomes about 5.783. The end is set
                // from the length and may pass the full turn.
                if (start < 0)
                    start += period;
                found.push_back({el, interval(start, start + (hi - lo))});
            }
        }
    });
    if (e)
        return outcome(e);
    // The body's transform comes first and the caller's second, as t acts on the body as placed.
    const transf* body_t = face->body()->transform();
    for (gkr_isoline& line : found) {
        if (body_t)
            line.curve *= *body_t;
        if (t)
            line.curve *= *t;
        lines.push_back(line);
    }
    return outcome();
}
