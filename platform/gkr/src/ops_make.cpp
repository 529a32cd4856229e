// Primitives, free edges, wires and covering of wires into faces.
#include "engine.h"
#include "edge_body.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepBuilderAPI_FindPlane.hxx>
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakePolygon.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepClass_FaceClassifier.hxx>
#include <BRepGProp.hxx>
#include <BRepPrimAPI_MakeBox.hxx>
#include <BRepPrimAPI_MakeCone.hxx>
#include <BRepPrimAPI_MakeCylinder.hxx>
#include <BRepPrimAPI_MakeSphere.hxx>
#include <BRepPrimAPI_MakeTorus.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <GProp_GProps.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Geom_Curve.hxx>
#include <Geom_Line.hxx>
#include <Geom_Plane.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <TColgp_Array1OfPnt.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Circ.hxx>
#include <gp_Elips.hxx>
#include <gp_Pln.hxx>

#include <gkr/api.h>
#include <gkr/options.h>
#include <gkr/path_wire.h>

#include <algorithm>
#include <cmath>

namespace {
gp_Pnt P(const position& p) { return gp_Pnt(p.x(), p.y(), p.z()); }
gp_Dir D(const vector& v) { return gp_Dir(v.x(), v.y(), v.z()); }

// Makes a body from an engine computation; the result must be valid.
outcome make_body(const std::function<TopoDS_Shape()>& build, BODY*& body, err_mess_type fail) {
    body = nullptr;
    return gkr_api_block([&]() -> outcome {
        TopoDS_Shape s;
        if (int e = gkr_guard([&] { s = build(); })) return outcome(e == GKR_SIGNAL ? e : fail);
        if (int e = gkr_check(s)) return outcome(e);
        body = gkr_make_body(s);
        return outcome(body ? 0 : GKR_GEOMETRY_FAILED);
    });
}

TopoDS_Shape wire_of(const TopoDS_Edge& e) { return BRepBuilderAPI_MakeWire(e).Wire(); }

} // namespace

outcome gkr_edge_body(const std::function<TopoDS_Edge()>& build, EDGE*& edge)
{
    edge = nullptr;
    BODY* b = nullptr;
    outcome r = make_body([&] { return wire_of(build()); }, b, GKR_GEOMETRY_FAILED);
    if (r.ok() && b && !b->entities(GK_EDGE).empty()) edge = static_cast<EDGE*>(b->entities(GK_EDGE)[0]);
    return r;
}

outcome api_make_cuboid(double x, double y, double z, BODY*& body) {
    if (!gkr_all_finite(x, y, z) || x <= resabs || y <= resabs || z <= resabs) return outcome(GKR_BAD_ARGUMENT);
    return make_body([&] { return BRepPrimAPI_MakeBox(gp_Pnt(-x / 2, -y / 2, -z / 2), x, y, z).Shape(); }, body,
                     GKR_GEOMETRY_FAILED);
}
outcome api_make_frustum(double h, double r1, double r2, double top, BODY*& body) {
    if (!gkr_all_finite(h, r1, r2, top) || h <= resabs || r1 <= resabs || top < 0) return outcome(GKR_BAD_ARGUMENT);
    if (std::fabs(r1 - r2) > resabs) return outcome(GKR_NOT_SUPPORTED);  // elliptical bases
    return make_body(
        [&]() -> TopoDS_Shape {
            if (std::fabs(top - r1) <= resabs) return BRepPrimAPI_MakeCylinder(r1, h).Shape();
            return BRepPrimAPI_MakeCone(r1, top, h).Shape();
        },
        body, GKR_GEOMETRY_FAILED);
}
outcome api_make_sphere(double r, BODY*& body) {
    if (!gkr_finite(r) || r <= resabs) return outcome(GKR_BAD_ARGUMENT);
    return make_body([&] { return BRepPrimAPI_MakeSphere(r).Shape(); }, body, GKR_GEOMETRY_FAILED);
}
outcome api_make_torus(double R, double r, BODY*& body) {
    if (!gkr_all_finite(R, r) || r <= resabs || R <= r) return outcome(GKR_BAD_ARGUMENT);
    return make_body([&] { return BRepPrimAPI_MakeTorus(R, r).Shape(); }, body, GKR_GEOMETRY_FAILED);
}

