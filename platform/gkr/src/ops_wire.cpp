// Wires from curves and positions, vertex lookup, separation of bodies into their
// pieces, and the sheet calls that orient, flatten and cover planar sheets.
#include "engine.h"

#include <BRepBuilderAPI_MakeEdge.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepLib.hxx>
#include <BRep_Builder.hxx>
#include <BRep_Tool.hxx>
#include <Geom_Curve.hxx>
#include <Geom_Plane.hxx>
#include <Geom_Surface.hxx>
#include <gp_Pln.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Shell.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopoDS_Wire.hxx>

#include <gkr/api.h>

#include <cmath>
#include <map>

namespace {
gp_Pnt P(const position& p) { return gp_Pnt(p.x(), p.y(), p.z()); }

// The parameter of p on c, or false when p is not on the curve.
bool param_on(const curve& c, const position& p, double& t) {
    t = c.param(p);
    if (!gkr_finite(t)) return false;
    return (c.eval_position(t) - p).len() <= 1e3 * resabs;
}

// The copies of a body's sub-shapes named by the entities of a piece: every entity of
// the piece that stands for a sub-shape of the old body takes a copy of its attributes;
// a coedge takes those of the old coedge of the same edge and sense.
void carry_attributes(BODY* from, BODY* piece) {
    for (int k = 0; k < GK_COUNT; ++k) {
        if (k == GK_COEDGE || k == GK_SURFACE || k == GK_CURVE || k == GK_POINT) continue;
        for (ENTITY* e : piece->entities((gkr_kind)k))
            if (ENTITY* old = gkr_entity_of(from, gkr_shape(e))) copy_attrib(old, e);
    }
    std::map<std::pair<ENTITY*, int>, std::vector<COEDGE*>> old_uses;
    for (ENTITY* c : from->entities(GK_COEDGE)) {
        auto* co = static_cast<COEDGE*>(c);
        old_uses[{co->edge(), co->sense()}].push_back(co);
    }
    std::map<std::pair<ENTITY*, int>, size_t> taken;
    for (ENTITY* c : piece->entities(GK_COEDGE)) {
        auto* co = static_cast<COEDGE*>(c);
        ENTITY* old_edge = co->edge() ? gkr_entity_of(from, gkr_shape(co->edge())) : nullptr;
        auto it = old_uses.find({old_edge, co->sense()});
        if (it == old_uses.end()) continue;
        size_t& n = taken[it->first];
        if (n < it->second.size()) copy_attrib(it->second[n++], co);
    }
}

// The faces of a sheet in groups joined by shared edges.
std::vector<TopoDS_Shape> face_groups(const TopoDS_Shape& root) {
    TopTools_IndexedMapOfShape faces;
    TopExp::MapShapes(root, TopAbs_FACE, faces);
    TopTools_IndexedDataMapOfShapeListOfShape edge_faces;
    TopExp::MapShapesAndAncestors(root, TopAbs_EDGE, TopAbs_FACE, edge_faces);
    std::vector<int> group(faces.Extent() + 1, 0);
    std::vector<TopoDS_Shape> out;
    BRep_Builder bb;
    for (int f = 1; f <= faces.Extent(); ++f) {
        if (group[f]) continue;
        TopoDS_Shell shell;
        bb.MakeShell(shell);
        std::vector<int> todo{f};
        group[f] = (int)out.size() + 1;
        while (!todo.empty()) {
            const int g = todo.back();
            todo.pop_back();
            bb.Add(shell, faces(g));
            for (TopExp_Explorer ex(faces(g), TopAbs_EDGE); ex.More(); ex.Next()) {
                const int ei = edge_faces.FindIndex(ex.Current());
                if (!ei) continue;
                for (const TopoDS_Shape& nf : edge_faces(ei)) {
                    const int ni = faces.FindIndex(nf);
                    if (ni && !group[ni]) group[ni] = group[f], todo.push_back(ni);
                }
            }
        }
        out.push_back(shell);
    }
    return out;
}

// The engine pieces of a body: its solids, else its groups of joined faces, else its wires.
std::vector<TopoDS_Shape> pieces_of(const TopoDS_Shape& root) {
    std::vector<TopoDS_Shape> out;
    for (TopExp_Explorer ex(root, TopAbs_SOLID); ex.More(); ex.Next()) out.push_back(ex.Current());
    if (!out.empty()) return out;
    out = face_groups(root);
    if (!out.empty()) return out;
    for (TopExp_Explorer ex(root, TopAbs_WIRE); ex.More(); ex.Next()) out.push_back(ex.Current());
    return out;
}

// True when every face of the body lies on one plane (and there is a face).
bool planar_sheet(const TopoDS_Shape& root) {
    bool any = false;
    gp_Pln first;
    for (TopExp_Explorer ex(root, TopAbs_FACE); ex.More(); ex.Next()) {
        Handle(Geom_Plane) pl = Handle(Geom_Plane)::DownCast(BRep_Tool::Surface(TopoDS::Face(ex.Current())));
        if (pl.IsNull()) return false;
        if (!any) {
            first = pl->Pln();
            any = true;
        } else if (!first.Axis().IsParallel(pl->Pln().Axis(), 1e-9) || first.Distance(pl->Pln().Location()) > resabs) {
            return false;
        }
    }
    return any && !TopExp_Explorer(root, TopAbs_SOLID).More();
}
}  // namespace

