// Operations checked against closed-form volumes, areas and known geometry.
#include <gtest/gtest.h>

#include <gkr/api.h>
#include <gkr/savres.h>

#include <cmath>
#include <vector>

namespace {
double volume(BODY* b) {
    mass_props m;
    EXPECT_TRUE(api_body_mass_pr(b, m).ok());
    return m.volume;
}
int count(ENTITY* e, outcome (*f)(ENTITY*, ENTITY_LIST&)) {
    ENTITY_LIST l;
    f(e, l);
    return l.iteration_count();
}
BODY* moved(BODY* b, double x, double y, double z) {
    api_apply_transf(b, translate_transf(vector(x, y, z)));
    api_change_body_trans(b, nullptr);
    return b;
}
// Rectangle profile [x0,x1]x[y0,y1] at z = 0 as a wire body.
BODY* rect(double x0, double y0, double x1, double y1) {
    position p[5] = {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}, {x0, y0, 0}};
    BODY* w = nullptr;
    EXPECT_TRUE(api_make_wire(nullptr, 5, p, w).ok());
    return w;
}
}  // namespace

TEST(GkrOperations, PrimitivesHaveTheirFormulaVolumes) {
    struct Case {
        const char* name;
        outcome (*make)(BODY*&);
        double vol;
        int faces;
    } cases[] = {
        {"cuboid", [](BODY*& b) { return api_make_cuboid(2, 3, 4, b); }, 24.0, 6},
        {"cylinder", [](BODY*& b) { return api_make_frustum(5, 2, 2, 2, b); }, M_PI * 4 * 5, 3},
        {"frustum", [](BODY*& b) { return api_make_frustum(3, 2, 2, 1, b); }, M_PI * 3 / 3 * (4 + 2 + 1), 3},
        {"sphere", [](BODY*& b) { return api_make_sphere(2, b); }, 4.0 / 3 * M_PI * 8, 1},
        {"torus", [](BODY*& b) { return api_make_torus(5, 1, b); }, 2 * M_PI * M_PI * 5, 1},
    };
    for (auto& c : cases) {
        BODY* b = nullptr;
        ASSERT_TRUE(c.make(b).ok()) << c.name;
        EXPECT_NEAR(volume(b), c.vol, 1e-6 * c.vol) << c.name;
        EXPECT_EQ(count(b, api_get_faces), c.faces) << c.name;
        api_del_entity(b);
    }
    BODY* b = nullptr;
    EXPECT_EQ(api_make_cuboid(0, 1, 1, b).error_number(), GKR_BAD_ARGUMENT);
    EXPECT_EQ(api_make_torus(1, 2, b).error_number(), GKR_BAD_ARGUMENT);
    EXPECT_EQ(b, nullptr);
}

