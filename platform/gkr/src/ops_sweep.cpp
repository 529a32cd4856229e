// Extrusion (straight and tapered) and revolution of a planar profile, with the source
// edge of every lateral face and the caps reported for naming.
#include "engine.h"

#include <BRepBuilderAPI_Copy.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepPrimAPI_MakeRevol.hxx>
#include <BRepTools.hxx>
#include <BRep_Tool.hxx>
#include <BRepLProp_SLProps.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <LocOpe_DPrism.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Ax1.hxx>
#include <gp_Vec.hxx>

#include <gkr/api.h>

#include <cmath>

namespace {
struct Profile {
    TopoDS_Face face;                                        // a private copy
    std::vector<std::pair<EDGE*, TopoDS_Shape>> edges;       // profile edge -> its copy
};

int make_profile(BODY* b, Profile& p) {
    if (!b || gkr_body_root(b).IsNull()) return GKR_NULL_ARGUMENT;
    if (b->transform()) return GKR_NOT_SUPPORTED;  // profiles are given in model space
    TopoDS_Shape src;
    int err = 0;
    if (b->entities(GK_FACE).size() == 1) {
        src = gkr_shape(b->entities(GK_FACE)[0]);
    } else if (b->entities(GK_FACE).empty() && !b->entities(GK_WIRE).empty()) {
        std::vector<TopoDS_Wire> ws;
        for (ENTITY* w : b->entities(GK_WIRE)) ws.push_back(TopoDS::Wire(gkr_shape(w)));
        if (int e = gkr_guard([&] { src = gkr_cover(ws, err); })) return e;
        if (err) return err;
        TopExp_Explorer ex(src, TopAbs_FACE);
        if (!ex.More()) return GKR_COVER_FAILED;
        src = ex.Current();
        ex.Next();
        if (ex.More()) return GKR_NOT_SUPPORTED;  // several regions
    } else {
        return GKR_WRONG_TYPE;
    }
    return gkr_guard([&] {
        BRepBuilderAPI_Copy cp(src);
        p.face = TopoDS::Face(cp.Shape());
        for (ENTITY* e : b->entities(GK_EDGE)) {
            const TopoDS_Shape& s = gkr_shape(e);
            if (cp.IsDeleted(s)) continue;
            p.edges.push_back({static_cast<EDGE*>(e), cp.ModifiedShape(s)});
        }
    });
}

void fill_naming(BODY* r, const Profile& p, const std::function<TopoDS_Shape(const TopoDS_Shape&)>& lateral,
                 const TopoDS_Shape& first, const TopoDS_Shape& last, sweep_naming* n) {
    if (!n) return;
    n->lateral.clear();
    for (auto& [edge, copy] : p.edges) {
        TopoDS_Shape f = lateral(copy);
        if (!f.IsNull())
            if (auto* face = dynamic_cast<FACE*>(gkr_entity_of(r, f))) n->lateral.push_back({edge, face});
    }
    n->start_cap = first.IsNull() ? nullptr : dynamic_cast<FACE*>(gkr_entity_of(r, first));
    n->end_cap = last.IsNull() ? nullptr : dynamic_cast<FACE*>(gkr_entity_of(r, last));
}

TopoDS_Shape first_of(const TopTools_ListOfShape& l) {
    for (const TopoDS_Shape& s : l)
        if (s.ShapeType() == TopAbs_FACE) return s;
    return TopoDS_Shape();
}
TopoDS_Shape face_in(const TopoDS_Shape& s) {
    if (s.IsNull()) return s;
    TopExp_Explorer x(s, TopAbs_FACE);
    return x.More() ? x.Current() : TopoDS_Shape();
}
}  // namespace

