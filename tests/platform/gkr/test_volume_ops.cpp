// Faces on spheres, cones and tori, the face check, regularising, plane slices and
// curve points, checked against closed-form areas and lengths.
#include <gtest/gtest.h>

#include <gkr/api.h>
#include <gkr/volume_ops.h>

#include <cmath>
#include <functional>
#include <limits>
#include <numbers>

namespace {
constexpr double kPi = std::numbers::pi;
const double kNan = std::numeric_limits<double>::quiet_NaN();

double area(ENTITY* e) {
    double a = 0, est = 0;
    EXPECT_TRUE(api_ent_area(e, 1e-6, a, est).ok());
    return a;
}

// Deletes the sheet body a face stands alone in.
void drop(FACE* f) {
    if (f) api_del_entity(f->body());
}
} // namespace

// Each face has its closed-form area; half ranges give half the area; the
// pole and the axes place the face.
TEST(GkrVolumeOps, FacesOnSpheresConesAndToriHaveTheirAreas) {
    struct Case {
        const char* name;
        std::function<outcome(FACE*&)> make;
        double area;
    };
    const double r = 2, R = 5, h = 3, s = std::sin(kPi / 6), c = std::cos(kPi / 6);
    const Case cases[] = {
        {"whole sphere", [&](FACE*& f) { return api_make_spface(position(1, 2, 3), r, unit_vector(0, 0, 1), -kPi, kPi, 0, 2 * kPi, f); }, 4 * kPi * r * r},
        {"upper hemisphere", [&](FACE*& f) { return api_make_spface(position(0, 0, 0), r, unit_vector(0, 1, 0), 0, kPi, 0, 2 * kPi, f); }, 2 * kPi * r * r},
        {"cylinder", [&](FACE*& f) { return api_make_cnface(position(0, 0, 0), unit_vector(0, 0, 1), vector(r, 0, 0), 1, 0, 1, 0, 2 * kPi, h, f); }, 2 * kPi * r * h},
        {"half cylinder", [&](FACE*& f) { return api_make_cnface(position(0, 0, 0), unit_vector(1, 0, 0), vector(0, r, 0), 1, 0, 1, 0, kPi, h, f); }, kPi * r * h},
        // a frustum widening by h tan 30 over the height: side length h / cos 30
        {"cone", [&](FACE*& f) { return api_make_cnface(position(0, 0, 0), unit_vector(0, 0, 1), vector(r, 0, 0), 1, s, c, 0, 2 * kPi, h, f); },
         kPi * (r + (r + h * s / c)) * (h / c)},
        {"torus", [&](FACE*& f) { return api_make_trface(position(0, 0, 0), unit_vector(0, 0, 1), R, r, position(R, 0, 0), -kPi, kPi, 0, 2 * kPi, f); }, 4 * kPi * kPi * R * r},
        {"outer half torus", [&](FACE*& f) { return api_make_trface(position(0, 0, 0), unit_vector(0, 0, 1), R, r, position(0, R, 0), -kPi / 2, kPi / 2, 0, 2 * kPi, f); },
         2 * kPi * r * (kPi * R + 2 * r)},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        FACE* f = nullptr;
        ASSERT_TRUE(k.make(f).ok());
        ASSERT_NE(f, nullptr);
        EXPECT_NEAR(area(f), k.area, 1e-4 * k.area);
        std::vector<check_entry> found;
        EXPECT_TRUE(api_check_face(f, found).ok());
        EXPECT_TRUE(found.empty());
        drop(f);
    }
}