TEST(GkrOperations, BooleansMatchFormulasAndConsumeTheTool) {
    // 10 cube minus a cylinder r=2 through it, then unite and intersect with blocks
    BODY *blank = nullptr, *cyl = nullptr;
    ASSERT_TRUE(api_make_cuboid(10, 10, 10, blank).ok());
    ASSERT_TRUE(api_make_frustum(20, 2, 2, 2, cyl).ok());
    moved(cyl, 0, 0, -10);
    ASSERT_TRUE(api_subtract(cyl, blank).ok());
    EXPECT_TRUE(cyl->is_deleted());
    EXPECT_NEAR(volume(blank), 1000 - M_PI * 4 * 10, 1e-6);
    EXPECT_EQ(count(blank, api_get_faces), 7);

    BODY* side = nullptr;
    ASSERT_TRUE(api_make_cuboid(10, 10, 10, side).ok());
    moved(side, 10, 0, 0);
    ASSERT_TRUE(api_unite(side, blank).ok());
    EXPECT_NEAR(volume(blank), 2000 - M_PI * 40, 1e-6);

    BODY* half = nullptr;
    ASSERT_TRUE(api_make_cuboid(40, 40, 5, half).ok());
    moved(half, 0, 0, 2.5);
    ASSERT_TRUE(api_intersect(half, blank).ok());
    EXPECT_NEAR(volume(blank), 1000 - M_PI * 20, 1e-6);

    // disjoint union: one body, two lumps
    BODY *a = nullptr, *far = nullptr;
    api_make_cuboid(1, 1, 1, a);
    api_make_cuboid(1, 1, 1, far);
    moved(far, 5, 0, 0);
    ASSERT_TRUE(api_unite(far, a).ok());
    EXPECT_EQ(count(a, api_get_lumps), 2);
    EXPECT_NEAR(volume(a), 2, 1e-9);
    EXPECT_EQ(api_unite(a, a).error_number(), GKR_BAD_ARGUMENT);

    // a moved blank keeps its transform; the tool is brought into its coordinates
    BODY *m = nullptr, *cut = nullptr;
    api_make_cuboid(4, 4, 4, m);
    api_apply_transf(m, rotate_transf(M_PI / 2, vector(0, 0, 1)) * translate_transf(vector(100, 0, 0)));
    api_make_cuboid(4, 4, 2, cut);
    api_apply_transf(cut, translate_transf(vector(100, 0, 1)));  // removes the top half
    ASSERT_TRUE(api_subtract(cut, m).ok());
    ASSERT_NE(m->transform(), nullptr);
    EXPECT_NEAR(m->transform()->translation().x(), 100, 1e-12);
    EXPECT_NEAR(volume(m), 32, 1e-9);
    box mb = get_body_box(m);
    EXPECT_NEAR(mb.high().z(), 0, 1e-9);
    EXPECT_NEAR(mb.low().x(), 98, 1e-9);
    api_del_entity(m);
    EXPECT_EQ(api_unite(nullptr, a).error_number(), GKR_NULL_ARGUMENT);
    api_del_entity(a);
    api_del_entity(blank);
}

