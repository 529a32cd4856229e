// Sweeps of a profile along a path of edges: volumes by the tube formula, the methods
// (normal, rigid, a rail for a helix), the annotations of caps and lateral faces, and
// the paths and profiles that are refused.
#include <gkr/annotation.h>
#include <gkr/api.h>
#include <gkr/law.h>
#include <gkr/massprops.h>
#include <gkr/options.h>
#include <gkr/path_sweep.h>

#include <gtest/gtest.h>

#include "occt_pipe.h"

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

double volume(BODY* b)
{
    mass_props m;
    EXPECT_TRUE(api_body_mass_pr(b, m).ok());
    return m.volume;
}

// A sheet of one circular face, centre and normal given.
BODY* circle(const position& c, const unit_vector& n, double r)
{
    vector major = std::fabs(n.z()) < 0.9 ? vector(n.y(), -n.x(), 0) : vector(0, n.z(), -n.y());
    major = normalise(major) * r;
    EDGE* e = nullptr;
    EXPECT_TRUE(api_mk_ed_ellipse(c, n, major, 1, 0, 2 * kPi, e).ok());
    BODY* sheet = nullptr;
    EXPECT_TRUE(api_make_ewire(1, &e, sheet).ok());
    EXPECT_TRUE(api_cover_wires(sheet).ok());
    api_del_entity(e);
    return sheet;
}

// A sheet of one square face of side s centred at c, across the plane of u and v.
BODY* square(const position& c, const vector& u, const vector& v, double s)
{
    const vector a = normalise(u) * (s / 2), b = normalise(v) * (s / 2);
    const position pts[] = {c - a - b, c + a - b, c + a + b, c - a + b, c - a - b};
    BODY* sheet = nullptr;
    EXPECT_TRUE(api_make_wire(nullptr, 5, pts, sheet).ok());
    EXPECT_TRUE(api_cover_wires(sheet).ok());
    return sheet;
}

EDGE* line(const position& a, const position& b)
{
    EDGE* e = nullptr;
    EXPECT_TRUE(api_curve_line(a, b, e).ok());
    return e;
}
EDGE* arc(const position& c, double r, double a0, double a1)
{
    EDGE* e = nullptr;
    EXPECT_TRUE(api_curve_arc(c, r, a0, a1, e).ok());
    return e;
}
BODY* chain(std::vector<EDGE*> edges)
{
    BODY* w = nullptr;
    EXPECT_TRUE(api_make_ewire((int)edges.size(), edges.data(), w).ok());
    for (EDGE* e : edges)
        api_del_entity(e);
    return w;
}

// A line of 10 along x and a quarter arc of radius 20 turning to +y: length 10 + 10 pi.
BODY* lineAndArc() { return chain({line({0, 0, 0}, {10, 0, 0}), arc({10, 20, 0}, 20, -kPi / 2, 0)}); }

// A rectangle 20 x 10 about the origin with corners rounded to radius 3, starting at
// (-7, -5) along +x: length 36 + 6 pi.
BODY* roundedRectangle()
{
    return chain({line({-7, -5, 0}, {7, -5, 0}), arc({7, -2, 0}, 3, -kPi / 2, 0), line({10, -2, 0}, {10, 2, 0}),
                  arc({7, 2, 0}, 3, 0, kPi / 2), line({7, 5, 0}, {-7, 5, 0}), arc({-7, 2, 0}, 3, kPi / 2, kPi),
                  line({-10, 2, 0}, {-10, -2, 0}), arc({-7, -2, 0}, 3, kPi, 3 * kPi / 2)});
}

// Takes the references of the laws made in a test and drops them at its end.
struct Laws {
    std::vector<const law*> held;
    template <class L>
    L* operator()(L* l)
    {
        held.push_back(l);
        return l;
    }
    ~Laws()
    {
        for (const law* l : held)
            l->remove();
    }
};

// P(t) = (r cos t, r sin t, k t).
law* helix(Laws& L, double r, double k)
{
    law* t = L(new identity_law);
    law* x = L(new times_law(L(new constant_law(r)), L(new cos_law(t))));
    law* y = L(new times_law(L(new constant_law(r)), L(new sin_law(t))));
    law* z = L(new times_law(L(new constant_law(k)), t));
    return L(new vector_law(x, y, z));
}