outcome api_curve_line(const position& a, const position& b, EDGE*& edge) {
    if (!gkr_all_finite(a, b) || same_point(a, b)) return outcome(GKR_BAD_ARGUMENT);
    return gkr_edge_body([&] { return BRepBuilderAPI_MakeEdge(P(a), P(b)).Edge(); }, edge);
}
outcome api_curve_arc(const position& c, double r, double a0, double a1, EDGE*& edge) {
    if (!gkr_all_finite(c, r, a0, a1) || r <= resabs || a1 <= a0) return outcome(GKR_BAD_ARGUMENT);
    return gkr_edge_body(
        [&] { return BRepBuilderAPI_MakeEdge(gp_Circ(gp_Ax2(P(c), gp::DZ(), gp::DX()), r), a0, a1).Edge(); }, edge);
}
outcome api_mk_ed_ellipse(const position& c, const unit_vector& n, const vector& major, double ratio, double a0, double a1,
                          EDGE*& edge) {
    double R = major.len();
    if (!gkr_all_finite(c, n, major, ratio, a0, a1) || R <= resabs || ratio <= 0 || ratio > 1 + resnor || a1 <= a0 || !perpendicular(n, major)) return outcome(GKR_BAD_ARGUMENT);
    return gkr_edge_body(
        [&]() -> TopoDS_Edge {
            gp_Ax2 ax(P(c), D(n), D(major));
            if (std::fabs(ratio - 1) < resnor)
                return BRepBuilderAPI_MakeEdge(gp_Circ(ax, R), a0, a1).Edge();
            return BRepBuilderAPI_MakeEdge(gp_Elips(ax, R, R * ratio), a0, a1).Edge();
        },
        edge);
}
outcome api_mk_ed_int_ctrlpts(int degree, logical rational, logical closed, logical periodic, int n, const position pts[],
                              const double weights[], double point_tol, int nk, const double knots[], double knot_tol, EDGE*& edge) {
    edge = nullptr;
    if (!pts || !knots || degree < 1 || n < degree + 1 || nk < 2 || (rational && !weights)) return outcome(GKR_BAD_ARGUMENT);
    if (!gkr_all_finite(point_tol, knot_tol)) return outcome(GKR_BAD_ARGUMENT);
    for (int i = 0; i < n; ++i)
        if (!gkr_finite(pts[i]) || (rational && !gkr_finite(weights[i]))) return outcome(GKR_BAD_ARGUMENT);
    for (int i = 0; i < nk; ++i)
        if (!gkr_finite(knots[i])) return outcome(GKR_BAD_ARGUMENT);
    // Flat knots to distinct knots with multiplicities.
    std::vector<double> k;
    std::vector<int> m;
    for (int i = 0; i < nk; ++i) {
        if (i > 0 && knots[i] < knots[i - 1]) return outcome(GKR_BAD_ARGUMENT);
        if (!k.empty() && std::fabs(knots[i] - k.back()) <= std::max(knot_tol, 0.0)) ++m.back();
        else k.push_back(knots[i]), m.push_back(1);
    }
    return gkr_edge_body(
        [&]() -> TopoDS_Edge {
            TColgp_Array1OfPnt P1(1, n);
            for (int i = 0; i < n; ++i)
                P1(i + 1) = P(pts[i]);
            TColStd_Array1OfReal K(1, (int)k.size());
            TColStd_Array1OfInteger M(1, (int)m.size());
            for (size_t i = 0; i < k.size(); ++i)
                K(i + 1) = k[i], M(i + 1) = m[i];
            Handle(Geom_BSplineCurve) c;
            if (rational) {
                TColStd_Array1OfReal W(1, n);
                for (int i = 0; i < n; ++i)
                    W(i + 1) = weights[i];
                c = new Geom_BSplineCurve(P1, W, K, M, degree, periodic != 0);
            } else {
                c = new Geom_BSplineCurve(P1, K, M, degree, periodic != 0);
            }
            return BRepBuilderAPI_MakeEdge(c).Edge();
        },
        edge);
}

outcome api_make_wire(BODY*, int n, const position pts[], BODY*& wire_body) {
    if (!pts || n < 2) return outcome(GKR_BAD_ARGUMENT);
    for (int i = 0; i < n; ++i)
        if (!gkr_finite(pts[i])) return outcome(GKR_BAD_ARGUMENT);
    return make_body(
        [&] {
            BRepBuilderAPI_MakePolygon poly;
            bool closed = n > 2 && same_point(pts[0], pts[n - 1]);
            for (int i = 0; i < (closed ? n - 1 : n); ++i) poly.Add(P(pts[i]));
            if (closed) poly.Close();
            return TopoDS_Shape(poly.Wire());
        },
        wire_body, GKR_GEOMETRY_FAILED);
}

