// Wires built from curves and positions, and the calls that turn them into planar
// sheets and take sheets apart.
#include "test_attribs.h"

#include <gkr/api.h>
#include <gkr/intersect.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <string>
#include <vector>

namespace {

constexpr double kPi = 3.14159265358979323846;

using Curves = std::vector<std::unique_ptr<curve>>;

// The line runs from a towards b and has no ends of its own; the positions handed to
// api_build_wire cut the edge out of it. The two points must differ, as a zero vector gives no
// direction.
std::unique_ptr<curve> lineThrough(const position& a, const position& b)
{
    return std::make_unique<straight>(a, normalise(b - a));
}
// An ellipse of ratio 1 is a circle. With nz = 1 it turns anticlockwise seen from +z, which
// settles which of the two arcs between a pair of points is meant.
std::unique_ptr<curve> circle(const position& c, double r, double nz = 1)
{
    return std::make_unique<ellipse>(c, unit_vector(0, 0, nz), vector(r, 0, 0), 1.0);
}

// The curves stay owned by cs and are only lent for the call. The body is null after a refusal, so
// callers that pass no r can test for that.
BODY* build(bool closed, const std::vector<position>& pts, const Curves& cs, outcome* r = nullptr)
{
    std::vector<curve*> raw;
    for (const auto& c : cs) raw.push_back(c.get());
    BODY* b = nullptr;
    // No count of curves is passed, so cs must fit the flag: as many curves as positions for a
    // closed wire, one fewer for an open one.
    const outcome o = api_build_wire(nullptr, closed, (int)pts.size(), pts.data(), raw.data(), b);
    if (r) *r = o;
    return b;
}

BODY* rectangle(double x0, double y0, double x1, double y1)
{
    const std::vector<position> p{{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
    Curves cs;
    for (int i = 0; i < 4; ++i) cs.push_back(lineThrough(p[i], p[(i + 1) % 4]));
    return build(true, p, cs);
}

double area(ENTITY* e)
{
    double a = 0, acc = 0;
    // ASSERT_TRUE returns without a value and would not compile in a function returning double, so
    // a failure is recorded and the caller goes on.
    EXPECT_TRUE(api_ent_area(e, 1e-6, a, acc).ok());
    return a;
}

TEST(BuildWire, ClosedLoopsOfLinesArcsAndALoneCircleCoverToTheirAreas)
{
    struct Case {
        const char* name;
        std::vector<position> pts;
        // A function rather than a ready list, because unique_ptr cannot be copied out of a braced
        // list; lambdas without captures convert to this pointer.
        std::vector<std::unique_ptr<curve>> (*curves)();
        int edges;
        double area;
    };
    const Case cases[] = {
        {"rectangle", {{0, 0, 0}, {4, 0, 0}, {4, 3, 0}, {0, 3, 0}},
         [] {
             Curves c;
             const position p[] = {{0, 0, 0}, {4, 0, 0}, {4, 3, 0}, {0, 3, 0}};
             for (int i = 0; i < 4; ++i) c.push_back(lineThrough(p[i], p[(i + 1) % 4]));
             return c;
         },
         4, 12},
        // Two half circles of one circle: the second runs on round, not back.
        {"two arcs", {{1, 0, 0}, {-1, 0, 0}},
         [] {
             Curves c;
             // Both edges lie on one circle and differ only in their positions. Turning
             // anticlockwise, the first goes over the top from (1, 0, 0) to (-1, 0, 0) and the
             // second returns through the bottom, so they enclose the whole disc.
             c.push_back(circle({0, 0, 0}, 1));
             c.push_back(circle({0, 0, 0}, 1));
             return c;
         },
         2, kPi},
        {"lone circle", {{2, 0, 0}},
         [] {
             Curves c;
             // The one position is both start and end, so the edge is a full turn with a single
             // vertex.
             c.push_back(circle({0, 0, 0}, 2));
             return c;
         },
         1, 4 * kPi},
        // A slot: two lines and two half circles turning the other way round.
        {"slot", {{0, -1, 0}, {4, -1, 0}, {4, 1, 0}, {0, 1, 0}},
         [] {
             Curves c;
             c.push_back(lineThrough({0, -1, 0}, {4, -1, 0}));
             // Anticlockwise from (4, -1, 0) to (4, 1, 0) the arc passes (5, 0, 0) and bulges
             // outwards. The area is 4 * 2 plus two half discs, 8 + pi; arcs turning the other way
             // would cut in and leave 8 - pi.
             c.push_back(circle({4, 0, 0}, 1));
             c.push_back(lineThrough({4, 1, 0}, {0, 1, 0}));
             c.push_back(circle({0, 0, 0}, 1));
             return c;
         },
         4, 8 + kPi},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        outcome r;
        // The list from c.curves() is a temporary that dies with this statement, so the checks
        // below run with the source curves already destroyed.
        BODY* w = build(true, c.pts, c.curves(), &r);
        ASSERT_TRUE(r.ok()) << find_err_mess(r.error_number());
        ASSERT_NE(w, nullptr);
        EXPECT_EQ(w->entities(GK_WIRE).size(), 1u);
        EXPECT_EQ((int)w->entities(GK_EDGE).size(), c.edges);
        EXPECT_EQ((int)w->entities(GK_VERTEX).size(), (int)c.pts.size());
        ASSERT_TRUE(api_cover_wires(w).ok());
        EXPECT_NEAR(area(w), c.area, 1e-6);
        api_del_entity(w);
    }
}

// A straight-edged loop covers its finite side whichever way it runs, on any plane,
// and so does a sliver too thin to tell its way by its corners alone.
TEST(BuildWire, StraightLoopsCoverTheirInsideEitherWayRound)
{
    struct Case {
        const char* name;
        std::vector<position> pts;
        double area;
    };
    // The L is a 4 x 1 bar plus a 1 x 2 bar, area 6 in both directions. The tilted rectangle has
    // sides 3 and 2 * sqrt(2). The sliver is half of 1000 * 1e-4, and its tolerance shrinks with
    // it because the bound below is relative.
    const Case cases[] = {
        {"L anticlockwise", {{0, 0, 0}, {4, 0, 0}, {4, 1, 0}, {1, 1, 0}, {1, 3, 0}, {0, 3, 0}}, 6},
        {"L clockwise", {{0, 3, 0}, {1, 3, 0}, {1, 1, 0}, {4, 1, 0}, {4, 0, 0}, {0, 0, 0}}, 6},
        {"tilted clockwise", {{0, 0, 0}, {0, 2, 2}, {3, 2, 2}, {3, 0, 0}}, 6 * std::sqrt(2.0)},
        {"sliver", {{0, 0, 0}, {1000, 0, 0}, {0, 1e-4, 0}}, 0.05},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Curves cs;
        for (size_t i = 0; i < c.pts.size(); ++i)
            cs.push_back(lineThrough(c.pts[i], c.pts[(i + 1) % c.pts.size()]));
        BODY* w = build(true, c.pts, cs);
        ASSERT_NE(w, nullptr);
        ASSERT_TRUE(api_cover_wires(w).ok());
        EXPECT_NEAR(area(w), c.area, 1e-6 * c.area);
        api_del_entity(w);
    }
}

// With "cover_check" pushed 0 the caller answers for crossings; the sheet is still
// checked whole wherever a corner or edge leaves the plane by more than its tolerance.
TEST(BuildWire, CoverLeavesCrossingsToACallerThatCheckedThemButNotGeometryOffThePlane)
{
    struct Case {
        const char* name;
        std::vector<position> pts;
        bool checked, unchecked;  // covered with the whole check, and with it left to the caller
    };
    // The bow tie's edges (0, 0)-(4, 4) and (4, 0)-(0, 4) cross at (2, 2), which is refused only
    // by the whole check. The last loop has one corner 5e-7 off the plane z = 0 and is refused
    // under either setting.
    const Case cases[] = {
        {"square", {{0, 0, 0}, {4, 0, 0}, {4, 4, 0}, {0, 4, 0}}, true, true},
        {"bow tie", {{0, 0, 0}, {4, 4, 0}, {4, 0, 0}, {0, 4, 0}}, false, true},
        {"corner just off the plane", {{0, 0, 0}, {4, 0, 0}, {4, 4, 5e-7}, {0, 4, 0}}, false, false},
    };
    option_header* option = find_option("cover_check");
    ASSERT_NE(option, nullptr);
    EXPECT_EQ(option->count(), 1);
    for (const Case& c : cases) {
        for (const bool whole : {true, false}) {
            SCOPED_TRACE(std::string(c.name) + (whole ? ", checked whole" : ", left to the caller"));
            Curves cs;
            for (std::size_t i = 0; i < c.pts.size(); ++i)
                cs.push_back(lineThrough(c.pts[i], c.pts[(i + 1) % c.pts.size()]));
            outcome r;
            BODY* w = build(true, c.pts, cs, &r);
            ASSERT_TRUE(r.ok()) << find_err_mess(r.error_number());
            // The 0 is in force for the one cover call only. The result is stored and the option
            // popped before it is checked, so no failed check can leave the 0 in place for the
            // next case.
            if (!whole)
                ASSERT_TRUE(option->push(0));
            const bool covered = api_cover_wires(w).ok();
            if (!whole)
                option->pop();
            EXPECT_EQ(covered, whole ? c.checked : c.unchecked);
            api_del_entity(w);
        }
    }
}

TEST(BuildWire, AnOpenChainEndsAtItsLastPosition)
{
    // Three positions take two curves, and none leads back from (1, 2, 0).
    Curves cs;
    cs.push_back(lineThrough({0, 0, 0}, {1, 0, 0}));
    cs.push_back(lineThrough({1, 0, 0}, {1, 2, 0}));
    BODY* w = build(false, {{0, 0, 0}, {1, 0, 0}, {1, 2, 0}}, cs);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(w->entities(GK_EDGE).size(), 2u);
    EXPECT_EQ(w->entities(GK_VERTEX).size(), 3u);
    EXPECT_FALSE(api_cover_wires(w).ok());  // an open wire bounds nothing
    api_del_entity(w);
}

TEST(BuildWire, RefusesBadInputAndMakesNothing)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        std::vector<position> pts;
        position a, b;  // the one line
        err_mess_type error;
    };
    // In the first case the line runs towards +x while the positions go from x = 1 back to 0; a
    // line, unlike a circle, cannot run on round to an earlier point. In the second, (1, 1, 0)
    // lies 1 away from the x axis.
    const Case cases[] = {
        {"line running backwards", {{1, 0, 0}, {0, 0, 0}}, {0, 0, 0}, {1, 0, 0}, GKR_BAD_ARGUMENT},
        {"position off its curve", {{0, 0, 0}, {1, 1, 0}}, {0, 0, 0}, {1, 0, 0}, GKR_BAD_ARGUMENT},
        {"position not finite", {{0, 0, 0}, {nan, 0, 0}}, {0, 0, 0}, {1, 0, 0}, GKR_BAD_ARGUMENT},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Curves cs;
        cs.push_back(lineThrough(c.a, c.b));
        outcome r;
        BODY* w = build(false, c.pts, cs, &r);
        EXPECT_EQ(r.error_number(), c.error);
        EXPECT_EQ(w, nullptr);
    }
    BODY* w = nullptr;
    // The position is good and a null body is accepted elsewhere, so the error must come from the
    // null entry in the curve list.
    curve* none = nullptr;
    const position p(0, 0, 0);
    EXPECT_EQ(api_build_wire(nullptr, true, 1, &p, &none, w).error_number(), GKR_NULL_ARGUMENT);
}

TEST(BuildWire, AddsAWireToAGivenBody)
{
    BODY* a = rectangle(0, 0, 1, 1);
    Curves cs;
    cs.push_back(lineThrough({5, 0, 0}, {6, 0, 0}));
    std::vector<position> pts{{5, 0, 0}, {6, 0, 0}};
    std::vector<curve*> raw{cs[0].get()};
    BODY* out = nullptr;
    // Called directly because build() passes null for the body. The answer is the same body, now
    // with 4 + 1 edges, so one deletion covers both wires.
    ASSERT_TRUE(api_build_wire(a, false, 2, pts.data(), raw.data(), out).ok());
    EXPECT_EQ(out, a);
    EXPECT_EQ(a->entities(GK_WIRE).size(), 2u);
    EXPECT_EQ(a->entities(GK_EDGE).size(), 5u);
    api_del_entity(a);
}

TEST(WireCalls, FindVertexAnswersTheNearestInModelSpace)
{
    BODY* w = rectangle(0, 0, 4, 3);
    ASSERT_TRUE(api_apply_transf(w, translate_transf(vector(10, 0, 0))).ok());
    VERTEX* v = nullptr;
    ASSERT_TRUE(api_find_vertex(w, position(14.1, 2.9, 0), v).ok());
    ASSERT_NE(v, nullptr);
    // Vertex coordinates are local to the body: the corner is still held as (4, 3, 0), and the
    // transform left by the rigid move takes it to (14, 3, 0).
    const position at = v->coords() * *w->transform();
    EXPECT_NEAR(at.x(), 14, 1e-9);
    EXPECT_NEAR(at.y(), 3, 1e-9);
    api_del_entity(w);
}

TEST(WireCalls, StraightEdgesMeetWhereTheirSegmentsDo)
{
    // The second edge is made at its place less the shift, then moved by it.
    const struct {
        const char* what;
        position a0, a1, b0, b1;
        vector shift;
        // Empty where only the carrying lines meet: in "crossing past an end of one" they cross at
        // (5, 0, 0), but the first segment stops at x = 4. The skew pair passes 1 apart. Ends
        // apart by less than the tolerance give one point halfway between them.
        std::vector<position> meet;
    } cases[] = {
        {"crossing", {0, 0, 0}, {10, 10, 0}, {0, 10, 0}, {10, 0, 0}, {0, 0, 0}, {{5, 5, 0}}},
        {"sharing an end", {0, 0, 0}, {10, 0, 0}, {10, 0, 0}, {10, 10, 0}, {0, 0, 0}, {{10, 0, 0}}},
        {"an end on the other's middle", {0, 0, 0}, {10, 0, 0}, {4, 0, 0}, {4, 7, 0}, {0, 0, 0}, {{4, 0, 0}}},
        {"an end on the other's middle, placed", {0, 0, 0}, {10, 0, 0}, {3, 0, 0}, {3, 7, 0}, {3, 0, 0}, {{3, 0, 0}}},
        {"crossing past an end of one", {0, 0, 0}, {4, 0, 0}, {5, -1, 0}, {5, 1, 0}, {0, 0, 0}, {}},
        {"ends nearest, apart", {0, 0, 0}, {4, 0, 0}, {6, 1, 0}, {9, 3, 0}, {0, 0, 0}, {}},
        {"skew in space", {0, 0, 0}, {10, 0, 0}, {5, -5, 1}, {5, 5, 1}, {0, 0, 0}, {}},
        {"ends within the tolerance",
         {0, 0, 0},
         {10, 0, 0},
         {10, 0.2 * resabs, 0},
         {10, 9, 0},
         {0, 0, 0},
         {{10, 0.1 * resabs, 0}}},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        Curves cs;
        cs.push_back(lineThrough(k.a0, k.a1));
        // In the placed case the edge is built from (0, 0, 0) to (0, 7, 0) and then moved by 3.
        // Ignoring the body's transform would give (0, 0, 0) instead of (3, 0, 0).
        cs.push_back(lineThrough(k.b0 - k.shift, k.b1 - k.shift));
        const std::vector<position> pa{k.a0, k.a1}, pb{k.b0 - k.shift, k.b1 - k.shift};
        std::vector<curve*> ra{cs[0].get()}, rb{cs[1].get()};
        BODY* a = nullptr;
        BODY* b = nullptr;
        ASSERT_TRUE(api_build_wire(nullptr, false, 2, pa.data(), ra.data(), a).ok());
        ASSERT_TRUE(api_build_wire(nullptr, false, 2, pb.data(), rb.data(), b).ok());
        if (k.shift.len() > 0)
            ASSERT_TRUE(api_apply_transf(b, translate_transf(k.shift)).ok());
        std::vector<position> points;
        const outcome o = sg_inter_ed_ed(static_cast<EDGE*>(a->entities(GK_EDGE)[0]),
                                         static_cast<EDGE*>(b->entities(GK_EDGE)[0]), points);
        EXPECT_TRUE(o.ok());
        // This must stop the test on a mismatch, since the loop indexes k.meet by the size of
        // points. No case has more than one point, so order does not matter.
        ASSERT_EQ(points.size(), k.meet.size());
        for (std::size_t i = 0; i < points.size(); ++i)
            EXPECT_LT((points[i] - k.meet[i]).len(), 1e-9);
        api_del_entity(a);
        api_del_entity(b);
    }
}

TEST(WireCalls, AStraightEdgeAndAnArcMeetWhereTheyDo)
{
    // The arc of radius 5 about (0, 5, 0) from (0, 0, 0) a quarter turn to (5, 5, 0),
    // each edge in either order.
    const double h = 5 - std::sqrt(25 - 9.0); // where y = h the circle has x = 3
    const struct {
        const char* what;
        position a0, a1;
        // Empty in three cases. At y = 5 the segment meets the circle at (-5, 5, 0), off the arc.
        // At y = -1 it passes below the lowest point, y = 0. From (1, 1, 0) to (2, 2, 0) it stays
        // within about 4.1 of the centre, short of the radius 5.
        std::vector<position> meet;
    } cases[] = {
        {"tangent at the arc's start, sharing it", {-10, 0, 0}, {0, 0, 0}, {{0, 0, 0}}},
        {"tangent at the start, the segment running on", {-10, 0, 0}, {10, 0, 0}, {{0, 0, 0}}},
        {"across the arc once, the circle twice", {-10, h, 0}, {10, h, 0}, {{3, h, 0}}},
        {"across the circle only where the arc is not", {-6, 5, 0}, {-4, 5, 0}, {}},
        {"short of the circle", {-10, -1, 0}, {10, -1, 0}, {}},
        {"through the circle, its ends inside", {1, 1, 0}, {2, 2, 0}, {}},
        {"an end on the arc's middle", {5 * std::sqrt(0.5), 5 - 5 * std::sqrt(0.5), 0}, {9, -9, 0},
         {{5 * std::sqrt(0.5), 5 - 5 * std::sqrt(0.5), 0}}},
        {"out of the arc's plane, through it", {3, h, -1}, {3, h, 1}, {{3, h, 0}}},
        {"ending within the tolerance of the arc's end", {5, 5 + 0.2 * resabs, 0}, {5, 9, 0}, {{5, 5 + 0.1 * resabs, 0}}},
    };
    for (const auto& k : cases)
        for (bool lineFirst : {true, false}) {
            SCOPED_TRACE(std::string(k.what) + (lineFirst ? ", line first" : ", arc first"));
            EDGE* arc = nullptr;
            ASSERT_TRUE(api_curve_arc(position(0, 5, 0), 5, -kPi / 2, 0, arc).ok());
            EDGE* line = nullptr;
            ASSERT_TRUE(api_curve_line(k.a0, k.a1, line).ok());
            std::vector<position> points;
            const outcome o = lineFirst ? sg_inter_ed_ed(line, arc, points) : sg_inter_ed_ed(arc, line, points);
            EXPECT_TRUE(o.ok());
            ASSERT_EQ(points.size(), k.meet.size());
            for (std::size_t i = 0; i < points.size(); ++i)
                EXPECT_LT((points[i] - k.meet[i]).len(), 1e-6);
            for (EDGE* e : {arc, line})
                api_del_entity(e);
        }
}

TEST(WireCalls, MakeEwireChainsArcEdges)
{
    EDGE* upper = nullptr;
    EDGE* lower = nullptr;
    ASSERT_TRUE(api_curve_arc(position(0, 0, 0), 1, 0, kPi, upper).ok());
    // This half starts at (-1, 0, 0), where upper ends, and returns to (1, 0, 0) through (0, -0.5,
    // 0), so the two edges chain end to start and close.
    ASSERT_TRUE(api_mk_ed_ellipse(position(0, 0, 0), unit_vector(0, 0, 1), vector(1, 0, 0), 0.5, kPi, 2 * kPi, lower).ok());
    EDGE* edges[] = {upper, lower};
    BODY* w = nullptr;
    ASSERT_TRUE(api_make_ewire(2, edges, w).ok());
    ASSERT_TRUE(api_cover_wires(w).ok());
    // Half a unit circle and half of an ellipse of radii 1 and 0.5.
    EXPECT_NEAR(area(w), kPi / 2 + kPi / 4, 1e-6);
    // The source edges still stand in bodies of their own beside the new wire, so there are three
    // to delete.
    for (BODY* b : {w, upper->body(), lower->body()}) api_del_entity(b);
}

TEST(SheetCalls, SeparateGivesOneBodyPerPieceWithItsAttributes)
{
    BODY* a = rectangle(0, 0, 1, 1);
    BODY* b = rectangle(3, 0, 4, 1);
    ASSERT_TRUE(api_cover_wires(a).ok());
    ASSERT_TRUE(api_cover_wires(b).ok());
    // The sheet of b goes into a; from here on b is neither used nor deleted.
    ASSERT_TRUE(api_combine_body(b, a).ok());
    ASSERT_EQ(a->entities(GK_FACE).size(), 2u);
    // Each edge is named by ten times the x of its middle.
    const auto name = [](ENTITY* e) { return (int)std::lround(static_cast<EDGE*>(e)->mid_pos().x() * 10); };
    for (ENTITY* e : a->entities(GK_EDGE)) new REC_ATTRIB(e, name(e));
    ENTITY_LIST pieces;
    ASSERT_TRUE(api_separate_body(a, pieces).ok());
    ASSERT_EQ(pieces.count(), 2);
    // The first piece is the old body itself, so a is deleted with the pieces and not once more.
    EXPECT_EQ(pieces[0], a);
    double total = 0;
    for (int i = 0; i < 2; ++i) {
        auto* piece = static_cast<BODY*>(pieces[i]);
        EXPECT_EQ(piece->entities(GK_FACE).size(), 1u);
        EXPECT_NEAR(area(piece), 1, 1e-9);
        for (ENTITY* e : piece->entities(GK_EDGE)) {
            auto* r = static_cast<REC_ATTRIB*>(find_attrib(e, REC_ATTRIB_TYPE));
            ASSERT_NE(r, nullptr);
            EXPECT_EQ(r->tag(), name(e));
        }
        total += area(piece);
    }
    EXPECT_NEAR(total, 2, 1e-9);
    for (int i = 0; i < 2; ++i) api_del_entity(pieces[i]);
}

TEST(SheetCalls, ReverseTurnsTheFacesAndKeepsTheEdges)
{
    BODY* s = rectangle(0, 0, 2, 2);
    ASSERT_TRUE(api_cover_wires(s).ok());
    auto* f = static_cast<FACE*>(s->entities(GK_FACE)[0]);
    const REVBIT before = f->sense();
    EDGE* e = static_cast<EDGE*>(s->entities(GK_EDGE)[0]);
    new VAL_ATTRIB(e, 7);
    ASSERT_TRUE(api_reverse_body(s).ok());
    EXPECT_NE(static_cast<FACE*>(s->entities(GK_FACE)[0])->sense(), before);
    // The pointer e was taken before the reversal; finding the attribute on it shows the edge was
    // kept with what hangs on it.
    EXPECT_NE(find_attrib(e, REC_ATTRIB_TYPE, VAL_ATTRIB_TYPE), nullptr);
    EXPECT_NEAR(area(s), 4, 1e-9);
    api_del_entity(s);
}

TEST(SheetCalls, PlanarSheetsAreFlatAndCoveredOthersAreRefused)
{
    BODY* s = rectangle(0, 0, 2, 2);
    ENTITY_LIST made;
    EXPECT_EQ(api_cover_sheet(s, nullptr, made, 0).error_number(), GKR_WRONG_TYPE);  // a wire
    ASSERT_TRUE(api_cover_wires(s).ok());
    EXPECT_TRUE(api_body_to_2d(s).ok());
    EXPECT_TRUE(api_cover_sheet(s, nullptr, made, 0).ok());
    // The same list went to the refused call above, so 0 shows that neither call added a face. A
    // sheet that already has its face is a success with nothing to do.
    EXPECT_EQ(made.count(), 0);
    EXPECT_EQ(s->entities(GK_FACE).size(), 1u);
    BODY* cube = nullptr;
    ASSERT_TRUE(api_make_cuboid(1, 1, 1, cube).ok());
    EXPECT_EQ(api_body_to_2d(cube).error_number(), GKR_NOT_SUPPORTED);
    EXPECT_EQ(api_cover_sheet(cube, nullptr, made, 0).error_number(), GKR_NOT_SUPPORTED);
    api_del_entity(s);
    api_del_entity(cube);
}

} // namespace