int annotationsOn(BODY* b, int type)
{
    int n = 0;
    for (ENTITY* f : b->entities(GK_FACE)) {
        ENTITY_LIST l;
        find_annotations(f, type, l);
        n += l.count();
    }
    return n;
}

struct Case {
    const char* name;
    std::function<BODY*()> profile, path;
    bool rigid;
    double volume;
    int faces;
    bool caps;
};

} // namespace

TEST(PathSweep, VolumesFacesAndCapsOfTheMethods)
{
    const double tube = 10 + 10 * kPi;
    const Case cases[] = {
        {"circle along a line",
         [] {
             return circle({0, 0, 0}, unit_vector(1, 0, 0), 1);
         },
         [] {
             return chain({line({0, 0, 0}, {10, 0, 0})});
         },
         false, kPi * 10, 3, true},
        {"circle along a line and a tangent arc",
         [] {
             return circle({0, 0, 0}, unit_vector(1, 0, 0), 2);
         },
         lineAndArc, false, 4 * kPi * tube, 4, true},
        {"circle round a closed rounded rectangle",
         [] {
             return circle({-7, -5, 0}, unit_vector(1, 0, 0), 1);
         },
         roundedRectangle, false, kPi * (36 + 6 * kPi), 8, false},
        // Mitred square corners: what a corner adds outside its centre line it loses inside.
        {"circle round a closed square, mitred",
         [] {
             return circle({0, 0, 0}, unit_vector(1, 0, 0), 1);
         },
         [] {
             return chain({line({0, 0, 0}, {5, 0, 0}), line({5, 0, 0}, {5, 10, 0}), line({5, 10, 0}, {-5, 10, 0}),
                           line({-5, 10, 0}, {-5, 0, 0}), line({-5, 0, 0}, {0, 0, 0})});
         },
         false, kPi * 40, 5, false},
        {"square along a line and an arc, normal",
         [] {
             return square({0, 0, 0}, vector(0, 1, 0), vector(0, 0, 1), 2);
         },
         lineAndArc, false, 4 * tube, 10, true},
        // Rigid, the square stays across x: it sweeps its area times the reach in x (30).
        {"square along a line and an arc, rigid",
         [] {
             return square({0, 0, 0}, vector(0, 1, 0), vector(0, 0, 1), 2);
         },
         lineAndArc, true, 4 * 30, 10, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BODY* profile = c.profile();
        BODY* path = c.path();
        path_sweep_options o;
        o.set_rigid(c.rigid);
        BODY* made = nullptr;
        option_header* on = find_option("annotations");
        ASSERT_TRUE(on->push(1));
        const outcome r = api_sweep_with_options(profile, path, &o, made);
        on->pop();
        ASSERT_TRUE(r.ok()) << r.error_number();
        ASSERT_NE(made, nullptr);
        EXPECT_NE(made, profile);
        EXPECT_NEAR(volume(made), c.volume, 1e-4 * c.volume);
        EXPECT_EQ((int)made->entities(GK_FACE).size(), c.faces);
        EXPECT_EQ(annotationsOn(made, SWEEP_ANNO_END_CAPS_TYPE), c.caps ? 1 : 0);
        // The profile is left as it was.
        EXPECT_EQ(profile->entities(GK_FACE).size(), 1u);
        EXPECT_EQ(profile->entities(GK_LUMP).size(), 1u);
        api_clear_annotations();
        for (BODY* b : {profile, path, made})
            api_del_entity(b);
    }
}

TEST(PathSweep, AHelixWithItsRailCarriesTheProfileWithoutTwist)
{
    // Two turns of radius 10 and pitch 5; a unit square across the start tangent.
    Laws L;
    const double r = 10, k = 5 / (2 * kPi);
    law* p = helix(L, r, k);
    EDGE* e = nullptr;
    ASSERT_TRUE(api_edge_law(p, 0, 4 * kPi, e).ok());
    BODY* path = chain({e});
    BODY* profile = square({r, 0, 0}, vector(1, 0, 0), vector(0, -k, r), 1);
    path_sweep_options o;
    // The rail across the tangent and the axis, as the helix path gives it.
    law* tangent = L(p->derivative());
    o.set_rail_law(L(new normalize_law(L(new cross_law(tangent, L(new vector_law(vector(0, 0, 1))))))));
    BODY* made = nullptr;
    option_header* on = find_option("annotations");
    ASSERT_TRUE(on->push(1));
    ASSERT_TRUE(api_sweep_with_options(profile, path, &o, made).ok());
    on->pop();
    const double length = 2 * std::sqrt(std::pow(20 * kPi, 2) + 25);
    EXPECT_NEAR(volume(made), length, 1e-4 * length);
    // After two whole turns the end cap is the profile lifted by two pitches.
    SWEEP_ANNO_END_CAPS* caps = nullptr;
    for (ENTITY* f : made->entities(GK_FACE)) {
        ENTITY_LIST l;
        find_annotations(f, SWEEP_ANNO_END_CAPS_TYPE, l);
        if (l.count())
            caps = static_cast<SWEEP_ANNO_END_CAPS*>(l[0]);
    }
    ASSERT_NE(caps, nullptr);
    ASSERT_NE(caps->end_face(), nullptr);
    ENTITY_LIST want, got;
    api_get_vertices(profile, want);
    api_get_vertices(caps->end_face(), got);
    ASSERT_EQ(got.count(), 4);
    for (int i = 0; i < want.count(); ++i) {
        const position w = static_cast<VERTEX*>(want[i])->coords() + vector(0, 0, 10);
        double nearest = 1e9;
        for (int j = 0; j < got.count(); ++j)
            nearest = std::min(nearest, (static_cast<VERTEX*>(got[j])->coords() - w).len());
        EXPECT_LT(nearest, 1e-4) << "corner " << i;
    }
    api_clear_annotations();
    for (BODY* b : {profile, path, made})
        api_del_entity(b);
}

TEST(PathSweep, LateralFacesNameTheirProfileAndPathEdges)
{
    BODY* profile = square({0, 0, 0}, vector(0, 1, 0), vector(0, 0, 1), 2);
    BODY* path = lineAndArc();
    BODY* made = nullptr;
    option_header* on = find_option("annotations");
    ASSERT_TRUE(on->push(1));
    ASSERT_TRUE(api_sweep_with_options(profile, path, nullptr, made).ok());
    on->pop();
    // One lateral face per profile edge and path edge, each pair once.
    std::vector<std::pair<ENTITY*, ENTITY*>> pairs;
    for (ENTITY* f : made->entities(GK_FACE)) {
        ENTITY_LIST l;
        find_annotations(f, SWEEP_ANNO_EDGE_LAT_TYPE, l);
        ASSERT_LE(l.count(), 1);
        if (l.count() == 0)
            continue;
        auto* lat = static_cast<SWEEP_ANNO_EDGE_LAT*>(l[0]);
        pairs.push_back({lat->member(0), lat->member(1)});
    }
    ASSERT_EQ(pairs.size(), 8u);
    for (ENTITY* pe : profile->entities(GK_EDGE))
        for (ENTITY* se : path->entities(GK_EDGE))
            EXPECT_EQ(std::count(pairs.begin(), pairs.end(), std::make_pair(pe, se)), 1);
    // The caps: the start face on the profile's plane x = 0, the end one on y = 20.
    ENTITY_LIST caps;
    for (ENTITY* f : made->entities(GK_FACE))
        find_annotations(f, SWEEP_ANNO_END_CAPS_TYPE, caps);
    ASSERT_EQ(caps.count(), 1);
    auto* c = static_cast<SWEEP_ANNO_END_CAPS*>(caps[0]);
    ASSERT_NE(c->start_face(), nullptr);
    ASSERT_NE(c->end_face(), nullptr);
    ENTITY_LIST vs;
    api_get_vertices(c->start_face(), vs);
    for (int i = 0; i < vs.count(); ++i)
        EXPECT_NEAR(static_cast<VERTEX*>(vs[i])->coords().x(), 0, 1e-6);
    vs.clear();
    api_get_vertices(c->end_face(), vs);
    for (int i = 0; i < vs.count(); ++i)
        EXPECT_NEAR(static_cast<VERTEX*>(vs[i])->coords().y(), 20, 1e-6);
    api_clear_annotations();
    EXPECT_EQ(annotationsOn(made, SWEEP_ANNO_EDGE_LAT_TYPE), 0);
    for (BODY* b : {profile, path, made})
        api_del_entity(b);
}

TEST(PathSweep, RefusalsMakeNothing)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    BODY* small = circle({0, 0, 0}, unit_vector(1, 0, 0), 0.5);
    BODY* big = circle({0, 0, 0}, unit_vector(1, 0, 0), 3);
    // Across (0, 0) along x, up, back left and down through its own first edge.
    BODY* crossing = chain({line({0, 0, 0}, {10, 0, 0}), line({10, 0, 0}, {10, 5, 0}), line({10, 5, 0}, {5, 5, 0}),
                            line({5, 5, 0}, {5, -5, 0})});
    // A line and an arc of radius 2: tighter than the big circle's radius.
    BODY* tight = chain({line({0, 0, 0}, {10, 0, 0}), arc({10, 2, 0}, 2, -kPi / 2, 0)});
    BODY* straight = chain({line({0, 0, 0}, {10, 0, 0})});
    // Half an ellipse 10 by 2 from (0, 2) round its sharp end at (-10, 0), where the
    // radius of curvature is 0.4: one edge, so no two faces of the sweep cross.
    EDGE* half = nullptr;
    ASSERT_TRUE(
        api_mk_ed_ellipse({0, 0, 0}, unit_vector(0, 0, 1), vector(10, 0, 0), 0.2, kPi / 2, 3 * kPi / 2, half).ok());
    BODY* sharp = chain({half});
    BODY* across = circle({0, 2, 0}, unit_vector(1, 0, 0), 1);
    BODY* flat = circle({0, 0, 0}, unit_vector(0, 0, 1), 1); // its plane holds the path
    BODY* cube = nullptr;
    ASSERT_TRUE(api_make_cuboid(2, 2, 2, cube).ok());
    path_sweep_options drafted, badMiter, rigid;
    drafted.set_draft_angle(nan);
    badMiter.set_miter(7);
    rigid.set_rigid(1);
    // Moved rigidly, a profile makes volume unless every direction of the path is in its plane.
    BODY* level = lineAndArc();
    BODY* rising = chain({line({0, 0, 0}, {10, 0, 0}), line({10, 0, 0}, {10, 0, 5})});
    struct Refusal {
        const char* name;
        ENTITY *profile, *path;
        const sweep_options* options;
        int error;
    } refusals[] = {
        {"null profile", nullptr, straight, nullptr, GKR_NULL_ARGUMENT},
        {"null path", small, nullptr, nullptr, GKR_NULL_ARGUMENT},
        {"self-crossing path", small, crossing, nullptr, GKR_SWEEP_FAILED},
        {"profile wider than the curvature", big, tight, nullptr, GKR_SWEEP_FAILED},
        {"profile wider than one edge's curvature", across, sharp, nullptr, GKR_SWEEP_FAILED},
        {"profile in the path's plane", flat, straight, nullptr, GKR_EMPTY_RESULT},
        {"profile across the start, in the plane of a rising path", flat, rising, nullptr, GKR_EMPTY_RESULT},
        {"rigid, every path direction in the profile's plane", flat, level, &rigid, GKR_EMPTY_RESULT},
        {"a solid as profile", cube, straight, nullptr, GKR_WRONG_TYPE},
        {"a solid as path", small, cube, nullptr, GKR_WRONG_TYPE},
        {"NaN draft", small, straight, &drafted, GKR_BAD_ARGUMENT},
        {"unknown miter", small, straight, &badMiter, GKR_BAD_ARGUMENT},
    };
    for (const Refusal& c : refusals) {
        SCOPED_TRACE(c.name);
        BODY* made = reinterpret_cast<BODY*>(1);
        EXPECT_EQ(api_sweep_with_options(c.profile, c.path, c.options, made).error_number(), c.error);
        EXPECT_EQ(made, nullptr);
    }
    // The same profile along a gentle arc sweeps, and so does a profile 1 wide and 8
    // tall round the arc of radius 2: its height lies along the bend's axis.
    BODY* made = nullptr;
    ASSERT_TRUE(api_sweep_with_options(small, tight, nullptr, made).ok());
    api_del_entity(made);
    // Rigidly along a slope the flat disc sweeps its area times the rise.
    BODY* slope = chain({line({0, 0, 0}, {10, 0, 5})});
    ASSERT_TRUE(api_sweep_with_options(flat, slope, &rigid, made).ok());
    EXPECT_NEAR(volume(made), kPi * 5, 1e-4 * kPi * 5); // the engine approximates the rigid face
    api_del_entity(made);
    api_del_entity(slope);
    BODY* tall = nullptr;
    const position slot[] = {{0, -0.5, -4}, {0, 0.5, -4}, {0, 0.5, 4}, {0, -0.5, 4}, {0, -0.5, -4}};
    ASSERT_TRUE(api_make_wire(nullptr, 5, slot, tall).ok());
    ASSERT_TRUE(api_cover_wires(tall).ok());
    ASSERT_TRUE(api_sweep_with_options(tall, tight, nullptr, made).ok());
    EXPECT_NEAR(volume(made), 8 * (10 + kPi), 1e-6 * 8 * (10 + kPi));
    api_del_entity(made);
    api_del_entity(tall);
    // A path of no length: an edge of 1e-9.
    EDGE* tiny = nullptr;
    if (api_curve_line({0, 0, 0}, {1e-9, 0, 0}, tiny).ok()) {
        BODY* zero = chain({tiny});
        EXPECT_EQ(api_sweep_with_options(small, zero, nullptr, made).error_number(), GKR_BAD_ARGUMENT);
        api_del_entity(zero);
    }
    for (BODY* b : {small, big, crossing, tight, straight, sharp, across, flat, cube, level, rising})
        api_del_entity(b);
}

