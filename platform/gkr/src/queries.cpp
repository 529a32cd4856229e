// Queries: entity lists, boxes, ray tests, containment, distance, mass properties.
#include "engine.h"
#include "integrable.h"
#include <gkr/api_point_tol.h>

#include <BRepBndLib.hxx>
#include <BRepBuilderAPI_NurbsConvert.hxx>
#include <BRepBuilderAPI_MakeVertex.hxx>
#include <BRepCheck_Analyzer.hxx>
#include <BRepClass3d_SolidClassifier.hxx>
#include <BRepClass_FaceClassifier.hxx>
#include <BRepExtrema_DistShapeShape.hxx>
#include <BRepGProp.hxx>
#include <BRepTools.hxx>
#include <BRep_Tool.hxx>
#include <Bnd_Box.hxx>
#include <GeomAbs_CurveType.hxx>
#include <GeomAdaptor_Curve.hxx>
#include <Geom_SweptSurface.hxx>
#include <GProp_GProps.hxx>
#include <GProp_PrincipalProps.hxx>
#include <IntCurvesFace_ShapeIntersector.hxx>
#include <TopExp.hxx>
#include <TopExp_Explorer.hxx>
#include <TopTools_IndexedMapOfShape.hxx>
#include <TopoDS.hxx>
#include <TopoDS_Edge.hxx>
#include <TopoDS_Face.hxx>
#include <TopoDS_Vertex.hxx>
#include <TopoDS_Wire.hxx>
#include <gp_Lin.hxx>
#include <gp_Trsf.hxx>

#include <gkr/api.h>
#include <gkr/loops.h>

#include <algorithm>
#include <cmath>

// Answers the shape in model space. A body is placed by gkr_body_world; another entity takes its
// own shape and the transform of the body that owns it. With no owner or no transform the shape
// comes back as stored.
TopoDS_Shape gkr_world_shape(const ENTITY* e, int* err) {
    if (auto* b = gkr_cast<BODY>(e))
        return gkr_body_world(b, err);
    // Cleared here because the early return below reports success without another call that could
    // set it.
    if (err) *err = 0;
    const TopoDS_Shape& s = gkr_shape(e);
    BODY* b = get_owning_body(const_cast<ENTITY*>(e));
    if (s.IsNull() || !b || !b->transform()) return s;
    return gkr_placed(s, *b->transform(), err);
}

bool gkr_holds_solid(const BODY* b)
{
    bool solid = false;
    // The guard's code is dropped: a failure leaves solid false, so the answer reads as no solid.
    gkr_guard([&] { solid = TopExp_Explorer(gkr_body_root(b), TopAbs_SOLID).More(); });
    return solid;
}

namespace {
position pos(const gp_Pnt& p) { return position(p.X(), p.Y(), p.Z()); }

// Gathers the entities that stand for sub-shapes of one type within e. The search goes down from
// e's shape, never up to its owners. An entity with no body or no shape adds nothing and still
// succeeds.
outcome collect(ENTITY* e, TopAbs_ShapeEnum type, ENTITY_LIST& list) {
    if (!e) return outcome(GKR_NULL_ARGUMENT);
    BODY* b = get_owning_body(e);
    const TopoDS_Shape& s = gkr_cast<BODY>(e) ? gkr_body_root(b) : gkr_shape(e);
    if (!b || s.IsNull()) return outcome();
    // The map holds a shape once whatever its orientation, so an edge shared by two faces is
    // listed once, though a plain walk would meet it twice. Its indices start at 1.
    TopTools_IndexedMapOfShape m;
    TopExp::MapShapes(s, type, m);
    for (int i = 1; i <= m.Extent(); ++i)
        if (ENTITY* x = gkr_entity_of(b, m(i))) list.add(x);
    return outcome();
}
box to_box(const Bnd_Box& bb) {
    // Bnd_Box::Get throws on a void box, and world_box calls this outside its guard, so the test
    // must come first.
    if (bb.IsVoid()) return box();
    double a, b, c, d, e, f;
    bb.Get(a, b, c, d, e, f);
    return box(position(a, b, c), position(d, e, f));
}
}  // namespace

