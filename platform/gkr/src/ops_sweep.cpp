// Extrusion (straight and tapered), revolution and sweeps along a path of a planar
// profile, with the source edge of every lateral face and the caps reported for naming.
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
#include <BRepBuilderAPI_MakeEdge.hxx>
#include <GeomAPI_Interpolate.hxx>
#include <Geom_BSplineCurve.hxx>
#include <Precision.hxx>
#include <TColgp_HArray1OfPnt.hxx>
#include <NCollection_Map.hxx>
#include <Geom_Surface.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Ax1.hxx>
#include <gp_Vec.hxx>

#include <BRepAdaptor_Curve.hxx>
#include <BRepAlgoAPI_Check.hxx>
#include <BRepBuilderAPI_FindPlane.hxx>
#include <BRepBuilderAPI_Transform.hxx>
#include <BRepBndLib.hxx>
#include <Bnd_Box.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <GCPnts_AbscissaPoint.hxx>
#include <Geom_Plane.hxx>
#include <BRepBuilderAPI_MakeWire.hxx>
#include <BRepLProp_CLProps.hxx>
#include <BRepOffsetAPI_MakePipeShell.hxx>
#include <BRepTools_WireExplorer.hxx>
#include <TopExp.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <gp_Ax2.hxx>

#include <gkr/api.h>
#include <gkr/law.h>
#include <gkr/offset.h>
#include <gkr/path_sweep.h>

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
        gkr_annotate_by_kernel(start != nullptr ? start : end, gkr_kernel_end_caps(start, end));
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

// Whether some face or edge of s is placed by a location or shares its surface object
// with another face: what a copy with the locations applied must take apart.
bool holds_placed_geometry(const TopoDS_Shape& s) {
    NCollection_Map<const Standard_Transient*> surfaces;
    for (TopExp_Explorer fx(s, TopAbs_FACE); fx.More(); fx.Next()) {
        TopLoc_Location loc;
        const Handle(Geom_Surface)& surf = BRep_Tool::Surface(TopoDS::Face(fx.Current()), loc);
        if (!loc.IsIdentity() || !fx.Current().Location().IsIdentity() || !surfaces.Add(surf.get())) return true;
    }
    for (TopExp_Explorer ex(s, TopAbs_EDGE); ex.More(); ex.Next())
        if (!ex.Current().Location().IsIdentity()) return true;
    return false;
}