TEST(PathSweep, ADraftTapersTheProfileByItsOffsetsAlongThePath)
{
    BODY* profile = circle({0, 0, 0}, unit_vector(1, 0, 0), 2);
    BODY* straight = chain({line({0, 0, 0}, {10, 0, 0})});
    path_sweep_options o;
    o.set_draft_angle(std::atan(0.1)); // inward: the radius falls from 2 to 1
    BODY* made = nullptr;
    option_header* on = find_option("annotations");
    ASSERT_TRUE(on->push(1));
    {
        const outcome r0 = api_sweep_with_options(profile, straight, &o, made);
        ASSERT_TRUE(r0.ok()) << r0.error_number();
    }
    on->pop();
    EXPECT_NEAR(volume(made), kPi * 10 / 3 * (4 + 2 + 1), 1e-6 * 70 * kPi / 3);
    EXPECT_EQ(annotationsOn(made, SWEEP_ANNO_EDGE_LAT_TYPE), 1);
    EXPECT_EQ(annotationsOn(made, SWEEP_ANNO_END_CAPS_TYPE), 1);
    api_clear_annotations();
    api_del_entity(made);
    // Outward it grows to 3.
    o.set_draft_angle(-std::atan(0.1));
    ASSERT_TRUE(api_sweep_with_options(profile, straight, &o, made).ok());
    EXPECT_NEAR(volume(made), kPi * 10 / 3 * (4 + 6 + 9), 1e-6 * 19 * kPi * 10 / 3);
    api_del_entity(made);
    // Along a line and an arc the end cap is the offset by the draft over the length.
    BODY* bent = lineAndArc();
    o.set_draft_angle(std::atan(0.02));
    ASSERT_TRUE(on->push(1));
    ASSERT_TRUE(api_sweep_with_options(profile, bent, &o, made).ok());
    on->pop();
    ENTITY_LIST caps;
    for (ENTITY* f : made->entities(GK_FACE))
        find_annotations(f, SWEEP_ANNO_END_CAPS_TYPE, caps);
    ASSERT_EQ(caps.count(), 1);
    ASSERT_NE(static_cast<SWEEP_ANNO_END_CAPS*>(caps[0])->end_face(), nullptr);
    double area = 0, accuracy = 0;
    ASSERT_TRUE(api_ent_area(static_cast<SWEEP_ANNO_END_CAPS*>(caps[0])->end_face(), 1e-6, area, accuracy).ok());
    const double rEnd = 2 - 0.02 * (10 + 10 * kPi);
    EXPECT_NEAR(area, kPi * rEnd * rEnd, 1e-4);
    api_clear_annotations();
    api_del_entity(made);
    // Collapsing before the end (radius 2 at 0.1 per unit over 30) is refused.
    o.set_draft_angle(std::atan(0.1));
    made = reinterpret_cast<BODY*>(1);
    EXPECT_EQ(api_sweep_with_options(profile, bent, &o, made).error_number(), GKR_SWEEP_FAILED);
    EXPECT_EQ(made, nullptr);
    for (BODY* b : {profile, straight, bent})
        api_del_entity(b);
}

