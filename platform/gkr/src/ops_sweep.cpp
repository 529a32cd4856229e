// Extrusion (straight and tapered) and revolution of a planar profile, with the source
// edge of every lateral face and the caps reported for naming.
#include <gkr/annotation.h>
#include <gkr/options.h>
#include "engine.h"

#include <BRepAlgoAPI_Cut.hxx>
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepBuilderAPI_MakeFace.hxx>
#include <gp_Pln.hxx>
#include <BRepTools_History.hxx>
#include <BRep_Builder.hxx>
#include <TopoDS_Iterator.hxx>
#include <BRepPrimAPI_MakePrism.hxx>
#include <BRepPrimAPI_MakeRevol.hxx>
#include <BRepTools.hxx>
#include <BRep_Tool.hxx>
#include <BRepLProp_SLProps.hxx>
#include <BRepAdaptor_Surface.hxx>
#include <BRepGProp.hxx>
#include <GProp_GProps.hxx>
#include <LocOpe_DPrism.hxx>
#include <BRepOffsetAPI_DraftAngle.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_ListOfShape.hxx>
#include <TopTools_MapOfShape.hxx>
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
            if (auto* face = gkr_cast<FACE>(gkr_entity_of(r, f)))
                n->lateral.push_back({edge, face});
    }
    n->start_cap = first.IsNull() ? nullptr : gkr_cast<FACE>(gkr_entity_of(r, first));
    n->end_cap = last.IsNull() ? nullptr : gkr_cast<FACE>(gkr_entity_of(r, last));
}

// With the option "annotations" on, the caps are recorded on the result until
// api_clear_annotations, which must come before the result is deleted.
void annotate_caps(BODY* r, const TopoDS_Shape& first, const TopoDS_Shape& last) {
    option_header* on = find_option("annotations");
    if (on == nullptr || on->count() == 0) return;
    ENTITY* start = first.IsNull() ? nullptr : gkr_entity_of(r, first);
    ENTITY* end = last.IsNull() ? nullptr : gkr_entity_of(r, last);
    // Attached to a cap, where the clients look for the annotations of a body's faces.
    if (start != nullptr || end != nullptr)
        gkr_annotate_by_kernel(start != nullptr ? start : end, new SWEEP_ANNO_END_CAPS(start, end));
}

// A sweep must make volume. A profile moved within its own plane (a path in that plane,
// an axis along its normal) sweeps none, yet the engine answers a solid of zero volume:
// such a sweep is refused with the profile's plane, and any other by the solid's mean
// thickness over the profile.
bool in_profile_plane(const Profile& p, const gp_Dir& d, bool along_normal) {
    BRepAdaptor_Surface sa(p.face);
    if (sa.GetType() != GeomAbs_Plane) return false;
    double c = std::fabs(sa.Plane().Axis().Direction().Dot(d));
    return along_normal ? c > 1 - resnor : c < resnor;
}
int sweep_volume_check(const Profile& p, const TopoDS_Shape& solid) {
    GProp_GProps face_props, solid_props;
    BRepGProp::SurfaceProperties(p.face, face_props);
    BRepGProp::VolumeProperties(solid, solid_props);
    double area = std::fabs(face_props.Mass()), vol = std::fabs(solid_props.Mass());
    return area > 0 && vol > resabs * area ? 0 : GKR_EMPTY_RESULT;
}

