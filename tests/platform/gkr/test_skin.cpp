// Skins through wire sections: volumes, the annotations of the end edges, lateral
// edges and caps, and the refusals.
#include <gkr/api.h>
#include <gkr/massprops.h>
#include <gkr/options.h>
#include <gkr/skin.h>

#include "test_bodies.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <limits>
#include <vector>

namespace {

BODY* square(double a, double z) { return square_wire(a, z); }

BODY* circle(double r, double z)
{
    EDGE* edge = nullptr;
    EXPECT_TRUE(api_curve_arc(position(0, 0, z), r, 0, 2 * M_PI, edge).ok());
    BODY* wire = nullptr;
    EXPECT_TRUE(api_make_ewire(1, &edge, wire).ok());
    api_del_entity(edge);
    return wire;
}

double volume(BODY* b)
{
    mass_props m;
    EXPECT_TRUE(api_body_mass_pr(b, m).ok());
    return m.volume;
}

double zOf(ENTITY* v) { return static_cast<VERTEX*>(v)->coords().z(); }

// Every kernel annotation of the class.
std::vector<ANNOTATION*> annotations(int type)
{
    ENTITY_LIST list;
    api_find_annotations(list, type);
    std::vector<ANNOTATION*> out;
    for (int i = 0; i < list.count(); ++i)
        out.push_back(static_cast<ANNOTATION*>(list[i]));
    return out;
}

bool inBody(ENTITY* e, BODY* b, gkr_kind kind)
{
    for (ENTITY* x : b->entities(kind))
        if (x == e)
            return true;
    return false;
}

TEST(Skin, VolumesOfRuledAndSmoothSkins)
{
    struct Case {
        const char* what;
        std::vector<BODY*> wires;
        const position* start;
        const position* end;
        bool ruled;
        double volume;
        int faces;
    };
    const position apex(0, 0, 3);
    std::vector<Case> cases = {
        // A frustum of square ends: h/3 (A1 + A2 + sqrt(A1 A2)) = (4 + 1 + 2).
        {"square frustum", {square(2, 0), square(1, 3)}, nullptr, nullptr, true, 7.0, 6},
        // A pyramid: A h / 3.
        {"square to a point", {square(2, 0)}, nullptr, &apex, true, 4.0, 5},
        // A cylinder through three equal circles, smooth.
        {"three circles", {circle(1, 0), circle(1, 1), circle(1, 2)}, nullptr, nullptr, false, 2 * M_PI, 3},
    };
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        skin_sections s;
        s.count = static_cast<int>(c.wires.size());
        s.wires = c.wires.data();
        s.start_point = c.start;
        s.end_point = c.end;
        BODY* made = nullptr;
        ASSERT_TRUE(api_skin_wires(s, c.ruled, 1, made).ok());
        EXPECT_NEAR(volume(made), c.volume, 1e-4 * c.volume);
        EXPECT_EQ(static_cast<int>(made->entities(GK_FACE).size()), c.faces);
        api_del_entity(made);
        for (BODY* w : c.wires)
            api_del_entity(w);
    }
}

TEST(Skin, AnnotationsTellEndEdgesLateralEdgesAndCaps)
{
    BODY* wires[] = {square(2, 0), square(1, 3)};
    skin_sections s;
    s.count = 2;
    s.wires = wires;
    option_header* on = find_option("annotations");
    ASSERT_TRUE(on->push(1));
    BODY* made = nullptr;
    ASSERT_TRUE(api_skin_wires(s, 1, 1, made).ok());
    on->pop();

    // Each end edge comes from its own section edge and lies at that section's height.
    for (auto [type, section, z] : {std::tuple{SKIN_ANNO_START_EDGE_TYPE, 0, 0.0}, {SKIN_ANNO_END_EDGE_TYPE, 1, 3.0}}) {
        auto found = annotations(type);
        ASSERT_EQ(found.size(), 4u);
        std::vector<ENTITY*> inputs;
        for (ANNOTATION* a : found) {
            ENTITY* in = a->member(0);
            EXPECT_TRUE(inBody(in, wires[section], GK_EDGE));
            EXPECT_EQ(std::count(inputs.begin(), inputs.end(), in), 0);
            inputs.push_back(in);
            auto* out = static_cast<EDGE*>(a->member(1));
            ASSERT_TRUE(inBody(out, made, GK_EDGE));
            EXPECT_NEAR(zOf(out->start()), z, 1e-9);
            EXPECT_NEAR(zOf(out->end()), z, 1e-9);
        }
    }
    // Lateral edges list their bottom vertex first.
    auto lat = annotations(SKIN_ANNO_LAT_EDGE_TYPE);
    ASSERT_EQ(lat.size(), 4u);
    for (ANNOTATION* a : lat) {
        ASSERT_TRUE(inBody(a->member(1), made, GK_EDGE));
        auto* ends = static_cast<EE_LIST*>(a->member(0));
        ASSERT_EQ(ends->identity(1), EE_LIST_TYPE);
        ASSERT_EQ(ends->count(), 2);
        EXPECT_NEAR(zOf((*ends)[0]), 0, 1e-9);
        EXPECT_NEAR(zOf((*ends)[1]), 3, 1e-9);
    }
    // The caps: the start face on the first section's plane, the end face on the last.
    auto start = annotations(SKIN_ANNO_START_FACE_TYPE);
    auto end = annotations(SKIN_ANNO_END_FACE_TYPE);
    ASSERT_EQ(start.size(), 1u);
    ASSERT_EQ(end.size(), 1u);
    EXPECT_EQ(start[0]->member(0), wires[0]);
    EXPECT_EQ(end[0]->member(0), wires[1]);
    for (auto [cap, z] : {std::pair{start[0]->member(1), 0.0}, {end[0]->member(1), 3.0}}) {
        ASSERT_TRUE(inBody(cap, made, GK_FACE));
        ENTITY_LIST corners;
        api_get_vertices(cap, corners);
        EXPECT_EQ(corners.count(), 4);
        for (int i = 0; i < corners.count(); ++i)
            EXPECT_NEAR(zOf(corners[i]), z, 1e-9);
    }

    ASSERT_TRUE(api_clear_annotations().ok());
    EXPECT_TRUE(annotations(-1).empty());
    api_del_entity(made);
    for (BODY* w : wires)
        api_del_entity(w);
}