TEST(PathSweep, TheEngineOnlyBenchmarkSweepMakesTheTube)
{
    // Three line/arc pairs of 10 and radius 20, a circle of 2: pi 4 (3 (10 + 10 pi)).
    const OcctPipeRun run = occtPipeSweeps(3, 10, 20, 2, 1);
    ASSERT_TRUE(run.ok);
    EXPECT_NEAR(run.volume, 4 * kPi * 3 * (10 + 10 * kPi), 1e-4 * run.volume);
}

TEST(PathSweep, AWireWithSolidOffSweepsIntoAnOpenSheet)
{
    // A line of 2 across the start of the line-and-arc path: two faces of area 2 L
    // (the line's centre rides the path).
    const position ends[] = {{0, 0, -1}, {0, 0, 1}};
    BODY* wire = nullptr;
    ASSERT_TRUE(api_make_wire(nullptr, 2, ends, wire).ok());
    BODY* path = lineAndArc();
    path_sweep_options o;
    o.set_solid(false);
    BODY* made = nullptr;
    ASSERT_TRUE(api_sweep_with_options(wire, path, &o, made).ok());
    EXPECT_EQ(made->entities(GK_FACE).size(), 2u);
    double area = 0, accuracy = 0;
    ASSERT_TRUE(api_ent_area(made, 1e-6, area, accuracy).ok());
    EXPECT_NEAR(area, 2 * (10 + 10 * kPi), 1e-4);
    api_del_entity(made);
    // A face is not swept into a sheet.
    BODY* disc = circle({0, 0, 0}, unit_vector(1, 0, 0), 1);
    EXPECT_EQ(api_sweep_with_options(disc, path, &o, made).error_number(), GKR_NOT_SUPPORTED);
    for (BODY* b : {wire, path, disc})
        api_del_entity(b);
}