outcome api_build_wire(BODY* add_to, logical closed, int n, const position pts[], curve* const curves[], BODY*& wire_body) {
    wire_body = nullptr;
    if (!pts || !curves || n < 1) return outcome(GKR_NULL_ARGUMENT);
    const int ncurves = closed ? n : n - 1;
    if (ncurves < 1) return outcome(GKR_BAD_ARGUMENT);
    for (int i = 0; i < n; ++i)
        if (!gkr_finite(pts[i])) return outcome(GKR_BAD_ARGUMENT);
    for (int i = 0; i < ncurves; ++i)
        if (!curves[i] || !gkr_engine_curve(*curves[i])) return outcome(GKR_NULL_ARGUMENT);
    // Each curve runs from its start position to the next along its own direction.
    std::vector<std::pair<double, double>> range(ncurves);
    for (int i = 0; i < ncurves; ++i) {
        const curve& c = *curves[i];
        const position& a = pts[i];
        const position& b = pts[(i + 1) % n];
        double t1, t2;
        if (!param_on(c, a, t1) || !param_on(c, b, t2)) return outcome(GKR_BAD_ARGUMENT);
        if (c.periodic()) {
            const double period = c.param_period();
            if (!(period > 0)) return outcome(GKR_BAD_ARGUMENT);
            while (t2 <= t1 + resabs) t2 += period;
            while (t2 > t1 + period + resabs) t2 -= period;
        } else if (t2 <= t1 + resabs) {
            // A closed curve that is not periodic (a closed spline) from its start
            // back to it: once round, its whole range. Any other curve that runs
            // the other way the caller turns.
            const interval whole = c.param_range();
            const double s = whole.start_pt(), e = whole.end_pt();
            if (!gkr_finite(s) || !gkr_finite(e) || !(e > s + resabs) || (a - b).len() > resabs ||
                (c.eval_position(s) - c.eval_position(e)).len() > resabs ||
                (c.eval_position(s) - a).len() > 1e3 * resabs)
                return outcome(GKR_BAD_ARGUMENT);
            t1 = s;
            t2 = e;
        }
        range[i] = {t1, t2};
    }
    BODY* made = nullptr;
    outcome r = gkr_api_block([&]() -> outcome {
        TopoDS_Wire wire;
        int err = gkr_guard([&] {
            std::vector<TopoDS_Vertex> vs;
            for (int i = 0; i < n; ++i) vs.push_back(BRepBuilderAPI_MakeVertex(P(pts[i])));
            // Each edge shares its vertices with its neighbours, so the edges make
            // the chain as they are: the engine's wire maker would search the wire
            // for every edge it adds.
            BRep_Builder bb;
            bb.MakeWire(wire);
            for (int i = 0; i < ncurves; ++i) {
                Handle(Geom_Curve) gc = Handle(Geom_Curve)::DownCast(gkr_engine_curve(*curves[i])->Copy());
                BRepBuilderAPI_MakeEdge me(gc, vs[i], vs[(i + 1) % n], range[i].first, range[i].second);
                if (!me.IsDone()) throw Standard_Failure("edge");
                bb.Add(wire, me.Edge());
            }
            wire.Closed(BRep_Tool::IsClosed(wire));
        });
        if (err) return outcome(err == GKR_SIGNAL ? err : GKR_GEOMETRY_FAILED);
        if (int e = gkr_check(wire)) return outcome(e);
        made = gkr_make_body(wire);
        if (!made) return outcome(GKR_GEOMETRY_FAILED);
        if (add_to) return api_combine_body(made, add_to);
        return outcome();
    });
    if (r.ok()) wire_body = add_to ? add_to : made;
    return r;
}