// Bad numbers, degenerate shapes and what the kernel does not offer are refused
// and make nothing.
TEST(GkrVolumeOps, BadFaceDataIsRefused) {
    const struct {
        const char* name;
        std::function<outcome(FACE*&)> make;
        int error;
    } cases[] = {
        {"sphere radius 0", [](FACE*& f) { return api_make_spface(position(0, 0, 0), 0, unit_vector(0, 0, 1), -kPi, kPi, 0, 2 * kPi, f); }, GKR_BAD_ARGUMENT},
        {"sphere NaN centre", [](FACE*& f) { return api_make_spface(position(kNan, 0, 0), 1, unit_vector(0, 0, 1), -kPi, kPi, 0, 2 * kPi, f); }, GKR_BAD_ARGUMENT},
        {"sphere empty longitude", [](FACE*& f) { return api_make_spface(position(0, 0, 0), 1, unit_vector(0, 0, 1), -kPi, kPi, 1, 1, f); }, GKR_BAD_ARGUMENT},
        {"cone elliptic", [](FACE*& f) { return api_make_cnface(position(0, 0, 0), unit_vector(0, 0, 1), vector(2, 0, 0), 0.5, 0, 1, 0, 2 * kPi, 1, f); }, GKR_NOT_SUPPORTED},
        {"cone apex inside", [](FACE*& f) { return api_make_cnface(position(0, 0, 0), unit_vector(0, 0, 1), vector(1, 0, 0), 1, -0.5, 0.866, 0, 2 * kPi, 5, f); }, GKR_BAD_ARGUMENT},
        {"cone infinite height", [](FACE*& f) { return api_make_cnface(position(0, 0, 0), unit_vector(0, 0, 1), vector(1, 0, 0), 1, 0, 1, 0, 2 * kPi, INFINITY, f); }, GKR_BAD_ARGUMENT},
        {"spindle torus", [](FACE*& f) { return api_make_trface(position(0, 0, 0), unit_vector(0, 0, 1), 1, 2, position(1, 0, 0), -kPi, kPi, 0, 2 * kPi, f); }, GKR_NOT_SUPPORTED},
        {"torus NaN radius", [](FACE*& f) { return api_make_trface(position(0, 0, 0), unit_vector(0, 0, 1), kNan, 1, position(1, 0, 0), -kPi, kPi, 0, 2 * kPi, f); }, GKR_BAD_ARGUMENT},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        FACE* f = nullptr;
        EXPECT_EQ(k.make(f).error_number(), k.error);
        EXPECT_EQ(f, nullptr);
    }
    std::vector<check_entry> found;
    EXPECT_EQ(api_check_face(nullptr, found).error_number(), GKR_NULL_ARGUMENT);
}

namespace {
// The prism of a Bezier arch over (0,0)-(3,0) swept 2 up z, and its free-form side.
BODY* archPrism(FACE*& side) {
    EDGE *arch = nullptr, *chord = nullptr;
    EXPECT_TRUE(api_curve_bezier(position(0, 0, 0), position(0, 3, 0), position(3, 3, 0), position(3, 0, 0), arch).ok());
    EXPECT_TRUE(api_curve_line(position(3, 0, 0), position(0, 0, 0), chord).ok());
    EDGE* edges[2] = {arch, chord};
    BODY* wire = nullptr;
    EXPECT_TRUE(api_make_ewire(2, edges, wire).ok());
    EXPECT_TRUE(api_cover_wires(wire).ok());
    BODY* solid = nullptr;
    EXPECT_TRUE(api_extrude_profile(wire, vector(0, 0, 2), 0, solid).ok());
    for (BODY* b : {arch->body(), chord->body(), wire}) api_del_entity(b);
    side = nullptr;
    for (ENTITY* e : solid->entities(GK_FACE))
        if (static_cast<FACE*>(e)->geometry()->equation().type() == spline_type) side = static_cast<FACE*>(e);
    return solid;
}
} // namespace