outcome api_get_lumps(ENTITY* e, ENTITY_LIST& l) {
    if (auto* b = gkr_cast<BODY>(e)) {
        for (ENTITY* x : b->entities(GK_LUMP)) l.add(x);
        return outcome();
    }
    // Looks for solids inside e's own shape, so a face gets an empty list and not the lump it
    // belongs to.
    return collect(e, TopAbs_SOLID, l);
}
outcome api_get_shells(ENTITY* e, ENTITY_LIST& l) { return collect(e, TopAbs_SHELL, l); }
outcome api_get_faces(ENTITY* e, ENTITY_LIST& l) { return collect(e, TopAbs_FACE, l); }
outcome api_get_edges(ENTITY* e, ENTITY_LIST& l) { return collect(e, TopAbs_EDGE, l); }
outcome api_get_vertices(ENTITY* e, ENTITY_LIST& l) { return collect(e, TopAbs_VERTEX, l); }
namespace {
// Engine wires stand for both loops (in faces) and wires (free); keep the kind asked for.
template <class Kind>
outcome collect_wires_of_kind(ENTITY* e, ENTITY_LIST& l) {
    // The wires go to a scratch list first, so the caller's list gains just those of the wanted
    // kind. On a null entity the scratch list stays empty and the error from collect is passed on.
    ENTITY_LIST all;
    outcome r = collect(e, TopAbs_WIRE, all);
    for (ENTITY* x = all.first(); x; x = all.next())
        if (gkr_cast<Kind>(x))
            l.add(x);
    return r;
}
}  // namespace
outcome api_get_loops(ENTITY* e, ENTITY_LIST& l) { return collect_wires_of_kind<LOOP>(e, l); }
outcome api_get_wires(ENTITY* e, ENTITY_LIST& l) { return collect_wires_of_kind<WIRE>(e, l); }
// Coedges are reached in three ways: a coedge answers itself, an edge is matched against the
// coedges of its body, and anything else is asked for the chains it holds. Results are added to
// the list, which is not cleared.
outcome api_get_coedges(ENTITY* e, ENTITY_LIST& l) {
    if (!e) return outcome(GKR_NULL_ARGUMENT);
    if (auto* c = gkr_cast<COEDGE>(e)) {
        l.add(c);
        return outcome();
    }
    if (auto* ed = gkr_cast<EDGE>(e)) {
        // The match is on the edge pointer, so an edge used by two faces gives the coedge of each.
        // An edge without a body gives none.
        if (BODY* b = ed->body())
            for (ENTITY* c : b->entities(GK_COEDGE))
                if (static_cast<COEDGE*>(c)->edge() == ed) l.add(c);
        return outcome();
    }
    ENTITY_LIST owners;
    outcome r = collect(e, TopAbs_WIRE, owners);
    // A loop or wire passed in is itself a chain, so it is an owner in its own right.
    if (gkr_cast<gkr_coedge_chain>(e))
        owners.add(e);
    for (ENTITY* o = owners.first(); o; o = owners.next())
        if (auto* chain = gkr_cast<gkr_coedge_chain>(o))
            for (COEDGE* c : chain->coedges()) l.add(c);
    return r;
}
// These short forms drop the outcome: a null entity leaves the list as it was, with no sign of an
// error.
void get_all_faces(ENTITY* e, ENTITY_LIST& l) { api_get_faces(e, l); }
void get_all_edges(ENTITY* e, ENTITY_LIST& l) { api_get_edges(e, l); }
void get_all_vertices(ENTITY* e, ENTITY_LIST& l) { api_get_vertices(e, l); }
void get_all_coedges(ENTITY* e, ENTITY_LIST& l) { api_get_coedges(e, l); }
outcome api_q_edges_around_vertex(VERTEX* v, ENTITY_LIST& edges) {
    if (!v || !v->body()) return outcome(GKR_NULL_ARGUMENT);
    // A ready index of edges by vertex is used when there is one; otherwise the body's edges are
    // scanned.
    if (const std::vector<EDGE*>* at = gkr_edges_at_vertex(v)) {
        for (EDGE* e : *at)
            edges.add(e);
        return outcome();
    }
    for (ENTITY* x : v->body()->entities(GK_EDGE)) {
        auto* e = static_cast<EDGE*>(x);
        // One test covers both ends, so a closed edge that starts and ends at v is added once by
        // the scan.
        if (e->start() == v || e->end() == v) edges.add(e);
    }
    return outcome();
}
void get_all_surfaces(ENTITY* e, ENTITY_LIST& l) {
    ENTITY_LIST faces;
    api_get_faces(e, faces);
    for (ENTITY* f = faces.first(); f; f = faces.next())
        if (SURFACE* s = static_cast<FACE*>(f)->geometry()) l.add(s);
}
void get_all_curves(ENTITY* e, ENTITY_LIST& l) {
    ENTITY_LIST edges;
    api_get_edges(e, edges);
    for (ENTITY* x = edges.first(); x; x = edges.next())
        if (CURVE* c = static_cast<EDGE*>(x)->geometry()) l.add(c);
}
box get_body_box(BODY* b) { return b ? b->bound() : box(); }
namespace {
// No engine exception leaves a box query: a failure answers the empty box.
box world_box(const ENTITY* e) {
    Bnd_Box bb;
    TopoDS_Shape s = gkr_world_shape(e);
    // The two false flags make the box come from the exact geometry, without using a triangulation
    // or widening by the shape's tolerances.
    if (s.IsNull() || gkr_guard([&] { BRepBndLib::AddOptimal(s, bb, Standard_False, Standard_False); })) return box();
    return to_box(bb);
}
}  // namespace
box get_face_box(FACE* f) { return f ? world_box(f) : box(); }
box get_edge_box(EDGE* e) { return e ? world_box(e) : box(); }
outcome api_get_owner(ENTITY* e, ENTITY*& owner) {
    if (!e) return outcome(GKR_NULL_ARGUMENT);
    BODY* b = get_owning_body(e);
    // An entity that belongs to no body is its own owner, so a successful call does not give null.
    owner = b ? static_cast<ENTITY*>(b) : e;
    return outcome();
}

