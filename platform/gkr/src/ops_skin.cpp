// Skinning through sections, with the annotations of where the result's end edges,
// lateral edges and caps came from.
#include <gkr/skin.h>
#include <gkr/bulletin.h>
#include <gkr/options.h>
#include "engine.h"

#include <BRepAdaptor_Curve.hxx>
#include <BRepLib.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepTools_WireExplorer.hxx>
#include <BRepOffsetAPI_ThruSections.hxx>
#include <BRep_Tool.hxx>
#include <GeomAPI_ProjectPointOnCurve.hxx>
#include <Geom_Curve.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Solid.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopoDS_Wire.hxx>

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

void annotate_end_edges(BODY* r, BRepOffsetAPI_ThruSections& ts, const Section& s, bool at_start)
{
    for (auto& [input, copy] : s.edges) {
        std::vector<ENTITY*> found;
        for (const TopoDS_Shape& ed : edges_along(ts, copy))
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
    return gkr_api_block([&]() -> outcome {
        std::vector<Section> wires(static_cast<std::size_t>(sections.count));
        for (int i = 0; i < sections.count; ++i)
            if (int e = wire_section(sections.wires[i], solid, wires[static_cast<std::size_t>(i)]))
                return outcome(e);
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