// The engine places a sweep's far cap by moving the profile face: the cap shares the
// profile's surface object under a location. Each face gets geometry of its own in
// place (a copy with the locations applied), so that the caps are told apart, and the
// naming shapes follow the copy.
int bake_locations(TopoDS_Shape& solid, TopoDS_Shape& first, TopoDS_Shape& last,
                   std::function<TopoDS_Shape(const TopoDS_Shape&)>& lateral) {
    TopoDS_Shape baked;
    Handle(BRepTools_History) hist;
    if (int e = gkr_transform_shape(solid, transf(), baked, &hist)) return e;
    auto through = [hist](const TopoDS_Shape& f) -> TopoDS_Shape {
        if (f.IsNull()) return f;
        const TopTools_ListOfShape& m = hist->Modified(f);
        return m.IsEmpty() ? f : m.First();
    };
    // The copy is the sweep's own: the curves of its edges on its planes are stored in it.
    if (int e = gkr_guard([&] { gkr_store_plane_pcurves(baked); }))
        return e;
    solid = baked;
    first = through(first);
    last = through(last);
    lateral = [inner = lateral, through](const TopoDS_Shape& ed) { return through(inner(ed)); };
    return 0;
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

// One face swept along the normal of its plane with its sides tapered, positive inward.
// The engine's tapered prism keeps the corners sharp only inward (outward it rounds them),
// but it alone closes walls that meet before the end in a ridge; outward, where walls
// draw apart, the straight prism has each side turned about the face's plane instead.
struct Taper {
    std::unique_ptr<LocOpe_DPrism> inward;
    std::unique_ptr<BRepPrimAPI_MakePrism> prism;
    std::unique_ptr<BRepOffsetAPI_DraftAngle> outward;
    TopoDS_Shape solid, first, last;

    // Throws as the engine does; false when the engine could not make it.
    bool make(const TopoDS_Face& f, const gp_Vec& v, double angle)
    {
        if (angle > 0) {
            inward = std::make_unique<LocOpe_DPrism>(f, v.Magnitude() / std::cos(angle), angle);
            if (!inward->IsDone())
                return false;
            solid = inward->Shape();
            first = face_in(inward->FirstShape());
            last = face_in(inward->LastShape());
            return true;
        }
        prism = std::make_unique<BRepPrimAPI_MakePrism>(f, v, Standard_False);
        if (!prism->IsDone())
            return false;
        const gp_Dir pull(v);
        const gp_Pln neutral(BRepAdaptor_Surface(f).Plane().Location(), pull);
        outward = std::make_unique<BRepOffsetAPI_DraftAngle>(prism->Shape());
        TopTools_MapOfShape sides;
        for (TopExp_Explorer ex(f, TopAbs_EDGE); ex.More(); ex.Next())
            for (const TopoDS_Shape& side : prism->Generated(ex.Current())) {
                if (side.ShapeType() != TopAbs_FACE || !sides.Add(side))
                    continue;
                outward->Add(TopoDS::Face(side), pull, angle, neutral);
                if (!outward->AddDone())
                    return false;
            }
        outward->Build();
        if (!outward->IsDone())
            return false;
        solid = outward->Shape();
        first = outward->ModifiedShape(prism->FirstShape());
        last = outward->ModifiedShape(prism->LastShape());
        return true;
    }
    // The side swept from an edge of the face (null when none).
    TopoDS_Shape side(const TopoDS_Shape& edge) const
    {
        if (inward)
            return first_of(inward->Shapes(edge));
        if (!prism)
            return TopoDS_Shape();
        TopoDS_Shape f = first_of(prism->Generated(edge));
        return f.IsNull() ? f : outward->ModifiedShape(f);
    }
};
}  // namespace

outcome api_extrude_profile(BODY* profile, const vector& path, double draft, BODY*& result, sweep_naming* naming) {
    return gkr_extrude_profile(profile, path, draft, result, naming, true);
}