TEST(GkrOperations, ExtrudeAndRevolveVolumesAndNaming) {
    // 4x2 rectangle with a 1x1 hole, extruded 3: (8-1)*3
    BODY* outer = rect(0, 0, 4, 2);
    BODY* hole = rect(1, 0.5, 2, 1.5);
    ASSERT_TRUE(api_combine_body(hole, outer).ok());
    ASSERT_TRUE(api_cover_wires(outer).ok());
    EXPECT_EQ(count(outer, api_get_faces), 1);
    EXPECT_EQ(count(outer, api_get_loops), 2);
    BODY* solid = nullptr;
    sweep_naming n;
    ASSERT_TRUE(api_extrude_profile(outer, vector(0, 0, 3), 0, solid, &n).ok());
    EXPECT_NEAR(volume(solid), 21, 1e-9);
    EXPECT_EQ(n.lateral.size(), 8u);
    ASSERT_NE(n.start_cap, nullptr);
    ASSERT_NE(n.end_cap, nullptr);
    EXPECT_NEAR(n.end_cap->bound().low().z(), 3, 1e-9);
    for (auto& [edge, face] : n.lateral) {
        // each lateral face stands on its profile edge
        box fb = face->bound();
        EXPECT_TRUE(fb >> edge->mid_pos());
        EXPECT_NEAR(fb.high().z() - fb.low().z(), 3, 1e-9);
    }
    // the profile is untouched
    EXPECT_EQ(count(outer, api_get_faces), 1);

    // tapered: a 4x4 square, height 1, 45 degrees inward: a frustum of a pyramid 4x4 -> 2x2
    BODY* sq = rect(-2, -2, 2, 2);
    BODY* taper = nullptr;
    sweep_naming tn;
    ASSERT_TRUE(api_extrude_profile(sq, vector(0, 0, 1), M_PI / 4, taper, &tn).ok());
    EXPECT_NEAR(volume(taper), (16 + 4 + std::sqrt(16.0 * 4)) / 3, 1e-6);
    EXPECT_EQ(tn.lateral.size(), 4u);
    // tapered with holes: a 4x4 square with a centred round hole r = 0.5, height 1, 30 degrees
    // inward; the outer pyramid frustum shrinks by t = tan(30) per side, the hole's cone grows
    // by as much
    BODY* sqh = rect(-2, -2, 2, 2);
    EDGE* circle = nullptr;
    ASSERT_TRUE(api_curve_arc(position(0, 0, 0), 0.5, 0, 2 * M_PI, circle).ok());
    BODY* sh = nullptr;
    ASSERT_TRUE(api_make_ewire(1, &circle, sh).ok());
    api_del_entity(circle);
    ASSERT_TRUE(api_combine_body(sh, sqh).ok());
    ASSERT_TRUE(api_cover_wires(sqh).ok());
    BODY* taperh = nullptr;
    sweep_naming hn;
    ASSERT_TRUE(api_extrude_profile(sqh, vector(0, 0, 1), M_PI / 6, taperh, &hn).ok());
    double t = std::tan(M_PI / 6);
    auto frustum = [](double a, double b) { return (a * a + b * b + a * b) / 3; };  // square frustum, height 1
    double cone = M_PI / 3 * (0.25 + 0.5 * (0.5 + t) + (0.5 + t) * (0.5 + t));
    EXPECT_NEAR(volume(taperh), frustum(4, 4 - 2 * t) - cone, 1e-6);
    EXPECT_EQ(hn.lateral.size(), 5u);
    ASSERT_NE(hn.end_cap, nullptr);
    EXPECT_EQ(hn.end_cap->loop()->next() != nullptr, true);  // the top keeps its hole
    // a path off the profile's normal cannot be tapered
    BODY* bad = nullptr;
    EXPECT_EQ(api_extrude_profile(sq, vector(1, 0, 1), 0.1, bad).error_number(), GKR_SWEEP_FAILED);
    EXPECT_EQ(bad, nullptr);

    // revolve a 1x2 rectangle at distance 2..3 from the z axis by 90 degrees: quarter annulus
    BODY* r = rect(2, 0, 3, 2);
    BODY* ring = nullptr;
    sweep_naming rn;
    ASSERT_TRUE(api_revolve_profile(r, position(0, 0, 0), vector(0, 1, 0), M_PI / 2, ring, &rn).ok());
    EXPECT_NEAR(volume(ring), M_PI * (9 - 4) * 2 / 4, 1e-6);
    EXPECT_EQ(rn.lateral.size(), 4u);
    EXPECT_NE(rn.start_cap, nullptr);
    BODY* full = nullptr;
    ASSERT_TRUE(api_revolve_profile(r, position(0, 0, 0), vector(0, 1, 0), 2 * M_PI, full).ok());
    EXPECT_NEAR(volume(full), M_PI * 5 * 2, 1e-6);
    for (BODY* x : {outer, solid, sq, taper, sqh, taperh, r, ring, full}) api_del_entity(x);
}

namespace {
// Every planar face's plane holds the face's vertices, every edge's curve its end points.
void expect_geometry_where_the_shapes_lie(BODY* b, const char* what)
{
    SCOPED_TRACE(what);
    int planes = 0;
    for (ENTITY* e : b->entities(GK_FACE)) {
        auto* f = static_cast<FACE*>(e);
        ASSERT_NE(f->geometry(), nullptr);
        if (f->geometry()->equation().type() != plane_type)
            continue;
        ++planes;
        const auto& pl = static_cast<const plane&>(f->geometry()->equation());
        ENTITY_LIST vs;
        api_get_vertices(f, vs);
        for (ENTITY* v = vs.first(); v; v = vs.next())
            EXPECT_NEAR((static_cast<VERTEX*>(v)->coords() - pl.root_point) % pl.normal, 0, 1e-9) << "face " << planes;
    }
    EXPECT_GT(planes, 0);
    for (ENTITY* e : b->entities(GK_EDGE)) {
        auto* ed = static_cast<EDGE*>(e);
        if (!ed->geometry())
            continue;
        for (VERTEX* v : {ed->start(), ed->end()}) {
            position foot;
            ed->geometry()->equation().point_perp(v->coords(), foot);
            EXPECT_LT((foot - v->coords()).len(), 1e-9);
        }
    }
}
} // namespace

