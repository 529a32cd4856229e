// Skinning through sections, with the annotations of where the result's end edges,
// lateral edges and caps came from.
#include <gkr/skin.h>
#include <gkr/bulletin.h>
#include <gkr/options.h>
#include "engine.h"
#include "skin_curved.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepLib.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <BRepBuilderAPI_MakeSolid.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepBuilderAPI_Sewing.hxx>
#include <BRepTools_WireExplorer.hxx>
#include <BRepOffsetAPI_ThruSections.hxx>
#include <BRep_Tool.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <Geom_BSplineSurface.hxx>
#include <TColStd_Array1OfInteger.hxx>
#include <TColStd_Array1OfReal.hxx>
#include <Geom_BezierSurface.hxx>
#include <Geom_Curve.hxx>
#include <Geom_Line.hxx>
#include <TColgp_Array2OfPnt.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Solid.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Wire.hxx>

#include <cmath>
#include <vector>

namespace {
template <class Base>
const gkr_type_info& skin_type(int code, const char* name)
{
    static const gkr_type_info t{code, 2, &ANNOTATION::annotation_type_info(), name};
    return t;
}
} // namespace

SKIN_ANNO_START_EDGE::SKIN_ANNO_START_EDGE(ENTITY* input, ENTITY* output) { members_ = {input, output}; }
const gkr_type_info& SKIN_ANNO_START_EDGE::start_edge_type_info()
{
    return skin_type<SKIN_ANNO_START_EDGE>(SKIN_ANNO_START_EDGE_TYPE, "skin_anno_start_edge");
}
int SKIN_ANNO_START_EDGE::identity(int level) const { return gkr_identity(type_info(), level); }

SKIN_ANNO_END_EDGE::SKIN_ANNO_END_EDGE(ENTITY* input, ENTITY* output) { members_ = {input, output}; }
const gkr_type_info& SKIN_ANNO_END_EDGE::end_edge_type_info()
{
    return skin_type<SKIN_ANNO_END_EDGE>(SKIN_ANNO_END_EDGE_TYPE, "skin_anno_end_edge");
}
int SKIN_ANNO_END_EDGE::identity(int level) const { return gkr_identity(type_info(), level); }

SKIN_ANNO_LAT_EDGE::SKIN_ANNO_LAT_EDGE(ENTITY* vertices, ENTITY* edge) { members_ = {vertices, edge}; }
const gkr_type_info& SKIN_ANNO_LAT_EDGE::lat_edge_type_info()
{
    return skin_type<SKIN_ANNO_LAT_EDGE>(SKIN_ANNO_LAT_EDGE_TYPE, "skin_anno_lat_edge");
}
int SKIN_ANNO_LAT_EDGE::identity(int level) const { return gkr_identity(type_info(), level); }

SKIN_ANNO_START_FACE::SKIN_ANNO_START_FACE(ENTITY* input, ENTITY* face) { members_ = {input, face}; }
const gkr_type_info& SKIN_ANNO_START_FACE::start_face_type_info()
{
    return skin_type<SKIN_ANNO_START_FACE>(SKIN_ANNO_START_FACE_TYPE, "skin_anno_start_face");
}
int SKIN_ANNO_START_FACE::identity(int level) const { return gkr_identity(type_info(), level); }

SKIN_ANNO_END_FACE::SKIN_ANNO_END_FACE(ENTITY* input, ENTITY* face) { members_ = {input, face}; }
const gkr_type_info& SKIN_ANNO_END_FACE::end_face_type_info()
{
    return skin_type<SKIN_ANNO_END_FACE>(SKIN_ANNO_END_FACE_TYPE, "skin_anno_end_face");
}
int SKIN_ANNO_END_FACE::identity(int level) const { return gkr_identity(type_info(), level); }

