// Outlines of faces in a view: exact plane cuts where the outline of an analytic face
// lies in known planes, else the engine's contour lines of the face's surface, made
// into edges bounded by the face.
#include "edge_body.h"
#include "engine.h"

#include <BRepAdaptor_Surface.hxx>
#include <BRepAlgoAPI_Section.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepClass_FaceClassifier.hxx>
#include <BRepTopAdaptor_TopolTool.hxx>
#include <BRep_Tool.hxx>
#include <Contap_Contour.hxx>
#include <ElCLib.hxx>
#include <ElSLib.hxx>
#include <GeomAPI_PointsToBSpline.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <Geom_BSplineCurve.hxx>
#include <IntSurf_LineOn2S.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <gp_Pln.hxx>

#include <gkr/api.h>
#include <gkr/savres.h>
#include <gkr/silhouette.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {
gp_Pnt P(const position& p) { return gp_Pnt(p.x(), p.y(), p.z()); }
gp_Dir D(const vector& v) { return gp_Dir(v.x(), v.y(), v.z()); }

// Eye and target beyond this distance from the origin are refused: the view
// direction of such points overflows, and no model reaches that far.
constexpr double kMaxCoordinate = 1e8;

// The planes whose cut of the face is its outline seen along v; false when the
// outline of this kind of face in this view lies in no known planes.
bool outlinePlanes(const surface& s, const vector& v, std::vector<gp_Pln>& planes)
{
    const auto plane_at = [&](const position& p, const vector& n) { planes.emplace_back(P(p), D(n)); };
    switch (s.type()) {
    case sphere_type:
        plane_at(static_cast<const sphere&>(s).centre, v);
        return true;
    case cone_type: {
        const auto& c = static_cast<const cone&>(s);
        if (!c.circular())
            return false;
        const vector a = c.base.normal;
        const vector across = v - (v % a) * a;
        if (c.cylinder()) {
            // The outline lines lie in the plane through the axis facing the eye.
            if (across.len() >= resnor)
                plane_at(c.base.centre, across);
            return true;
        }
        // A cone: the generators where the normal turns across the view.
        const double r = c.base.major_axis.len();
        const double t = c.sine_angle / c.cosine_angle;
        const position apex = c.base.centre - (r / t) * a;
        if (across.len() < resnor)
            return true;
        const double k = t * (v % a) / across.len();
        if (std::fabs(k) >= 1 - resnor)
            return true;
        const vector u0 = across / across.len();
        const vector w = normalise(a * u0);
        const double h = std::sqrt(1 - k * k);
        const vector g1 = a + t * (k * u0 + h * w), g2 = a + t * (k * u0 - h * w);
        plane_at(apex, g1 * g2);
        return true;
    }
    case torus_type: {
        const auto& t = static_cast<const torus&>(s);
        const vector a = t.normal;
        const double along = std::fabs(v % a);
        if (std::fabs(along - 1) < resnor) {
            plane_at(t.centre, a);
            return true;
        }
        if (along < resnor) {
            plane_at(t.centre, v);
            plane_at(t.centre + t.minor_radius * a, a);
            plane_at(t.centre - t.minor_radius * a, a);
            return true;
        }
        return false;
    }
    default:
        return false;
    }
}

// The face cut by the planes: its outline as engine edges.
std::vector<TopoDS_Edge> cutByPlanes(const TopoDS_Shape& face, const std::vector<gp_Pln>& planes)
{
    std::vector<TopoDS_Edge> cut;
    for (const gp_Pln& pl : planes) {
        BRepAlgoAPI_Section section(face, pl);
        if (!section.IsDone())
            throw Standard_Failure("section");
        for (TopExp_Explorer ex(section.Shape(), TopAbs_EDGE); ex.More(); ex.Next())
            cut.push_back(TopoDS::Edge(ex.Current()));
    }
    return cut;
}

// A point of an outline on the surface.
struct Sample {
    double u, v;
    gp_Pnt p;
};

// The outline condition N . W = 0 on the surface (N = Su x Sv; W the view direction,
// or the ray from the eye in a perspective view) and its moves onto the outline.
class OutlineCondition {
public:
    OutlineCondition(const BRepAdaptor_Surface& s, bool perspective, const gp_Vec& dir, const gp_Pnt& eye)
        : s_(s), perspective_(perspective), dir_(dir), eye_(eye)
    {}