// A sweep's far cap is the profile moved: its plane and its edges' curves read back at
// the cap, also after a boolean that keeps the cap and after a save and restore.
TEST(GkrOperations, ASweepsFarCapAndItsEdgesReadBackWhereTheyLie)
{
    BODY* p = rect(0, 0, 2, 1);
    ASSERT_TRUE(api_cover_wires(p).ok());
    BODY* prism = nullptr;
    sweep_naming n;
    ASSERT_TRUE(api_extrude_profile(p, vector(0, 0, 3), 0, prism, &n).ok());
    ASSERT_NE(n.end_cap, nullptr);
    const auto& top = static_cast<const plane&>(n.end_cap->geometry()->equation());
    EXPECT_NEAR(top.root_point.z(), 3, 1e-9);
    EXPECT_NE(n.end_cap->geometry(), n.start_cap->geometry());
    expect_geometry_where_the_shapes_lie(prism, "extrusion");
    BODY* ring = nullptr;
    ASSERT_TRUE(api_revolve_profile(p, position(0, -1, 0), vector(1, 0, 0), M_PI / 2, ring).ok());
    expect_geometry_where_the_shapes_lie(ring, "revolution");

    // A box beside the prism, united with it: the cap survives whole.
    BODY* side = nullptr;
    ASSERT_TRUE(api_make_cuboid(1, 1, 1, side).ok());
    moved(side, 5, 0, 0);
    ASSERT_TRUE(api_unite(side, prism).ok());
    expect_geometry_where_the_shapes_lie(prism, "united");
    ENTITY_LIST out, in;
    out.add(prism);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(api_save_entity_list(bytes, out).ok());
    ASSERT_TRUE(api_restore_entity_list(bytes.data(), bytes.size(), in).ok());
    ASSERT_EQ(in.iteration_count(), 1);
    expect_geometry_where_the_shapes_lie(static_cast<BODY*>(in[0]), "restored");
    for (BODY* x : {p, prism, ring, static_cast<BODY*>(in[0])})
        api_del_entity(x);
}

// A drafted extrusion is a frustum with flat sides and sharp corners whichever way the
// taper goes; a square hole tapers the other way from the outer boundary, as sharp. Each
// side is named after its profile edge, and the caps stay separate faces. The profile is
// swept up and down (the path against the profile's normal tapers just the same).
TEST(GkrOperations, DraftedExtrusionsKeepSharpCornersBothWays)
{
    const double a = 10 * M_PI / 180, t = 10 * std::tan(a);
    auto frustum = [](double s0, double s1) { return 10.0 / 3 * (s0 * s0 + s1 * s1 + s0 * s1); };
    struct Case {
        const char* name;
        bool hole;
        double draft, vol;
        int faces, sides;
    } const cases[] = {
        {"inward", false, a, frustum(20, 20 - 2 * t), 6, 4},   // 3336.1470
        {"outward", false, -a, frustum(20, 20 + 2 * t), 6, 4}, // 4746.7629
        {"inward, hole grows", true, a, frustum(20, 20 - 2 * t) - frustum(10, 10 + 2 * t), 10, 8},
        {"outward, hole shrinks", true, -a, frustum(20, 20 + 2 * t) - frustum(10, 10 - 2 * t), 10, 8},
    };
    for (const Case& c : cases)
        for (double up : {10.0, -10.0}) {
            SCOPED_TRACE(std::string(c.name) + (up > 0 ? " up" : " down"));
            BODY* profile = rect(0, 0, 20, 20);
            if (c.hole)
                ASSERT_TRUE(api_combine_body(rect(5, 5, 15, 15), profile).ok());
            ASSERT_TRUE(api_cover_wires(profile).ok());
            BODY* made = nullptr;
            sweep_naming n;
            ASSERT_TRUE(api_extrude_profile(profile, vector(0, 0, up), c.draft, made, &n).ok());
            EXPECT_NEAR(volume(made), c.vol, 1e-6);
            EXPECT_EQ(count(made, api_get_faces), c.faces);
            ENTITY_LIST faces;
            api_get_faces(made, faces);
            for (ENTITY* f = faces.first(); f; f = faces.next())
                EXPECT_EQ(static_cast<FACE*>(f)->geometry()->equation().type(), plane_type);
            EXPECT_EQ(n.lateral.size(), static_cast<size_t>(c.sides));
            ASSERT_NE(n.start_cap, nullptr);
            ASSERT_NE(n.end_cap, nullptr);
            EXPECT_NE(n.start_cap, n.end_cap);
            EXPECT_NEAR(n.end_cap->bound().low().z(), up, 1e-9);
            api_del_entity(made);
            api_del_entity(profile);
        }
}