TEST(PathSweep, AFaceWithAHoleSweepsItsHoleAlong)
{
    // A square of 4 across the path with a round hole of radius 1 at its centre: the
    // washer's centroid rides the path, so its area 16 - pi times the path's length.
    struct Case {
        const char* name;
        std::function<BODY*()> path;
        double length;
        bool closed;
    } cases[] = {
        {"line and arc", lineAndArc, 10 + 10 * kPi, false},
        {"closed rounded rectangle", roundedRectangle, 36 + 6 * kPi, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BODY* path = c.path();
        // The profile square to the path's start: the rounded rectangle starts at
        // (-7, -5) along +x, the line and arc at the origin along +x.
        const position at = c.closed ? position(-7, -5, 0) : position(0, 0, 0);
        const position pts[] = {at + vector(0, -2, -2), at + vector(0, 2, -2), at + vector(0, 2, 2),
                                at + vector(0, -2, 2), at + vector(0, -2, -2)};
        BODY* sheet = nullptr;
        ASSERT_TRUE(api_make_wire(nullptr, 5, pts, sheet).ok());
        EDGE* rim = nullptr;
        ASSERT_TRUE(api_mk_ed_ellipse(at, unit_vector(1, 0, 0), vector(0, 1, 0), 1, 0, 2 * kPi, rim).ok());
        BODY* hole = nullptr;
        ASSERT_TRUE(api_make_ewire(1, &rim, hole).ok());
        api_del_entity(rim);
        ASSERT_TRUE(api_combine_body(hole, sheet).ok());
        ASSERT_TRUE(api_cover_wires(sheet).ok());
        ASSERT_EQ(sheet->entities(GK_FACE).size(), 1u);
        BODY* made = nullptr;
        option_header* on = find_option("annotations");
        ASSERT_TRUE(on->push(1));
        const outcome r = api_sweep_with_options(sheet, path, nullptr, made);
        on->pop();
        ASSERT_TRUE(r.ok()) << r.error_number();
        // The hole is centred on the path: the washer's area times the length.
        EXPECT_NEAR(volume(made), (16 - kPi) * c.length, 1e-4 * (16 - kPi) * c.length);
        EXPECT_EQ(made->entities(GK_LUMP).size(), 1u);
        // Each of the five profile edges names the faces it swept along every path edge.
        const int pathEdges = static_cast<int>(path->entities(GK_EDGE).size());
        EXPECT_EQ(annotationsOn(made, SWEEP_ANNO_EDGE_LAT_TYPE), 5 * pathEdges);
        EXPECT_EQ(annotationsOn(made, SWEEP_ANNO_END_CAPS_TYPE), c.closed ? 0 : 1);
        api_clear_annotations();
        // Drafted, the holes would shrink the other way: refused, nothing made.
        path_sweep_options drafted;
        drafted.set_draft_angle(0.01);
        BODY* none = reinterpret_cast<BODY*>(1);
        EXPECT_EQ(api_sweep_with_options(sheet, path, &drafted, none).error_number(), GKR_NOT_SUPPORTED);
        EXPECT_EQ(none, nullptr);
        for (BODY* b : {sheet, path, made})
            api_del_entity(b);
    }
}

// The corners of the end cap of a sweep made with annotations on.
std::vector<position> endCorners(BODY* made)
{
    std::vector<position> out;
    for (ENTITY* f : made->entities(GK_FACE)) {
        ENTITY_LIST l;
        find_annotations(f, SWEEP_ANNO_END_CAPS_TYPE, l);
        if (l.count() == 0 || static_cast<SWEEP_ANNO_END_CAPS*>(l[0])->end_face() == nullptr)
            continue;
        ENTITY_LIST vs;
        api_get_vertices(static_cast<SWEEP_ANNO_END_CAPS*>(l[0])->end_face(), vs);
        for (int i = 0; i < vs.count(); ++i)
            out.push_back(static_cast<VERTEX*>(vs[i])->coords());
    }
    return out;
}

TEST(PathSweep, ARailTurningAboutThePathTwistsTheProfile)
{
    // A square of 2 centred on the path with its sides along the rail's start and
    // across it; the rail turns it by an eighth of a turn over the path. Its centre
    // rides the path, so the volume stays 4 times the length, and the end cap's
    // corners stand sqrt 2 from the path's end along the rail's end direction and
    // across it.
    Laws L;
    law* t = L(new identity_law);
    struct Case {
        const char* name;
        BODY* path;
        position start;
        vector across;              // the profile's other side, square to the rail and the path
        law* rail;
        double length;
        position end;
        std::vector<vector> corners; // from the path's end
    };
    const double q = kPi / 4, s2 = std::sqrt(2.0);
    // Along x for 10: the rail (0, cos a, sin a), a = q t / 10 (directions in the plane
    // square to the path, which holds the binormal they share).
    law* a = L(new times_law(L(new constant_law(q / 10)), t));
    law* straightRail = L(new vector_law(L(new constant_law(0)), L(new cos_law(a)), L(new sin_law(a))));
    // A quarter arc of radius 10 about the origin from (10, 0, 0): the rail outward from
    // the centre turned towards z by half the angle (directions in no one plane).
    law* h = L(new times_law(L(new constant_law(0.5)), t));
    law* bentRail = L(new vector_law(L(new times_law(L(new cos_law(h)), L(new cos_law(t)))),
                                     L(new times_law(L(new cos_law(h)), L(new sin_law(t)))), L(new sin_law(h))));
    Case cases[] = {
        {"straight path, rail in one plane across it", chain({line({0, 0, 0}, {10, 0, 0})}), {0, 0, 0},
         vector(0, 0, 1), straightRail, 10, {10, 0, 0},
         {vector(0, s2, 0), vector(0, -s2, 0), vector(0, 0, s2), vector(0, 0, -s2)}},
        {"quarter arc, rail out of any plane", chain({arc({0, 0, 0}, 10, 0, kPi / 2)}), {10, 0, 0}, vector(0, 0, 1),
         bentRail, 10 * kPi / 2, {0, 10, 0},
         {vector(0, s2, 0), vector(0, -s2, 0), vector(0, 0, s2), vector(0, 0, -s2)}},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.name);
        const vector r0 = c.rail->evaluateR_V(0);
        BODY* profile = square(c.start, r0, c.across, 2);
        path_sweep_options o;
        o.set_rail_law(c.rail);
        BODY* made = nullptr;
        option_header* on = find_option("annotations");
        ASSERT_TRUE(on->push(1));
        const outcome r = api_sweep_with_options(profile, c.path, &o, made);
        on->pop();
        ASSERT_TRUE(r.ok()) << r.error_number();
        EXPECT_NEAR(volume(made), 4 * c.length, 1e-4 * 4 * c.length);
        const std::vector<position> got = endCorners(made);
        ASSERT_EQ(got.size(), 4u);
        for (const vector& d : c.corners) {
            double nearest = 1e9;
            for (const position& g : got)
                nearest = std::min(nearest, (g - (c.end + d)).len());
            EXPECT_LT(nearest, 1e-3) << d.x() << " " << d.y() << " " << d.z();
        }
        api_clear_annotations();
        for (BODY* b : {profile, c.path, made})
            api_del_entity(b);
    }
}