// Each lateral edge lists the ends of its run from the first section to the apex,
// however many sections it passes.
TEST(Skin, ASkinToAPointEndsItsLateralEdgesAtTheApexAndHasNoEndEdges)
{
    const position apex(0, 0, 3);
    for (int count : {1, 2}) {
        SCOPED_TRACE(count);
        std::vector<BODY*> wires = {square(2, 0), square(1.5, 1)};
        skin_sections s;
        s.count = count;
        s.wires = wires.data();
        s.end_point = &apex;
        option_header* on = find_option("annotations");
        ASSERT_TRUE(on->push(1));
        BODY* made = nullptr;
        ASSERT_TRUE(api_skin_wires(s, 1, 1, made).ok());
        on->pop();
        EXPECT_EQ(annotations(SKIN_ANNO_START_EDGE_TYPE).size(), 4u);
        EXPECT_TRUE(annotations(SKIN_ANNO_END_EDGE_TYPE).empty());
        EXPECT_TRUE(annotations(SKIN_ANNO_END_FACE_TYPE).empty());
        auto lat = annotations(SKIN_ANNO_LAT_EDGE_TYPE);
        ASSERT_EQ(lat.size(), 4u * static_cast<unsigned>(count));
        ENTITY* top = (*static_cast<EE_LIST*>(lat[0]->member(0)))[1];
        ASSERT_TRUE(inBody(top, made, GK_VERTEX));
        EXPECT_NEAR(zOf(top), 3, 1e-9);
        for (ANNOTATION* a : lat) {
            EXPECT_NEAR(zOf((*static_cast<EE_LIST*>(a->member(0)))[0]), 0, 1e-9);
            EXPECT_EQ((*static_cast<EE_LIST*>(a->member(0)))[1], top);
        }
        api_clear_annotations();
        api_del_entity(made);
        for (BODY* w : wires)
            api_del_entity(w);
    }
}

TEST(Skin, BadSectionsAreRefusedAndNothingIsMade)
{
    BODY* closed = square(2, 0);
    BODY* other = square(1, 2);
    const position pts[] = {{0, 0, 1}, {1, 0, 1}, {1, 1, 1}};
    BODY* open = nullptr;
    ASSERT_TRUE(api_make_wire(nullptr, 3, pts, open).ok());
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const position bad(0, nan, 3);
    BODY* none = nullptr;
    struct Case {
        const char* what;
        std::vector<BODY*> wires;
        const position* end;
        err_mess_type error;
    } cases[] = {
        {"one section", {closed}, nullptr, GKR_BAD_ARGUMENT},
        {"no section", {}, nullptr, GKR_BAD_ARGUMENT},
        {"an open wire in a solid", {closed, open}, nullptr, GKR_BAD_ARGUMENT},
        {"a missing wire", {closed, none}, nullptr, GKR_NULL_ARGUMENT},
        {"a point not finite", {closed}, &bad, GKR_BAD_ARGUMENT},
        {"a solid for a section", {closed, nullptr}, nullptr, GKR_BAD_ARGUMENT},
    };
    BODY* solid = nullptr;
    {
        BODY* pair[] = {closed, other};
        skin_sections s{2, pair, nullptr, nullptr};
        ASSERT_TRUE(api_skin_wires(s, 1, 1, solid).ok());
        cases[5].wires[1] = solid;
    }
    for (Case& c : cases) {
        SCOPED_TRACE(c.what);
        skin_sections s{static_cast<int>(c.wires.size()), c.wires.data(), nullptr, c.end};
        BODY* made = reinterpret_cast<BODY*>(&s);
        outcome r = api_skin_wires(s, 1, 1, made);
        EXPECT_EQ(r.error_number(), c.error);
        EXPECT_EQ(made, nullptr);
    }
    // Two sections in one place skin nothing: the engine's failure is the answer.
    BODY* same[] = {closed, closed};
    BODY* made = nullptr;
    EXPECT_EQ(api_skin_wires(skin_sections{2, same, nullptr, nullptr}, 1, 1, made).error_number(),
              GKR_SWEEP_FAILED);
    EXPECT_EQ(made, nullptr);
    for (BODY* b : {closed, other, open, solid})
        api_del_entity(b);
}

} // namespace

namespace {

// A square wire of side a at height z begun `shift` corners on.
BODY* squareFrom(double a, double z, int shift)
{
    const double h = a / 2;
    const position c[] = {{-h, -h, z}, {h, -h, z}, {h, h, z}, {-h, h, z}};
    position pts[5];
    for (int i = 0; i < 5; ++i)
        pts[i] = c[(i + shift) % 4];
    BODY* wire = nullptr;
    EXPECT_TRUE(api_make_wire(nullptr, 5, pts, wire).ok());
    return wire;
}

TEST(Skin, TheFrustumOfTheLoftCommandAndATwistKeptAsGiven)
{
    // 20 x 20 at z 0 to 10 x 10 at z 10: 10/3 (400 + 100 + 200).
    BODY* wires[2] = {square(20, 0), square(10, 10)};
    skin_sections s;
    s.count = 2;
    s.wires = wires;
    BODY* made = nullptr;
    ASSERT_TRUE(api_skin_wires(s, 1, 1, made).ok());
    EXPECT_NEAR(volume(made), 10.0 / 3.0 * 700, 1e-6 * 2333);
    api_del_entity(made);
    api_del_entity(wires[1]);
    // The same square above, begun one corner on: the engine lines it up again
    // (a prism), while as given the ruled skin twists a quarter turn and holds less.
    wires[1] = squareFrom(20, 10, 1);
    ASSERT_TRUE(api_skin_wires(s, 1, 1, made).ok());
    EXPECT_NEAR(volume(made), 4000, 1e-3);
    api_del_entity(made);
    s.as_given = 1;
    made = nullptr;
    const outcome twisted = api_skin_wires(s, 0, 1, made);
    if (twisted.ok()) {
        EXPECT_LT(volume(made), 4000 - 1);
        api_del_entity(made);
    } else {
        EXPECT_EQ(twisted.error_number(), GKR_SWEEP_FAILED);
    }
    for (BODY* w : wires)
        api_del_entity(w);
}

} // namespace