TEST(GkrOperations, RayTestHitsFacesEdgesAndVertices) {
    BODY* b = nullptr;
    api_make_cuboid(2, 2, 2, b);
    std::vector<ray_hit> hits;
    ASSERT_TRUE(api_ray_test_body(position(0, 0, -5), unit_vector(0, 0, 1), 1e-3, 0, b, hits).ok());
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_NEAR(hits[0].param, 4, 1e-9);
    EXPECT_NEAR(hits[1].param, 6, 1e-9);
    EXPECT_EQ(hits[0].entity->identity(1), FACE_TYPE);
    // one hit wanted: the nearest only
    ASSERT_TRUE(api_ray_test_body(position(0, 0, 5), unit_vector(0, 0, -1), 1e-3, 1, b, hits).ok());
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_NEAR(hits[0].pos.z(), 1, 1e-9);
    // through an edge and through a corner: one hit each, on the edge / vertex
    ASSERT_TRUE(api_ray_test_body(position(1, 0, -5), unit_vector(0, 0, 1), 1e-3, 1, b, hits).ok());
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].entity->identity(1), EDGE_TYPE);
    ASSERT_TRUE(api_ray_test_body(position(5, 5, 5), unit_vector(-1, -1, -1), 1e-3, 0, b, hits).ok());
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].entity->identity(1), VERTEX_TYPE);
    // a miss; then the body moved by its transform
    ASSERT_TRUE(api_ray_test_body(position(5, 5, -5), unit_vector(0, 0, 1), 1e-3, 0, b, hits).ok());
    EXPECT_TRUE(hits.empty());
    api_apply_transf(b, translate_transf(vector(0, 0, 10)));
    ASSERT_TRUE(api_ray_test_body(position(0, 0, 0), unit_vector(0, 0, 1), 1e-3, 1, b, hits).ok());
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_NEAR(hits[0].param, 9, 1e-9);
    api_del_entity(b);
}

// A ray across a cylinder's seam meets the face (the seam bounds nothing); a ray
// through the rim still names the rim's edge.
TEST(GkrOperations, RayTestAcrossASeamHitsTheFace) {
    BODY* b = nullptr;
    ASSERT_TRUE(api_make_frustum(10, 5, 5, 5, b).ok());
    EDGE* seam = nullptr;
    for (ENTITY* e : b->entities(GK_EDGE)) {
        auto* edge = static_cast<EDGE*>(e);
        if (edge->geometry() != nullptr && edge->geometry()->equation().type() == straight_type) seam = edge;
    }
    ASSERT_NE(seam, nullptr);
    const position mid = seam->mid_pos();
    const vector out(mid.x(), mid.y(), 0);  // from the axis out through the seam
    std::vector<ray_hit> hits;
    ASSERT_TRUE(api_ray_test_body(mid + out, normalise(-out), 1e-3, 0, b, hits).ok());
    ASSERT_EQ(hits.size(), 2u);
    for (const ray_hit& h : hits) EXPECT_EQ(h.entity->identity(1), FACE_TYPE);
    EXPECT_NEAR(hits[0].param, 5, 1e-6);
    EXPECT_NEAR(hits[1].param, 15, 1e-6);
    // Through the top rim away from the seam, slanting in: the rim's edge.
    ASSERT_TRUE(api_ray_test_body(position(0, 10, 15), normalise(vector(0, -1, -1)), 1e-3, 1, b, hits).ok());
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_EQ(hits[0].entity->identity(1), EDGE_TYPE);
    api_del_entity(b);
}