outcome api_find_vertex(BODY* body, const position& p, VERTEX*& vertex) {
    vertex = nullptr;
    if (!body) return outcome(GKR_NULL_ARGUMENT);
    if (!gkr_finite(p)) return outcome(GKR_BAD_ARGUMENT);
    const transf* t = body->transform();
    double best = 0;
    for (ENTITY* e : body->entities(GK_VERTEX)) {
        auto* v = static_cast<VERTEX*>(e);
        const position at = t ? v->coords() * *t : v->coords();
        const double d = (at - p).len();
        if (!vertex || d < best) vertex = v, best = d;
    }
    return outcome(vertex ? 0 : GKR_NOT_IN_BODY);
}

outcome api_separate_body(BODY* body, ENTITY_LIST& pieces) {
    pieces.clear();
    if (!body) return outcome(GKR_NULL_ARGUMENT);
    std::vector<BODY*> made;
    outcome r = gkr_api_block([&]() -> outcome {
        const TopoDS_Shape& root = gkr_body_root(body);
        if (root.IsNull()) return outcome(GKR_NULL_ARGUMENT);
        std::vector<TopoDS_Shape> parts;
        if (int e = gkr_guard([&] { parts = pieces_of(root); })) return outcome(e);
        if (parts.size() < 2) return outcome();
        for (const TopoDS_Shape& s : parts) {
            BODY* b = gkr_make_body(s);
            if (!b) return outcome(GKR_GEOMETRY_FAILED);
            if (body->transform()) b->gkr_set_transf(body->transform());
            carry_attributes(body, b);
            made.push_back(b);
        }
        // The body keeps the first piece; its old contents go with the spare body.
        if (outcome s = api_swap_body_contents(body, made[0]); !s.ok()) return s;
        made[0]->lose();
        return outcome();
    });
    if (!r.ok()) return r;
    pieces.add(body);
    for (size_t i = 1; i < made.size(); ++i) pieces.add(made[i]);
    return r;
}

outcome api_reverse_body(BODY* body) {
    if (!body) return outcome(GKR_NULL_ARGUMENT);
    if (body->entities(GK_FACE).empty()) return outcome(GKR_WRONG_TYPE);
    return gkr_api_block([&]() -> outcome {
        TopoDS_Shape flipped = gkr_body_root(body).Reversed();
        return outcome(gkr_update_body(body, flipped, nullptr, {body}, GKR_MODIFY));
    });
}

outcome api_body_to_2d(BODY* body) {
    if (!body) return outcome(GKR_NULL_ARGUMENT);
    // A sheet's faces serve on both sides already, whatever their surfaces; a solid
    // cannot be turned into a sheet.
    if (body->entities(GK_FACE).empty()) return outcome(GKR_WRONG_TYPE);
    bool solid = false;
    if (int e = gkr_guard([&] { solid = TopExp_Explorer(gkr_body_root(body), TopAbs_SOLID).More(); }))
        return outcome(e);
    return outcome(solid ? GKR_NOT_SUPPORTED : 0);
}

outcome api_cover_sheet(BODY* sheet, const surface* surf, ENTITY_LIST& new_faces, logical multiple_cover) {
    (void)multiple_cover;
    new_faces.clear();
    if (!sheet) return outcome(GKR_NULL_ARGUMENT);
    if (surf) return outcome(GKR_NOT_SUPPORTED);
    if (sheet->entities(GK_FACE).empty()) return outcome(GKR_WRONG_TYPE);
    bool planar = false;
    if (int e = gkr_guard([&] { planar = planar_sheet(gkr_body_root(sheet)); })) return outcome(e);
    return outcome(planar ? 0 : GKR_NOT_SUPPORTED);
}