// The free-form side of a prism grown by 5: along the sweep it runs on straight
// (z from -5 to 7, through the arch's midpoint below the prism); along the arch it
// reaches beyond the arch's ends; grown by 0 it is the side itself.
TEST(GkrVolumeOps, ASplineFaceGrowsAlongItsSurfaceBeyondTheFace) {
    FACE* side = nullptr;
    BODY* prism = archPrism(side);
    ASSERT_NE(side, nullptr);
    // The prism moved: the grown face lies in model space.
    ASSERT_TRUE(api_apply_transf(prism, translate_transf(vector(10, 0, 0))).ok());
    FACE* grown = nullptr;
    ASSERT_TRUE(api_make_spline_face(side, 5, grown).ok());
    ASSERT_NE(grown, nullptr);
    EXPECT_NE(grown->body(), prism);
    const box b = get_face_box(grown);
    EXPECT_NEAR(b.low().z(), -5, 1e-6);
    EXPECT_NEAR(b.high().z(), 7, 1e-6);
    EXPECT_LT(b.low().y(), -1);  // the arch leaves its ends along -y
    const surface& s = grown->geometry()->equation();
    for (const position& p : {position(11.5, 2.25, -4), position(11.5, 2.25, 6.5), position(10, 0, 1)}) {
        position foot;
        s.point_perp(p, foot);
        EXPECT_LT((foot - p).len(), 1e-6) << p.x() << "," << p.y() << "," << p.z();
    }
    std::vector<check_entry> found;
    EXPECT_TRUE(api_check_face(grown, found).ok());
    EXPECT_GT(area(grown), 3 * area(side));
    drop(grown);
    FACE* same = nullptr;
    ASSERT_TRUE(api_make_spline_face(side, 0, same).ok());
    EXPECT_NEAR(area(same), area(side), 1e-6 * area(side));
    drop(same);
    // Not offered: a face of an analytic surface; bad numbers are refused.
    FACE* plane = nullptr;
    for (ENTITY* e : prism->entities(GK_FACE))
        if (static_cast<FACE*>(e)->geometry()->equation().type() == plane_type) plane = static_cast<FACE*>(e);
    FACE* none = nullptr;
    EXPECT_EQ(api_make_spline_face(plane, 5, none).error_number(), GKR_NOT_SUPPORTED);
    EXPECT_EQ(api_make_spline_face(side, -1, none).error_number(), GKR_BAD_ARGUMENT);
    EXPECT_EQ(api_make_spline_face(side, kNan, none).error_number(), GKR_BAD_ARGUMENT);
    EXPECT_EQ(api_make_spline_face(nullptr, 5, none).error_number(), GKR_NULL_ARGUMENT);
    EXPECT_EQ(none, nullptr);
    api_del_entity(prism);
}

// Curved sheets serve on both sides as they are: each takes the two-sided call and
// then divides a solid into cells by the non-regularised union.
TEST(GkrVolumeOps, CurvedSheetsAreTwoSidedAndDivideASolid) {
    const struct {
        const char* name;
        std::function<outcome(FACE*&)> make;
    } cases[] = {
        {"cylinder", [](FACE*& f) { return api_make_cnface(position(0, -10, 3), unit_vector(0, 1, 0), vector(0, 0, 2), 1, 0, 1, 0, 2 * kPi, 20, f); }},
        {"sphere", [](FACE*& f) { return api_make_spface(position(0, 0, 0), 2, unit_vector(0, 0, 1), -kPi, kPi, 0, 2 * kPi, f); }},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.name);
        FACE* f = nullptr;
        ASSERT_TRUE(k.make(f).ok());
        BODY* sheet = f->body();
        EXPECT_TRUE(api_body_to_2d(sheet).ok());
        BODY* block = nullptr;
        ASSERT_TRUE(api_make_cuboid(6, 6, 6, block).ok());
        ASSERT_TRUE(api_boolean(sheet, block, NONREG_UNION).ok());
        ENTITY_LIST lumps;
        api_get_lumps(block, lumps);
        EXPECT_GE(lumps.count(), 2);
        api_del_entity(block);
    }
}

// A body cut through the middle by a plane gives the outline of its section; a
// plane beside it gives nothing.
TEST(GkrVolumeOps, APlaneSliceGivesTheSectionOutline) {
    BODY* box = nullptr;
    ASSERT_TRUE(api_make_cuboid(4, 6, 8, box).ok());
    BODY* wire = nullptr;
    ASSERT_TRUE(api_planar_slice(box, position(0, 0, 1), unit_vector(0, 0, 1), wire).ok());
    ASSERT_NE(wire, nullptr);
    ENTITY_LIST edges;
    api_get_edges(wire, edges);
    EXPECT_EQ(edges.count(), 4);
    api_del_entity(wire);
    wire = nullptr;
    EXPECT_EQ(api_planar_slice(box, position(0, 0, 9), unit_vector(0, 0, 1), wire).error_number(), GKR_EMPTY_RESULT);
    EXPECT_EQ(wire, nullptr);
    EXPECT_EQ(api_planar_slice(box, position(0, 0, 0), unit_vector(kNan, 0, 1), wire).error_number(), GKR_BAD_ARGUMENT);
    api_del_entity(box);
}