    // Newton steps along the gradient of the condition in (u, v) until the step on
    // the surface is below a thousandth of resabs; false when it does not settle.
    bool settle(Sample& x) const
    {
        for (int i = 0; i < 40; ++i) {
            gp_Pnt p;
            gp_Vec du, dv, duu, dvv, duv;
            s_.D2(x.u, x.v, p, du, dv, duu, dvv, duv);
            // The surface normal's change is the condition's derivative: the ray's
            // change along the surface is tangent, so its dot with N is 0.
            const gp_Vec w = perspective_ ? gp_Vec(eye_, p) : dir_;
            const double f = du.Crossed(dv).Dot(w);
            const double fu = (duu.Crossed(dv) + du.Crossed(duv)).Dot(w);
            const double fv = (duv.Crossed(dv) + du.Crossed(dvv)).Dot(w);
            const double g2 = fu * fu + fv * fv;
            x.p = p;
            if (!(g2 > 0) || !std::isfinite(f))
                return false;
            const double su = -f * fu / g2, sv = -f * fv / g2;
            x.u += su;
            x.v += sv;
            const double moved = (su * du + sv * dv).Magnitude();
            if (moved < 1e-3 * resabs) {
                x.p = s_.Value(x.u, x.v);
                return true;
            }
        }
        return false;
    }

private:
    const BRepAdaptor_Surface& s_;
    bool perspective_;
    gp_Vec dir_;
    gp_Pnt eye_;
};

// A B-spline through the run of outline samples within resabs of the true outline:
// fitted through the samples, checked against outline points settled halfway
// between neighbours, and refitted with those points where it strays.
Handle(Geom_BSplineCurve) fitOutline(std::vector<Sample> run, const OutlineCondition& cond)
{
    const auto halfway = [&](const Sample& a, const Sample& b) {
        Sample m{(a.u + b.u) / 2, (a.v + b.v) / 2, gp_Pnt()};
        if (!cond.settle(m))
            throw Standard_Failure("outline point");
        return m;
    };
    const auto split_all = [&] {
        std::vector<Sample> denser;
        for (size_t i = 0; i + 1 < run.size(); ++i) {
            denser.push_back(run[i]);
            denser.push_back(halfway(run[i], run[i + 1]));
        }
        denser.push_back(run.back());
        run.swap(denser);
    };
    while (run.size() < 4)
        split_all();
    for (int round = 0; round < 12; ++round) {
        // Chord-length parameters, so that each gap's piece of the fit is known.
        const int n = (int)run.size();
        TColgp_Array1OfPnt pts(1, n);
        TColStd_Array1OfReal params(1, n);
        double along = 0;
        for (int i = 0; i < n; ++i) {
            if (i)
                along += run[i].p.Distance(run[i - 1].p);
            pts.SetValue(i + 1, run[i].p);
            params.SetValue(i + 1, along);
        }
        GeomAPI_PointsToBSpline fit(pts, params, 3, 8, GeomAbs_C2, resabs / 4);
        if (!fit.IsDone())
            throw Standard_Failure("outline fit");
        Handle(Geom_BSplineCurve) c = fit.Curve();
        std::vector<Sample> denser;
        bool strays = false;
        for (int i = 0; i + 1 < n; ++i) {
            denser.push_back(run[i]);
            const Sample m = halfway(run[i], run[i + 1]);
            GeomAPI_ProjectPointOnCurve foot;
            foot.Init(m.p, c, params(i + 1), params(i + 2));
            if (foot.NbPoints() == 0)
                foot.Init(m.p, c);
            if (foot.NbPoints() == 0 || foot.LowerDistance() > resabs / 2) {
                denser.push_back(m);
                strays = true;
            }
        }
        if (!strays)
            return c;
        denser.push_back(run.back());
        run.swap(denser);
    }
    throw Standard_Failure("outline fit does not settle");
}

// Whether the surface point (u, v) lies on the face (inside or on its boundary).
bool onFace(const TopoDS_Face& f, double u, double v)
{
    BRepClass_FaceClassifier c(f, gp_Pnt2d(u, v), Precision::PConfusion());
    return c.State() != TopAbs_OUT;
}

// The surface parameters of a point on a quadric (the only surfaces whose contours
// come as lines and circles).
gp_Pnt2d quadricParams(const BRepAdaptor_Surface& s, const gp_Pnt& p)
{
    double u = 0, v = 0;
    switch (s.GetType()) {
    case GeomAbs_Cylinder:
        ElSLib::Parameters(s.Cylinder(), p, u, v);
        break;
    case GeomAbs_Cone:
        ElSLib::Parameters(s.Cone(), p, u, v);
        break;
    case GeomAbs_Sphere:
        ElSLib::Parameters(s.Sphere(), p, u, v);
        break;
    default:
        throw Standard_Failure("contour conic on a surface that is not a quadric");
    }
    // The face's parameters may run over another period than the quadric's own.
    if (s.IsUPeriodic())
        u = ElCLib::InPeriod(u, s.FirstUParameter(), s.FirstUParameter() + s.UPeriod());
    return gp_Pnt2d(u, v);
}