outcome api_ray_test_body(const position& root, const unit_vector& dir, double radius, int hits_wanted, BODY* body,
                          std::vector<ray_hit>& hits) {
    hits.clear();
    if (!body) return outcome(GKR_NULL_ARGUMENT);
    // A real unit vector has length 1, so the 0.5 test catches a zero one, from which gp_Dir
    // cannot be built.
    if (!gkr_all_finite(root, dir, radius) || dir.len() < 0.5) return outcome(GKR_BAD_ARGUMENT);
    const TopoDS_Shape& s = gkr_body_root(body);
    if (s.IsNull()) return outcome();
    // The ray goes into body coordinates; hits come back to model space.
    gp_Trsf to_world, to_local;
    // Without a transform both gp_Trsf values stay the identity, so the code below needs no
    // separate case.
    if (body->transform()) {
        to_world = gkr_trsf(*body->transform());
        to_local = to_world.Inverted();
    }
    double tol = std::max(radius, resabs);
    int e = gkr_guard([&] {
        gp_Pnt o(root.x(), root.y(), root.z());
        gp_Dir d(dir.x(), dir.y(), dir.z());
        o.Transform(to_local);
        d.Transform(to_local);
        IntCurvesFace_ShapeIntersector in;
        in.Load(s, tol);
        // The range starts at -tol, so a face the root lies on, or has just passed, still counts
        // as hit.
        in.Perform(gp_Lin(o, d), -tol, RealLast());
        if (!in.IsDone()) return;
        // Order matters below: each point is compared with the last kept hit alone, and the loop
        // may stop once hits_wanted is reached, which must leave the nearest ones.
        in.SortResult();
        TopTools_IndexedMapOfShape verts, edges;
        TopExp::MapShapes(s, TopAbs_VERTEX, verts);
        TopExp::MapShapes(s, TopAbs_EDGE, edges);
        for (int i = 1; i <= in.NbPnt(); ++i) {
            double t = in.WParameter(i);
            gp_Pnt p = in.Pnt(i);
            if (!hits.empty() && std::fabs(hits.back().param - t) <= tol) continue;  // one hit per place
            ENTITY* ent = gkr_entity_of(body, in.Face(i));
            if (in.State(i) == TopAbs_ON) {
                // On the boundary: the nearest vertex, else the nearest edge, within the radius.
                // A seam (an edge the face meets on both sides, as a cylinder's) bounds
                // nothing: a ray across it meets the face.
                ENTITY* best = nullptr;
                // Vertices come before edges, so a ray through a corner reports the vertex
                // although edges meet there too. The reach is ten times tol: a radius of 0.01, if
                // above resabs, accepts up to 0.1.
                for (int v = 1; v <= verts.Extent() && !best; ++v)
                    if (BRep_Tool::Pnt(TopoDS::Vertex(verts(v))).Distance(p) <= tol * 10) best = gkr_entity_of(body, verts(v));
                for (int k = 1; k <= edges.Extent() && !best; ++k) {
                    if (BRep_Tool::IsClosed(TopoDS::Edge(edges(k)), in.Face(i))) continue;
                    // The distance is taken to the bounded edge and not to its endless curve,
                    // hence the throwaway vertex.
                    BRepExtrema_DistShapeShape dd(edges(k), BRepBuilderAPI_MakeVertex(p).Vertex());
                    if (dd.IsDone() && dd.Value() <= tol * 10) best = gkr_entity_of(body, edges(k));
                }
                if (best) ent = best;
            }
            gp_Pnt w = p.Transformed(to_world);
            ray_hit h;
            h.entity = ent;
            // Measured again in model space because a transform may scale: at scale 2, a local
            // parameter of 3 becomes 6. The sign of t is kept for hits just behind the root.
            h.param = w.Distance(gp_Pnt(root.x(), root.y(), root.z())) * (t < 0 ? -1 : 1);
            h.pos = pos(w);
            hits.push_back(h);
            // Zero or a negative count means no limit.
            if (hits_wanted > 0 && (int)hits.size() >= hits_wanted) break;
        }
    });
    return outcome(e);
}