namespace {
TopoDS_Shape placed_shape(const gkr_topology* e)
{
    const TopoDS_Shape& s = gkr_shape(e);
    if (const transf* t = e->body() ? e->body()->transform() : nullptr)
        return gkr_placed(s, *t);
    return s;
}

gp_Pnt edge_midpoint(const TopoDS_Shape& e)
{
    BRepAdaptor_Curve c(TopoDS::Edge(e));
    return c.Value(0.5 * (c.FirstParameter() + c.LastParameter()));
}

// The edges and vertices of a wire made from copies of edges take the attributes of
// the edges and vertices they copy (found by place: a copied edge by its midpoint, a
// vertex by its point, the first source vertex there when two edges meet at it).
void carry_copied_attributes(int n, EDGE* edges[], BODY* wire)
{
    const double tol = 1e3 * resabs;
    std::vector<gp_Pnt> mids;
    std::vector<std::pair<gp_Pnt, VERTEX*>> ends;
    for (int i = 0; i < n; ++i) {
        mids.push_back(edge_midpoint(placed_shape(edges[i])));
        for (VERTEX* v : {edges[i]->start(), edges[i]->end()})
            if (v)
                ends.push_back({BRep_Tool::Pnt(TopoDS::Vertex(placed_shape(v))), v});
    }
    for (ENTITY* e : wire->entities(GK_EDGE)) {
        gp_Pnt m = edge_midpoint(gkr_shape(e));
        for (int i = 0; i < n; ++i)
            if (mids[i].Distance(m) <= tol) {
                copy_attrib(edges[i], e);
                break;
            }
    }
    for (ENTITY* v : wire->entities(GK_VERTEX)) {
        gp_Pnt p = BRep_Tool::Pnt(TopoDS::Vertex(gkr_shape(v)));
        for (auto& [q, source] : ends)
            if (q.Distance(p) <= tol) {
                copy_attrib(source, v);
                break;
            }
    }
}
} // namespace

namespace {
outcome make_ewire(int n, EDGE* edges[], const position* start, BODY*& wire_body)
{
    wire_body = nullptr;
    if (!edges || n < 1) return outcome(GKR_NULL_ARGUMENT);
    for (int i = 0; i < n; ++i)
        if (!edges[i] || gkr_shape(edges[i]).IsNull()) return outcome(GKR_NULL_ARGUMENT);
    if (start && !gkr_finite(*start))
        return outcome(GKR_BAD_ARGUMENT);
    return gkr_api_block([&]() -> outcome {
        outcome r = make_body(
            [&] {
                BRepBuilderAPI_MakeWire mw;
                for (int i = 0; i < n; ++i) {
                    TopoDS_Edge e = TopoDS::Edge(BRepBuilderAPI_Copy(placed_shape(edges[i])).Shape());
                    // The wire keeps the first edge's way: turn it to leave the start.
                    if (i == 0 && start &&
                        BRep_Tool::Pnt(TopExp::FirstVertex(e, Standard_True)).Distance(P(*start)) >
                            BRep_Tool::Pnt(TopExp::LastVertex(e, Standard_True)).Distance(P(*start)))
                        e.Reverse();
                    mw.Add(e);
                }
                return TopoDS_Shape(mw.Wire());
            },
            wire_body, GKR_GEOMETRY_FAILED);
        if (r.ok() && wire_body) {
            if (int e = gkr_guard([&] { carry_copied_attributes(n, edges, wire_body); })) {
                wire_body = nullptr;
                return outcome(e == GKR_SIGNAL ? e : GKR_GEOMETRY_FAILED);
            }
        }
        return r;
    });
}
} // namespace

outcome api_make_ewire(int n, EDGE* edges[], BODY*& wire_body) { return make_ewire(n, edges, nullptr, wire_body); }
outcome api_make_ewire_from(int n, EDGE* edges[], const position& start, BODY*& wire_body)
{
    return make_ewire(n, edges, &start, wire_body);
}