namespace {

// A wire moved from the XY plane onto the plane through the z axis at `turn`,
// its centre at distance `radius` from the axis (its first corner or point outwards and down).
BODY* onRingPlane(BODY* wire, double radius, double turn)
{
    const transf place = rotate_transf(M_PI / 2, vector(1, 0, 0)) * translate_transf(vector(radius, 0, 0)) *
                         rotate_transf(turn, vector(0, 0, 1));
    EXPECT_TRUE(api_apply_transf(wire, place).ok());
    return wire;
}

// A 4 x 4 square begun `shift` corners on and run backwards.
BODY* squareBackwards(int shift)
{
    const position c[] = {{-2, -2, 0}, {-2, 2, 0}, {2, 2, 0}, {2, -2, 0}};
    position pts[5];
    for (int i = 0; i < 5; ++i)
        pts[i] = c[(i + shift) % 4];
    BODY* wire = nullptr;
    EXPECT_TRUE(api_make_wire(nullptr, 5, pts, wire).ok());
    return wire;
}

// Sections round the z axis; with `mixed` the second square begins elsewhere and
// runs the other way.
std::vector<BODY*> ring(int n, bool squares, bool mixed = false)
{
    std::vector<BODY*> out;
    for (int i = 0; i < n; ++i) {
        BODY* w = !squares ? circle(2, 0) : mixed && i == 1 ? squareBackwards(2) : squareFrom(4, 0, 0);
        out.push_back(onRingPlane(w, 10, 2 * M_PI * i / n));
    }
    return out;
}

TEST(Skin, AClosedSkinJoinsTheLastSectionToTheFirst)
{
    struct Case {
        const char* what;
        int n;
        bool squares;
        bool mixed;
        bool ruled;
        double volume;
        double tolerance;
        int faces;
    } cases[] = {
        // Ruled through three 4 x 4 squares 120 degrees apart, centres 10 from the
        // axis: a prism 4 high over the ring between triangles of circumradius 12
        // and 8, 4 * 3 sqrt(3)/4 (144 - 64) = 240 sqrt(3).
        {"three squares ruled", 3, true, false, true, 240 * std::sqrt(3.0), 1e-6, 12},
        // The same when a square begins at another corner and runs the other way:
        // each wire is lined up with the one before it.
        {"three squares lined up", 3, true, true, true, 240 * std::sqrt(3.0), 1e-6, 12},
        // Smooth through twelve circles of radius 2: the torus 2 pi^2 R r^2.
        {"twelve circles smooth", 12, false, false, false, 2 * M_PI * M_PI * 10 * 4, 1e-5, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        std::vector<BODY*> wires = ring(c.n, c.squares, c.mixed);
        skin_sections s;
        s.count = c.n;
        s.wires = wires.data();
        s.closed = 1;
        option_header* on = find_option("annotations");
        ASSERT_TRUE(on->push(1));
        BODY* made = nullptr;
        const outcome done = api_skin_wires(s, c.ruled, 1, made);
        on->pop();
        ASSERT_TRUE(done.ok());
        EXPECT_NEAR(volume(made), c.volume, c.tolerance * c.volume);
        EXPECT_EQ(static_cast<int>(made->entities(GK_FACE).size()), c.faces);
        // A ring has no caps and no end: only its first section's edges are told.
        EXPECT_TRUE(annotations(SKIN_ANNO_START_FACE_TYPE).empty());
        EXPECT_TRUE(annotations(SKIN_ANNO_END_FACE_TYPE).empty());
        EXPECT_TRUE(annotations(SKIN_ANNO_END_EDGE_TYPE).empty());
        EXPECT_EQ(annotations(SKIN_ANNO_START_EDGE_TYPE).size(), c.squares ? 4u : 1u);
        ASSERT_TRUE(api_clear_annotations().ok());
        api_del_entity(made);
        for (BODY* w : wires)
            api_del_entity(w);
    }
}

TEST(Skin, AClosedSkinNeedsThreeWireSectionsAndASolid)
{
    std::vector<BODY*> wires = ring(3, true);
    const position apex(0, 0, 20);
    struct Case {
        const char* what;
        int count;
        const position* end;
        logical solid;
    } cases[] = {
        {"two sections", 2, nullptr, 1},
        {"a point at the end", 3, &apex, 1},
        {"a sheet", 3, nullptr, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        skin_sections s;
        s.count = c.count;
        s.wires = wires.data();
        s.end_point = c.end;
        s.closed = 1;
        BODY* made = nullptr;
        EXPECT_EQ(api_skin_wires(s, 0, c.solid, made).error_number(), GKR_BAD_ARGUMENT);
        EXPECT_EQ(made, nullptr);
    }
    for (BODY* w : wires)
        api_del_entity(w);
}


// End derivatives: the lateral faces of two squares leave the first one's corners
// straight up (8.5) and reach the second's along the line: each corner's height and
// half-width are cubics, and the squares' skin holds int 4 x^2 dz = 53930/21. The
// annotations name the start edges and the caps as for any skin. Refused: a value
// not finite, three sections, curved edges, a ruled skin.
TEST(Skin, EndDerivativesShapeTheLateralFaces)
{
    option_header* anno = find_option("annotations");
    ASSERT_NE(anno, nullptr);
    anno->push(1);
    BODY* wires[] = {square(20, 10), square(10, 20), square(14, 30)};
    std::vector<skin_sections::derivative> up;
    for (const position& p : {position(-10, -10, 10), position(10, -10, 10), position(10, 10, 10), position(-10, 10, 10)})
        up.push_back({p, vector(0, 0, 8.5)});
    skin_sections s;
    s.count = 2;
    s.wires = wires;
    s.start_derivatives = up.data();
    s.start_derivative_count = static_cast<int>(up.size());
    BODY* made = nullptr;
    ASSERT_TRUE(api_skin_wires(s, 0, 1, made).ok());
    EXPECT_NEAR(volume(made), 53930.0 / 21, 1e-6 * 53930.0 / 21);
    EXPECT_EQ(made->entities(GK_FACE).size(), 6u);
    EXPECT_EQ(annotations(SKIN_ANNO_START_EDGE_TYPE).size(), 4u);
    EXPECT_EQ(annotations(SKIN_ANNO_START_FACE_TYPE).size(), 1u);
    EXPECT_EQ(annotations(SKIN_ANNO_END_FACE_TYPE).size(), 1u);
    api_clear_annotations();
    api_del_entity(made);

    // Through three sections each corner runs along two cubic spans: it leaves
    // (10, z 10) with the derivative (0, 8.5), passes (5, 20) with half the chord
    // of its neighbours (-1.5, 10) and reaches (7, 30) along the chord (2, 10).
    // The slices are squares: V = sum of int 4 x^2 z' ds over the spans.
    s.count = 3;
    made = nullptr;
    ASSERT_TRUE(api_skin_wires(s, 0, 1, made).ok());
    struct Span {
        double x0, z0, tx0, tz0, x1, z1, tx1, tz1;
    } const spans[] = {{10, 10, 0, 8.5, 5, 20, -1.5, 10}, {5, 20, -1.5, 10, 7, 30, 2, 10}};
    double expected = 0;
    const int steps = 20000;
    for (const Span& p : spans)
        for (int i = 0; i < steps; ++i) {
            const double t = (i + 0.5) / steps, t2 = t * t, t3 = t2 * t;
            const double h00 = 2 * t3 - 3 * t2 + 1, h10 = t3 - 2 * t2 + t, h01 = -2 * t3 + 3 * t2, h11 = t3 - t2;
            const double d00 = 6 * t2 - 6 * t, d10 = 3 * t2 - 4 * t + 1, d01 = -6 * t2 + 6 * t, d11 = 3 * t2 - 2 * t;
            const double x = h00 * p.x0 + h10 * p.tx0 + h01 * p.x1 + h11 * p.tx1;
            const double dz = d00 * p.z0 + d10 * p.tz0 + d01 * p.z1 + d11 * p.tz1;
            expected += 4 * x * x * dz / steps;
        }
    EXPECT_NEAR(volume(made), expected, 1e-6 * expected);
    EXPECT_EQ(made->entities(GK_FACE).size(), 6u);
    EXPECT_EQ(annotations(SKIN_ANNO_END_FACE_TYPE).size(), 1u);
    api_clear_annotations();
    api_del_entity(made);
    s.count = 2;

    BODY* round[] = {circle(10, 10), circle(5, 20)};
    struct Row {
        const char* what;
        BODY* const* wires;
        int count;
        logical ruled;
        double lift;
        int error;
    } rows[] = {{"not finite", wires, 2, 0, std::numeric_limits<double>::quiet_NaN(), GKR_BAD_ARGUMENT},
                {"three sections, ruled", wires, 3, 1, 8.5, GKR_NOT_SUPPORTED},
                {"ruled", wires, 2, 1, 8.5, GKR_NOT_SUPPORTED},
                {"curved edges", round, 2, 0, 8.5, GKR_NOT_SUPPORTED}};
    for (const Row& r : rows) {
        for (auto& d : up)
            d.d = vector(0, 0, r.lift);
        skin_sections bad = s;
        bad.wires = r.wires;
        bad.count = r.count;
        BODY* none = nullptr;
        const outcome o = api_skin_wires(bad, r.ruled, 1, none);
        EXPECT_EQ(o.error_number(), r.error) << r.what;
        EXPECT_EQ(none, nullptr) << r.what;
    }
    anno->pop();
    for (BODY* w : wires)
        api_del_entity(w);
    for (BODY* w : round)
        api_del_entity(w);
}

// The volume of a skin whose slices are similar about the z axis (area k r^2 at
// each height) with r and z running along cubic Hermite spans: sum of int k r^2 z'.
struct HermiteSpan {
    double r0, z0, tr0, tz0, r1, z1, tr1, tz1;
};
double hermiteVolume(const std::vector<HermiteSpan>& spans, double k)
{
    double v = 0;
    const int steps = 20000;
    for (const HermiteSpan& p : spans)
        for (int i = 0; i < steps; ++i) {
            const double t = (i + 0.5) / steps, t2 = t * t, t3 = t2 * t;
            const double h00 = 2 * t3 - 3 * t2 + 1, h10 = t3 - 2 * t2 + t, h01 = -2 * t3 + 3 * t2, h11 = t3 - t2;
            const double d00 = 6 * t2 - 6 * t, d10 = 3 * t2 - 4 * t + 1, d01 = -6 * t2 + 6 * t, d11 = 3 * t2 - 2 * t;
            const double r = h00 * p.r0 + h10 * p.tr0 + h01 * p.r1 + h11 * p.tr1;
            const double dz = d00 * p.z0 + d10 * p.tz0 + d01 * p.z1 + d11 * p.tz1;
            v += k * r * r * dz / steps;
        }
    return v;
}

BODY* circleFrom(double r, double z, double start)
{
    EDGE* edge = nullptr;
    EXPECT_TRUE(api_curve_arc(position(0, 0, z), r, start, start + 2 * M_PI, edge).ok());
    BODY* wire = nullptr;
    EXPECT_TRUE(api_make_ewire(1, &edge, wire).ok());
    api_del_entity(edge);
    return wire;
}

// The largest angle by which the skin's lateral faces miss holding each direction
// d at its point p (the point on a face, the face's normal square to d); 1 when a
// point is on no lateral face.
double worstMiss(BODY* b, const std::vector<std::pair<position, vector>>& at)
{
    double worst = 0;
    for (const auto& [p, d] : at) {
        bool seen = false;
        for (ENTITY* e : b->entities(GK_FACE)) {
            auto* f = static_cast<FACE*>(e);
            if (f->geometry() == nullptr || f->geometry()->equation().type() == plane_type)
                continue;
            position foot;
            unit_vector n;
            f->geometry()->equation().point_perp(p, foot, &n);
            if ((foot - p).len() > 1e-6)
                continue;
            seen = true;
            worst = std::max(worst, std::asin(std::min(1.0, std::fabs(n % d) / d.len())));
        }
        if (!seen)
            return 1;
    }
    return worst;
}

// Twelve points of the circle of radius r at height z with the law's direction at
// angle a there (cos a radial + sin a up); the circle's tangent is on the face anyway.
std::vector<std::pair<position, vector>> radialLaw(double r, double z, double a)
{
    std::vector<std::pair<position, vector>> out;
    for (int i = 0; i < 12; ++i) {
        const double t = (i + 0.3) * M_PI / 6;
        out.push_back({position(r * std::cos(t), r * std::sin(t), z),
                       vector(std::cos(a) * std::cos(t), std::cos(a) * std::sin(t), std::sin(a))});
    }
    return out;
}
double worstTangency(BODY* b, double r, double z, double a) { return worstMiss(b, radialLaw(r, z, a)); }

// A slot at height z, scaled by k about the z axis: straight sides 10 * k long, 6 * k
// apart, round ends (area (60 + 9 pi) k^2), run anticlockwise from (-5k, -3k).
BODY* slot(double k, double z)
{
    EDGE* e[4] = {};
    EXPECT_TRUE(api_curve_line(position(-5 * k, -3 * k, z), position(5 * k, -3 * k, z), e[0]).ok());
    EXPECT_TRUE(api_curve_arc(position(5 * k, 0, z), 3 * k, -M_PI / 2, M_PI / 2, e[1]).ok());
    EXPECT_TRUE(api_curve_line(position(5 * k, 3 * k, z), position(-5 * k, 3 * k, z), e[2]).ok());
    EXPECT_TRUE(api_curve_arc(position(-5 * k, 0, z), 3 * k, M_PI / 2, 3 * M_PI / 2, e[3]).ok());
    BODY* wire = nullptr;
    EXPECT_TRUE(api_make_ewire(4, e, wire).ok());
    for (EDGE* x : e)
        api_del_entity(x);
    return wire;
}

// End laws carry the tangency along curved edges: circles of radius 10 (z 10) and
// 5 (z 20) skinned with the start law of magnitude 8.5 at angle a leave the first
// circle along cos a radial + sin a up (the face's normal within 1e-3 of square to
// it all round) and reach the second along the chord; radius and height run along
// one cubic each, so the volume is pi int r^2 dz. The second circle's seam is turned
// 1 radian away: it is begun opposite the first one's start, so no twist. An end law
// at the far end, three sections and squares under a law alone likewise.
TEST(Skin, EndLawsCarryTheTangencyAlongCurvedEdges)
{
    option_header* anno = find_option("annotations");
    ASSERT_NE(anno, nullptr);
    anno->push(1);
    BODY* round[] = {circle(10, 10), circleFrom(5, 20, 1.0), circle(7, 30)};
    BODY* squares[] = {square(20, 10), square(10, 20)};
    const double lift = 8.5;
    struct Row {
        const char* what;
        BODY* const* wires;
        int count;
        double startAngle; // degrees; negative: no start law
        double endAngle;
        double k;
        std::vector<HermiteSpan> spans;
    };
    const double c60 = lift * std::cos(M_PI / 3), s60 = lift * std::sin(M_PI / 3);
    const Row rows[] = {
        {"start 90", round, 2, 90, -1, M_PI, {{10, 10, 0, lift, 5, 20, -5, 10}}},
        {"start 60", round, 2, 60, -1, M_PI, {{10, 10, c60, s60, 5, 20, -5, 10}}},
        {"end 90", round, 2, -1, 90, M_PI, {{10, 10, -5, 10, 5, 20, 0, lift}}},
        {"three sections", round, 3, 90, -1, M_PI,
         {{10, 10, 0, lift, 5, 20, -1.5, 10}, {5, 20, -1.5, 10, 7, 30, 2, 10}}},
        {"squares, law alone", squares, 2, 90, -1, 4, {{10, 10, 0, lift, 5, 20, -5, 10}}},
    };
    for (const Row& r : rows) {
        skin_sections::tangent_law start{vector(0, 0, 1), r.startAngle * M_PI / 180, lift};
        skin_sections::tangent_law end{vector(0, 0, -1), r.endAngle * M_PI / 180, lift};
        skin_sections s;
        s.count = r.count;
        s.wires = r.wires;
        s.start_law = r.startAngle >= 0 ? &start : nullptr;
        s.end_law = r.endAngle >= 0 ? &end : nullptr;
        BODY* made = nullptr;
        const outcome o = api_skin_wires(s, 0, 1, made);
        ASSERT_TRUE(o.ok()) << r.what << " " << o.error_number();
        const double expected = hermiteVolume(r.spans, r.k);
        EXPECT_NEAR(volume(made), expected, 1e-6 * expected) << r.what;
        if (r.wires == round) {
            EXPECT_EQ(made->entities(GK_FACE).size(), 3u) << r.what;
            if (r.startAngle >= 0)
                EXPECT_LT(worstTangency(made, 10, 10, r.startAngle * M_PI / 180), 1e-3) << r.what;
            if (r.endAngle >= 0)
                EXPECT_LT(worstTangency(made, 5, 20, -r.endAngle * M_PI / 180), 1e-3) << r.what;
        }
        EXPECT_EQ(annotations(SKIN_ANNO_START_EDGE_TYPE).size(), r.wires == round ? 1u : 4u) << r.what;
        EXPECT_EQ(annotations(SKIN_ANNO_START_FACE_TYPE).size(), 1u) << r.what;
        EXPECT_EQ(annotations(SKIN_ANNO_END_FACE_TYPE).size(), 1u) << r.what;
        api_clear_annotations();
        api_del_entity(made);
    }

    // Refused, nothing made: a law not finite or of no size, sections of other edge
    // counts (a square and a triangle) to be skinned as given, a curved end given
    // derivatives at vertices only.
    const position corners[] = {{-5, -5, 20}, {5, -5, 20}, {0, 5, 20}, {-5, -5, 20}};
    BODY* triangle = nullptr;
    ASSERT_TRUE(api_make_wire(nullptr, 4, corners, triangle).ok());
    BODY* mixed[] = {squares[0], triangle};
    std::vector<skin_sections::derivative> up{{position(10, 0, 10), vector(0, 0, lift)}};
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Bad {
        const char* what;
        BODY* const* wires;
        skin_sections::tangent_law law;
        bool derivativesOnly;
        int error;
        bool asGiven = false;
    } const bad[] = {{"magnitude nan", round, {vector(0, 0, 1), M_PI / 2, nan}, false, GKR_BAD_ARGUMENT},
                     {"angle nan", round, {vector(0, 0, 1), nan, lift}, false, GKR_BAD_ARGUMENT},
                     {"magnitude 0", round, {vector(0, 0, 1), M_PI / 2, 0}, false, GKR_BAD_ARGUMENT},
                     {"no toward", round, {vector(0, 0, 0), M_PI / 2, lift}, false, GKR_BAD_ARGUMENT},
                     {"edge counts as given", mixed, {vector(0, 0, 1), M_PI / 2, lift}, false, GKR_NOT_SUPPORTED, true},
                     {"derivatives only", round, {}, true, GKR_NOT_SUPPORTED}};
    for (const Bad& b : bad) {
        skin_sections s;
        s.count = 2;
        s.wires = b.wires;
        s.as_given = b.asGiven;
        if (b.derivativesOnly) {
            s.start_derivatives = up.data();
            s.start_derivative_count = 1;
        } else {
            s.start_law = &b.law;
        }
        BODY* none = nullptr;
        EXPECT_EQ(api_skin_wires(s, 0, 1, none).error_number(), b.error) << b.what;
        EXPECT_EQ(none, nullptr) << b.what;
    }
    anno->pop();
    api_del_entity(triangle);
    for (BODY* w : round)
        api_del_entity(w);
    for (BODY* w : squares)
        api_del_entity(w);
}

// Laws over sections of several edges, straight and round (a slot to the slot half
// its size, 10 above: each place's edges lie on one face; the slices are the slot
// scaled by a cubic, V = (60 + 9 pi) int k^2 dz), leaving it straight up: the lateral
// faces stand upright all along it; and over an ellipse at 60 degrees (the law, across
// the ellipse, is no curve of the ellipse's own kind: fitted by added knots): the
// faces hold cos a N + sin a up all round, N the ellipse's normal out. A circle to a
// square: the circle is cut in four where the square's corners fall along it, each
// quarter skinned to a side, leaving the circle straight up.
TEST(Skin, EndLawsHoldAlongSlotsAndEllipses)
{
    EDGE* arc = nullptr;
    ASSERT_TRUE(api_mk_ed_ellipse(position(0, 0, 10), unit_vector(0, 0, 1), vector(10, 0, 0), 0.6, 0, 2 * M_PI, arc).ok());
    BODY* ellipse = nullptr;
    ASSERT_TRUE(api_make_ewire(1, &arc, ellipse).ok());
    api_del_entity(arc);
    BODY* slots[] = {slot(1, 10), slot(0.5, 20)};
    BODY* oval[] = {ellipse, circle(5, 20)};
    BODY* toSquare[] = {circle(10, 10), square(10, 20)};
    std::vector<std::pair<position, vector>> slotPoints, ellipsePoints;
    for (double x : {-4.0, 0.0, 3.5})
        for (double y : {-3.0, 3.0})
            slotPoints.push_back({position(x, y, 10), vector(0, 0, 1)});
    for (double t : {0.3, 1.0, 2.2, 4.0, 5.5})
        slotPoints.push_back({position(5 * (std::cos(t) > 0 ? 1 : -1) + 3 * std::cos(t), 3 * std::sin(t), 10),
                              vector(0, 0, 1)});
    for (int i = 0; i < 12; ++i) {
        const double t = (i + 0.3) * M_PI / 6;
        const vector out = normalise(vector(6 * std::cos(t), 10 * std::sin(t), 0));
        ellipsePoints.push_back(
            {position(10 * std::cos(t), 6 * std::sin(t), 10), out * 0.5 + vector(0, 0, std::sqrt(3.0) / 2)});
    }
    const std::vector<std::pair<position, vector>> circlePoints = radialLaw(10, 10, M_PI / 2);
    struct Row {
        const char* what;
        BODY* const* wires;
        std::size_t faces;
        double angle;
        double volume; // 0: not worked out
        const std::vector<std::pair<position, vector>>* along;
    } const rows[] = {
        {"slots", slots, 6, M_PI / 2, hermiteVolume({{1, 10, 0, 8.5, 0.5, 20, -0.5, 10}}, 60 + 9 * M_PI), &slotPoints},
        {"ellipse", oval, 3, M_PI / 3, 0, &ellipsePoints},
        {"circle to square", toSquare, 6, M_PI / 2, 0, &circlePoints}};
    for (const Row& r : rows) {
        skin_sections s;
        s.count = 2;
        s.wires = r.wires;
        const skin_sections::tangent_law law{vector(0, 0, 1), r.angle, 8.5};
        s.start_law = &law;
        BODY* made = nullptr;
        const outcome o = api_skin_wires(s, 0, 1, made);
        ASSERT_TRUE(o.ok()) << r.what << " " << o.error_number();
        EXPECT_EQ(made->entities(GK_FACE).size(), r.faces) << r.what;
        if (r.volume > 0)
            EXPECT_NEAR(volume(made), r.volume, 1e-6 * r.volume) << r.what;
        EXPECT_LT(worstMiss(made, *r.along), 1e-3) << r.what;
        if (r.wires == toSquare) {
            // The quarters end under the corners: vertices at 45 degrees on the circle.
            int under = 0;
            for (ENTITY* v : made->entities(GK_VERTEX)) {
                const position p = static_cast<VERTEX*>(v)->coords();
                under += std::fabs(std::fabs(p.x()) - 10 / std::sqrt(2.0)) < 1e-6 &&
                         std::fabs(std::fabs(p.y()) - 10 / std::sqrt(2.0)) < 1e-6 && std::fabs(p.z() - 10) < 1e-6;
            }
            EXPECT_EQ(under, 4);
        }
        api_del_entity(made);
    }
    for (BODY* w : slots)
        api_del_entity(w);
    for (BODY* w : oval)
        api_del_entity(w);
    for (BODY* w : toSquare)
        api_del_entity(w);
}

} // namespace

namespace {

// A regular polygon of n corners on the circle of radius r at height z, the first
// at angle `phase`, run anticlockwise.
BODY* polygon(int n, double r, double z, double phase)
{
    std::vector<position> pts;
    for (int i = 0; i <= n; ++i) {
        const double t = phase + 2 * M_PI * (i % n) / n;
        pts.push_back(position(r * std::cos(t), r * std::sin(t), z));
    }
    BODY* wire = nullptr;
    EXPECT_TRUE(api_make_wire(nullptr, static_cast<int>(pts.size()), pts.data(), wire).ok());
    return wire;
}

// Points along every edge of polygon(n, r, z, phase) with the direction cos a N +
// sin a up there, N the edge's outward normal.
std::vector<std::pair<position, vector>> polygonLaw(int n, double r, double z, double phase, double a)
{
    std::vector<std::pair<position, vector>> out;
    const double step = 2 * M_PI / n;
    for (int k = 0; k < n; ++k) {
        const position p0(r * std::cos(phase + k * step), r * std::sin(phase + k * step), z);
        const position p1(r * std::cos(phase + (k + 1) * step), r * std::sin(phase + (k + 1) * step), z);
        const vector normal(std::cos(phase + (k + 0.5) * step), std::sin(phase + (k + 0.5) * step), 0);
        for (double f : {0.1, 0.37, 0.5, 0.81})
            out.push_back({p0 + f * (p1 - p0), std::cos(a) * normal + vector(0, 0, std::sin(a))});
    }
    return out;
}

// The skin's lateral edges as (start point, end point) pairs, anticlockwise about
// the z axis by the start point: which point of one section runs to which of the next.
std::vector<std::pair<position, position>> lateralPairs(BODY* b, double z0)
{
    std::vector<std::pair<position, position>> out;
    for (ENTITY* e : b->entities(GK_EDGE)) {
        const auto* edge = static_cast<EDGE*>(e);
        position p = edge->start()->coords(), q = edge->end()->coords();
        if (std::fabs(p.z() - q.z()) < 1e-6)
            continue;
        if (std::fabs(q.z() - z0) < 1e-6)
            std::swap(p, q);
        out.push_back({p, q});
    }
    std::sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
        return std::atan2(a.first.y(), a.first.x()) < std::atan2(b.first.y(), b.first.x());
    });
    return out;
}

// The volume of a skin between two parallel polygons whose corners run, paired,
// along cubic Hermite curves (derivative d at the start, the chord at the end; d
// the same height for all, so every slice is flat): int area(slice) z' by the
// shoelace of the slice's corners. Zero derivatives give the ruled skin.
double sliceVolume(const std::vector<std::pair<position, position>>& pairs, const std::vector<vector>& d)
{
    double v = 0;
    const int steps = 4000;
    for (int s = 0; s < steps; ++s) {
        const double t = (s + 0.5) / steps, t2 = t * t, t3 = t2 * t;
        const double h10 = t3 - 2 * t2 + t, h01 = -2 * t3 + 3 * t2, h11 = t3 - t2;
        const double d00 = 6 * t2 - 6 * t, d10 = 3 * t2 - 4 * t + 1, d01 = -6 * t2 + 6 * t, d11 = 3 * t2 - 2 * t;
        std::vector<position> at;
        double dz = 0;
        for (std::size_t i = 0; i < pairs.size(); ++i) {
            const position& a = pairs[i].first;
            const position& b = pairs[i].second;
            const vector chord = b - a;
            const vector da = d.empty() ? chord : d[i];
            at.push_back(a + (h10 * da + h01 * chord + h11 * chord));
            dz = d00 * a.z() + d10 * da.z() + d01 * b.z() + d11 * chord.z();
        }
        double area = 0;
        for (std::size_t i = 0; i < at.size(); ++i) {
            const position& p = at[i];
            const position& q = at[(i + 1) % at.size()];
            area += (p.x() * q.y() - q.x() * p.y()) / 2;
        }
        v += area * dz / steps;
    }
    return v;
}

// Sections whose edge counts differ (a triangle to a square, a square to a
// hexagon) skin under a start law once cut as the plain skin cuts them: the cut
// points lie where the plain skin puts them (its volume is the ruled one of the
// law skin's own pairs), the law skin leaves each corner along the mitre of its
// edges' laws and each cut point along its edge's (the slice volume of those
// derivatives), differs from the plain skin, and holds the law's direction along
// every edge of the start loop.
TEST(Skin, EndLawsSkinSectionsOfOtherEdgeCounts)
{
    option_header* anno = find_option("annotations");
    ASSERT_NE(anno, nullptr);
    anno->push(1);
    BODY* triangleSquare[] = {polygon(3, 10, 10, M_PI / 2), polygon(4, 6, 20, M_PI / 4)};
    BODY* squareHexagon[] = {polygon(4, 10, 10, M_PI / 4), polygon(6, 5, 20, 0)};
    const double lift = 8.5;
    struct Row {
        const char* what;
        BODY* const* wires;
        int corners; // of the start section
        double degrees;
        std::size_t faces; // lateral faces and caps
    } const rows[] = {{"triangle to square, 90", triangleSquare, 3, 90, 9},
                      {"triangle to square, 60", triangleSquare, 3, 60, 9},
                      {"square to hexagon, 90", squareHexagon, 4, 90, 12},
                      {"square to hexagon, 60", squareHexagon, 4, 60, 12}};
    for (const Row& r : rows) {
        const double a = r.degrees * M_PI / 180;
        const skin_sections::tangent_law law{vector(0, 0, 1), a, lift};
        skin_sections s;
        s.count = 2;
        s.wires = r.wires;
        s.start_law = &law;
        BODY* made = nullptr;
        const outcome o = api_skin_wires(s, 0, 1, made);
        ASSERT_TRUE(o.ok()) << r.what << " " << o.error_number();
        EXPECT_EQ(made->entities(GK_FACE).size(), r.faces) << r.what;
        // Each section edge names the end edges it was cut into, as in the plain skin.
        EXPECT_EQ(annotations(SKIN_ANNO_START_EDGE_TYPE).size(), static_cast<std::size_t>(r.corners)) << r.what;
        EXPECT_EQ(annotations(SKIN_ANNO_END_EDGE_TYPE).size(), r.wires == triangleSquare ? 4u : 6u) << r.what;
        std::size_t cut = 0;
        for (ANNOTATION* x : annotations(SKIN_ANNO_START_EDGE_TYPE))
            if (is_entity_type(x->member(1), EE_LIST_TYPE, 1))
                cut += static_cast<std::size_t>(static_cast<EE_LIST*>(x->member(1))->count());
            else
                ++cut;
        EXPECT_EQ(cut, r.faces - 2) << r.what;
        api_clear_annotations();
        const auto pairs = lateralPairs(made, 10);
        ASSERT_EQ(pairs.size(), r.faces - 2) << r.what;

        // The start derivative at each point: at a corner of the start polygon the
        // mitre of its two edges' outward normals, elsewhere its edge's normal.
        const double apothem = 10 * std::cos(M_PI / r.corners);
        std::vector<vector> d;
        for (const auto& [p, q] : pairs) {
            const double t = std::atan2(p.y(), p.x());
            const bool corner = std::fabs(std::hypot(p.x(), p.y()) - 10) < 1e-6;
            // The edge's outward normal nearest p's direction (the corner's mitre has
            // length 1 / cos(pi / n) along the corner's direction).
            vector across;
            if (corner) {
                across = vector(std::cos(t), std::sin(t), 0) / std::cos(M_PI / r.corners);
            } else {
                const double first = r.corners == 3 ? M_PI / 2 : M_PI / 4, step = 2 * M_PI / r.corners;
                const double mid = first + step / 2 + step * std::floor((t - first) / step);
                across = vector(std::cos(mid), std::sin(mid), 0);
                EXPECT_NEAR(p.x() * across.x() + p.y() * across.y(), apothem, 1e-6) << r.what;
            }
            d.push_back(lift * (std::cos(a) * across + vector(0, 0, std::sin(a))));
        }
        const double expected = sliceVolume(pairs, d);
        EXPECT_NEAR(volume(made), expected, 1e-6 * expected) << r.what;

        skin_sections plain;
        plain.count = 2;
        plain.wires = r.wires;
        BODY* ruled = nullptr;
        ASSERT_TRUE(api_skin_wires(plain, 0, 1, ruled).ok()) << r.what;
        api_clear_annotations();
        EXPECT_EQ(ruled->entities(GK_FACE).size(), r.faces) << r.what;
        const double ruledVolume = sliceVolume(pairs, {});
        EXPECT_NEAR(volume(ruled), ruledVolume, 1e-6 * ruledVolume) << r.what;
        EXPECT_GT(std::fabs(volume(made) - volume(ruled)), 0.01 * ruledVolume) << r.what;
        api_del_entity(ruled);

        // The law's direction held along every edge of the start polygon.
        EXPECT_LT(worstMiss(made, polygonLaw(r.corners, 10, 10, r.corners == 3 ? M_PI / 2 : M_PI / 4, a)), 1e-3)
            << r.what;
        api_del_entity(made);
    }
    anno->pop();
    for (BODY* w : triangleSquare)
        api_del_entity(w);
    for (BODY* w : squareHexagon)
        api_del_entity(w);
}

// Points along the slot(1, z) with the direction cos a N + sin a up there, N the
// slot's outward normal: on its straight sides and round ends.
std::vector<std::pair<position, vector>> slotLaw(double z, double a)
{
    std::vector<std::pair<position, vector>> out;
    for (double x : {-4.0, 0.0, 3.5})
        for (double y : {-3.0, 3.0})
            out.push_back({position(x, y, z), std::cos(a) * vector(0, y > 0 ? 1 : -1, 0) + vector(0, 0, std::sin(a))});
    for (double t : {0.3, 1.0, 2.2, 4.0, 5.5})
        out.push_back({position(5 * (std::cos(t) > 0 ? 1 : -1) + 3 * std::cos(t), 3 * std::sin(t), z),
                       std::cos(a) * vector(std::cos(t), std::sin(t), 0) + vector(0, 0, std::sin(a))});
    return out;
}

// Laws over more sections and round edges of other counts: three sections of
// three, four and six edges with laws at both ends (60 degrees), a slot (two sides,
// two half circles) to a hexagon at 90 and 60 degrees. Each is cut as the plain skin
// cuts it (as many faces) and holds each law's direction along its end loop.
TEST(Skin, EndLawsHoldAcrossSectionsOfOtherEdgeCounts)
{
    BODY* three[] = {polygon(3, 10, 10, M_PI / 2), polygon(4, 6, 20, M_PI / 4), polygon(6, 4, 30, 0)};
    BODY* slotHexagon[] = {slot(1, 10), polygon(6, 4, 20, 0)};
    const double a60 = M_PI / 3;
    struct Row {
        const char* what;
        BODY* const* wires;
        int count;
        double angle;
        bool endLaw;
        std::vector<std::pair<position, vector>> start, end;
    } const rows[] = {
        // The end is reached along -(cos a N - sin a up): the line of cos a N - sin a up.
        {"three sections", three, 3, a60, true, polygonLaw(3, 10, 10, M_PI / 2, a60), polygonLaw(6, 4, 30, 0, -a60)},
        {"slot to hexagon, 90", slotHexagon, 2, M_PI / 2, false, slotLaw(10, M_PI / 2), {}},
        {"slot to hexagon, 60", slotHexagon, 2, a60, false, slotLaw(10, a60), {}}};
    for (const Row& r : rows) {
        const skin_sections::tangent_law start{vector(0, 0, 1), r.angle, 8.5}, end{vector(0, 0, -1), r.angle, 8.5};
        skin_sections s;
        s.count = r.count;
        s.wires = r.wires;
        BODY* plain = nullptr;
        ASSERT_TRUE(api_skin_wires(s, 0, 1, plain).ok()) << r.what;
        s.start_law = &start;
        s.end_law = r.endLaw ? &end : nullptr;
        BODY* made = nullptr;
        const outcome o = api_skin_wires(s, 0, 1, made);
        ASSERT_TRUE(o.ok()) << r.what << " " << o.error_number();
        EXPECT_EQ(made->entities(GK_FACE).size(), plain->entities(GK_FACE).size()) << r.what;
        EXPECT_GT(made->entities(GK_FACE).size(), 8u) << r.what;
        EXPECT_LT(worstMiss(made, r.start), 1e-3) << r.what;
        if (r.endLaw) {
            EXPECT_LT(worstMiss(made, r.end), 1e-3) << r.what;
        }
        api_del_entity(plain);
        api_del_entity(made);
    }
    for (BODY* w : three)
        api_del_entity(w);
    for (BODY* w : slotHexagon)
        api_del_entity(w);
}

} // namespace