outcome api_point_in_face(const position& p, FACE* face, point_face_containment& r) {
    r = point_unknown_face;
    if (!face || gkr_shape(face).IsNull()) return outcome(GKR_NULL_ARGUMENT);
    if (!gkr_finite(p)) return outcome(GKR_BAD_ARGUMENT);
    int e = 0;
    // The face is moved to model space and the point stays as given, the reverse of the ray test,
    // which moves the ray into body coordinates.
    TopoDS_Shape f = gkr_world_shape(face, &e);
    if (e) return outcome(e);
    e = gkr_guard([&] {
        BRepClass_FaceClassifier fc(TopoDS::Face(f), gp_Pnt(p.x(), p.y(), p.z()), resabs);
        switch (fc.State()) {
        case TopAbs_IN: r = point_inside_face; break;
        case TopAbs_ON: r = point_boundary_face; break;
        case TopAbs_OUT: r = point_outside_face; break;
        default: r = point_unknown_face;
        }
    });
    return outcome(e);
}

outcome api_point_in_body(const position& p, BODY* body, point_containment& r) {
    return api_point_in_body(p, body, resabs, r);
}

outcome api_point_in_body(const position& p, BODY* body, double tol, point_containment& r) {
    r = point_unknown;
    if (!body) return outcome(GKR_NULL_ARGUMENT);
    // The tolerance must be above 0 and at most 1.
    if (!gkr_finite(p) || !std::isfinite(tol) || tol <= 0 || tol > 1.0) return outcome(GKR_BAD_ARGUMENT);
    int placed = 0;
    TopoDS_Shape s = gkr_body_world(body, &placed);
    if (placed) return outcome(placed);
    // An empty body has nothing to be inside of, so the point is outside. A body with a shape but
    // no solid, such as a sheet, answers unknown instead.
    if (s.IsNull()) {
        r = point_outside;
        return outcome();
    }
    int e = gkr_guard([&] {
        // Solids are classified one by one and the strongest answer wins: inside, then boundary,
        // then outside. A point inside one solid and on the skin of another is therefore inside.
        bool any = false, boundary = false, inside = false;
        for (TopExp_Explorer ex(s, TopAbs_SOLID); ex.More(); ex.Next()) {
            any = true;
            BRepClass3d_SolidClassifier sc(ex.Current(), gp_Pnt(p.x(), p.y(), p.z()), tol);
            if (sc.State() == TopAbs_IN) inside = true;
            else if (sc.State() == TopAbs_ON) boundary = true;
        }
        r = !any ? point_unknown : inside ? point_inside : boundary ? point_boundary : point_outside;
    });
    return outcome(e);
}