namespace {

// The signed area a wire of straight edges bounds in the plane's own coordinates
// (positive when it runs anticlockwise there), or false when an edge is not straight
// or the area is too small beside the wire's length to tell its sign. The engine's
// face maker answers the same question by classifying a point at infinity against a
// discretisation of the wire, which costs far more on long wires.
bool straight_wire_area(const TopoDS_Wire& w, const gp_Pln& pln, double& area)
{
    const gp_Pnt o = pln.Location();
    const gp_Dir xd = pln.XAxis().Direction();
    const gp_Dir yd = pln.YAxis().Direction();
    double twice = 0, length = 0;
    for (TopExp_Explorer ex(w, TopAbs_EDGE); ex.More(); ex.Next()) {
        const TopoDS_Edge& e = TopoDS::Edge(ex.Current());
        double a = 0, b = 0;
        if (Handle(Geom_Line)::DownCast(BRep_Tool::Curve(e, a, b)).IsNull())
            return false;
        const gp_Vec p(o, BRep_Tool::Pnt(TopExp::FirstVertex(e, Standard_True)));
        const gp_Vec q(o, BRep_Tool::Pnt(TopExp::LastVertex(e, Standard_True)));
        const double px = p.Dot(xd), py = p.Dot(yd), qx = q.Dot(xd), qy = q.Dot(yd);
        twice += px * qy - qx * py;
        length += std::hypot(qx - px, qy - py);
    }
    area = twice / 2;
    return std::isfinite(area) && std::isfinite(length) && std::fabs(area) > 1e-6 * length * length;
}

} // namespace

// Faces from planar closed wires: by nesting depth, even depths are outer boundaries
// and odd depths their holes.
TopoDS_Shape gkr_cover(const std::vector<TopoDS_Wire>& wires, int& err) {
    err = 0;
    TopoDS_Compound all;
    BRep_Builder bb;
    bb.MakeCompound(all);
    for (const auto& w : wires) bb.Add(all, w);
    BRepBuilderAPI_FindPlane fp(all, 1e-6);
    if (!fp.Found()) {
        err = GKR_COVER_FAILED;
        return {};
    }
    gp_Pln pln = fp.Plane()->Pln();
    struct W {
        TopoDS_Wire w;
        TopoDS_Face f;  // face bounded by the wire alone
        double area;
        int depth = 0;
        int parent = -1;
    };
    std::vector<W> ws;
    for (const auto& w : wires) {
        if (!BRep_Tool::IsClosed(w)) {
            err = GKR_COVER_FAILED;
            return {};
        }
        // The face is the finite side of the wire: a straight-edged wire turns by its
        // own area's sign, any other the engine finds.
        double turn = 0;
        const bool straight = straight_wire_area(w, pln, turn);
        BRepBuilderAPI_MakeFace mf(pln, straight && turn < 0 ? TopoDS::Wire(w.Reversed()) : w, !straight);
        if (!mf.IsDone()) {
            err = GKR_COVER_FAILED;
            return {};
        }
        TopoDS_Face f = mf.Face();
        // Areas order the wires for nesting; a lone wire has no other to nest in.
        double area = straight ? std::fabs(turn) : 0;
        if (wires.size() > 1 && !straight) {
            GProp_GProps g;
            BRepGProp::SurfaceProperties(f, g);
            area = std::fabs(g.Mass());
        }
        ws.push_back({w, f, area});
    }
    std::vector<int> order(ws.size());
    for (size_t i = 0; i < ws.size(); ++i) order[i] = (int)i;
    std::stable_sort(order.begin(), order.end(), [&](int a, int b) { return ws[a].area > ws[b].area; });
    for (size_t oi = 0; oi < order.size(); ++oi) {
        W& w = ws[order[oi]];
        gp_Pnt probe = BRep_Tool::Pnt(TopExp::FirstVertex(TopoDS::Edge(TopExp_Explorer(w.w, TopAbs_EDGE).Current())));
        for (size_t oj = 0; oj < oi; ++oj) {
            W& o = ws[order[oj]];
            BRepClass_FaceClassifier fc(o.f, probe, 1e-7);
            if (fc.State() == TopAbs_IN) {
                w.depth = o.depth + 1;
                w.parent = order[oj];
            }
        }
    }
    TopoDS_Shell shell;
    bb.MakeShell(shell);
    int nfaces = 0;
    for (int i : order) {
        if (ws[i].depth % 2) continue;
        // The face the wire alone bounds, made above on the same plane.
        TopoDS_Face face = ws[i].f;
        for (size_t j = 0; j < ws.size(); ++j) {
            if (ws[j].parent != i || ws[j].depth % 2 == 0) continue;
            // Holes run against the outer boundary: try the wire as given, then reversed.
            for (bool rev : {false, true}) {
                BRepBuilderAPI_MakeFace add(face);
                add.Add(TopoDS::Wire(rev ? ws[j].w.Reversed() : ws[j].w));
                TopoDS_Face cand = add.Face();
                GProp_GProps g;
                BRepGProp::SurfaceProperties(cand, g);
                if (BRepCheck_Analyzer(cand).IsValid() && g.Mass() > 0 && g.Mass() < ws[i].area) {
                    face = cand;
                    break;
                }
            }
        }
        bb.Add(shell, face);
        ++nfaces;
    }
    if (!nfaces) err = GKR_COVER_FAILED;
    return shell;
}

