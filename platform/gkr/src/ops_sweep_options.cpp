// Sweeps of faces in place: a sheet turns into the solid it sweeps, a solid grows by
// the solid its face sweeps. Each region is extruded on its own (with its holes and
// draft) and the pieces are united.
#include "engine.h"

#include <BRepAdaptor_Surface.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepTools.hxx>
#include <TopExp_Explorer.hxx>

#include <algorithm>
#include <cmath>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>

#include <gkr/api.h>
#include <gkr/sweep.h>
#include <gkr/sweep_vec.h>

namespace {
// Where drafted walls meet before the sweep's end there is no end cap: the edges (a
// ridge) or vertices (an apex) at the top stand in for it.
class KernelEdgeTop : public SWEEP_ANNO_EDGE_TOP {
public:
    explicit KernelEdgeTop(ENTITY* output) : SWEEP_ANNO_EDGE_TOP(output) {}
    ~KernelEdgeTop() override { gkr_forget_kernel_annotation(this); }
    ENTITY* make_copy() const override { return new SWEEP_ANNO_EDGE_TOP(*this); }
};
class KernelVertexTop : public SWEEP_ANNO_VERTEX_TOP {
public:
    explicit KernelVertexTop(ENTITY* output) : SWEEP_ANNO_VERTEX_TOP(output) {}
    ~KernelVertexTop() override { gkr_forget_kernel_annotation(this); }
    ENTITY* make_copy() const override { return new SWEEP_ANNO_VERTEX_TOP(*this); }
};

// The edges of a swept body lying wholly at its farthest reach along the path, or,
// when none does, the vertices there.
struct SweepTop {
    std::vector<ENTITY*> edges, vertices;
};
SweepTop sweep_top(BODY* swept, const vector& path) {
    SweepTop top;
    const double len = path.len();
    auto along = [&](const position& p) { return (p.x() * path.x() + p.y() * path.y() + p.z() * path.z()) / len; };
    ENTITY_LIST vs, es;
    api_get_vertices(swept, vs);
    api_get_edges(swept, es);
    double hi = -HUGE_VAL;
    for (int i = 0; i < vs.count(); ++i) hi = std::max(hi, along(static_cast<VERTEX*>(vs[i])->coords()));
    auto atTop = [&](VERTEX* v) { return v && std::fabs(along(v->coords()) - hi) <= resabs; };
    for (int i = 0; i < es.count(); ++i) {
        auto* edge = static_cast<EDGE*>(es[i]);
        if (atTop(edge->start()) && atTop(edge->end()) && std::fabs(along(edge->mid_pos()) - hi) <= resabs)
            top.edges.push_back(edge);
    }
    if (top.edges.empty())
        for (int i = 0; i < vs.count(); ++i)
            if (atTop(static_cast<VERTEX*>(vs[i]))) top.vertices.push_back(vs[i]);
    return top;
}

// The outward normal of a planar face in model space (false for another kind of face).
bool planar_normal(FACE* f, gp_Dir& n) {
    bool ok = false;
    int e = gkr_guard([&] {
        TopoDS_Shape s = gkr_world_shape(f);
        if (s.IsNull() || s.ShapeType() != TopAbs_FACE) return;
        BRepAdaptor_Surface sa(TopoDS::Face(s));
        if (sa.GetType() != GeomAbs_Plane) return;
        n = sa.Plane().Axis().Direction();
        if (s.Orientation() == TopAbs_REVERSED) n.Reverse();
        ok = true;
    });
    return e == 0 && ok;
}

// The faces of a sheet that are swept: of faces covering a region from both sides,
// those facing along the path.
int faces_to_sweep(BODY* sheet, const gp_Vec& path, std::vector<FACE*>& out) {
    std::vector<FACE*> along, all;
    for (ENTITY* e : sheet->entities(GK_FACE)) {
        auto* f = static_cast<FACE*>(e);
        gp_Dir n;
        if (!planar_normal(f, n)) return GKR_NOT_SUPPORTED;
        all.push_back(f);
        if (n.Dot(gp_Dir(path)) > resnor) along.push_back(f);
    }
    if (all.empty()) return GKR_WRONG_TYPE;
    out = along.empty() || along.size() == all.size() ? all : along;
    return 0;
}
// A body of wires swept without draft into an open sheet, one face per edge; the
// body becomes the sheet. Faces, solids and drafts are not offered here.
outcome sweep_wire_body(ENTITY* profile, const vector& path, const sweep_options& opt) {
    auto* owner = gkr_cast<BODY>(profile);
    if (!owner) return outcome(GKR_NOT_SUPPORTED);  // sheet sweeps of faces
    if (owner->is_deleted()) return outcome(GKR_NULL_ARGUMENT);
    if (std::fabs(opt.get_draft_angle()) > resnor) return outcome(GKR_NOT_SUPPORTED);
    bool wires_only = false;
    gkr_guard([&] {
        wires_only = TopExp_Explorer(gkr_body_root(owner), TopAbs_EDGE).More() &&
                     !TopExp_Explorer(gkr_body_root(owner), TopAbs_FACE).More();
    });
    if (!wires_only) return outcome(GKR_WRONG_TYPE);
    return gkr_api_block([&]() -> outcome {
        int err = 0;
        const TopoDS_Shape wire = gkr_body_world(owner, &err);
        if (err || wire.IsNull()) return outcome(err ? err : GKR_NULL_ARGUMENT);
        TopoDS_Shape sheet;
        int e = gkr_guard([&] {
            BRepPrimAPI_MakePrism prism(wire, gp_Vec(path.x(), path.y(), path.z()), Standard_True);
            if (prism.IsDone()) sheet = prism.Shape();
        });
        if (e) return outcome(e);
        if (sheet.IsNull()) return outcome(GKR_NOT_SUPPORTED);
        BODY* made = gkr_make_body(sheet);
        if (!made) return outcome(GKR_NOT_SUPPORTED);
        if (outcome s = api_swap_body_contents(owner, made); !s.ok()) return s;
        api_del_entity(made);
        return outcome(0);
    });
}
} // namespace