TEST(GkrOperations, MassPropertiesContainmentDistanceArea) {
    BODY* b = nullptr;
    api_make_cuboid(2, 4, 6, b);
    api_apply_transf(b, translate_transf(vector(1, 2, 3)));
    mass_props m;
    ASSERT_TRUE(api_body_mass_pr(b, m).ok());
    EXPECT_NEAR(m.volume, 48, 1e-9);
    EXPECT_TRUE(same_point(m.centroid, position(1, 2, 3), 1e-9));
    // box inertia about its centroid (unit density): V/12 (b^2 + c^2)
    EXPECT_NEAR(m.inertia[0][0], 48.0 / 12 * (16 + 36), 1e-6);
    EXPECT_NEAR(m.inertia[2][2], 48.0 / 12 * (4 + 16), 1e-6);
    EXPECT_NEAR(m.inertia[0][1], 0, 1e-9);

    point_containment pc;
    struct P {
        position p;
        point_containment want;
    } pts[] = {{{1, 2, 3}, point_inside}, {{2, 2, 3}, point_boundary}, {{5, 2, 3}, point_outside}};
    for (auto& x : pts) {
        ASSERT_TRUE(api_point_in_body(x.p, b, pc).ok());
        EXPECT_EQ(pc, x.want);
    }
    double area = 0, acc = 0;
    ASSERT_TRUE(api_ent_area(b, 1e-6, area, acc).ok());
    EXPECT_NEAR(area, 2 * (8 + 12 + 24), 1e-9);

    BODY* s = nullptr;
    api_make_sphere(1, s);
    api_apply_transf(s, translate_transf(vector(10, 2, 3)));
    position pa, pb;
    double d = 0;
    ASSERT_TRUE(api_entity_entity_distance(b, s, pa, pb, d).ok());
    EXPECT_NEAR(d, 10 - 1 - 2, 1e-6);  // sphere surface at x = 9, box face at x = 2
    EXPECT_NEAR(pa.x(), 2, 1e-6);

    // point in face on the top face of the box
    FACE* top = nullptr;
    ENTITY_LIST faces;
    api_get_faces(b, faces);
    for (ENTITY* f = faces.first(); f; f = faces.next())
        if (get_face_box(static_cast<FACE*>(f)).low().z() > 5.9) top = static_cast<FACE*>(f);
    ASSERT_NE(top, nullptr);
    point_face_containment fc;
    ASSERT_TRUE(api_point_in_face(position(1, 2, 6), top, fc).ok());
    EXPECT_EQ(fc, point_inside_face);
    ASSERT_TRUE(api_point_in_face(position(0, 2, 6), top, fc).ok());
    EXPECT_EQ(fc, point_boundary_face);
    ASSERT_TRUE(api_point_in_face(position(9, 2, 6), top, fc).ok());
    EXPECT_EQ(fc, point_outside_face);
    api_del_entity(b);
    api_del_entity(s);
}

