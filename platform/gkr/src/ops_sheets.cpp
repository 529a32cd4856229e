// Sheets made from faces and wires, face reversal and face merging, copies and moves
// of single entities, and edge-edge crossings.
#include "engine.h"

#include <BRepAdaptor_Surface.hxx>
#include <BRepBuilderAPI_Copy.hxx>
#include <BRepTools_History.hxx>
#include <TopoDS_Iterator.hxx>
#include <BRep_Builder.hxx>
#include <ShapeUpgrade_UnifySameDomain.hxx>

#include "no_merge_keep.h"
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedDataMapOfShapeListOfShape.hxx>
#include <TopTools_MapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Compound.hxx>
#include <TopoDS_Shell.hxx>
#include <gp_Pln.hxx>

#include <gkr/api.h>
#include <gkr/intersect.h>
#include <gkr/sheets.h>

namespace {
// A kind missing from the switch comes out as GeomAbs_OtherSurface, which unify reads as "no such
// kind" and refuses when the caller asked for one kind.
GeomAbs_SurfaceType engine_type(int t) {
    switch (t) {
    case plane_type: return GeomAbs_Plane;
    case cone_type: return GeomAbs_Cone;  // cylinders are cones here
    case sphere_type: return GeomAbs_Sphere;
    case torus_type: return GeomAbs_Torus;
    default: return GeomAbs_OtherSurface;
    }
}

// Merges faces on one surface; with a kind given, only faces of that kind, the edges
// between any other faces staying.
outcome unify(BODY* body, int surface_type, bool any_kind) {
    if (!body) return outcome(GKR_NULL_ARGUMENT);
    if (body->is_deleted()) return outcome(GKR_BAD_ARGUMENT);
    GeomAbs_SurfaceType want = engine_type(surface_type);
    // The mapped kind counts only when one was asked for: api_clean_body passes 0 with any_kind
    // set, and whatever 0 maps to is then ignored.
    if (!any_kind && want == GeomAbs_OtherSurface) return outcome(GKR_BAD_ARGUMENT);
    return gkr_api_block([&]() -> outcome {
        const TopoDS_Shape& root = gkr_body_root(body);
        if (root.IsNull()) return outcome(GKR_NULL_ARGUMENT);
        TopoDS_Shape result;
        Handle(BRepTools_History) hist;
        // The shape and the history handle are declared outside the guard because the unifier dies
        // with the lambda, while both are still needed for the body update.
        int e = gkr_guard([&] {
            // The flags turn on merging of edges as well as faces and leave B-spline joining off,
            // so chains of edges on one curve can merge too.
            ShapeUpgrade_UnifySameDomain usd(root, Standard_True, Standard_True, Standard_False);
            // Edges split on purpose stay.
            TopTools_MapOfShape keep;
            gkr_no_merge_edges(body, keep);
            if (!any_kind) {
                TopTools_IndexedDataMapOfShapeListOfShape edge_faces;
                // An edge is kept as soon as one face next to it is of another kind. Asked for
                // cones, the edge between a cylinder and a plane stays, while an edge between two
                // cylinder faces is left free to merge.
                TopExp::MapShapesAndAncestors(root, TopAbs_EDGE, TopAbs_FACE, edge_faces);
                for (int i = 1; i <= edge_faces.Extent(); ++i)
                    for (const TopoDS_Shape& f : edge_faces(i)) {
                        GeomAbs_SurfaceType t = BRepAdaptor_Surface(TopoDS::Face(f)).GetType();
                        // The engine tells cylinders from cones but the wanted kind does not.
                        // Without this fold a request for cone_type would keep the edges of every
                        // cylinder face.
                        if (t == GeomAbs_Cylinder) t = GeomAbs_Cone;
                        if (t != want) {
                            keep.Add(edge_faces.FindKey(i));
                            break;
                        }
                    }
            }
            // The kept shapes must be handed over before Build, which does the merging.
            usd.KeepShapes(keep);
            usd.Build();
            result = usd.Shape();
            hist = usd.History();
        });
        if (e) return outcome(e);
        // The result is checked before the body is touched, so a bad merge returns its code
        // without reaching the update.
        if (int c = gkr_check(result)) return outcome(c);
        return outcome(gkr_update_body(body, result, hist.get(), {body}, GKR_MODIFY));
    });
}

// A copy of the shape's structure in which the face runs the other way.
TopoDS_Shape with_face_reversed(const TopoDS_Shape& s, const TopoDS_Shape& face) {
    // IsSame disregards orientation, so the face is matched whichever way its parent uses it.
    if (s.IsSame(face)) return s.Reversed();
    // Shape types are numbered from compound down to vertex, so this stops at other faces and
    // anything smaller. They are returned as they are, not copied, which keeps edges shared
    // between the turned face and its neighbours.
    if (s.ShapeType() >= TopAbs_FACE) return s;
    TopoDS_Shape copy = s.EmptyCopied();
    BRep_Builder bb;
    // Both flags are off so that children come with their own orientation and location. The empty
    // copy already carries the parent's, and accumulating them here would apply them twice.
    for (TopoDS_Iterator it(s, Standard_False, Standard_False); it.More(); it.Next())
        bb.Add(copy, with_face_reversed(it.Value(), face));
    return copy;
}

// The body a face, wire or edge stands for when it is all that body holds.
BODY* sole_owner(ENTITY* e) {
    auto* t = gkr_cast<gkr_topology>(e);
    BODY* b = t ? t->body() : nullptr;
    if (!b) return nullptr;
    if (gkr_cast<FACE>(e))
        return b->entities(GK_FACE).size() == 1 && b->entities(GK_WIRE).empty() ? b : nullptr;
    if (gkr_cast<WIRE>(e))
        return b->entities(GK_WIRE).size() == 1 && b->entities(GK_FACE).empty() ? b : nullptr;
    // Wires are not counted here, unlike for a face, since a lone edge may well sit in a wire; a
    // single face is enough to rule it out.
    if (gkr_cast<EDGE>(e))
        return b->entities(GK_EDGE).size() == 1 && b->entities(GK_FACE).empty() ? b : nullptr;
    return nullptr;
}
} // namespace