// Points along a circle lie on it within the tolerance of its chords, from end
// to end; a short buffer takes the first points and the caller goes on from the
// last one's parameter to the same end.
TEST(GkrVolumeOps, CurvePointsFollowTheCurveWithinTheTolerance) {
    const ellipse circle(position(0, 0, 0), unit_vector(0, 0, 1), vector(10, 0, 0), 1.0);
    position pts[500];
    double params[500];
    int n = 0;
    ASSERT_TRUE(api_facet_curve(circle, 0, kPi, 0.01, 500, n, pts, params).ok());
    ASSERT_GT(n, 10);
    EXPECT_LT((pts[0] - position(10, 0, 0)).len(), 1e-9);
    EXPECT_LT((pts[n - 1] - position(-10, 0, 0)).len(), 1e-9);
    for (int i = 0; i + 1 < n; ++i) {
        const position mid = pts[i] + (pts[i + 1] - pts[i]) * 0.5;
        EXPECT_LT(10 - (mid - position(0, 0, 0)).len(), 0.0101);
    }
    // In pieces of 20: the last point of each piece starts the next.
    int total = 0, got = 20;
    double from = 0;
    position last;
    while (got == 20) {
        ASSERT_TRUE(api_facet_curve(circle, from, kPi, 0.01, 20, got, pts, params).ok());
        total += got - 1;
        from = params[got - 1];
        last = pts[got - 1];
        if (kPi - from < 1e-12) break;
    }
    EXPECT_LT((last - position(-10, 0, 0)).len(), 1e-9);
    EXPECT_GE(total, n - 1);
    EXPECT_EQ(api_facet_curve(circle, 0, kPi, 0, 20, got, pts).error_number(), GKR_BAD_ARGUMENT);
    EXPECT_EQ(api_facet_curve(circle, 1, 1, 0.1, 20, got, pts).error_number(), GKR_BAD_ARGUMENT);
    EXPECT_EQ(api_facet_curve(circle, 0, 1, 0.1, 1, got, pts).error_number(), GKR_BAD_ARGUMENT);
}

// A box joined with a sheet by the non-regularised union keeps the sheet's
// faces hanging outside it; regularising takes them off and leaves the box.
TEST(GkrVolumeOps, RegularisingTakesOffFacesHangingOffTheSolid) {
    BODY* box = nullptr;
    ASSERT_TRUE(api_make_cuboid(4, 4, 4, box).ok());
    const int faces = [&] { ENTITY_LIST l; api_get_faces(box, l); return l.count(); }();
    EXPECT_TRUE(api_regularise_entity(box).ok());
    ENTITY_LIST same;
    api_get_faces(box, same);
    EXPECT_EQ(same.count(), faces);

    FACE* disc = nullptr;
    ASSERT_TRUE(api_make_planar_disk(position(0, 0, 0), unit_vector(0, 0, 1), 6, disc).ok());
    BODY* sheet = disc->body();
    ASSERT_TRUE(api_boolean(sheet, box, NONREG_UNION).ok());
    ENTITY_LIST joined;
    api_get_faces(box, joined);
    EXPECT_GT(joined.count(), faces);
    ASSERT_TRUE(api_regularise_entity(box).ok());
    ENTITY_LIST after;
    api_get_faces(box, after);
    EXPECT_EQ(after.count(), faces);
    mass_props m;
    ASSERT_TRUE(api_body_mass_pr(box, m).ok());
    EXPECT_NEAR(m.volume, 64, 1e-6);
    EXPECT_EQ(api_regularise_entity(nullptr).error_number(), GKR_NULL_ARGUMENT);
    api_del_entity(box);
}