namespace {
// A wire section: its body, a model-space copy of its wire and each edge's entity
// paired with the copy's edge.
struct Section {
    BODY* body = nullptr;
    TopoDS_Wire wire;
    std::vector<std::pair<EDGE*, TopoDS_Shape>> edges;
};

int wire_section(BODY* b, bool solid, Section& s)
{
    if (!b || b->is_deleted())
        return GKR_NULL_ARGUMENT;
    auto wires = b->entities(GK_WIRE);
    if (wires.size() != 1 || !b->entities(GK_FACE).empty())
        return GKR_BAD_ARGUMENT;
    const TopoDS_Shape& local = gkr_shape(wires[0]);
    if (local.IsNull())
        return GKR_BAD_ARGUMENT;
    s.body = b;
    bool closed = false;
    int e = gkr_guard([&] {
        TopoDS_Shape copy = gkr_model_copy(b, local);
        if (copy.IsNull() || copy.ShapeType() != TopAbs_WIRE)
            return;
        s.wire = TopoDS::Wire(copy);
        gkr_pair_edges(b, local, copy, s.edges);
        closed = BRep_Tool::IsClosed(s.wire);
    });
    if (e)
        return e;
    if (s.wire.IsNull() || s.edges.empty() || (solid && !closed))
        return GKR_BAD_ARGUMENT;
    return 0;
}

// A wire's edges in order along it (each as the wire runs it).
std::vector<TopoDS_Edge> edges_in_order(const TopoDS_Wire& w)
{
    std::vector<TopoDS_Edge> out;
    for (BRepTools_WireExplorer x(w); x.More(); x.Next())
        out.push_back(x.Current());
    return out;
}

// Points along a run of edges: each edge's start and middle, as the run goes.
std::vector<gp_Pnt> samples(const std::vector<TopoDS_Edge>& run)
{
    std::vector<gp_Pnt> out;
    for (const TopoDS_Edge& e : run) {
        BRepAdaptor_Curve c(e);
        const bool reversed = e.Orientation() == TopAbs_REVERSED;
        out.push_back(c.Value(reversed ? c.LastParameter() : c.FirstParameter()));
        out.push_back(c.Value((c.FirstParameter() + c.LastParameter()) / 2));
    }
    return out;
}

// The section's wire begun at the vertex and run the way that lie nearest the
// previous section's (the least sum of distances between matching points): the
// engine's own line-up twists a ring. Wires of another edge count stay as they are.
void line_up(const TopoDS_Wire& previous, Section& s)
{
    const std::vector<gp_Pnt> ref = samples(edges_in_order(previous));
    const std::vector<TopoDS_Edge> edges = edges_in_order(s.wire);
    const std::size_t n = edges.size();
    if (n == 0 || 2 * n != ref.size())
        return;
    double best = -1;
    std::vector<TopoDS_Edge> chosen;
    for (int way : {1, -1})
        for (std::size_t k = 0; k < n; ++k) {
            std::vector<TopoDS_Edge> run;
            for (std::size_t j = 0; j < n; ++j)
                run.push_back(way > 0 ? edges[(k + j) % n] : TopoDS::Edge(edges[(k + 2 * n - 1 - j) % n].Reversed()));
            const std::vector<gp_Pnt> pts = samples(run);
            double cost = 0;
            for (std::size_t i = 0; i < pts.size(); ++i)
                cost += pts[i].Distance(ref[i]);
            if (best < 0 || cost < best - 1e-9) {
                best = cost;
                chosen = run;
            }
        }
    BRepBuilderAPI_MakeWire made;
    for (const TopoDS_Edge& e : chosen)
        made.Add(e);
    if (made.IsDone())
        s.wire = made.Wire();
}

// The edges of the result's faces made from a section edge that lie along it (the
// middle of each within tolerance of the section edge).
std::vector<TopoDS_Shape> edges_along(BRepOffsetAPI_ThruSections& ts, const TopoDS_Shape& section_edge)
{
    std::vector<TopoDS_Shape> out;
    double first = 0, last = 0;
    const Handle(Geom_Curve) along = BRep_Tool::Curve(TopoDS::Edge(section_edge), first, last);
    if (along.IsNull())
        return out;
    const double tol = std::max(BRep_Tool::Tolerance(TopoDS::Edge(section_edge)), 1e-6) * 10;
    TopTools_IndexedMapOfShape seen;
    for (const TopoDS_Shape& f : ts.Generated(section_edge)) {
        if (f.ShapeType() != TopAbs_FACE)
            continue;
        for (TopExp_Explorer x(f, TopAbs_EDGE); x.More(); x.Next()) {
            const TopoDS_Edge& ed = TopoDS::Edge(x.Current());
            if (seen.Contains(ed) || BRep_Tool::Degenerated(ed))
                continue;
            BRepAdaptor_Curve c(ed);
            const gp_Pnt mid = c.Value((c.FirstParameter() + c.LastParameter()) / 2);
            GeomAPI_ProjectPointOnCurve proj(mid, along, first, last);
            if (proj.NbPoints() > 0 && proj.LowerDistance() <= tol) {
                seen.Add(ed);
                out.push_back(ed);
            }
        }
    }
    return out;
}

// Names each edge of a section's end by the body edges `along` answers for it.
template <class Along>
void annotate_section_edges(BODY* r, const Section& s, bool at_start, Along along)
{
    for (auto& [input, copy] : s.edges) {
        std::vector<ENTITY*> found;
        for (const TopoDS_Shape& ed : along(copy))
            if (ENTITY* e = gkr_entity_of(r, ed))
                found.push_back(e);
        if (found.empty())
            continue;
        ENTITY* output = found.front();
        if (found.size() > 1) {
            auto* list = new EE_LIST;
            gkr_note_created(list);
            for (ENTITY* e : found)
                list->add(e);
            output = list;
        }
        ANNOTATION* a = at_start ? static_cast<ANNOTATION*>(new SKIN_ANNO_START_EDGE(input, output))
                                 : new SKIN_ANNO_END_EDGE(input, output);
        gkr_annotate_by_kernel(found.front(), a);
    }
}

void annotate_end_edges(BODY* r, BRepOffsetAPI_ThruSections& ts, const Section& s, bool at_start)
{
    annotate_section_edges(r, s, at_start, [&](const TopoDS_Shape& copy) { return edges_along(ts, copy); });
}

// Lateral edges from the first wire section's vertices. The edges made from one
// vertex run on from section to section; each of them lists the two ends of that run,
// the one nearer the skin's start (the start point, else the section) first.
void annotate_lateral_edges(BODY* r, BRepOffsetAPI_ThruSections& ts, const Section& s, const position* start)
{
    TopTools_IndexedMapOfShape vertices;
    TopExp::MapShapes(s.wire, TopAbs_VERTEX, vertices);
    for (int i = 1; i <= vertices.Extent(); ++i) {
        const gp_Pnt from = start ? gp_Pnt(start->x(), start->y(), start->z())
                                  : BRep_Tool::Pnt(TopoDS::Vertex(vertices(i)));
        std::vector<TopoDS_Edge> run;
        for (const TopoDS_Shape& l : ts.Generated(vertices(i)))
            if (l.ShapeType() == TopAbs_EDGE && !BRep_Tool::Degenerated(TopoDS::Edge(l)))
                run.push_back(TopoDS::Edge(l));
        // The ends of the run: the vertices that only one of its edges has.
        TopTools_IndexedMapOfShape seen;
        std::vector<int> uses;
        for (const TopoDS_Edge& l : run)
            for (TopExp_Explorer x(l, TopAbs_VERTEX); x.More(); x.Next()) {
                const int k = seen.Add(x.Current());
                if (k > static_cast<int>(uses.size()))
                    uses.push_back(0);
                ++uses[static_cast<std::size_t>(k - 1)];
            }
        std::vector<TopoDS_Vertex> ends;
        for (int k = 1; k <= seen.Extent(); ++k)
            if (uses[static_cast<std::size_t>(k - 1)] == 1)
                ends.push_back(TopoDS::Vertex(seen(k)));
        if (ends.size() != 2)
            continue;
        if (BRep_Tool::Pnt(ends[1]).Distance(from) < BRep_Tool::Pnt(ends[0]).Distance(from))
            std::swap(ends[0], ends[1]);
        ENTITY* first = gkr_entity_of(r, ends[0]);
        ENTITY* last = gkr_entity_of(r, ends[1]);
        if (!first || !last)
            continue;
        for (const TopoDS_Edge& l : run)
            if (ENTITY* edge = gkr_entity_of(r, l)) {
                auto* list = new EE_LIST;
                gkr_note_created(list);
                list->add(first);
                list->add(last);
                gkr_annotate_by_kernel(edge, new SKIN_ANNO_LAT_EDGE(list, edge));
            }
    }
}
// The result's edges that lie along a section edge (the middle of each within
// tolerance of it), skipping degenerate ones.
std::vector<TopoDS_Shape> result_edges_along(const TopoDS_Shape& result, const TopoDS_Shape& section_edge)
{
    std::vector<TopoDS_Shape> out;
    double first = 0, last = 0;
    const Handle(Geom_Curve) along = BRep_Tool::Curve(TopoDS::Edge(section_edge), first, last);
    if (along.IsNull())
        return out;
    const double tol = std::max(BRep_Tool::Tolerance(TopoDS::Edge(section_edge)), 1e-6) * 10;
    TopTools_IndexedMapOfShape edges;
    TopExp::MapShapes(result, TopAbs_EDGE, edges);
    for (int i = 1; i <= edges.Extent(); ++i) {
        const TopoDS_Edge& ed = TopoDS::Edge(edges(i));
        if (BRep_Tool::Degenerated(ed))
            continue;
        BRepAdaptor_Curve c(ed);
        const gp_Pnt mid = c.Value((c.FirstParameter() + c.LastParameter()) / 2);
        GeomAPI_ProjectPointOnCurve proj(mid, along, first, last);
        if (proj.NbPoints() > 0 && proj.LowerDistance() <= tol)
            out.push_back(ed);
    }
    return out;
}

// The vertices of a run of straight edges, each edge's start as the run goes;
// false when an edge is not straight.
bool straight_run(const std::vector<TopoDS_Edge>& run, std::vector<gp_Pnt>& pts)
{
    pts.clear();
    for (const TopoDS_Edge& e : run) {
        double a = 0, b = 0;
        if (Handle(Geom_Line)::DownCast(BRep_Tool::Curve(e, a, b)).IsNull())
            return false;
        pts.push_back(BRep_Tool::Pnt(TopExp::FirstVertex(e, Standard_True)));
    }
    return !pts.empty();
}

// The derivative given for the vertex at p, else `otherwise`.
gp_Vec derivative_at(const gp_Pnt& p, const gp_Vec& otherwise, const skin_sections::derivative* list, int count)
{
    for (int i = 0; list && i < count; ++i) {
        const position& a = list[i].at;
        if (p.Distance(gp_Pnt(a.x(), a.y(), a.z())) < 1e-6)
            return gp_Vec(list[i].d.x(), list[i].d.y(), list[i].d.z());
    }
    return otherwise;
}

// The derivative given for the vertex at p; false when none is.
bool given_derivative(const gp_Pnt& p, const skin_sections::derivative* list, int count, gp_Vec& out)
{
    for (int i = 0; list && i < count; ++i) {
        const position& a = list[i].at;
        if (p.Distance(gp_Pnt(a.x(), a.y(), a.z())) < 1e-6) {
            out = gp_Vec(list[i].d.x(), list[i].d.y(), list[i].d.z());
            return true;
        }
    }
    return false;
}

bool finite_derivatives(const skin_sections::derivative* list, int count)
{
    for (int i = 0; list && i < count; ++i) {
        const skin_sections::derivative& d = list[i];
        if (!gkr_all_finite(d.at.x(), d.at.y(), d.at.z()) || !gkr_all_finite(d.d.x(), d.d.y(), d.d.z()))
            return false;
    }
    return true;
}

// Caps the lateral faces gathered in sew with faces on the first and last
// section wires and makes the closed solid; the caps as the sewing left them.
int cap_and_close(BRepBuilderAPI_Sewing& sew, const TopoDS_Wire& first_wire, const TopoDS_Wire& last_wire,
                  TopoDS_Shape& out, TopoDS_Shape& start_cap, TopoDS_Shape& end_cap)
{
    BRepBuilderAPI_MakeFace first(first_wire, Standard_True), last(last_wire, Standard_True);
    if (!first.IsDone() || !last.IsDone())
        return GKR_SWEEP_FAILED;
    sew.Add(first.Face());
    sew.Add(last.Face());
    sew.Perform();
    const TopoDS_Shape sewn = sew.SewedShape();
    if (sewn.IsNull() || sewn.ShapeType() != TopAbs_SHELL)
        return GKR_SWEEP_FAILED;
    BRepBuilderAPI_MakeSolid solid(TopoDS::Shell(sewn));
    if (!solid.IsDone())
        return GKR_SWEEP_FAILED;
    TopoDS_Solid made = solid.Solid();
    BRepLib::OrientClosedSolid(made);
    out = made;
    start_cap = sew.Modified(first.Face());
    end_cap = sew.Modified(last.Face());
    return 0;
}

// Two sections of straight edges skinned with end derivatives: each lateral face
// a patch straight across and cubic along (its ends' derivatives those given),
// capped and sewn into a solid. The caps come back for the annotations.
int tangent_skin(const skin_sections& sections, const Section& a, Section& b, TopoDS_Shape& out,
                 TopoDS_Shape& start_cap, TopoDS_Shape& end_cap)
{
    if (!sections.as_given)
        line_up(a.wire, b);
    std::vector<gp_Pnt> pa, pb;
    if (!straight_run(edges_in_order(a.wire), pa) || !straight_run(edges_in_order(b.wire), pb) ||
        pa.size() != pb.size() || pa.size() < 2)
        return GKR_NOT_SUPPORTED;
    const std::size_t n = pa.size();
    BRepBuilderAPI_Sewing sew(1e-6);
    for (std::size_t i = 0; i < n; ++i) {
        const std::size_t j = (i + 1) % n;
        TColgp_Array2OfPnt poles(1, 2, 1, 4);
        const gp_Pnt* from[2] = {&pa[i], &pa[j]};
        const gp_Pnt* to[2] = {&pb[i], &pb[j]};
        for (int r = 0; r < 2; ++r) {
            const gp_Pnt& p = *from[r];
            const gp_Pnt& q = *to[r];
            // Both derivatives run the skin's way, from the first section to the last.
            const gp_Vec line(p, q);
            const gp_Vec dp = derivative_at(p, line, sections.start_derivatives, sections.start_derivative_count);
            const gp_Vec dq = derivative_at(q, line, sections.end_derivatives, sections.end_derivative_count);
            poles(r + 1, 1) = p;
            poles(r + 1, 2) = p.Translated(dp / 3);
            poles(r + 1, 3) = q.Translated(-dq / 3);
            poles(r + 1, 4) = q;
        }
        Handle(Geom_BezierSurface) patch = new Geom_BezierSurface(poles);
        BRepBuilderAPI_MakeFace face(patch, 1e-7);
        if (!face.IsDone())
            return GKR_SWEEP_FAILED;
        sew.Add(face.Face());
    }
    return cap_and_close(sew, a.wire, b.wire, out, start_cap, end_cap);
}

// More than two sections of straight edges, as many on each, skinned with end
// derivatives: each vertex runs from section to section along cubic spans joined
// with one tangent (the given derivative at a constrained end, the chord to the
// neighbour at a free one, half the chord between the two neighbours inside), so
// two sections give tangent_skin's curves; each lateral face is ruled across
// between the runs of its edge's two vertices, so every section edge lies on it.
int tangent_skin_through(const skin_sections& sections, std::vector<Section>& wires, TopoDS_Shape& out,
                         TopoDS_Shape& start_cap, TopoDS_Shape& end_cap)
{
    const std::size_t m = wires.size();
    if (!sections.as_given)
        for (std::size_t i = 1; i < m; ++i)
            line_up(wires[i - 1].wire, wires[i]);
    std::vector<std::vector<gp_Pnt>> pts(m);
    for (std::size_t i = 0; i < m; ++i)
        if (!straight_run(edges_in_order(wires[i].wire), pts[i]) || pts[i].size() != pts[0].size() ||
            pts[i].size() < 2)
            return GKR_NOT_SUPPORTED;
    const std::size_t n = pts[0].size();
    // Poles of each vertex's run: the spans' Bezier poles, the joints shared.
    const int count = static_cast<int>(3 * (m - 1) + 1);
    std::vector<std::vector<gp_Pnt>> poles(n, std::vector<gp_Pnt>(static_cast<std::size_t>(count)));
    for (std::size_t j = 0; j < n; ++j) {
        std::vector<gp_Vec> tangent(m);
        for (std::size_t i = 0; i < m; ++i) {
            if (i == 0)
                tangent[i] = gp_Vec(pts[0][j], pts[1][j]);
            else if (i == m - 1)
                tangent[i] = gp_Vec(pts[m - 2][j], pts[m - 1][j]);
            else
                tangent[i] = gp_Vec(pts[i - 1][j], pts[i + 1][j]) / 2;
        }
        gp_Vec d;
        if (given_derivative(pts[0][j], sections.start_derivatives, sections.start_derivative_count, d))
            tangent[0] = d;
        if (given_derivative(pts[m - 1][j], sections.end_derivatives, sections.end_derivative_count, d))
            tangent[m - 1] = d;
        for (std::size_t i = 0; i + 1 < m; ++i) {
            poles[j][3 * i] = pts[i][j];
            poles[j][3 * i + 1] = pts[i][j].Translated(tangent[i] / 3);
            poles[j][3 * i + 2] = pts[i + 1][j].Translated(-tangent[i + 1] / 3);
        }
        poles[j][static_cast<std::size_t>(count - 1)] = pts[m - 1][j];
    }
    TColStd_Array1OfReal vKnots(1, static_cast<int>(m));
    TColStd_Array1OfInteger vMults(1, static_cast<int>(m));
    for (int i = 1; i <= static_cast<int>(m); ++i) {
        vKnots.SetValue(i, i - 1);
        vMults.SetValue(i, i == 1 || i == static_cast<int>(m) ? 4 : 3);
    }
    TColStd_Array1OfReal uKnots(1, 2);
    TColStd_Array1OfInteger uMults(1, 2);
    uKnots.SetValue(1, 0);
    uKnots.SetValue(2, 1);
    uMults.SetValue(1, 2);
    uMults.SetValue(2, 2);
    BRepBuilderAPI_Sewing sew(1e-6);
    for (std::size_t j = 0; j < n; ++j) {
        TColgp_Array2OfPnt net(1, 2, 1, count);
        for (int k = 1; k <= count; ++k) {
            net(1, k) = poles[j][static_cast<std::size_t>(k - 1)];
            net(2, k) = poles[(j + 1) % n][static_cast<std::size_t>(k - 1)];
        }
        Handle(Geom_BSplineSurface) ruled = new Geom_BSplineSurface(net, uKnots, vKnots, uMults, vMults, 1, 3);
        BRepBuilderAPI_MakeFace face(ruled, 1e-7);
        if (!face.IsDone())
            return GKR_SWEEP_FAILED;
        sew.Add(face.Face());
    }
    return cap_and_close(sew, wires.front().wire, wires.back().wire, out, start_cap, end_cap);
}

bool finite_law(const skin_sections::tangent_law* l)
{
    if (!l)
        return true;
    const vector& t = l->toward;
    return gkr_all_finite(t.x(), t.y(), t.z(), l->angle, l->magnitude) && l->magnitude > 0 &&
           t.x() * t.x() + t.y() * t.y() + t.z() * t.z() > 1e-24;
}

// Sections skinned under end laws (curved edges, or an end given a law only): the
// lateral faces of gkr_skin_law_faces, capped on the wires as it leaves them.
int law_skin(const skin_sections& sections, std::vector<Section>& wires, TopoDS_Shape& out, TopoDS_Shape& start_cap,
             TopoDS_Shape& end_cap)
{
    if (!sections.as_given)
        for (std::size_t i = 1; i < wires.size(); ++i)
            line_up(wires[i - 1].wire, wires[i]);
    std::vector<TopoDS_Wire> runs;
    for (const Section& s : wires)
        runs.push_back(s.wire);
    BRepBuilderAPI_Sewing sew(1e-6);
    if (int e = gkr_skin_law_faces(sections, runs, sew))
        return e;
    return cap_and_close(sew, runs.front(), runs.back(), out, start_cap, end_cap);
}

// Which skin carries the end derivatives: tangent_skin(_through) for straight edges
// with derivatives at their vertices, as many on each section; law_skin where an end
// has a law alone, an edge is curved or the edge counts differ (each constrained end
// then needs its law).
int tangent_skin_any(const skin_sections& sections, std::vector<Section>& wires, TopoDS_Shape& out,
                     TopoDS_Shape& start_cap, TopoDS_Shape& end_cap)
{
    bool straight = true;
    std::vector<gp_Pnt> pts;
    std::size_t count = 0;
    for (const Section& s : wires) {
        straight = straight && straight_run(edges_in_order(s.wire), pts) && (count == 0 || pts.size() == count);
        count = pts.size();
    }
    const bool lawAlone =
        (sections.start_law && !sections.start_derivatives) || (sections.end_law && !sections.end_derivatives);
    if (straight && !lawAlone)
        return wires.size() == 2 ? tangent_skin(sections, wires.front(), wires.back(), out, start_cap, end_cap)
                                 : tangent_skin_through(sections, wires, out, start_cap, end_cap);
    if ((sections.start_derivatives && !sections.start_law) || (sections.end_derivatives && !sections.end_law))
        return GKR_NOT_SUPPORTED;
    return law_skin(sections, wires, out, start_cap, end_cap);
}

// The skin of tangent_skin_any with its annotations: start and end edges along the
// first and last sections, and the caps.
outcome tangent_skin_body(const skin_sections& sections, std::vector<Section>& wires, BODY*& result)
{
    TopoDS_Shape shape, start_cap, end_cap;
    int made = GKR_SWEEP_FAILED;
    if (int e = gkr_guard([&] { made = tangent_skin_any(sections, wires, shape, start_cap, end_cap); }))
        return outcome(e);
    if (made)
        return outcome(made);
    if (shape.IsNull())
        return outcome(GKR_SWEEP_FAILED);
    if (int c = gkr_check(shape))
        return outcome(c == GKR_INVALID_RESULT ? GKR_SWEEP_FAILED : c);
    BODY* r = gkr_make_body(shape);
    if (!r)
        return outcome(GKR_SWEEP_FAILED);
    option_header* anno = find_option("annotations");
    if (anno && anno->count() != 0) {
        int ae = gkr_guard([&] {
            for (bool at_start : {true, false}) {
                const Section& s = at_start ? wires.front() : wires.back();
                annotate_section_edges(r, s, at_start,
                                       [&](const TopoDS_Shape& copy) { return result_edges_along(shape, copy); });
            }
            if (ENTITY* f = start_cap.IsNull() ? nullptr : gkr_entity_of(r, start_cap))
                gkr_annotate_by_kernel(f, new SKIN_ANNO_START_FACE(wires.front().body, f));
            if (ENTITY* f = end_cap.IsNull() ? nullptr : gkr_entity_of(r, end_cap))
                gkr_annotate_by_kernel(f, new SKIN_ANNO_END_FACE(wires.back().body, f));
        });
        if (ae)
            return outcome(ae);
    }
    result = r;
    return outcome(0);
}
} // namespace