outcome api_extrude_profile(BODY* profile, const vector& path, double draft, BODY*& result, sweep_naming* naming) {
    result = nullptr;
    if (!profile) return outcome(GKR_NULL_ARGUMENT);
    if (path.len() <= resabs || std::fabs(draft) >= M_PI / 2) return outcome(GKR_BAD_ARGUMENT);
    return gkr_api_block([&]() -> outcome {
        Profile p;
        if (int e = make_profile(profile, p)) return outcome(e);
        TopoDS_Shape solid, first, last;
        std::function<TopoDS_Shape(const TopoDS_Shape&)> lateral;
        std::unique_ptr<BRepPrimAPI_MakePrism> prism;
        std::unique_ptr<LocOpe_DPrism> dprism;
        bool bad = false;
        int e = gkr_guard([&] {
            gp_Vec v(path.x(), path.y(), path.z());
            if (std::fabs(draft) < resnor) {
                prism = std::make_unique<BRepPrimAPI_MakePrism>(p.face, v, Standard_False);
                if (!prism->IsDone()) { bad = true; return; }
                solid = prism->Shape();
                first = prism->FirstShape();
                last = prism->LastShape();
                lateral = [&](const TopoDS_Shape& ed) { return first_of(prism->Generated(ed)); };
                return;
            }
            // A taper runs along the face normal; holes are not supported by the engine's tapered prism.
            if (p.face.NbChildren() != 1) { bad = true; return; }
            BRepAdaptor_Surface sa(p.face);
            double u = 0.5 * (sa.FirstUParameter() + sa.LastUParameter()), w = 0.5 * (sa.FirstVParameter() + sa.LastVParameter());
            BRepLProp_SLProps pr(sa, u, w, 1, 1e-9);
            gp_Dir n = pr.Normal();
            if (p.face.Orientation() == TopAbs_REVERSED) n.Reverse();
            if (std::fabs(std::fabs(n.Dot(gp_Dir(v))) - 1.0) > 1e-9) { bad = true; return; }
            if (n.Dot(gp_Dir(v)) < 0) p.face.Reverse();
            // The tapered prism measures its height along the slanted side.
            dprism = std::make_unique<LocOpe_DPrism>(p.face, v.Magnitude() / std::cos(draft), draft);
            if (!dprism->IsDone()) { bad = true; return; }
            solid = dprism->Shape();
            first = face_in(dprism->FirstShape());
            last = face_in(dprism->LastShape());
            lateral = [&](const TopoDS_Shape& ed) { return first_of(dprism->Shapes(ed)); };
        });
        if (e) return outcome(e);
        if (bad) return outcome(std::fabs(draft) >= resnor && p.face.NbChildren() != 1 ? GKR_NOT_SUPPORTED : GKR_SWEEP_FAILED);
        if (int c = gkr_check(solid)) return outcome(c == GKR_INVALID_RESULT ? GKR_SWEEP_FAILED : c);
        result = gkr_make_body(solid);
        if (!result) return outcome(GKR_SWEEP_FAILED);
        int ne = gkr_guard([&] { fill_naming(result, p, lateral, first, last, naming); });
        return outcome(ne);
    });
}

outcome api_revolve_profile(BODY* profile, const position& root, const vector& axis, double angle, BODY*& result,
                            sweep_naming* naming) {
    result = nullptr;
    if (!profile) return outcome(GKR_NULL_ARGUMENT);
    if (axis.len() <= resabs || angle <= resnor || angle > 2 * M_PI + resnor) return outcome(GKR_BAD_ARGUMENT);
    return gkr_api_block([&]() -> outcome {
        Profile p;
        if (int e = make_profile(profile, p)) return outcome(e);
        TopoDS_Shape solid, first, last;
        std::unique_ptr<BRepPrimAPI_MakeRevol> rev;
        int e = gkr_guard([&] {
            gp_Ax1 ax(gp_Pnt(root.x(), root.y(), root.z()), gp_Dir(axis.x(), axis.y(), axis.z()));
            rev = std::make_unique<BRepPrimAPI_MakeRevol>(p.face, ax, std::min(angle, 2 * M_PI), Standard_False);
            if (!rev->IsDone()) return;
            solid = rev->Shape();
            if (angle < 2 * M_PI - resnor) {
                first = rev->FirstShape();
                last = rev->LastShape();
            }
        });
        if (e) return outcome(e);
        if (int c = gkr_check(solid)) return outcome(c == GKR_INVALID_RESULT ? GKR_SWEEP_FAILED : c);
        result = gkr_make_body(solid);
        if (!result) return outcome(GKR_SWEEP_FAILED);
        int ne = gkr_guard([&] {
            fill_naming(result, p, [&](const TopoDS_Shape& ed) { return first_of(rev->Generated(ed)); }, first, last, naming);
        });
        return outcome(ne);
    });
}