outcome gkr_extrude_profile(BODY* profile, const vector& path, double draft, BODY*& result, sweep_naming* naming,
                            bool annotate) {
    result = nullptr;
    if (!profile) return outcome(GKR_NULL_ARGUMENT);
    if (!gkr_all_finite(path, draft) || path.len() <= resabs || std::fabs(draft) >= M_PI / 2) return outcome(GKR_BAD_ARGUMENT);
    return gkr_api_block([&]() -> outcome {
        Profile p;
        if (int e = make_profile(profile, p)) return outcome(e);
        bool flat = false;
        if (int e = gkr_guard([&] { flat = in_profile_plane(p, gp_Dir(path.x(), path.y(), path.z()), false); })) return outcome(e);
        if (flat) return outcome(GKR_EMPTY_RESULT);
        TopoDS_Shape solid, first, last;
        std::function<TopoDS_Shape(const TopoDS_Shape&)> lateral;
        std::unique_ptr<BRepPrimAPI_MakePrism> prism;
        Taper body;
        std::vector<std::unique_ptr<Taper>> hole_tapers;
        Handle(BRepTools_History) hist;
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
            // A taper runs along the normal of the profile's plane, which must be the path's
            // direction; the faces are remade on a plane facing the path, since a taper
            // follows the surface and not the face's orientation.
            BRepAdaptor_Surface sa(p.face);
            if (sa.GetType() != GeomAbs_Plane) { bad = true; return; }
            gp_Dir n = sa.Plane().Axis().Direction();
            if (std::fabs(std::fabs(n.Dot(gp_Dir(v))) - 1.0) > 1e-9) { bad = true; return; }
            gp_Pln pln(sa.Plane().Location(), gp_Dir(v));
            TopoDS_Wire outer = BRepTools::OuterWire(p.face);
            std::vector<TopoDS_Wire> holes;
            for (TopoDS_Iterator it(p.face); it.More(); it.Next())
                if (!it.Value().IsSame(outer)) holes.push_back(TopoDS::Wire(it.Value()));
            TopoDS_Face fo = BRepBuilderAPI_MakeFace(pln, outer, Standard_True).Face();
            if (!body.make(fo, v, draft)) {
                bad = true;
                return;
            }
            if (holes.empty()) {
                solid = body.solid;
                first = body.first;
                last = body.last;
                lateral = [&](const TopoDS_Shape& ed) { return body.side(ed); };
                return;
            }
            // Holes are tapered the other way from the outer boundary and cut out.
            TopTools_ListOfShape args, tools;
            args.Append(body.solid);
            for (const TopoDS_Wire& hw : holes) {
                TopoDS_Face fh = BRepBuilderAPI_MakeFace(pln, hw, Standard_True).Face();
                hole_tapers.push_back(std::make_unique<Taper>());
                if (!hole_tapers.back()->make(fh, v, -draft)) {
                    bad = true;
                    return;
                }
                tools.Append(hole_tapers.back()->solid);
            }
            BRepAlgoAPI_Cut cut;
            cut.SetArguments(args);
            cut.SetTools(tools);
            cut.SetNonDestructive(Standard_True);
            cut.Build();
            if (!cut.IsDone() || cut.HasErrors()) { bad = true; return; }
            solid = cut.Shape();
            hist = cut.History();
            auto through = [&](const TopoDS_Shape& f) -> TopoDS_Shape {
                if (f.IsNull() || hist.IsNull()) return f;
                const TopTools_ListOfShape& m = hist->Modified(f);
                if (!m.IsEmpty()) return m.First();
                return hist->IsRemoved(f) ? TopoDS_Shape() : f;
            };
            first = through(body.first);
            last = through(body.last);
            lateral = [&, through](const TopoDS_Shape& ed) {
                TopoDS_Shape f = body.side(ed);
                for (size_t k = 0; f.IsNull() && k < hole_tapers.size(); ++k)
                    f = hole_tapers[k]->side(ed);
                return through(f);
            };
        });
        if (e) return outcome(e);
        if (bad) return outcome(GKR_SWEEP_FAILED);
        if (int b = bake_locations(solid, first, last, lateral)) return outcome(b);
        if (int c = gkr_check(solid)) return outcome(c == GKR_INVALID_RESULT ? GKR_SWEEP_FAILED : c);
        int thin = 0;
        if (int c = gkr_guard([&] { thin = sweep_volume_check(p, solid); })) return outcome(c);
        if (thin) return outcome(thin);
        result = gkr_make_body(solid);
        if (!result) return outcome(GKR_SWEEP_FAILED);
        int ne = gkr_guard([&] {
            fill_naming(result, p, lateral, first, last, naming);
            if (annotate) annotate_caps(result, first, last);
        });
        return outcome(ne);
    });
}

outcome api_revolve_profile(BODY* profile, const position& root, const vector& axis, double angle, BODY*& result,
                            sweep_naming* naming) {
    result = nullptr;
    if (!profile) return outcome(GKR_NULL_ARGUMENT);
    if (!gkr_all_finite(root, axis, angle) || axis.len() <= resabs || angle <= resnor || angle > 2 * M_PI + resnor) return outcome(GKR_BAD_ARGUMENT);
    return gkr_api_block([&]() -> outcome {
        Profile p;
        if (int e = make_profile(profile, p)) return outcome(e);
        bool flat = false;
        if (int e = gkr_guard([&] { flat = in_profile_plane(p, gp_Dir(axis.x(), axis.y(), axis.z()), true); })) return outcome(e);
        if (flat) return outcome(GKR_EMPTY_RESULT);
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
        if (solid.IsNull()) return outcome(GKR_SWEEP_FAILED);
        std::function<TopoDS_Shape(const TopoDS_Shape&)> lateral = [&](const TopoDS_Shape& ed) {
            return first_of(rev->Generated(ed));
        };
        if (int b = bake_locations(solid, first, last, lateral)) return outcome(b);
        if (int c = gkr_check(solid)) return outcome(c == GKR_INVALID_RESULT ? GKR_SWEEP_FAILED : c);
        int thin = 0;
        if (int c = gkr_guard([&] { thin = sweep_volume_check(p, solid); })) return outcome(c);
        if (thin) return outcome(thin);
        result = gkr_make_body(solid);
        if (!result) return outcome(GKR_SWEEP_FAILED);
        int ne = gkr_guard([&] {
            fill_naming(result, p, lateral, first, last, naming);
            annotate_caps(result, first, last);
        });
        return outcome(ne);
    });
}