outcome api_skin_wires(const skin_sections& sections, logical ruled, logical solid, BODY*& result)
{
    result = nullptr;
    if (sections.count < 0 || (sections.count > 0 && !sections.wires))
        return outcome(GKR_NULL_ARGUMENT);
    if (sections.count < 1 || sections.count + (sections.start_point ? 1 : 0) + (sections.end_point ? 1 : 0) < 2)
        return outcome(GKR_BAD_ARGUMENT);
    for (const position* p : {sections.start_point, sections.end_point})
        if (p && !gkr_all_finite(p->x(), p->y(), p->z()))
            return outcome(GKR_BAD_ARGUMENT);
    if (sections.closed && (sections.count < 3 || sections.start_point || sections.end_point || !solid))
        return outcome(GKR_BAD_ARGUMENT);
    const bool tangent =
        sections.start_derivatives || sections.end_derivatives || sections.start_law || sections.end_law;
    if (tangent && (sections.start_derivative_count < 0 || sections.end_derivative_count < 0 ||
                    !finite_derivatives(sections.start_derivatives, sections.start_derivative_count) ||
                    !finite_derivatives(sections.end_derivatives, sections.end_derivative_count) ||
                    !finite_law(sections.start_law) || !finite_law(sections.end_law)))
        return outcome(GKR_BAD_ARGUMENT);
    if (tangent && (sections.count < 2 || sections.start_point || sections.end_point || sections.closed || !solid ||
                    ruled))
        return outcome(GKR_NOT_SUPPORTED);
    return gkr_api_block([&]() -> outcome {
        std::vector<Section> wires(static_cast<std::size_t>(sections.count));
        for (int i = 0; i < sections.count; ++i)
            if (int e = wire_section(sections.wires[i], solid, wires[static_cast<std::size_t>(i)]))
                return outcome(e);
        if (tangent)
            return tangent_skin_body(sections, wires, result);
        BRepOffsetAPI_ThruSections ts(solid ? Standard_True : Standard_False, ruled ? Standard_True : Standard_False);
        if (sections.closed && !sections.as_given) {
            int le = gkr_guard([&] {
                for (std::size_t i = 1; i < wires.size(); ++i)
                    line_up(wires[i - 1].wire, wires[i]);
            });
            if (le)
                return outcome(le);
        }
        if (sections.as_given || sections.closed)
            ts.CheckCompatibility(Standard_False);
        TopoDS_Shape shape;
        int e = gkr_guard([&] {
            if (sections.start_point) {
                const position& p = *sections.start_point;
                ts.AddVertex(BRepBuilderAPI_MakeVertex(gp_Pnt(p.x(), p.y(), p.z())).Vertex());
            }
            for (const Section& s : wires)
                ts.AddWire(s.wire);
            // The same wire again closes the ring (the engine tells it by identity).
            if (sections.closed)
                ts.AddWire(wires.front().wire);
            if (sections.end_point) {
                const position& p = *sections.end_point;
                ts.AddVertex(BRepBuilderAPI_MakeVertex(gp_Pnt(p.x(), p.y(), p.z())).Vertex());
            }
            ts.Build();
            if (ts.IsDone())
                shape = ts.Shape();
            // A ring may come out inside out, depending on which way it runs.
            if (!shape.IsNull() && solid && shape.ShapeType() == TopAbs_SOLID) {
                TopoDS_Solid s = TopoDS::Solid(shape);
                BRepLib::OrientClosedSolid(s);
                shape = s;
            }
        });
        if (e)
            return outcome(e);
        if (shape.IsNull())
            return outcome(GKR_SWEEP_FAILED);
        if (int c = gkr_check(shape))
            return outcome(c == GKR_INVALID_RESULT ? GKR_SWEEP_FAILED : c);
        BODY* r = gkr_make_body(shape);
        if (!r)
            return outcome(GKR_SWEEP_FAILED);
        option_header* anno = find_option("annotations");
        if (anno && anno->count() != 0) {
            int ae = gkr_guard([&] {
                if (!sections.start_point)
                    annotate_end_edges(r, ts, wires.front(), true);
                if (!sections.end_point && !sections.closed)
                    annotate_end_edges(r, ts, wires.back(), false);
                annotate_lateral_edges(r, ts, wires.front(), sections.start_point);
                if (solid && !sections.closed) {
                    auto cap = [&](const TopoDS_Shape& s) {
                        return !s.IsNull() && s.ShapeType() == TopAbs_FACE ? gkr_entity_of(r, s) : nullptr;
                    };
                    if (ENTITY* f = sections.start_point ? nullptr : cap(ts.FirstShape()))
                        gkr_annotate_by_kernel(f, new SKIN_ANNO_START_FACE(wires.front().body, f));
                    if (ENTITY* f = sections.end_point ? nullptr : cap(ts.LastShape()))
                        gkr_annotate_by_kernel(f, new SKIN_ANNO_END_FACE(wires.back().body, f));
                }
            });
            if (ae)
                return outcome(ae);
        }
        result = r;
        return outcome(0);
    });
}