// The engine places a sweep's far cap by moving the profile face: the cap shares the
// profile's surface object under a location. Each face gets geometry of its own in
// place (a copy with the locations applied), so that the caps are told apart, and the
// naming shapes follow the copy. A result with nothing placed or shared (the pipe's
// caps are faces of their own) is kept as it is.
int bake_locations(TopoDS_Shape& solid, TopoDS_Shape& first, TopoDS_Shape& last,
                   std::function<TopoDS_Shape(const TopoDS_Shape&)>& lateral) {
    bool placed = true;
    if (int e = gkr_guard([&] { placed = holds_placed_geometry(solid); })) return e;
    if (!placed) return gkr_guard([&] { gkr_store_plane_pcurves(solid); });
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

// A shape as a history leaves it: its first image, itself when kept, null when removed.
TopoDS_Shape through_history(const Handle(BRepTools_History)& h, const TopoDS_Shape& s) {
    if (s.IsNull() || h.IsNull()) return s;
    const TopTools_ListOfShape& m = h->Modified(s);
    if (!m.IsEmpty()) return m.First();
    return h->IsRemoved(s) ? TopoDS_Shape() : s;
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
            auto through = [&](const TopoDS_Shape& f) { return through_history(hist, f); };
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

// ---- Sweeps along a path of edges ----------------------------------------------------

namespace {
// The profile of a path sweep: a copy in model space of what is swept, with each
// profile edge's copy, and whether it closes into a face.
struct PathProfile {
    TopoDS_Shape shape;                                // a face or a wire (copy)
    std::vector<std::pair<EDGE*, TopoDS_Shape>> edges; // profile edge -> its copy
    gp_Pln plane;
    bool has_plane = false;
};

} // namespace

void gkr_pair_edges(BODY* owner, const TopoDS_Shape& local, const TopoDS_Shape& copy,
                    std::vector<std::pair<EDGE*, TopoDS_Shape>>& out)
{
    TopTools_IndexedMapOfShape a, b;
    TopExp::MapShapes(local, TopAbs_EDGE, a);
    TopExp::MapShapes(copy, TopAbs_EDGE, b);
    for (int i = 1; i <= a.Extent() && i <= b.Extent(); ++i)
        if (auto* e = gkr_cast<EDGE>(gkr_entity_of(owner, a(i))))
            out.push_back({e, b(i)});
}

TopoDS_Shape gkr_model_copy(BODY* owner, const TopoDS_Shape& local)
{
    TopoDS_Shape placed = owner->transform() ? gkr_placed(local, *owner->transform()) : local;
    if (placed.IsNull())
        return placed;
    return BRepBuilderAPI_Copy(placed).Shape();
}

namespace {

int path_profile(ENTITY* profile, bool solid, PathProfile& p)
{
    BODY* owner = nullptr;
    TopoDS_Shape local;
    if (auto* f = gkr_cast<FACE>(profile)) {
        owner = f->body();
        local = gkr_shape(f);
    } else if (auto* b = gkr_cast<BODY>(profile)) {
        owner = b;
        auto faces = b->entities(GK_FACE);
        auto wires = b->entities(GK_WIRE);
        if (gkr_holds_solid(b))
            return GKR_WRONG_TYPE;
        if (faces.size() == 1)
            local = gkr_shape(faces[0]);
        else if (faces.empty() && wires.size() == 1)
            local = gkr_shape(wires[0]);
        else if (faces.empty() && wires.empty())
            return GKR_WRONG_TYPE;
        else
            return GKR_NOT_SUPPORTED; // several regions or wires
    } else {
        return GKR_WRONG_TYPE;
    }
    if (!owner || owner->is_deleted() || profile->is_deleted() || local.IsNull())
        return GKR_NULL_ARGUMENT;
    if (local.ShapeType() == TopAbs_FACE && !solid)
        return GKR_NOT_SUPPORTED; // sheet sweeps of faces
    return gkr_guard([&] {
        TopoDS_Shape copy = gkr_model_copy(owner, local);
        if (copy.IsNull())
            return;
        if (copy.ShapeType() == TopAbs_WIRE && solid) {
            // A closed wire covered: its face is swept.
            BRepBuilderAPI_MakeFace mf(TopoDS::Wire(copy), Standard_True);
            if (!mf.IsDone())
                return;
            TopoDS_Shape face = mf.Face();
            // The face's edges are the wire's: the pairing stays by order.
            gkr_pair_edges(owner, local, copy, p.edges);
            p.shape = face;
        } else {
            gkr_pair_edges(owner, local, copy, p.edges);
            p.shape = copy;
        }
        if (p.shape.ShapeType() == TopAbs_FACE) {
            BRepAdaptor_Surface sa(TopoDS::Face(p.shape));
            if (sa.GetType() == GeomAbs_Plane) {
                p.plane = sa.Plane();
                p.has_plane = true;
            }
        }
    });
}

// The path in model space as one wire, with each of its edges' entities.
struct PathWire {
    TopoDS_Wire wire;
    std::vector<std::pair<EDGE*, TopoDS_Shape>> edges; // path edge -> its copy
    bool closed = false;
    gp_Pnt start;     // where the walk along the wire begins
    gp_Vec start_dir; // and the way it sets out
};

int path_wire(ENTITY* path, PathWire& w)
{
    BODY* owner = nullptr;
    TopoDS_Shape local;
    if (auto* e = gkr_cast<EDGE>(path)) {
        owner = e->body();
        local = gkr_shape(e);
    } else if (auto* wi = gkr_cast<WIRE>(path)) {
        owner = wi->body();
        local = gkr_shape(wi);
    } else if (auto* b = gkr_cast<BODY>(path)) {
        owner = b;
        auto wires = b->entities(GK_WIRE);
        if (!b->entities(GK_FACE).empty() || wires.empty())
            return GKR_WRONG_TYPE;
        if (wires.size() != 1)
            return GKR_NOT_SUPPORTED; // a path is one chain
        local = gkr_shape(wires[0]);
    } else {
        return GKR_WRONG_TYPE;
    }
    if (!owner || owner->is_deleted() || path->is_deleted() || local.IsNull())
        return GKR_NULL_ARGUMENT;
    bool chain = true;
    int e = gkr_guard([&] {
        TopoDS_Shape copy = gkr_model_copy(owner, local);
        if (copy.IsNull())
            return;
        gkr_pair_edges(owner, local, copy, w.edges);
        if (copy.ShapeType() == TopAbs_EDGE) {
            w.wire = BRepBuilderAPI_MakeWire(TopoDS::Edge(copy)).Wire();
        } else {
            w.wire = TopoDS::Wire(copy);
            // One chain without branches: the wire's walk meets every edge.
            int walked = 0;
            for (BRepTools_WireExplorer x(w.wire); x.More(); x.Next())
                ++walked;
            chain = walked == static_cast<int>(w.edges.size());
        }
        w.closed = BRep_Tool::IsClosed(w.wire);
        BRepTools_WireExplorer first(w.wire);
        if (!first.More())
            return;
        BRepAdaptor_Curve c(first.Current());
        if (first.Current().Orientation() == TopAbs_REVERSED) {
            c.D1(c.LastParameter(), w.start, w.start_dir);
            w.start_dir.Reverse();
        } else {
            c.D1(c.FirstParameter(), w.start, w.start_dir);
        }
    });
    if (e)
        return e;
    if (w.wire.IsNull() || w.edges.empty())
        return GKR_NULL_ARGUMENT;
    return chain ? 0 : GKR_BAD_ARGUMENT;
}

// The smallest radius of curvature along the path (lines count as straight).
double smallest_radius(const PathWire& w)
{
    double r = HUGE_VAL;
    for (auto& [ent, e] : w.edges) {
        BRepAdaptor_Curve c(TopoDS::Edge(e));
        if (c.GetType() == GeomAbs_Line)
            continue;
        if (c.GetType() == GeomAbs_Circle) {
            r = std::min(r, c.Circle().Radius());
            continue;
        }
        const int n = 64;
        for (int i = 0; i <= n; ++i) {
            const double u = c.FirstParameter() + (c.LastParameter() - c.FirstParameter()) * i / n;
            BRepLProp_CLProps props(c, u, 2, resabs);
            if (!props.IsTangentDefined())
                continue;
            const double k = props.Curvature();
            if (k > 1e-12)
                r = std::min(r, 1 / k);
        }
    }
    return r;
}

// The farthest the profile reaches from the path's start.
double profile_extent(const PathProfile& p, const PathWire& w)
{
    const gp_Pnt start = w.start;
    double d = 0;
    for (auto& [ent, e] : p.edges) {
        BRepAdaptor_Curve pc(TopoDS::Edge(e));
        const int n = pc.GetType() == GeomAbs_Line ? 1 : 64;
        for (int i = 0; i <= n; ++i)
            d = std::max(
                d, start.Distance(pc.Value(pc.FirstParameter() + (pc.LastParameter() - pc.FirstParameter()) * i / n)));
    }
    return d;
}

// How far the profile reaches from the path's start towards where the path can bend:
// along a planar path only across the start tangent within the path's plane (the
// profile keeps that attitude as it turns), else in any direction.
double profile_reach(const PathProfile& p, const PathWire& w)
{
    const gp_Pnt start = w.start;
    const gp_Vec t = w.start_dir;
    gp_Vec across;
    BRepBuilderAPI_FindPlane plane(w.wire, resabs);
    if (plane.Found()) {
        across = gp_Vec(plane.Plane()->Axis().Direction()).Crossed(t);
        if (across.Magnitude() > resnor)
            across.Normalize();
        else
            across = gp_Vec();
    }
    double d = 0;
    for (auto& [ent, e] : p.edges) {
        BRepAdaptor_Curve pc(TopoDS::Edge(e));
        const int n = pc.GetType() == GeomAbs_Line ? 1 : 64;
        for (int i = 0; i <= n; ++i) {
            const gp_Vec q(start, pc.Value(pc.FirstParameter() + (pc.LastParameter() - pc.FirstParameter()) * i / n));
            d = std::max(d, across.Magnitude() > 0 ? std::fabs(q.Dot(across)) : q.Magnitude());
        }
    }
    return d;
}

// Whether every tangent sampled along the path's edges (a line's once, another edge's
// at `steps` + 1 places) satisfies `ok`.
template <class F>
bool every_tangent(const PathWire& w, int steps, F ok)
{
    for (auto& [ent, e] : w.edges) {
        BRepAdaptor_Curve c(TopoDS::Edge(e));
        const int k = c.GetType() == GeomAbs_Line ? 1 : steps;
        for (int i = 0; i <= k; ++i) {
            gp_Pnt q;
            gp_Vec t;
            c.D1(c.FirstParameter() + (c.LastParameter() - c.FirstParameter()) * i / k, q, t);
            if (!ok(t))
                return false;
        }
    }
    return true;
}

// Whether a planar profile sweeps no volume: carried square to the path, when the path
// sets out within the profile's plane (the profile keeps that attitude); moved rigidly,
// when the path never leaves a direction of that plane.
bool moves_in_profile_plane(const PathProfile& p, const PathWire& w, bool rigid)
{
    const gp_Dir n = p.plane.Axis().Direction();
    auto along = [&](const gp_Vec& t) { return t.Magnitude() <= gp::Resolution() || std::fabs(gp_Dir(t).Dot(n)) < resnor; };
    if (!rigid)
        return along(w.start_dir);
    return every_tangent(w, 16, along);
}

// A direction the rail law keeps square to at every sample: the binormal with which the
// engine turns the profile as the rail does. False when the rail turns out of a plane.
bool rail_binormal(const law& rail, const PathWire& w, gp_Dir& out)
{
    interval dom;
    double t0 = 0, t1 = 1;
    if (rail.domain(dom) && std::isfinite(dom.start_pt()) && std::isfinite(dom.end_pt())) {
        t0 = dom.start_pt();
        t1 = dom.end_pt();
    } else {
        BRepAdaptor_Curve c(TopoDS::Edge(w.edges.front().second));
        t0 = c.FirstParameter();
        t1 = c.LastParameter();
    }
    std::vector<gp_Vec> rs;
    const int n = 32;
    for (int i = 0; i <= n; ++i) {
        const vector v = rail.evaluateR_V(t0 + (t1 - t0) * i / n);
        gp_Vec g(v.x(), v.y(), v.z());
        if (!gkr_finite(v) || g.Magnitude() < resnor)
            return false;
        rs.push_back(g.Normalized());
    }
    gp_Vec best;
    for (size_t i = 1; i < rs.size(); ++i)
        if (rs[0].Crossed(rs[i]).Magnitude() > best.Magnitude())
            best = rs[0].Crossed(rs[i]);
    if (best.Magnitude() < resnor) {
        // A constant rail: the binormal is across the start tangent and the rail.
        best = w.start_dir.Crossed(rs[0]);
        if (best.Magnitude() < resnor)
            return false;
    }
    best.Normalize();
    for (const gp_Vec& r : rs)
        if (std::fabs(r.Dot(best)) > 1e-6)
            return false;
    out = gp_Dir(best);
    return true;
}

// Whether the path's tangent keeps clear of a fixed binormal everywhere (a binormal
// along the path leaves the profile's turn undefined).
bool binormal_across_path(const gp_Dir& b, const PathWire& w)
{
    return every_tangent(w, 32, [&](const gp_Vec& t) {
        return t.Magnitude() <= gp::Resolution() || std::fabs(gp_Dir(t).Dot(b)) <= 0.999;
    });
}

// The rail as an auxiliary spine: beside each point of a one-edge path, the point
// `reach` along the rail's direction made square to the path, with a curve
// interpolated through them. The engine finds that curve in each plane square to the
// path and keeps the profile's attitude to the direction from the path to it. The
// rail's parameter is the edge's (its own domain, when bounded, laid over the edge's).
int rail_spine(const law& rail, const PathWire& w, double reach, TopoDS_Wire& out)
{
    if (w.edges.size() != 1)
        return GKR_NOT_SUPPORTED; // over several edges the rail's parameter is not defined
    if (!(reach > resabs) || !std::isfinite(reach))
        return GKR_SWEEP_FAILED;
    BRepAdaptor_Curve c(TopoDS::Edge(w.edges.front().second));
    const double u0 = c.FirstParameter(), u1 = c.LastParameter();
    double t0 = u0, t1 = u1;
    interval dom;
    if (rail.domain(dom) && std::isfinite(dom.start_pt()) && std::isfinite(dom.end_pt())) {
        t0 = dom.start_pt();
        t1 = dom.end_pt();
    }
    const int n = 96;
    Handle(TColgp_HArray1OfPnt) pts = new TColgp_HArray1OfPnt(1, n + 1);
    for (int i = 0; i <= n; ++i) {
        gp_Pnt p;
        gp_Vec t;
        c.D1(u0 + (u1 - u0) * i / n, p, t);
        const vector v = rail.evaluateR_V(t0 + (t1 - t0) * i / n);
        if (!gkr_finite(v) || t.Magnitude() <= gp::Resolution())
            return GKR_BAD_ARGUMENT;
        t.Normalize();
        gp_Vec r(v.x(), v.y(), v.z());
        r -= t * r.Dot(t);
        if (r.Magnitude() < resnor)
            return GKR_BAD_ARGUMENT; // along the path: no direction across it
        pts->SetValue(i + 1, p.Translated(r.Normalized() * reach));
    }
    GeomAPI_Interpolate fit(pts, Standard_False, Precision::Confusion());
    fit.Perform();
    if (!fit.IsDone())
        return GKR_SWEEP_FAILED;
    out = BRepBuilderAPI_MakeWire(BRepBuilderAPI_MakeEdge(fit.Curve()).Edge()).Wire();
    return 0;
}

// A place along the path where a drafted sweep has a section: the path's vertices and
// steps along its curved edges, with the distance along the path to it.
struct Station {
    double along = 0;
    gp_Pnt at;
    gp_Vec tangent;
};
std::vector<Station> draft_stations(const PathWire& w)
{
    std::vector<Station> out;
    double done = 0;
    for (BRepTools_WireExplorer x(w.wire); x.More(); x.Next()) {
        BRepAdaptor_Curve c(x.Current());
        const bool forward = x.Current().Orientation() != TopAbs_REVERSED;
        const double u0 = c.FirstParameter(), u1 = c.LastParameter();
        int n = 8;
        if (c.GetType() == GeomAbs_Line)
            n = 1;
        else if (c.GetType() == GeomAbs_Circle)
            n = std::max(2, static_cast<int>(std::ceil((u1 - u0) / (M_PI / 8))));
        for (int i = out.empty() ? 0 : 1; i <= n; ++i) {
            const double u = forward ? u0 + (u1 - u0) * i / n : u1 - (u1 - u0) * i / n;
            Station st;
            c.D1(u, st.at, st.tangent);
            if (!forward)
                st.tangent.Reverse();
            st.along =
                done + GCPnts_AbscissaPoint::Length(c, std::min(u, forward ? u0 : u1), std::max(u, forward ? u0 : u1));
            out.push_back(st);
        }
        done += GCPnts_AbscissaPoint::Length(c);
    }
    return out;
}

// Twice the area vector of a closed wire in the way it runs (Newell's sum over points
// along its edges): tells which way round a section goes.
gp_Vec wire_turn(const TopoDS_Wire& w)
{
    std::vector<gp_Pnt> pts;
    for (BRepTools_WireExplorer x(w); x.More(); x.Next()) {
        BRepAdaptor_Curve c(x.Current());
        const bool forward = x.Current().Orientation() != TopAbs_REVERSED;
        const int n = c.GetType() == GeomAbs_Line ? 1 : 16;
        for (int i = 0; i < n; ++i) {
            const double f = static_cast<double>(i) / n;
            pts.push_back(c.Value(forward ? c.FirstParameter() + (c.LastParameter() - c.FirstParameter()) * f
                                          : c.LastParameter() - (c.LastParameter() - c.FirstParameter()) * f));
        }
    }
    gp_Vec sum;
    for (size_t i = 0; i < pts.size(); ++i)
        sum += gp_Vec(pts[i].XYZ()).Crossed(gp_Vec(pts[(i + 1) % pts.size()].XYZ()));
    return sum;
}

// The motion carrying the profile from the path's start to a station as the sweep
// square to a planar path turns it: about the plane's normal, then along.
gp_Trsf station_motion(const Station& from, const Station& to, const gp_Dir* normal)
{
    gp_Trsf turn, move;
    if (normal)
        turn.SetRotation(gp_Ax1(from.at, *normal), from.tangent.AngleWithRef(to.tangent, gp_Vec(*normal)));
    move.SetTranslation(from.at, to.at);
    return move.Multiplied(turn);
}

// Whether a tube of the given reach about the path may meet itself away from where
// the bend check looks: parts of the path that are not neighbours coming within twice
// the reach, an edge that may turn back on itself, or a sharp corner. Only such paths
// pay for the faces' self-interference test.
bool path_may_meet_itself(const PathWire& w, double reach)
{
    std::vector<TopoDS_Edge> es;
    for (BRepTools_WireExplorer x(w.wire); x.More(); x.Next())
        es.push_back(x.Current());
    const size_t n = es.size();
    std::vector<Bnd_Box> boxes(n);
    for (size_t i = 0; i < n; ++i) {
        BRepAdaptor_Curve c(es[i]);
        if (c.GetType() != GeomAbs_Line &&
            (c.GetType() != GeomAbs_Circle || c.LastParameter() - c.FirstParameter() > M_PI))
            return true;
        if (GCPnts_AbscissaPoint::Length(c) < 2 * reach)
            return true;
        BRepBndLib::Add(es[i], boxes[i]);
        boxes[i].Enlarge(reach + resabs);
    }
    for (size_t i = 0; i + 1 < n || (w.closed && i + 1 == n && n > 2); ++i) {
        // The turn from edge i to the next: beyond a right angle the mitre may fold.
        const TopoDS_Edge& a = es[i];
        const TopoDS_Edge& b = es[(i + 1) % n];
        BRepAdaptor_Curve ca(a), cb(b);
        gp_Pnt p;
        gp_Vec ta, tb;
        if (a.Orientation() == TopAbs_REVERSED) {
            ca.D1(ca.FirstParameter(), p, ta);
            ta.Reverse();
        } else {
            ca.D1(ca.LastParameter(), p, ta);
        }
        if (b.Orientation() == TopAbs_REVERSED) {
            cb.D1(cb.LastParameter(), p, tb);
            tb.Reverse();
        } else {
            cb.D1(cb.FirstParameter(), p, tb);
        }
        if (ta.Angle(tb) > M_PI / 2 + resnor)
            return true;
    }
    for (size_t i = 0; i < n; ++i)
        for (size_t j = i + 2; j < n; ++j) {
            if (w.closed && i == 0 && j == n - 1)
                continue;
            if (boxes[i].IsOut(boxes[j]))
                continue;
            BRepExtrema_DistShapeShape d(es[i], es[j]);
            if (!d.IsDone() || d.Value() < 2 * reach + resabs)
                return true;
        }
    return false;
}

// The sweep's solid must be sound: the engine's check, and, where the path may bring
// the tube back to itself, no two faces crossing.
int path_sweep_valid(const TopoDS_Shape& s, bool faces_may_cross)
{
    if (int c = gkr_check(s))
        return c == GKR_INVALID_RESULT ? GKR_SWEEP_FAILED : c;
    if (!faces_may_cross)
        return 0;
    bool clean = false;
    if (int e = gkr_guard([&] {
            BRepAlgoAPI_Check chk(s, Standard_False, Standard_True);
            clean = chk.IsValid();
        }))
        return e;
    return clean ? 0 : GKR_SWEEP_FAILED;
}
} // namespace

namespace {
// The sections of a drafted sweep: the profile's outer loop at the start, its planar
// offsets carried to the other stations. An offset that collapses refuses the draft.
int draft_sections(const PathProfile& p, const PathWire& w, double draft,
                   std::vector<std::pair<TopoDS_Wire, Station>>& out)
{
    if (p.shape.ShapeType() != TopAbs_FACE || !p.has_plane)
        return GKR_NOT_SUPPORTED;
    std::vector<Station> stations;
    std::vector<EDGE*> loop;
    TopoDS_Wire outer;
    gp_Dir normal, plane_normal;
    bool planar = false, straight = true;
    if (int e = gkr_guard([&] {
            stations = draft_stations(w);
            outer = BRepTools::OuterWire(TopoDS::Face(p.shape));
            for (BRepTools_WireExplorer x(outer); x.More(); x.Next())
                for (auto& [ent, copy] : p.edges)
                    if (copy.IsSame(x.Current()))
                        loop.push_back(ent);
            normal = p.plane.Axis().Direction();
            if (normal.Dot(gp_Dir(stations.front().tangent)) < 0)
                normal.Reverse();
            for (const Station& st : stations)
                straight = straight && st.tangent.IsParallel(stations.front().tangent, resnor);
            BRepBuilderAPI_FindPlane fp(w.wire, resabs);
            if (fp.Found()) {
                planar = true;
                plane_normal = fp.Plane()->Axis().Direction();
            }
        }))
        return e;
    if (!planar && !straight)
        return GKR_NOT_SUPPORTED; // a draft follows a path in a plane
    if (stations.size() < 2 || loop.empty())
        return GKR_SWEEP_FAILED;
    BODY* wire = nullptr;
    if (outcome r = api_make_ewire(static_cast<int>(loop.size()), loop.data(), wire); !r.ok())
        return r.error_number();
    // Offsets run to the side tangent x normal by a positive distance; the normal that
    // shrinks the loop is found on the first offset (positive drafts shrink it).
    const double slope = std::tan(draft);
    int side = 0;
    out.push_back({outer, stations.front()});
    int err = 0;
    for (size_t k = 1; k < stations.size() && !err; ++k) {
        const double d = std::fabs(stations[k].along * slope);
        BODY* offset = nullptr;
        auto unit = [&](int s) { return unit_vector(s * normal.X(), s * normal.Y(), s * normal.Z()); };
        if (side == 0) {
            if (!api_offset_planar_wire(wire, d, unit(1), 2, offset).ok()) {
                err = GKR_SWEEP_FAILED;
                break;
            }
            double base = 0, grown = 0;
            err = gkr_guard([&] {
                Bnd_Box a, b;
                BRepBndLib::Add(outer, a);
                BRepBndLib::Add(gkr_body_world(offset), b);
                base = a.SquareExtent();
                grown = b.SquareExtent();
            });
            side = (grown > base) == (slope > 0) ? -1 : 1;
            if (side < 0) {
                api_del_entity(offset);
                offset = nullptr;
            }
            if (err)
                break;
        }
        if (!offset && !api_offset_planar_wire(wire, d, unit(side), 2, offset).ok()) {
            err = GKR_SWEEP_FAILED; // the loop collapses before the path ends
            break;
        }
        err = gkr_guard([&] {
            const gp_Trsf motion = station_motion(stations.front(), stations[k], planar ? &plane_normal : nullptr);
            TopoDS_Shape placed = BRepBuilderAPI_Transform(gkr_body_world(offset), motion, Standard_True).Shape();
            TopExp_Explorer x(placed, TopAbs_WIRE);
            if (!x.More())
                return;
            // Every section runs the way the profile does, carried to its station.
            TopoDS_Wire section = TopoDS::Wire(x.Current());
            const gp_Vec want = gp_Vec(normal).Transformed(motion);
            if (wire_turn(section).Dot(want) * wire_turn(outer).Dot(gp_Vec(normal)) < 0)
                section.Reverse();
            out.push_back({section, stations[k]});
        });
        api_del_entity(offset);
    }
    api_del_entity(wire);
    if (!err && out.size() != stations.size())
        err = GKR_SWEEP_FAILED;
    return err;
}
} // namespace

outcome api_sweep_with_options(ENTITY* profile, ENTITY* path, const sweep_options* options, BODY*& new_body)
{
    new_body = nullptr;
    if (!profile || !path)
        return outcome(GKR_NULL_ARGUMENT);
    const path_sweep_options defaults;
    const sweep_options& opt = options ? *options : defaults;
    const auto* popt = dynamic_cast<const path_sweep_options*>(&opt);
    if (!popt)
        popt = &defaults;
    if (opt.get_two_sided())
        return outcome(GKR_NOT_SUPPORTED);
    const double draft = opt.get_draft_angle();
    if (!gkr_all_finite(draft) || std::fabs(draft) >= M_PI / 2)
        return outcome(GKR_BAD_ARGUMENT);
    if (popt->get_miter() < 0 || popt->get_miter() > 2)
        return outcome(GKR_BAD_ARGUMENT);
    const bool drafted = std::fabs(draft) > resnor;
    if (drafted && (popt->get_rigid() || !opt.get_solid()))
        return outcome(GKR_NOT_SUPPORTED); // a draft keeps the profile square to the path
    return gkr_api_block([&]() -> outcome {
        PathProfile p;
        if (int e = path_profile(profile, opt.get_solid(), p))
            return outcome(e);
        if (p.shape.IsNull())
            return outcome(GKR_SWEEP_FAILED);
        PathWire w;
        if (int e = path_wire(path, w))
            return outcome(e);
        double length = 0;
        if (int e = gkr_guard([&] {
                GProp_GProps g;
                BRepGProp::LinearProperties(w.wire, g);
                length = g.Mass();
            }))
            return outcome(e);
        if (!(length > resabs))
            return outcome(GKR_BAD_ARGUMENT);
        const bool rigid = popt->get_rigid();
        bool refused = false, faces_may_cross = true;
        if (int e = gkr_guard([&] {
                // Turned with the path, a profile reaching past the centre of curvature
                // folds the sweep over itself.
                if (!rigid && profile_reach(p, w) >= smallest_radius(w) - resabs)
                    refused = true;
                // A rigid profile does not turn with the path: it is always checked.
                faces_may_cross = rigid || path_may_meet_itself(w, profile_extent(p, w));
            }))
            return outcome(e);
        if (refused)
            return outcome(GKR_SWEEP_FAILED);
        if (opt.get_solid() && p.has_plane) {
            bool flat = false;
            if (int e = gkr_guard([&] { flat = moves_in_profile_plane(p, w, rigid); }))
                return outcome(e);
            if (flat)
                return outcome(GKR_EMPTY_RESULT);
        }
        // A rail in one plane turns the profile about that plane's normal (a fixed
        // binormal) while the path keeps across it; any other rail guides the profile
        // through an auxiliary spine beside the path.
        gp_Dir binormal;
        bool use_binormal = false;
        TopoDS_Wire guide;
        if (!rigid && popt->get_rail_law()) {
            bool planar = false;
            if (int e = gkr_guard([&] {
                    planar = rail_binormal(*popt->get_rail_law(), w, binormal) && binormal_across_path(binormal, w);
                }))
                return outcome(e);
            use_binormal = planar;
            if (!planar) {
                int err = 0;
                if (int e = gkr_guard([&] {
                        err = rail_spine(*popt->get_rail_law(), w, 0.25 * std::min(smallest_radius(w), length), guide);
                    }))
                    return outcome(e);
                if (err)
                    return outcome(err);
            }
        }
        // Drafted, the profile's outer loop is offset in its plane by the draft over the
        // distance along the path at each station (the path's plane turning it), and the
        // sweep passes through those sections: straight stretches are exact frusta.
        std::vector<std::pair<TopoDS_Wire, Station>> sections;
        if (drafted) {
            if (int d = draft_sections(p, w, draft, sections))
                return outcome(d);
        }
        // A face with holes: its outer loop and each hole are swept alike and the holes'
        // solids cut from the outer one (the pipe takes one loop per section).
        std::vector<TopoDS_Wire> holes;
        if (int e = gkr_guard([&] {
                if (p.shape.ShapeType() != TopAbs_FACE)
                    return;
                const TopoDS_Wire outer = BRepTools::OuterWire(TopoDS::Face(p.shape));
                for (TopoDS_Iterator it(p.shape); it.More(); it.Next())
                    if (it.Value().ShapeType() == TopAbs_WIRE && !it.Value().IsSame(outer))
                        holes.push_back(TopoDS::Wire(it.Value()));
            }))
            return outcome(e);
        if (!holes.empty() && drafted)
            return outcome(GKR_NOT_SUPPORTED); // the holes' offsets would run the other way: not built
        std::vector<std::unique_ptr<BRepOffsetAPI_MakePipeShell>> pipes; // the outer loop's first
        std::unique_ptr<BRepAlgoAPI_Cut> cut;
        TopoDS_Shape solid, first, last;
        bool done = false;
        int e = gkr_guard([&] {
            auto sweep = [&](const std::vector<TopoDS_Wire>& loops) -> BRepOffsetAPI_MakePipeShell* {
                pipes.push_back(std::make_unique<BRepOffsetAPI_MakePipeShell>(w.wire));
                BRepOffsetAPI_MakePipeShell& pipe = *pipes.back();
                if (rigid) {
                    pipe.SetMode(gp_Ax2(w.start, gp_Dir(w.start_dir)));
                } else if (!guide.IsNull()) {
                    pipe.SetMode(guide, Standard_False, BRepFill_NoContact);
                } else if (use_binormal) {
                    pipe.SetMode(binormal);
                } else {
                    pipe.SetMode(Standard_False); // corrected Frenet
                }
                static const BRepBuilderAPI_TransitionMode kinds[] = {
                    BRepBuilderAPI_Transformed, BRepBuilderAPI_RightCorner, BRepBuilderAPI_RoundCorner};
                pipe.SetTransitionMode(kinds[popt->get_miter()]);
                for (const TopoDS_Wire& loop : loops)
                    pipe.Add(loop, Standard_False, Standard_False);
                if (!pipe.IsReady())
                    return nullptr;
                pipe.Build();
                if (!pipe.IsDone())
                    return nullptr;
                if (opt.get_solid() && !pipe.MakeSolid())
                    return nullptr;
                return &pipe;
            };
            std::vector<TopoDS_Wire> outer;
            if (sections.empty())
                outer.push_back(p.shape.ShapeType() == TopAbs_FACE ? BRepTools::OuterWire(TopoDS::Face(p.shape))
                                                                   : TopoDS::Wire(p.shape));
            for (auto& [wire, st] : sections)
                outer.push_back(wire);
            BRepOffsetAPI_MakePipeShell* body = sweep(outer);
            if (!body)
                return;
            solid = body->Shape();
            if (!w.closed) {
                first = body->FirstShape();
                last = body->LastShape();
            }
            if (!holes.empty()) {
                TopTools_ListOfShape args, tools;
                args.Append(solid);
                for (const TopoDS_Wire& hole : holes) {
                    BRepOffsetAPI_MakePipeShell* inner = sweep({hole});
                    if (!inner)
                        return;
                    tools.Append(inner->Shape());
                }
                cut = std::make_unique<BRepAlgoAPI_Cut>();
                cut->SetArguments(args);
                cut->SetTools(tools);
                cut->SetNonDestructive(Standard_True);
                cut->Build();
                if (!cut->IsDone() || cut->HasErrors())
                    return;
                solid = cut->Shape();
                first = through_history(cut->History(), face_in(first));
                last = through_history(cut->History(), face_in(last));
            }
            done = true;
        });
        if (e)
            return outcome(e);
        if (!done)
            return outcome(GKR_SWEEP_FAILED);
        // A lateral face as the result holds it (after the holes' cut).
        std::function<TopoDS_Shape(const TopoDS_Shape&)> lateral = [&cut](const TopoDS_Shape& s) {
            return cut ? through_history(cut->History(), s) : s;
        };
        if (int b = bake_locations(solid, first, last, lateral))
            return outcome(b);
        if (opt.get_solid()) {
            if (int v = path_sweep_valid(solid, faces_may_cross))
                return outcome(v);
            // Only a profile without a plane is measured: a planar one was judged above.
            double vol = HUGE_VAL;
            if (!p.has_plane)
                if (int c = gkr_guard([&] {
                        GProp_GProps g;
                        BRepGProp::VolumeProperties(solid, g);
                        vol = std::fabs(g.Mass());
                    }))
                    return outcome(c);
            if (!(vol > resabs))
                return outcome(GKR_EMPTY_RESULT);
        } else if (int c = gkr_check(solid)) {
            return outcome(c == GKR_INVALID_RESULT ? GKR_SWEEP_FAILED : c);
        }
        BODY* result = gkr_make_body(solid);
        if (!result)
            return outcome(GKR_SWEEP_FAILED);
        option_header* anno = find_option("annotations");
        if (anno && anno->count() != 0) {
            int ae = gkr_guard([&] {
                for (auto& [pe, pcopy] : p.edges)
                    for (auto& pipe : pipes) {
                        TopTools_MapOfShape from_profile;
                        for (const TopoDS_Shape& f : pipe->Generated(pcopy))
                            if (f.ShapeType() == TopAbs_FACE)
                                from_profile.Add(f);
                        if (from_profile.IsEmpty())
                            continue;
                        for (auto& [se, scopy] : w.edges)
                            for (const TopoDS_Shape& f : pipe->Generated(scopy)) {
                                if (f.ShapeType() != TopAbs_FACE || !from_profile.Contains(f))
                                    continue;
                                if (ENTITY* face = gkr_entity_of(result, lateral(f)))
                                    gkr_annotate_by_kernel(face, gkr_kernel_edge_lat(pe, se));
                            }
                        break; // each profile edge is swept by one pipe
                    }
                if (opt.get_solid())
                    annotate_caps(result, face_in(first), face_in(last));
            });
            if (ae)
                return outcome(ae);
        }
        new_body = result;
        return outcome(0);
    });
}