outcome api_entity_entity_distance(ENTITY* a, ENTITY* b, position& pa, position& pb, double& d) {
    if (!a || !b) return outcome(GKR_NULL_ARGUMENT);
    int ea = 0, eb = 0;
    TopoDS_Shape sa = gkr_world_shape(a, &ea), sb = gkr_world_shape(b, &eb);
    if (ea || eb) return outcome(ea ? ea : eb);
    // An APOINT is measured as a vertex built from its coordinates as they stand, in place of the
    // shape found above.
    if (auto* v = gkr_cast<APOINT>(a))
        sa = BRepBuilderAPI_MakeVertex(gp_Pnt(v->coords().x(), v->coords().y(), v->coords().z())).Vertex();
    if (auto* v = gkr_cast<APOINT>(b))
        sb = BRepBuilderAPI_MakeVertex(gp_Pnt(v->coords().x(), v->coords().y(), v->coords().z())).Vertex();
    if (sa.IsNull() || sb.IsNull()) return outcome(GKR_WRONG_TYPE);
    for (ENTITY* x : {a, b})
        if (auto* v = gkr_cast<APOINT>(x); v && !gkr_finite(v->coords()))
            return outcome(GKR_BAD_ARGUMENT);
    bool ok = false;
    int e = gkr_guard([&] {
        BRepExtrema_DistShapeShape dd(sa, sb);
        // With no solution the outputs keep the caller's values and ok stays false, which becomes
        // GKR_GEOMETRY_FAILED. Where several pairs of points are equally near, the first is
        // reported.
        if (!dd.IsDone() || dd.NbSolution() < 1) return;
        d = dd.Value();
        pa = pos(dd.PointOnShape1(1));
        pb = pos(dd.PointOnShape2(1));
        ok = true;
    });
    if (e) return outcome(e);
    return ok ? outcome() : outcome(GKR_GEOMETRY_FAILED);
}

// Gives the shape to hand to the integrators. One extruded or revolved face over a free-form curve
// is enough to convert the whole shape to NURBS; sweeps of lines or circles pass unchanged. It has
// no guard of its own, so call it inside gkr_guard, as the mass and area queries do.
TopoDS_Shape gkr_integrable(const TopoDS_Shape& s)
{
    for (TopExp_Explorer x(s, TopAbs_FACE); x.More(); x.Next()) {
        const Handle(Geom_SweptSurface) swept =
            Handle(Geom_SweptSurface)::DownCast(BRep_Tool::Surface(TopoDS::Face(x.Current())));
        if (swept.IsNull())
            continue;
        const GeomAbs_CurveType basis = GeomAdaptor_Curve(swept->BasisCurve()).GetType();
        if (basis == GeomAbs_BSplineCurve || basis == GeomAbs_BezierCurve || basis == GeomAbs_OtherCurve ||
            basis == GeomAbs_OffsetCurve) {
            // The true flag asks for a copy, so the body's own shape is left alone. If the
            // conversion does not finish, the original is integrated.
            BRepBuilderAPI_NurbsConvert converted(s, true);
            return converted.IsDone() ? converted.Shape() : s;
        }
    }
    return s;
}