// The line or circle of the contour as edges: the engine bounds each contour line
// by its vertices where it crosses the face's boundary; the pieces between them
// that lie on the face are kept. A circle without vertices is whole.
template <class Curve>
void trimConic(const Curve& conic, const Contap_Line& line, const BRepAdaptor_Surface& s, const TopoDS_Face& face,
               bool periodic, std::vector<TopoDS_Edge>& out)
{
    std::vector<double> cuts;
    for (int i = 1; i <= line.NbVertex(); ++i)
        cuts.push_back(line.Vertex(i).ParameterOnLine());
    std::sort(cuts.begin(), cuts.end());
    cuts.erase(
        std::unique(cuts.begin(), cuts.end(), [](double a, double b) { return b - a < Precision::PConfusion(); }),
        cuts.end());
    if (periodic && cuts.size() < 2) {
        const double t0 = cuts.empty() ? 0 : cuts.front();
        cuts = {t0, t0 + 2 * M_PI};
    }
    if (cuts.size() < 2)
        throw Standard_Failure("contour line without ends");
    const auto on = [&](double t) {
        const gp_Pnt2d uv = quadricParams(s, ElCLib::Value(t, conic));
        return onFace(face, uv.X(), uv.Y());
    };
    for (size_t i = 0; i + 1 < cuts.size(); ++i) {
        const double a = cuts[i], b = cuts[i + 1];
        if (!on((a + b) / 2))
            continue;
        out.push_back(BRepBuilderAPI_MakeEdge(conic, a, b).Edge());
    }
}

// The contour lines of the face's surface for the view, bounded by the face.
std::vector<TopoDS_Edge> contourEdges(const TopoDS_Face& face, bool perspective, const gp_Vec& dir, const gp_Pnt& eye)
{
    Handle(BRepAdaptor_Surface) surf = new BRepAdaptor_Surface(face);
    Handle(BRepTopAdaptor_TopolTool) domain = new BRepTopAdaptor_TopolTool(surf);
    Contap_Contour contour;
    if (perspective)
        contour.Perform(surf, domain, eye);
    else
        contour.Perform(surf, domain, dir);
    if (!contour.IsDone())
        throw Standard_Failure("contour");
    const OutlineCondition cond(*surf, perspective, dir, eye);
    const double uPeriod = surf->IsUPeriodic() ? surf->UPeriod() : 0;
    const double vPeriod = surf->IsVPeriodic() ? surf->VPeriod() : 0;
    std::vector<TopoDS_Edge> out;
    for (int l = 1; l <= contour.NbLines(); ++l) {
        const Contap_Line& line = contour.Line(l);
        switch (line.TypeContour()) {
        case Contap_Lin:
            trimConic(line.Line(), line, *surf, face, false, out);
            break;
        case Contap_Circle:
            trimConic(line.Circle(), line, *surf, face, true, out);
            break;
        case Contap_Walking: {
            // Runs of the walk's points on the face, broken where the walk leaves it
            // or jumps across a period of the surface.
            std::vector<std::vector<Sample>> runs(1);
            for (int i = 1; i <= line.NbPnts(); ++i) {
                Sample x{};
                line.Point(i).ParametersOnS2(x.u, x.v);
                const bool jump =
                    !runs.back().empty() && ((uPeriod > 0 && std::fabs(x.u - runs.back().back().u) > uPeriod / 2) ||
                                             (vPeriod > 0 && std::fabs(x.v - runs.back().back().v) > vPeriod / 2));
                if (jump)
                    runs.emplace_back();
                if (!onFace(face, x.u, x.v)) {
                    if (!runs.back().empty())
                        runs.emplace_back();
                    continue;
                }
                if (!cond.settle(x))
                    throw Standard_Failure("outline point");
                if (!runs.back().empty() && x.p.Distance(runs.back().back().p) < resabs)
                    continue;
                runs.back().push_back(x);
            }
            for (const std::vector<Sample>& run : runs)
                if (run.size() >= 2)
                    out.push_back(BRepBuilderAPI_MakeEdge(fitOutline(run, cond)).Edge());
            break;
        }
        case Contap_Restriction:
            // The outline runs along the face's own boundary: that edge is the body's.
            break;
        }
    }
    return out;
}

bool inRange(const position& p)
{
    return gkr_finite(p) && std::fabs(p.x()) <= kMaxCoordinate && std::fabs(p.y()) <= kMaxCoordinate &&
           std::fabs(p.z()) <= kMaxCoordinate;
}

} // namespace