namespace {

// Whether every vertex and edge of the sheet lies on its face's plane within its own
// tolerance (the edges tested at their ends and middle; a NaN or infinite point, plane or
// tolerance fails). Then the engine's checks of the vertices and edges against the face
// (one walk of the face's edges per vertex and edge, so quadratic in the edges) can find
// nothing the wires' own checks did not, and the face's curves, projections of finite
// ones on a finite plane, are finite.
bool onFacePlanes(const TopoDS_Shape& sheet) {
    for (TopExp_Explorer f(sheet, TopAbs_FACE); f.More(); f.Next()) {
        const TopoDS_Face& face = TopoDS::Face(f.Current());
        Handle(Geom_Plane) plane = Handle(Geom_Plane)::DownCast(BRep_Tool::Surface(face));
        if (plane.IsNull()) return false;
        const gp_Pln pln = plane->Pln();
        for (TopExp_Explorer e(face, TopAbs_EDGE); e.More(); e.Next()) {
            const TopoDS_Edge& edge = TopoDS::Edge(e.Current());
            const double tol = BRep_Tool::Tolerance(edge);
            double a = 0, b = 0;
            Handle(Geom_Curve) c = BRep_Tool::Curve(edge, a, b);
            if (c.IsNull() || !std::isfinite(a) || !std::isfinite(b)) return false;
            for (double t : {a, (a + b) / 2, b})
                if (!(pln.Distance(c->Value(t)) <= tol)) return false;
            for (TopExp_Explorer v(edge, TopAbs_VERTEX); v.More(); v.Next()) {
                const TopoDS_Vertex& vx = TopoDS::Vertex(v.Current());
                if (!(pln.Distance(BRep_Tool::Pnt(vx)) <= BRep_Tool::Tolerance(vx))) return false;
            }
        }
    }
    return true;
}

}  // namespace

outcome api_cover_wires(BODY* body) {
    if (!body) return outcome(GKR_NULL_ARGUMENT);
    if (body->entities(GK_WIRE).empty()) return outcome(GKR_WRONG_TYPE);
    return gkr_api_block([&]() -> outcome {
        std::vector<TopoDS_Wire> ws;
        for (ENTITY* w : body->entities(GK_WIRE)) ws.push_back(TopoDS::Wire(gkr_shape(w)));
        TopoDS_Shape sheet;
        int err = 0;
        if (int e = gkr_guard([&] { sheet = gkr_cover(ws, err); })) return outcome(e);
        if (err) return outcome(err);
        // A caller that checked its wires for crossings (the option "cover_check" pushed 0)
        // leaves the engine's whole check of the sheet out where the sheet lies on its
        // planes; elsewhere, and by default, the sheet is checked whole.
        const option_header* full = find_option("cover_check");
        bool lean = false;
        if (full && full->count() == 0)
            if (int e = gkr_guard([&] { lean = onFacePlanes(sheet); })) return outcome(e);
        if (int e = lean ? 0 : gkr_check(sheet))
            return outcome(e == GKR_INVALID_RESULT ? GKR_COVER_FAILED : e);
        return outcome(gkr_update_body(body, sheet, nullptr, {body}, GKR_MODIFY));
    });
}

outcome api_make_edge_from_curve(const curve& c, const position& start, const position& end, EDGE*& edge) {
    edge = nullptr;
    const Geom_Curve* g = gkr_engine_curve(c);
    if (!g) return outcome(GKR_NULL_ARGUMENT);
    if (!gkr_all_finite(start, end)) return outcome(GKR_BAD_ARGUMENT);
    double t0 = c.param(start), t1 = c.param(end);
    bool reverse = false;
    if (c.periodic()) {
        const double period = c.param_period();
        while (t1 <= t0 + resabs) t1 += period;
        if (same_point(start, end)) t1 = t0 + period;
    } else if (same_point(start, end)) {
        return outcome(GKR_BAD_ARGUMENT);
    } else if (t1 < t0) {
        // Against the curve: along a reversed copy, so the edge still runs from start to end.
        reverse = true;
        t0 = g->ReversedParameter(t0);
        t1 = g->ReversedParameter(t1);
    }
    return gkr_edge_body(
        [&] {
            Handle(Geom_Curve) copy = Handle(Geom_Curve)::DownCast(g->Copy());
            if (reverse)
                copy->Reverse();
            BRepBuilderAPI_MakeEdge made(copy, t0, t1);
            if (!made.IsDone())
                throw Standard_Failure("edge on curve");
            return made.Edge();
        },
        edge);
}