outcome api_sweep_with_options(ENTITY* profile, const vector& path, const sweep_options* options, BODY*& new_body) {
    new_body = nullptr;
    if (!profile) return outcome(GKR_NULL_ARGUMENT);
    const sweep_options defaults;
    const sweep_options& opt = options ? *options : defaults;
    if (opt.get_two_sided()) return outcome(GKR_NOT_SUPPORTED);
    if (!gkr_all_finite(path, opt.get_draft_angle()) || path.len() <= resabs) return outcome(GKR_BAD_ARGUMENT);
    if (!opt.get_solid()) {
        outcome r = sweep_wire_body(profile, path, opt);
        if (r.ok()) new_body = static_cast<BODY*>(profile);
        return r;
    }
    const gp_Vec v(path.x(), path.y(), path.z());
    BODY* owner = nullptr;
    std::vector<FACE*> faces;
    if (auto* f = gkr_cast<FACE>(profile)) {
        owner = f->body();
        faces.push_back(f);
    } else if (auto* b = gkr_cast<BODY>(profile)) {
        owner = b;
        if (gkr_holds_solid(b))
            return outcome(GKR_WRONG_TYPE); // a solid is not a profile
        if (int e = faces_to_sweep(b, v, faces)) return outcome(e);
    } else {
        return outcome(GKR_WRONG_TYPE);
    }
    if (!owner || owner->is_deleted() || profile->is_deleted()) return outcome(GKR_NULL_ARGUMENT);
    const bool extend = gkr_holds_solid(owner);
    if (extend) {
        // A solid grows only outward: a path into it would sweep material it has.
        gp_Dir n;
        if (!planar_normal(faces[0], n)) return outcome(GKR_NOT_SUPPORTED);
        if (n.Dot(gp_Dir(v)) <= resnor) return outcome(GKR_BAD_ARGUMENT);
    }
    return gkr_api_block([&]() -> outcome {
        BODY* result = nullptr;  // in model space
        std::vector<std::pair<FACE*, FACE*>> caps;
        std::vector<SweepTop> tops;
        for (FACE* f : faces) {
            FACE* one[1] = {f};
            BODY* sheet = nullptr;
            if (outcome r = api_sheet_from_ff(1, one, sheet); !r.ok()) return r;
            BODY* swept = nullptr;
            sweep_naming naming;
            // The caps are recorded below, on the body the regions end up in.
            outcome r = gkr_extrude_profile(sheet, path, opt.get_draft_angle(), swept, &naming, false);
            api_del_entity(sheet);
            if (!r.ok()) return r;
            caps.push_back({naming.start_cap, naming.end_cap});
            if (!naming.end_cap) tops.push_back(sweep_top(swept, path));
            if (!result) result = swept;
            else if (outcome u = api_unite(swept, result); !u.ok()) return u;
        }
        if (extend) {
            if (outcome u = api_unite(result, owner); !u.ok()) return u;
            for (auto& c : caps) c.first = nullptr;  // the start caps went into the solid
        } else {
            if (outcome s = api_swap_body_contents(owner, result); !s.ok()) return s;
            api_del_entity(result);
        }
        option_header* anno = find_option("annotations");
        if (anno && anno->count() != 0) {
            auto live = [&](ENTITY* x) {
                return x && !x->is_deleted() && static_cast<gkr_topology*>(x)->body() == owner;
            };
            auto top = tops.begin();
            for (auto& [start, end] : caps) {
                FACE* s = live(start) ? start : nullptr;
                FACE* e = live(end) ? end : nullptr;
                // A sweep whose walls met has caps without an end face; its top
                // stands in for it.
                ENTITY* about = e ? static_cast<ENTITY*>(e) : s;
                if (!end && top != tops.end()) {
                    for (ENTITY* x : top->edges)
                        if (live(x)) {
                            gkr_annotate_by_kernel(x, new KernelEdgeTop(x));
                            if (!about) about = x;
                        }
                    for (ENTITY* x : top->vertices)
                        if (live(x)) {
                            gkr_annotate_by_kernel(x, new KernelVertexTop(x));
                            if (!about) about = x;
                        }
                    ++top;
                }
                if (about)
                    gkr_annotate_by_kernel(about, gkr_kernel_end_caps(s, e));
            }
        }
        new_body = owner;
        return outcome(0);
    });
}

outcome api_sw_chain_vec(COEDGE* start, const vector& path, BODY*& new_body) {
    new_body = nullptr;
    if (!start || start->is_deleted() || !start->body()) return outcome(GKR_NULL_ARGUMENT);
    if (start->wire() == nullptr) return outcome(GKR_WRONG_TYPE);
    sweep_options sheet;
    sheet.set_solid(0);
    return api_sweep_with_options(start->body(), path, &sheet, new_body);
}

outcome api_sw_face_norm(FACE* face, logical both_sides, double distance, double draft, int) {
    if (!face || face->is_deleted()) return outcome(GKR_NULL_ARGUMENT);
    if (both_sides || draft != 0) return outcome(GKR_NOT_SUPPORTED);
    if (!std::isfinite(distance) || !(distance > resabs)) return outcome(GKR_BAD_ARGUMENT);
    if (!face->body() || gkr_holds_solid(face->body())) return outcome(GKR_WRONG_TYPE);
    gp_Dir n;
    if (!planar_normal(face, n)) return outcome(GKR_NOT_SUPPORTED);
    BODY* made = nullptr;
    return api_sweep_with_options(face, vector(n.X() * distance, n.Y() * distance, n.Z() * distance), nullptr, made);
}