TEST(GkrOperations, TopologyNavigationAndGeometry) {
    BODY* b = nullptr;
    api_make_frustum(2, 1, 1, 1, b);
    int faces = 0;
    for (FACE* f = b->lump()->shell()->face(); f; f = f->next()) ++faces;
    EXPECT_EQ(faces, 3);
    // every coedge's partner is a coedge of the same edge; loops close
    ENTITY_LIST coedges;
    api_get_coedges(b, coedges);
    for (ENTITY* e = coedges.first(); e; e = coedges.next()) {
        auto* c = static_cast<COEDGE*>(e);
        // the coedge's parameter curve lies on its face's surface along the edge
        PCURVE* pc = c->geometry();
        ASSERT_NE(pc, nullptr);
        EXPECT_EQ(c->geometry(), pc);  // made once while the shapes stay
        double tm = pc->param_range().mid_pt();
        position on_surface = c->loop()->face()->geometry()->equation().eval_position(pc->eval(tm));
        EXPECT_TRUE(same_point(on_surface, c->edge()->geometry() ? c->edge()->geometry()->equation().eval_position(tm)
                                                                  : c->edge()->start_pos(), 1e-7));
        // the start direction runs from the coedge's start towards its end
        unit_vector d = coedge_start_dir(c);
        if (!c->edge()->closed()) EXPECT_GT(d % (c->end()->coords() - coedge_start_pos(c)), -1e-9);
        ASSERT_NE(c->partner(), nullptr);
        EXPECT_EQ(c->partner()->edge(), c->edge());
        EXPECT_EQ(c->next()->previous(), c);
        EXPECT_EQ(c->loop()->face()->loop()->face(), c->loop()->face());
    }
    // the cylinder's side surface is a cone with zero half-angle
    bool cyl = false;
    ENTITY_LIST surfs;
    get_all_surfaces(b, surfs);
    EXPECT_EQ(surfs.iteration_count(), 3);
    for (ENTITY* s = surfs.first(); s; s = surfs.next())
        if (s->identity(2) == CONE_TYPE) {
            auto& c = static_cast<const cone&>(static_cast<SURFACE*>(s)->equation());
            EXPECT_TRUE(c.cylinder());
            EXPECT_NEAR(c.base.major_axis.len(), 1, 1e-12);
            position foot;
            c.point_perp(position(3, 0, 1), foot);
            EXPECT_TRUE(same_point(foot, position(1, 0, 1), 1e-9));
            cyl = true;
        }
    EXPECT_TRUE(cyl);
    // three edges meet at each corner of a block
    BODY* blk = nullptr;
    api_make_cuboid(1, 1, 1, blk);
    ENTITY_LIST around;
    ASSERT_TRUE(api_q_edges_around_vertex(static_cast<VERTEX*>(blk->entities(GK_VERTEX)[0]), around).ok());
    EXPECT_EQ(around.iteration_count(), 3);
    api_del_entity(blk);
    ENTITY_LIST curves;
    get_all_curves(b, curves);
    int circles = 0;
    for (ENTITY* c = curves.first(); c; c = curves.next())
        if (c->identity(2) == ELLIPSE_TYPE) {
            auto& e = static_cast<const ellipse&>(static_cast<CURVE*>(c)->equation());
            EXPECT_NEAR(e.radius_ratio, 1, 1e-12);
            EXPECT_NEAR(e.length(0, M_PI), M_PI, 1e-9);
            ++circles;
        }
    EXPECT_EQ(circles, 2);
    api_del_entity(b);

    // a free straight edge: its wire body, parameters and evaluation
    EDGE* e = nullptr;
    ASSERT_TRUE(api_curve_line(position(0, 0, 0), position(3, 4, 0), e).ok());
    EXPECT_NEAR(e->length(), 5, 1e-12);
    EXPECT_TRUE(same_point(e->mid_pos(), position(1.5, 2, 0)));
    EXPECT_EQ(e->geometry()->identity(2), STRAIGHT_TYPE);
    EXPECT_EQ(e->start()->coords().x(), 0);
    BODY* wb = e->body();
    ASSERT_NE(wb, nullptr);
    EXPECT_NE(wb->wire(), nullptr);
    EXPECT_TRUE(api_del_entity(e).ok());
    EXPECT_TRUE(wb->is_deleted());
}

TEST(GkrOperations, WiresFromEdgesCoverIntoFaces) {
    // a square from four free edges plus a half-disc hole made of an arc and a line
    position c[4] = {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}};
    EDGE* sq[4];
    for (int i = 0; i < 4; ++i) ASSERT_TRUE(api_curve_line(c[i], c[(i + 1) % 4], sq[i]).ok());
    BODY* w = nullptr;
    ASSERT_TRUE(api_make_ewire(4, sq, w).ok());
    EXPECT_EQ(w->entities(GK_EDGE).size(), 4u);
    EXPECT_EQ(w->entities(GK_WIRE).size(), 1u);
    EDGE* hole[2];
    ASSERT_TRUE(api_curve_arc(position(2, 2, 0), 1, 0, M_PI, hole[0]).ok());
    ASSERT_TRUE(api_curve_line(position(1, 2, 0), position(3, 2, 0), hole[1]).ok());
    BODY* h = nullptr;
    ASSERT_TRUE(api_make_ewire(2, hole, h).ok());
    ASSERT_TRUE(api_combine_body(h, w).ok());
    ASSERT_TRUE(api_cover_wires(w).ok());
    double area = 0, acc = 0;
    ASSERT_TRUE(api_ent_area(w, 1e-6, area, acc).ok());
    EXPECT_NEAR(area, 16 - M_PI / 2, 1e-6);
    EXPECT_EQ(w->entities(GK_FACE).size(), 1u);
    for (EDGE* e : sq) api_del_entity(e);
    for (EDGE* e : hole) api_del_entity(e);
    api_del_entity(w);
    // an open wire cannot be covered, and the body is left as it was
    position open[3] = {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}};
    BODY* o = nullptr;
    ASSERT_TRUE(api_make_wire(nullptr, 3, open, o).ok());
    EXPECT_EQ(api_cover_wires(o).error_number(), GKR_COVER_FAILED);
    EXPECT_EQ(o->entities(GK_WIRE).size(), 1u);
    EXPECT_TRUE(o->entities(GK_FACE).empty());
    api_del_entity(o);
}