// The faces are copied at their world positions, so the new body shares no shapes with the source
// bodies. One face becomes the root by itself, several go into a shell, and sheet stays null on
// failure.
outcome api_sheet_from_ff(int n, FACE* faces[], BODY*& sheet) {
    sheet = nullptr;
    if (!faces || n < 1) return outcome(GKR_NULL_ARGUMENT);
    for (int i = 0; i < n; ++i)
        if (!faces[i] || faces[i]->is_deleted() || gkr_shape(faces[i]).IsNull()) return outcome(GKR_NULL_ARGUMENT);
    return gkr_api_block([&]() -> outcome {
        TopoDS_Shape root;
        int err = 0;
        int e = gkr_guard([&] {
            BRep_Builder bb;
            TopoDS_Compound placed;
            bb.MakeCompound(placed);
            for (int i = 0; i < n && !err; ++i) bb.Add(placed, gkr_world_shape(faces[i], &err));
            if (err) return;
            // One copy of them all, so that the edges the faces share stay shared.
            TopoDS_Shape copy = BRepBuilderAPI_Copy(placed).Shape();
            if (n == 1) {
                root = TopExp_Explorer(copy, TopAbs_FACE).Current();
                return;
            }
            TopoDS_Shell shell;
            bb.MakeShell(shell);
            // Faces are only collected here, not sewn: two that touch along separate edges stay
            // unconnected in this shell.
            for (TopExp_Explorer x(copy, TopAbs_FACE); x.More(); x.Next()) bb.Add(shell, x.Current());
            root = shell;
        });
        if (e || err) return outcome(e ? e : err);
        sheet = gkr_make_body(root);
        return outcome(sheet ? 0 : GKR_GEOMETRY_FAILED);
    });
}

// The wire's own body is turned into the sheet, so it must hold that one wire and no faces. A null
// surface accepts whatever face the cover gives; otherwise only a plane is allowed.
outcome api_cover_wire(WIRE* wire, const surface* on, FACE*& face) {
    face = nullptr;
    if (!wire || !wire->body()) return outcome(GKR_NULL_ARGUMENT);
    BODY* body = wire->body();
    if (body->entities(GK_WIRE).size() != 1 || !body->entities(GK_FACE).empty()) return outcome(GKR_NOT_SUPPORTED);
    if (on && on->type() != plane_type) return outcome(GKR_NOT_SUPPORTED);
    return gkr_api_block([&]() -> outcome {
        TopoDS_Shape sheet;
        int err = 0;
        if (int e = gkr_guard([&] { sheet = gkr_cover({TopoDS::Wire(gkr_shape(wire))}, err); })) return outcome(e);
        if (err) return outcome(err);
        TopoDS_Shape f;
        int e = gkr_guard([&] {
            TopExp_Explorer x(sheet, TopAbs_FACE);
            if (!x.More()) return;
            f = x.Current();
            x.Next();
            if (x.More()) f.Nullify();  // a wire bounds one region
        });
        if (e) return outcome(e);
        if (f.IsNull()) return outcome(GKR_COVER_FAILED);
        if (on) {
            // The wire must lie in the plane given; the face takes the plane's normal.
            const auto& p = static_cast<const plane&>(*on);
            bool inside = false, flip = false;
            int g = gkr_guard([&] {
                BRepAdaptor_Surface sa(TopoDS::Face(f));
                gp_Pln pl = sa.Plane();
                gp_Dir n = pl.Axis().Direction();
                // The plane's axis knows nothing of the face's orientation flag, so a reversed
                // face needs its normal negated before the comparison.
                if (f.Orientation() == TopAbs_REVERSED) n.Reverse();
                gp_Dir want(p.normal.x(), p.normal.y(), p.normal.z());
                double d = std::fabs(n.Dot(want));
                // Directions must be parallel either way round, and the given root point must lie
                // in the cover's plane. A parallel plane 1 unit off gives d = 1 but distance 1,
                // and fails; an opposite normal gives a dot product of -1, passes, and sets flip.
                inside = d > 1 - resnor && pl.Distance(gp_Pnt(p.root_point.x(), p.root_point.y(), p.root_point.z())) <= resabs;
                flip = n.Dot(want) < 0;
            });
            if (g) return outcome(g);
            if (!inside) return outcome(GKR_COVER_FAILED);
            if (flip) f.Reverse();
        }
        if (int c = gkr_check(f)) return outcome(c == GKR_INVALID_RESULT ? GKR_COVER_FAILED : c);
        if (int u = gkr_update_body(body, f, nullptr, {body}, GKR_MODIFY)) return outcome(u);
        // The face is looked up only after the update, because until then the body still held just
        // a wire.
        face = body->entities(GK_FACE).empty() ? nullptr : static_cast<FACE*>(body->entities(GK_FACE)[0]);
        return outcome(face ? 0 : GKR_COVER_FAILED);
    });
}