outcome api_silhouette_edges(FACE* face, const transf* face_transf, int projection, const position& eye,
                             const position& target, ENTITY_LIST& edges)
{
    edges.clear();
    if (!face || !face->geometry())
        return outcome(GKR_NULL_ARGUMENT);
    if (!inRange(eye) || !inRange(target) || same_point(eye, target) || (projection != 0 && projection != 1))
        return outcome(GKR_BAD_ARGUMENT);
    if (face_transf && !face_transf->identity())
        return outcome(GKR_NOT_SUPPORTED);
    const bool perspective = projection == 1;
    int err = 0;
    const TopoDS_Shape world = gkr_world_shape(face, &err);
    if (err)
        return outcome(err);
    std::unique_ptr<surface> s;
    err = gkr_guard([&] { s.reset(gkr_surface_from(BRep_Tool::Surface(TopoDS::Face(world)).get())); });
    if (err || !s)
        return outcome(err ? err : GKR_GEOMETRY_FAILED);
    if (s->type() == plane_type)
        return outcome(GKR_EMPTY_RESULT);
    const vector view = normalise(target - eye);
    std::vector<gp_Pln> planes;
    const bool cut = !perspective && outlinePlanes(*s, view, planes);
    std::vector<TopoDS_Edge> outline;
    err = gkr_guard([&] {
        outline =
            cut ? cutByPlanes(world, planes) : contourEdges(TopoDS::Face(world), perspective, gp_Vec(D(view)), P(eye));
    });
    if (err)
        return outcome(err);
    if (outline.empty())
        return outcome(GKR_EMPTY_RESULT);
    ENTITY_LIST made;
    const outcome r = gkr_api_block([&]() -> outcome {
        for (const TopoDS_Edge& e : outline) {
            EDGE* edge = nullptr;
            const outcome r = gkr_edge_body([&] { return e; }, edge);
            if (!r.ok())
                return r;
            new ATTRIB_SILHOUETTE(edge, face);
            made.add(edge);
        }
        return outcome(0);
    });
    if (r.ok())
        for (ENTITY* e = made.first(); e; e = made.next())
            edges.add(e);
    return r;
}

// ---- ATTRIB_SILHOUETTE
const gkr_type_info& ATTRIB_SILHOUETTE::silhouette_type_info()
{
    static const gkr_type_info t{ATTRIB_SILHOUETTE_TYPE, 3, &ATTRIB_SYS::sys_type_info(), "silhouette"};
    return t;
}
int ATTRIB_SILHOUETTE::identity(int level) const { return gkr_identity(silhouette_type_info(), level); }
void ATTRIB_SILHOUETTE::roll_swap(ENTITY* other)
{
    ATTRIB::roll_swap(other);
    std::swap(face, static_cast<ATTRIB_SILHOUETTE*>(other)->face);
}
void ATTRIB_SILHOUETTE::save(ENTITY_LIST& list) const
{
    save_begin(0);
    write_id_level("silhouette", 3);
    ATTRIB_SYS::save_common(list);
    save_end(list);
}
void ATTRIB_SILHOUETTE::split_owner(ENTITY* piece)
{
    if (piece && !find_attrib(piece, ATTRIB_SYS_TYPE, ATTRIB_SILHOUETTE_TYPE))
        new ATTRIB_SILHOUETTE(piece, face);
}
void ATTRIB_SILHOUETTE::copy_owner(ENTITY* copy) { split_owner(copy); }
ENTITY* gkr_restore_silhouette()
{
    auto* a = new ATTRIB_SILHOUETTE;
    a->restore_common();
    return a;
}

FACE* silhouette_face(const EDGE* edge)
{
    auto* a = static_cast<ATTRIB_SILHOUETTE*>(find_attrib(edge, ATTRIB_SYS_TYPE, ATTRIB_SILHOUETTE_TYPE));
    return a ? a->face : nullptr;
}

int gkr_outline_edges(const TopoDS_Face& face, const gp_Dir& view, std::vector<TopoDS_Edge>& out)
{
    out.clear();
    return gkr_guard([&] {
        std::unique_ptr<surface> s(gkr_surface_from(BRep_Tool::Surface(face).get()));
        if (!s)
            throw Standard_Failure("outline: no surface");
        if (s->type() == plane_type)
            return;
        std::vector<gp_Pln> planes;
        out = outlinePlanes(*s, vector(view.X(), view.Y(), view.Z()), planes)
                  ? cutByPlanes(face, planes)
                  : contourEdges(face, false, gp_Vec(view), gp_Pnt());
    });
}