int gkr_body_mass(BODY* body, double accy, mass_props& m)
{
    // Raised before the lookup, so that kept and new results go by the same accuracy: a request
    // for 0 is looked up, computed and stored as 1e-12.
    accy = std::max(accy, 1e-12);
    if (const mass_props* kept = gkr_kept_mass(body, accy)) {
        m = *kept;
        return 0;
    }
    int placed = 0;
    TopoDS_Shape s = gkr_body_world(body, &placed);
    if (placed)
        return placed;
    if (s.IsNull())
        return GKR_EMPTY_RESULT;
    // Filled apart from m, so a failure halfway neither reaches the caller nor gets kept.
    mass_props made;
    int e = gkr_guard([&] {
        GProp_GProps g;
        made.accuracy = BRepGProp::VolumeProperties(gkr_integrable(s), g, accy);
        // No density is applied, so the mass is the volume. The inertia matrix read below is
        // likewise for unit density, taken about the centre of mass.
        made.volume = g.Mass();
        made.centroid = pos(g.CentreOfMass());
        gp_Mat in = g.MatrixOfInertia();
        // gp_Mat counts from 1, so in(1, 1) goes to inertia[0][0].
        for (int r = 0; r < 3; ++r)
            for (int c = 0; c < 3; ++c)
                made.inertia[r][c] = in(r + 1, c + 1);
        GProp_PrincipalProps pp = g.PrincipalProperties();
        pp.Moments(made.principal_moments[0], made.principal_moments[1], made.principal_moments[2]);
        // The axes follow the order of the moments: principal_moments[i] belongs to
        // principal_axes[i].
        const gp_Vec a[3] = {pp.FirstAxisOfInertia(), pp.SecondAxisOfInertia(), pp.ThirdAxisOfInertia()};
        for (int i = 0; i < 3; ++i)
            made.principal_axes[i] = unit_vector(a[i].X(), a[i].Y(), a[i].Z());
    });
    if (e)
        return e;
    // The shapes are immutable: a body measured again before it changes answers the same.
    gkr_keep_mass(body, accy, made);
    m = made;
    return 0;
}

outcome api_body_mass_pr(BODY* body, mass_props& m, double accy)
{
    if (!body)
        return outcome(GKR_NULL_ARGUMENT);
    // Needed before the call: std::max in gkr_body_mass would let a NaN accuracy through, because
    // its comparison with 1e-12 is false.
    if (!gkr_finite(accy))
        return outcome(GKR_BAD_ARGUMENT);
    return outcome(gkr_body_mass(body, accy, m));
}

outcome api_ent_area(ENTITY* ent, double accy, double& area, double& est) {
    area = est = 0;
    if (!ent) return outcome(GKR_NULL_ARGUMENT);
    if (!gkr_finite(accy)) return outcome(GKR_BAD_ARGUMENT);
    int placed = 0;
    TopoDS_Shape s = gkr_world_shape(ent, &placed);
    if (placed) return outcome(placed);
    if (s.IsNull()) return outcome(GKR_WRONG_TYPE);
    int e = gkr_guard([&] {
        GProp_GProps g;
        // Sums the faces in ent's shape, so a body gives its whole skin and a face its own area.
        // The return value is the integrator's error estimate.
        est = BRepGProp::SurfaceProperties(gkr_integrable(s), g, std::max(accy, 1e-12));
        area = g.Mass();
    });
    return outcome(e);
}

outcome api_check_entity(ENTITY* e) {
    if (!e) return outcome(GKR_NULL_ARGUMENT);
    // The shape is checked in body coordinates; the body's transform plays no part.
    TopoDS_Shape s = gkr_cast<BODY>(e) ? gkr_body_root(static_cast<BODY*>(e)) : gkr_shape(e);
    return outcome(gkr_check(s));
}

// A body: itself, every entity of every kind and all their attributes. Any other entity:
// itself and its attributes.
void get_entity_scan(ENTITY* e, ENTITY_LIST& out) {
    if (!e) return;
    auto with_attribs = [&](ENTITY* x) {
        out.add(x);
        // Attributes follow their owner directly in the list.
        for (ATTRIB* a = x->attrib(); a; a = a->next()) out.add(a);
    };
    with_attribs(e);
    if (auto* b = gkr_cast<BODY>(e))
        for (int k = 0; k < GK_COUNT; ++k)
            for (ENTITY* x : b->entities((gkr_kind)k)) with_attribs(x);
}

outcome api_loop_external(LOOP* loop, logical* external)
{
    if (loop == nullptr || external == nullptr || loop->face() == nullptr)
        return outcome(GKR_NULL_ARGUMENT);
    *external = 0;
    // Both shapes are taken as stored, not in model space. IsSame ignores orientation but compares
    // location, so placing just one of them would make the outer wire look different.
    const TopoDS_Shape& face = gkr_shape(loop->face());
    const TopoDS_Shape& wire = gkr_shape(loop);
    if (face.IsNull() || wire.IsNull() || face.ShapeType() != TopAbs_FACE)
        return outcome(GKR_NULL_ARGUMENT);
    return outcome(gkr_guard([&] { *external = BRepTools::OuterWire(TopoDS::Face(face)).IsSame(wire) ? 1 : 0; }));
}