outcome api_reverse_face(FACE* face) {
    if (!face || !face->body()) return outcome(GKR_NULL_ARGUMENT);
    BODY* body = face->body();
    if (gkr_holds_solid(body))
        return outcome(GKR_NOT_SUPPORTED); // a solid would turn inside out
    return gkr_api_block([&]() -> outcome {
        TopoDS_Shape result;
        // Only the shapes above the face are rebuilt; the rest of the body is reused.
        int e = gkr_guard([&] { result = with_face_reversed(gkr_body_root(body), gkr_shape(face)); });
        if (e) return outcome(e);
        return outcome(gkr_update_body(body, result, nullptr, {body}, GKR_MODIFY));
    });
}

outcome api_merge_faces(BODY* body, int surface_type) { return unify(body, surface_type, false); }
outcome api_clean_body(BODY* body) { return unify(body, 0, true); }

// A copied face, edge or wire lives in a new body of its own, which the caller reaches through the
// returned entity. Topology is tried first, and the generic copy serves the remaining kinds.
outcome api_copy_entity(ENTITY* from, ENTITY*& copy) {
    copy = nullptr;
    if (!from) return outcome(GKR_NULL_ARGUMENT);
    if (from->is_deleted()) return outcome(GKR_BAD_ARGUMENT);
    if (auto* b = gkr_cast<BODY>(from)) {
        BODY* c = nullptr;
        outcome r = api_copy_body(b, c);
        copy = c;
        return r;
    }
    if (auto* f = gkr_cast<FACE>(from)) {
        FACE* one[1] = {f};
        BODY* s = nullptr;
        outcome r = api_sheet_from_ff(1, one, s);
        if (r.ok()) copy = s->entities(GK_FACE)[0];
        return r;
    }
    if (auto* e = gkr_cast<EDGE>(from)) {
        EDGE* one[1] = {e};
        BODY* w = nullptr;
        outcome r = api_make_ewire(1, one, w);
        if (r.ok()) copy = w->entities(GK_EDGE)[0];
        return r;
    }
    if (auto* w = gkr_cast<WIRE>(from)) {
        if (!w->body()) return outcome(GKR_NULL_ARGUMENT);
        return gkr_api_block([&]() -> outcome {
            TopoDS_Shape s;
            int err = 0;
            // The world shape is copied, so the new wire lies where the original stands even if
            // its body carries a transform.
            if (int e = gkr_guard([&] { s = BRepBuilderAPI_Copy(gkr_world_shape(w, &err)).Shape(); })) return outcome(e);
            if (err) return outcome(err);
            BODY* b = gkr_make_body(s);
            if (!b || b->entities(GK_WIRE).empty()) return outcome(GKR_GEOMETRY_FAILED);
            copy = b->entities(GK_WIRE)[0];
            return outcome(0);
        });
    }
    if (ENTITY* p = copy_entity_from_entity(from)) {
        copy = p;
        return outcome(0);
    }
    return outcome(GKR_NOT_SUPPORTED);
}

outcome api_transform_entity(ENTITY* e, const transf& t) {
    if (!e) return outcome(GKR_NULL_ARGUMENT);
    if (!gkr_finite(t)) return outcome(GKR_BAD_ARGUMENT);
    if (gkr_cast<BODY>(e))
        return api_apply_transf(e, t);
    // Moving the whole body is the same as moving the entity when nothing else is in it. A face of
    // a box fails this, being one of six.
    if (BODY* b = sole_owner(e)) return api_apply_transf(b, t);
    return outcome(GKR_NOT_SUPPORTED);  // a part of a body cannot move alone
}

outcome api_inter_ed_ed(EDGE* a, EDGE* b, std::vector<position>& points) {
    // Clearing comes before the checks, so points from an earlier call do not survive a refused
    // one.
    points.clear();
    if (!a || !b) return outcome(GKR_NULL_ARGUMENT);
    return sg_inter_ed_ed(a, b, points);
}