TEST(GkrOperations, BSplineEdgeFromControlPointsRoundTripsItsArrays) {
    position pts[4] = {{0, 0, 0}, {1, 1, 0}, {2, 1, 0}, {3, 0, 0}};
    double knots[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    double w[4] = {1, 2, 2, 1};
    EDGE* e = nullptr;
    ASSERT_TRUE(api_mk_ed_int_ctrlpts(3, 1, 0, 0, 4, pts, w, resabs, 8, knots, bs3_curve_knottol(), e).ok());
    ASSERT_EQ(e->geometry()->identity(2), INTCURVE_TYPE);
    auto& ic = static_cast<const intcurve&>(e->geometry()->equation());
    EXPECT_EQ(ic.type(), 11);
    int dim, deg, n, nk;
    logical rat;
    position* cp;
    double *wt, *kn;
    bs3_curve_to_array(ic.cur(), dim, deg, rat, n, cp, wt, nk, kn);
    EXPECT_EQ(deg, 3);
    EXPECT_EQ(rat, 1);
    ASSERT_EQ(n, 4);
    ASSERT_EQ(nk, 8);
    for (int i = 0; i < 4; ++i) {
        EXPECT_TRUE(same_point(cp[i], pts[i]));
        EXPECT_DOUBLE_EQ(wt[i], w[i]);
    }
    for (int i = 0; i < 8; ++i) EXPECT_DOUBLE_EQ(kn[i], knots[i]);
    EXPECT_EQ(bs3_curve_closed(ic.cur()), 0);
    delete[] cp;
    delete[] wt;
    delete[] kn;
    double bad_knots[8] = {0, 0, 1, 0, 1, 1, 1, 1};
    EDGE* e2 = nullptr;
    EXPECT_EQ(api_mk_ed_int_ctrlpts(3, 0, 0, 0, 4, pts, nullptr, resabs, 8, bad_knots, 1e-10, e2).error_number(), GKR_BAD_ARGUMENT);
    api_del_entity(e);
}

TEST(GkrOperations, EquationsBuiltFromTheirFields) {
    // readers fill default-made equations field by field; evaluation follows the fields
    sphere s;
    s.centre = position(1, 2, 3);
    s.radius = 2;
    s.pole_dir = unit_vector(0, 0, 1);
    s.uv_oridir = unit_vector(1, 0, 0);
    position foot;
    unit_vector n;
    s.point_perp(position(1, 2, 10), foot, &n);
    EXPECT_TRUE(same_point(foot, position(1, 2, 5), 1e-9));
    EXPECT_NEAR(n.z(), 1, 1e-9);
    s.radius = 3;
    s.refresh();
    s.point_perp(position(1, 2, 10), foot);
    EXPECT_TRUE(same_point(foot, position(1, 2, 6), 1e-9));

    torus t(position(0, 0, 0), unit_vector(0, 0, 1), 5, 1);
    t.point_perp(position(10, 0, 0), foot);
    EXPECT_TRUE(same_point(foot, position(6, 0, 0), 1e-9));

    straight l(position(0, 0, 1), unit_vector(1, 0, 0));
    EXPECT_TRUE(same_point(l.eval_position(2), position(2, 0, 1)));
    EXPECT_NEAR(l.param(position(4, 5, 6)), 4, 1e-12);

    // an equation with impossible fields evaluates to nothing instead of failing
    ellipse bad;
    EXPECT_EQ(bad.handle(), nullptr);
    EXPECT_TRUE(same_point(bad.eval_position(1), position()));
}
