// The constrained boolean: lists, predicates, edge intersections, crossings of
// a face ordered along the tool, the stretch kept for each chosen crossing, its
// errors with the blank unchanged, and its trace.
#include "feature/sweeploft/FwLoftLoopPick.h"
#include "feature/sweeploft/TsFwGenericLoft.h"
#include "feature/sweeploft/constrainedbool/CbGeometry.h"
#include "feature/sweeploft/constrainedbool/CbHusk.h"
#include "feature/sweeploft/constrainedbool/CbList.h"
#include "feature/sweeploft/constrainedbool/CbLoops.h"
#include "feature/sweeploft/constrainedbool/CbSelection.h"
#include "feature/sweeploft/constrainedbool/ConstrainedBoolean.h"

#include <gkr/api.h>
#include <gkr/intersect.h>
#include <gkr/options.h>
#include <gkr/primitives.h>
#include <gkr/skin.h>
#include <gkr/stages.h>
#include <gkr/warp.h>

#include "../../platform/gkr/test_bodies.h"

#include <tsrn/TsRnInput.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <tuple>

namespace {

const double kPi = std::acos(-1.0);

double volumeOf(BODY* b)
{
    mass_props m;
    EXPECT_TRUE(api_body_mass_pr(b, m).ok());
    return m.volume;
}

int faceCount(BODY* b) { return (int)b->entities(GK_FACE).size(); }

// A square bar of side 2h from z = z0 to z = z1, skinned from two square wires.
BODY* squareBar(double h, double z0, double z1)
{
    BODY* w[2] = {square_wire(2 * h, z0), square_wire(2 * h, z1)};
    skin_sections s;
    s.count = 2;
    s.wires = w;
    BODY* tool = nullptr;
    EXPECT_TRUE(api_skin_wires(s, 1, 1, tool).ok());
    api_del_entity(w[0]);
    api_del_entity(w[1]);
    return tool;
}

// The planar face of the body lying in the plane z = z.
FACE* capAt(BODY* b, double z)
{
    const transf* t = b->transform();
    for (ENTITY* e : b->entities(GK_FACE)) {
        auto* f = static_cast<FACE*>(e);
        ENTITY_LIST edges;
        api_get_edges(f, edges);
        bool all = edges.iteration_count() > 0;
        for (ENTITY* x = edges.first(); x && all; x = edges.next()) {
            position p = edge_mid_pos(static_cast<EDGE*>(x));
            if (t)
                p = p * *t;
            all = std::fabs(p.z() - z) < 1e-6;
        }
        if (all)
            return f;
    }
    return nullptr;
}

// The cylinder of radius 10 about the y axis, y from -10 to 10: 2000 pi.
BODY* cylinderAboutY()
{
    BODY* c = nullptr;
    EXPECT_TRUE(make_cylinder(20, 10, 10, c).ok());
    EXPECT_TRUE(api_apply_transf(c, rotate_transf(kPi / 2, vector(1, 0, 0))).ok());
    return c;
}

// The cylinder's side (its one face that is not planar).
FACE* sideOf(BODY* b)
{
    for (ENTITY* e : b->entities(GK_FACE)) {
        auto* f = static_cast<FACE*>(e);
        if (f->geometry() && f->geometry()->equation().type() != plane_type)
            return f;
    }
    return nullptr;
}

// The part of the bar inside the cylinder: 4 wide in x, each x a strip of the
// circle 4 wide in y: 4 * 4 * (sqrt(96) + 50 asin(0.2)).
const double kInside = 16 * (std::sqrt(96.0) + 50 * std::asin(0.2));
const double kCylinder = 2000 * kPi;

struct CrossingFixture : ::testing::Test {
    void SetUp() override
    {
        registerConstrainedBooleanMessages();
        blank = cylinderAboutY();
        tool = squareBar(2, -30, 30);
        ASSERT_TRUE(blank && tool);
        start = capAt(tool, -30);
        end = capAt(tool, 30);
        side = sideOf(blank);
        ASSERT_TRUE(start && end && side);
    }
    void TearDown() override
    {
        if (tool && !tool->is_deleted())
            api_del_entity(tool);
        if (blank)
            api_del_entity(blank);
    }
    outcome run(int kind, int index, int count = 2)
    {
        return constrainedBoolean(kind, tool, start, end, blank, nullptr, -1, 0, side, index, count);
    }
    BODY* blank = nullptr;
    BODY* tool = nullptr;
    FACE *start = nullptr, *end = nullptr, *side = nullptr;
};

TEST(CbListTest, GrowsByDoublingAndReadsSafely)
{
    CbList32 l;
    EXPECT_EQ(32, l.capacity());
    EXPECT_EQ(0, l.count());
    l.at(40) = 7;  // beyond the capacity: 32 doubled to 64
    EXPECT_EQ(64, l.capacity());
    EXPECT_EQ(41, l.count());
    EXPECT_EQ(7, l.get(40));
    EXPECT_EQ(0, l.get(41));
    EXPECT_EQ(0, l.get(-1));
    CbList32 empty(0);
    empty.at(0) = 1;
    EXPECT_EQ(32, empty.capacity());
    l.clear();
    l.append(3);
    l.append(5);
    l.append(3);
    EXPECT_EQ(0, l.indexOf(3));
    EXPECT_EQ(1, l.indexOf(5));
    EXPECT_EQ(-1, l.indexOf(9));
    CbList32 copy;
    copy.assign(l);
    EXPECT_EQ(3, copy.count());
    copy.removeAt(0);
    EXPECT_EQ(5, copy.get(0));
    CbListReal r(32, true);
    r.at(3) = 1.5;
    EXPECT_EQ(0.0, r.get(1));
    l.clear(true);
    EXPECT_EQ(0, l.capacity());
}

TEST(CbGeometryTest, TolerancePredicates)
{
    using namespace Cb;
    EXPECT_TRUE(samePoint(position(0, 0, 0), position(resnor / 2, 0, 0)));
    EXPECT_FALSE(samePoint(position(0, 0, 0), position(2 * resnor, 0, 0)));
    EXPECT_TRUE(parallelVectors(vector(1, 0, 0), vector(-3, 0, 0)));
    EXPECT_FALSE(parallelVectors(vector(1, 0, 0), vector(1, 1e-3, 0)));
    EXPECT_TRUE(perpendicularVectors(vector(1, 0, 0), vector(0, 2, 0)));
    EXPECT_FALSE(sameVector(vector(1, 0, 0), vector(2, 0, 0)));
    const Line x{position(0, 0, 0), unit_vector(1, 0, 0)};
    const Line shifted{position(0, 0, 1), unit_vector(1, 0, 0)};
    const Line skew{position(0, 0, 1), unit_vector(0, 1, 0)};
    const Line crossing{position(5, -1, 0), unit_vector(0, 1, 0)};
    EXPECT_TRUE(coincidentLines(x, Line{position(3, 0, 0), unit_vector(-1, 0, 0)}));
    EXPECT_TRUE(coplanarLines(x, shifted));  // parallel
    EXPECT_TRUE(coplanarLines(x, crossing));
    EXPECT_FALSE(coplanarLines(x, skew));
    EXPECT_TRUE(coincidentPlanes(Plane{position(0, 0, 1), unit_vector(0, 0, 1)},
                                 Plane{position(4, 2, 1), unit_vector(0, 0, -1)}));
}

TEST(CbGeometryTest, LineAndPlaneAndTwoPlanes)
{
    using namespace Cb;
    const Plane z1{position(0, 0, 1), unit_vector(0, 0, 1)};
    position p;
    EXPECT_EQ(0, intersectLineAndPlane(Line{position(1, 2, -4), unit_vector(0, 0, 1)}, z1, p));
    EXPECT_NEAR(0, (p - position(1, 2, 1)).len(), 1e-12);
    EXPECT_EQ(1, intersectLineAndPlane(Line{position(0, 0, 1), unit_vector(1, 0, 0)}, z1, p));
    EXPECT_EQ(2, intersectLineAndPlane(Line{position(0, 0, 3), unit_vector(1, 0, 0)}, z1, p));
    Line l;
    EXPECT_EQ(0, intersectPlanes(z1, Plane{position(2, 0, 0), unit_vector(1, 0, 0)}, l));
    EXPECT_TRUE(parallelVectors(l.direction, vector(0, 1, 0)));
    EXPECT_NEAR(2, l.root.x(), 1e-12);
    EXPECT_NEAR(1, l.root.z(), 1e-12);
    EXPECT_EQ(1, intersectPlanes(z1, Plane{position(5, 5, 1), unit_vector(0, 0, -1)}, l));
    EXPECT_EQ(2, intersectPlanes(z1, Plane{position(0, 0, 2), unit_vector(0, 0, 1)}, l));
}

EDGE* lineEdge(const position& a, const position& b)
{
    EDGE* e = nullptr;
    EXPECT_TRUE(api_mk_ed_line(a, b, e).ok());
    return e;
}

TEST(CbGeometryTest, TwoEdgesMeetWithinTheirRangesOnly)
{
    using namespace Cb;
    struct Case {
        position a0, a1, b0, b1;
        int hits;
        const char* what;
    };
    const Case cases[] = {
        {{-1, 0, 0}, {1, 0, 0}, {0, -1, 0}, {0, 1, 0}, 1, "crossing"},
        {{-1, 0, 0}, {1, 0, 0}, {0, -1, 1}, {0, 1, 1}, 0, "skew, projections cross"},
        {{-1, 0, 0}, {1, 0, 0}, {-1, 1, 0}, {1, 1, 0}, 0, "parallel"},
        {{-1, 0, 0}, {1, 0, 0}, {3, -1, 0}, {3, 1, 0}, 0, "lines meet beyond the first edge"},
        {{-1, 0, 0}, {1, 0, 0}, {1, -1, 0}, {1, 1, 0}, 1, "at the first edge's end"},
    };
    for (const Case& c : cases) {
        EDGE* a = lineEdge(c.a0, c.a1);
        EDGE* b = lineEdge(c.b0, c.b1);
        std::vector<CurveInt> hits;
        EXPECT_TRUE(intersectTwoEdges(a, b, hits).ok()) << c.what;
        EXPECT_EQ(c.hits, (int)hits.size()) << c.what;
        for (const CurveInt& h : hits) {
            std::unique_ptr<curve> ca(modelCurve(a)), cb(modelCurve(b));
            EXPECT_NEAR(0, (ca->eval_position(h.param1) - h.point).len(), 1e-9) << c.what;
            EXPECT_NEAR(0, (cb->eval_position(h.param2) - h.point).len(), 1e-9) << c.what;
        }
        api_del_entity(a->body());
        api_del_entity(b->body());
    }
}

TEST(CbGeometryTest, NewtonRefinementConvergesAndLeavesASingularRecord)
{
    using namespace Cb;
    const straight a(position(0, 0, 0), unit_vector(1, 0, 0));
    const straight b(position(2, -3, 0), unit_vector(0, 1, 0));
    CurveInt rec;
    rec.param1 = 1.7;  // rough guesses of the crossing at (2, 0, 0)
    rec.param2 = 2.6;
    rec.point = position(9, 9, 9);
    refineCurveCurveIntersection(b, a, rec);
    EXPECT_NEAR(2, rec.param1, 1e-9);
    EXPECT_NEAR(3, rec.param2, 1e-9);
    EXPECT_NEAR(0, (rec.point - position(2, 0, 0)).len(), 1e-9);
    // Parallel curves: a singular system, the record stays as it was.
    const straight c(position(0, 1, 0), unit_vector(1, 0, 0));
    CurveInt flat;
    flat.param1 = 0.5;
    flat.param2 = 0.25;
    refineCurveCurveIntersection(c, a, flat);
    EXPECT_EQ(0.5, flat.param1);
    EXPECT_EQ(0.25, flat.param2);
}

TEST(CbGeometryTest, PointOnBoundedEdge)
{
    EDGE* e = lineEdge(position(0, 0, 0), position(1, 0, 0));
    EXPECT_TRUE(Cb::locOnBoundedEdge(e, position(0.5, 0, 0)));
    EXPECT_TRUE(Cb::locOnBoundedEdge(e, position(1, 0, 0)));
    EXPECT_FALSE(Cb::locOnBoundedEdge(e, position(0.5, 2 * resnor, 0)));
    EXPECT_FALSE(Cb::locOnBoundedEdge(e, position(1.5, 0, 0)));
    api_del_entity(e->body());
}

TEST(CbLoopsTest, AFigureEightIsReThreadedIntoItsTwoLoops)
{
    // Two squares turned 45 degrees meeting at the origin, chained as one wire
    // that passes the origin twice.
    const position pts[] = {{0, 0, 0},  {1, 1, 0},  {2, 0, 0},   {1, -1, 0}, {0, 0, 0},
                            {-1, 1, 0}, {-2, 0, 0}, {-1, -1, 0}, {0, 0, 0}};
    EDGE* edges[8] = {};
    for (int k = 0; k < 8; ++k)
        ASSERT_TRUE(api_mk_ed_line(pts[k], pts[k + 1], edges[k]).ok());
    BODY* body = nullptr;
    ASSERT_TRUE(api_make_ewire(8, edges, body).ok());
    WIRE* w = body->wire();
    ASSERT_NE(nullptr, w);
    EXPECT_TRUE(Cb::wireHasBranchVertex(w));
    EXPECT_FALSE(Cb::wireHasFreeEnd(w));
    const std::vector<Cb::Ring> rings = Cb::wireLoops(w);
    // Each lobe turns at the origin to the next edge about it and closes on its
    // own; the third ring runs round both and passes the origin twice.
    ASSERT_EQ(3u, rings.size());
    int right = 0, left = 0;
    for (const Cb::Ring& r : rings) {
        for (size_t k = 0; k < r.size(); ++k) {
            const Cb::HalfEdge& a = r[k];
            const Cb::HalfEdge& b = r[(k + 1) % r.size()];
            const position end = a.forward ? a.edge->end_pos() : a.edge->start_pos();
            const position start = b.forward ? b.edge->start_pos() : b.edge->end_pos();
            EXPECT_TRUE(Cb::samePoint(end, start)) << "ring of " << r.size() << ", way " << k;
        }
        int pos = 0, neg = 0;
        for (const Cb::HalfEdge& h : r)
            (edge_mid_pos(h.edge).x() > 0 ? pos : neg)++;
        if (r.size() == 4) {
            right += pos == 4;
            left += neg == 4;
        } else {
            EXPECT_EQ(8u, r.size());
        }
    }
    EXPECT_EQ(1, right);
    EXPECT_EQ(1, left);
    for (EDGE* e : edges)
        api_del_entity(e->body());
    api_del_entity(body);

    // A chain with a free end bounds nothing.
    EDGE* open[2] = {};
    ASSERT_TRUE(api_mk_ed_line(pts[0], pts[1], open[0]).ok());
    ASSERT_TRUE(api_mk_ed_line(pts[1], pts[2], open[1]).ok());
    ASSERT_TRUE(api_make_ewire(2, open, body).ok());
    EXPECT_TRUE(Cb::wireHasFreeEnd(body->wire()));
    EXPECT_TRUE(Cb::wireLoops(body->wire()).empty());
    for (EDGE* e : open)
        api_del_entity(e->body());
    api_del_entity(body);
}

TEST(CbHuskTest, MessagesRegisterOnceWithTheirTexts)
{
    EXPECT_EQ(1, initConstrainedBooleanModule());
    CbMessageModule* first = cb_husk_errmod;
    EXPECT_EQ(1, initConstrainedBooleanModule());
    EXPECT_EQ(first, cb_husk_errmod);
    ASSERT_NE(nullptr, cb_husk_errmod);
    EXPECT_STREQ("cb_husk", cb_husk_errmod->name());
    EXPECT_STREQ("TERM_ON_FACE_COVERING_HOLE", cb_husk_errmod->identifier(TERM_ON_FACE_COVERING_HOLE));
    for (int i = 0; i < CbMessageModule::kCount; ++i) {
        const err_mess_type e = cb_husk_errmod->message_code(i);
        EXPECT_EQ(i, cb_husk_errmod->entryOf(e));
        EXPECT_STRNE("unknown error", cbHuskErrorText(outcome(e)).c_str());
        EXPECT_STRNE("unknown error", find_err_mess(e));  // the kernel knows the module
        for (int k = 0; k < 40; ++k)  // never one of the kernel's own numbers
            EXPECT_NE(k, e);
    }
    EXPECT_EQ(-1, cb_husk_errmod->entryOf(GKR_BOOLEAN_FAILED));
    ASSERT_NE(nullptr, cbOption("merge"));
    EXPECT_EQ(1, cbOption("merge")->count());
    EXPECT_EQ(1, cbOption("trim#_faces")->count());
    EXPECT_EQ(nullptr, cbOption("nothing"));
}

TEST_F(CrossingFixture, CrossingsOfAFaceAreOrderedAlongTheTool)
{
    std::vector<Cb::CrossingLoop> loops;
    ASSERT_TRUE(Cb::crossingsOfFace(tool, start, end, blank, side, loops).ok());
    ASSERT_EQ(2u, loops.size());
    // The bar runs from z = -30 to 30 over one lateral curve: the crossings near
    // z = -9.8 and 9.8 lie at fractions of about 20/60 and 40/60.
    EXPECT_LT(loops[0].lateralValue, loops[1].lateralValue);
    EXPECT_NEAR(20.2 / 60, loops[0].lateralValue, 0.01);
    EXPECT_NEAR(39.8 / 60, loops[1].lateralValue, 0.01);
    for (const position& p : loops[0].samples)
        EXPECT_LT(p.z(), 0);
    // Reversed tool (caps swapped): the order turns round.
    std::vector<Cb::CrossingLoop> back;
    ASSERT_TRUE(Cb::crossingsOfFace(tool, end, start, blank, side, back).ok());
    ASSERT_EQ(2u, back.size());
    for (const position& p : back[0].samples)
        EXPECT_GT(p.z(), 0);
    // A face the tool does not reach has no crossings; neither does a loop on a cap.
    FACE* top = nullptr;
    for (ENTITY* e : blank->entities(GK_FACE))
        if (static_cast<FACE*>(e) != side)
            top = static_cast<FACE*>(e);
    ASSERT_TRUE(Cb::crossingsOfFace(tool, start, end, blank, top, loops).ok());
    EXPECT_TRUE(loops.empty());
}

TEST_F(CrossingFixture, TheChosenStretchIsKept)
{
    // Each end loop is kept or dropped by its keep test for the boolean kind: a
    // join keeps the loop where the stretch next to it lies outside the part, an
    // intersect or a cut where it lies inside. A dropped loop with no other
    // crossing on the stretch leaves nothing to do (FEATURE_NO_EFFECT, the part
    // as it was).
    struct Case {
        int kind, index;
        double volume;
        int error;
        const char* what;
    };
    const int noEffect = cbHuskError(FEATURE_NO_EFFECT);
    const Case cases[] = {
        {2, 0, kCylinder, noEffect, "cut to the first crossing: outside the part, the loop dropped"},
        {1, 0, kCylinder, noEffect, "intersect to the first crossing: the loop dropped"},
        {2, 1, kCylinder - kInside, 0, "cut to the second crossing: the part inside is cut"},
        // The stretch outside the cylinder up to its side: 4 * (120 - the strip's area).
        {0, 0, kCylinder + 480 - kInside / 2, 0, "join to the first crossing"},
        // The loop out of the part is dropped (inside it), the loop into it lies
        // on the stretch and is kept: the same join.
        {0, 1, kCylinder + 480 - kInside / 2, 0, "join to the second crossing"},
        {1, 1, kInside, 0, "intersect to the second crossing"},
    };
    for (const Case& c : cases) {
        // Each case on bodies of its own (the fixture's first ones go here).
        TearDown();
        SetUp();
        const double toolVolume = volumeOf(tool);
        const outcome r = run(c.kind, c.index);
        EXPECT_EQ(c.error, r.error_number()) << c.what << ": " << cbHuskErrorText(r);
        EXPECT_NEAR(c.volume, volumeOf(blank), 1e-3) << c.what;
        if (!r.ok()) {
            EXPECT_NEAR(toolVolume, volumeOf(tool), 1e-9) << c.what;
            continue;  // the fixture deletes both
        }
        tool = nullptr;  // consumed
        TearDown();
        blank = nullptr;
    }
}

TEST_F(CrossingFixture, FailuresLeaveBlankAndToolAsTheyWere)
{
    const double before = volumeOf(blank);
    const int faces = faceCount(blank);
    const double toolVolume = volumeOf(tool);
    struct Case {
        int kind, index, count;
        err_mess_type error;
        const char* what;
    };
    const Case cases[] = {
        {3, 0, 2, cbHuskError(INVALID_BOOLEAN), "boolean kind 3"},
        {-1, 0, 2, cbHuskError(INVALID_BOOLEAN), "boolean kind -1"},
        {2, 0, 3, cbHuskError(NUMBER_START_INTS_CHANGED), "three crossings recorded, two now"},
        {2, 2, 2, GKR_BAD_ARGUMENT, "an index beyond the crossings"},
        {2, -1, 2, GKR_BAD_ARGUMENT, "a negative index"},
    };
    for (const Case& c : cases) {
        const outcome r = run(c.kind, c.index, c.count);
        EXPECT_EQ(c.error, r.error_number()) << c.what;
        EXPECT_FALSE(tool->is_deleted()) << c.what;
        EXPECT_NEAR(before, volumeOf(blank), 1e-9) << c.what;
        EXPECT_EQ(faces, faceCount(blank)) << c.what;
        EXPECT_NEAR(toolVolume, volumeOf(tool), 1e-9) << c.what;
    }
    // The same crossing chosen as start and termination.
    const outcome same = constrainedBoolean(2, tool, start, end, blank, side, 1, 2, side, 1, 2);
    EXPECT_EQ(cbHuskError(SAME_INTERSECTION_WIRE_FROM_TO), same.error_number());
    // Merging turned off cannot be served: refused before anything changes.
    ASSERT_TRUE(cbOption("merge")->push(0));
    EXPECT_EQ(GKR_NOT_SUPPORTED, run(2, 1).error_number());
    cbOption("merge")->pop();
    EXPECT_NEAR(before, volumeOf(blank), 1e-9);
    // A face of another body.
    BODY* other = cylinderAboutY();
    EXPECT_EQ(GKR_NOT_IN_BODY, constrainedBoolean(2, tool, start, end, blank, nullptr, -1, 0, sideOf(other), 0, 2)
                                   .error_number());
    api_del_entity(other);
}

TEST_F(CrossingFixture, TheToolPassesThroughWhereItsFaceCrossesTheBlanksNotWhereTheyTouch)
{
    // A bar x 6..10, y -2..2 along z touches the cylinder's side along x = 10,
    // z = 0 and crosses it where its face x = 6 meets it at z = 8.
    BODY* w[2] = {square_wire(4, -30), square_wire(4, 30)};
    for (BODY* b : w)
        ASSERT_TRUE(api_apply_transf(b, translate_transf(vector(8, 0, 0))).ok());
    skin_sections sections;
    sections.count = 2;
    sections.wires = w;
    BODY* bar = nullptr;
    ASSERT_TRUE(api_skin_wires(sections, 1, 1, bar).ok());
    api_del_entity(w[0]);
    api_del_entity(w[1]);
    auto faceAtX = [&](double x) {
        for (ENTITY* e : bar->entities(GK_FACE)) {
            ENTITY_LIST edges;
            api_get_edges(e, edges);
            bool all = edges.iteration_count() > 0;
            for (ENTITY* x1 = edges.first(); x1 && all; x1 = edges.next())
                all = std::fabs(edge_mid_pos(static_cast<EDGE*>(x1)).x() - x) < 1e-9;
            if (all)
                return static_cast<FACE*>(e);
        }
        return static_cast<FACE*>(nullptr);
    };
    FACE* x10 = faceAtX(10);
    FACE* x6 = faceAtX(6);
    ASSERT_TRUE(x10 && x6);
    EDGE *touch = nullptr, *cross = nullptr, *bare = nullptr;
    ASSERT_TRUE(api_mk_ed_line(position(10, -2, 0), position(10, 2, 0), touch).ok());
    ASSERT_TRUE(api_mk_ed_line(position(6, -2, 8), position(6, 2, 8), cross).ok());
    ASSERT_TRUE(api_mk_ed_line(position(6, -2, -8), position(6, 2, -8), bare).ok());
    new ATTRIB_INTEDGE(touch, x10, side);
    new ATTRIB_INTEDGE(cross, x6, side);
    EXPECT_FALSE(Cb::toolPassesThroughAlong(touch, bar, blank));
    EXPECT_TRUE(Cb::toolPassesThroughAlong(cross, bar, blank));
    // An edge that names no faces of the two bodies cannot tell: it passes.
    EXPECT_TRUE(Cb::toolPassesThroughAlong(bare, bar, blank));
    EXPECT_TRUE(Cb::toolPassesThroughAlong(touch, tool, blank));
    for (EDGE* e : {touch, cross, bare})
        api_del_entity(e->body());
    api_del_entity(bar);
}

// A bar x -10..-6, y -2..2 along z through the cylinder of radius 10 about y:
// its face x = -10 touches the side along x = -10, z = 0, where the crossings
// into and out of the cylinder (at z = -8 and 8 on the face x = -6) meet. The
// intersection is one wire branching at (-10, +-2, 0): two loops around the bar
// that share the line of contact.
TEST_F(CrossingFixture, ABranchedWireGivesItsLoopsAndALoopAlongATouchIsRefused)
{
    BODY* w[2] = {square_wire(4, -30), square_wire(4, 30)};
    for (BODY* b : w)
        ASSERT_TRUE(api_apply_transf(b, translate_transf(vector(-8, 0, 0))).ok());
    skin_sections sections;
    sections.count = 2;
    sections.wires = w;
    BODY* bar = nullptr;
    ASSERT_TRUE(api_skin_wires(sections, 1, 1, bar).ok());
    api_del_entity(w[0]);
    api_del_entity(w[1]);
    api_del_entity(tool);
    tool = bar;
    start = capAt(tool, -30);
    end = capAt(tool, 30);
    ASSERT_TRUE(start && end);

    std::vector<Cb::CrossingLoop> loops;
    ASSERT_TRUE(Cb::crossingsOfFace(tool, start, end, blank, side, loops).ok());
    ASSERT_EQ(2u, loops.size());
    EXPECT_EQ(loops[0].wire, loops[1].wire);
    EXPECT_NE(loops[0].ring, loops[1].ring);
    // In order along the bar: into the cylinder at z = -8, out at z = 8 (lateral
    // values 22/60 and 38/60); each has four edges, one the line of contact.
    EXPECT_NEAR(22.0 / 60, loops[0].lateralValue, 1e-6);
    EXPECT_NEAR(38.0 / 60, loops[1].lateralValue, 1e-6);
    for (int k = 0; k < 2; ++k) {
        ASSERT_EQ(4u, loops[k].samples.size()) << k;
        int contact = 0;
        for (const position& p : loops[k].samples) {
            EXPECT_TRUE(k == 0 ? p.z() < 1e-6 : p.z() > -1e-6) << k;
            contact += Cb::samePoint(p, position(-10, 0, 0)) ? 1 : 0;
        }
        EXPECT_EQ(1, contact) << k;
    }
    // Either loop ends nothing: the bar does not pass through the side along
    // the contact. The cylinder stays as it was.
    const double before = volumeOf(blank);
    const int faces = faceCount(blank);
    for (int index : {0, 1}) {
        EXPECT_EQ(cbHuskError(FEATURE_MUST_CROSS_TERMINATION_FACE), run(2, index).error_number()) << index;
        EXPECT_NEAR(before, volumeOf(blank), 1e-9);
        EXPECT_EQ(faces, faceCount(blank));
        EXPECT_FALSE(tool->is_deleted());
    }
    EXPECT_EQ(cbHuskError(FEATURE_MUST_CROSS_TERMINATION_FACE),
              constrainedBoolean(2, tool, start, end, blank, side, 0, 2, side, 1, 2).error_number());
    EXPECT_NEAR(before, volumeOf(blank), 1e-9);
}

// A diamond bar (corners (6, 0), (8, +-2), (10, 0)) along z through the cylinder
// of radius 10 about y: its corner edge x = 10 touches the side at (10, 0, 0),
// where the loops into and out of the cylinder meet: a figure eight. The bar
// inside is, at each z, the diamond where x < X = sqrt(100 - z^2): (X - 6)^2 up to
// X = 8, 8 - (10 - X)^2 beyond; over z in [-8, 8] that is 93.1160, with
// F(z) = z/2 sqrt(100 - z^2) + 50 asin(z/10):
// 2 (20 F(6) - 1080 + 272 - 296/3 - 12 (F(8) - F(6))).
TEST_F(CrossingFixture, AFigureEightOfCrossingsIsSplitIntoItsTwoLoops)
{
    const double inside = 2 * (20 * (24 + 50 * std::asin(0.6)) - 1080 + 272 - 296.0 / 3 -
                               12 * (50 * std::asin(0.8) - 50 * std::asin(0.6)));
    auto makeBar = [&] {
        BODY* w[2] = {square_wire(2 * std::sqrt(2.0), -30), square_wire(2 * std::sqrt(2.0), 30)};
        for (BODY* b : w)
            EXPECT_TRUE(
                api_apply_transf(b, rotate_transf(kPi / 4, vector(0, 0, 1)) * translate_transf(vector(8, 0, 0))).ok());
        skin_sections sections;
        sections.count = 2;
        sections.wires = w;
        BODY* bar = nullptr;
        EXPECT_TRUE(api_skin_wires(sections, 1, 1, bar).ok());
        api_del_entity(w[0]);
        api_del_entity(w[1]);
        return bar;
    };
    struct Case {
        int index;
        double volume;
        int error;
        const char* what;
    };
    for (const Case& c : {Case{0, kCylinder, cbHuskError(FEATURE_NO_EFFECT), "cut to the loop into the cylinder"},
                          Case{1, kCylinder - inside, 0, "cut to the loop out of it: the bar inside"}}) {
        TearDown();
        SetUp();
        api_del_entity(tool);
        tool = makeBar();
        start = capAt(tool, -30);
        end = capAt(tool, 30);
        ASSERT_TRUE(start && end);
        std::vector<Cb::CrossingLoop> loops;
        ASSERT_TRUE(Cb::crossingsOfFace(tool, start, end, blank, side, loops).ok());
        ASSERT_EQ(2u, loops.size());
        EXPECT_EQ(loops[0].wire, loops[1].wire);
        for (int k = 0; k < 2; ++k)
            for (const position& p : loops[k].samples)
                EXPECT_TRUE(k == 0 ? p.z() < 0 : p.z() > 0) << c.what;
        const outcome r = run(2, c.index, 2);
        EXPECT_EQ(c.error, r.error_number()) << c.what << ": " << cbHuskErrorText(r);
        EXPECT_NEAR(c.volume, volumeOf(blank), 1e-4) << c.what;
        if (r.ok())
            tool = nullptr;
    }

    // The two loops meet the lateral curve (the corner edge x = 10) at the one
    // point they share: the order comes from their corners there, whatever the
    // order they are given in.
    TearDown();
    SetUp();
    api_del_entity(tool);
    tool = makeBar();
    start = capAt(tool, -30);
    end = capAt(tool, 30);
    ASSERT_TRUE(Cb::withCrossingGraph(tool, start, end, blank, {side}, [&](Cb::CrossingGraph& g) {
                    std::vector<Cb::AroundLoop> lobes;
                    for (WIRE* w : g.wires) {
                        const std::vector<Cb::Ring> rings = Cb::wireLoops(w);
                        for (size_t k = 0; k < rings.size(); ++k)
                            if (rings[k].size() == 4)
                                lobes.push_back({w, (int)k, rings[k]});
                    }
                    EXPECT_EQ(2u, lobes.size());
                    if (lobes.size() != 2)
                        return outcome();
                    Cb::LateralCurves curves;
                    EXPECT_TRUE(Cb::extractLateralCurves(start, end, curves));
                    EXPECT_NEAR(Cb::lateralValueOfLoop(lobes[0].edges, curves),
                                Cb::lateralValueOfLoop(lobes[1].edges, curves), resabs);
                    auto midZ = [](const Cb::AroundLoop& l) {
                        EDGE* e = l.edges[0].edge;
                        const transf* t = e->body()->transform();
                        return t != nullptr ? (edge_mid_pos(e) * *t).z() : edge_mid_pos(e).z();
                    };
                    for (bool swapped : {false, true}) {
                        std::vector<Cb::AroundLoop> in = lobes, out;
                        if (swapped)
                            std::swap(in[0], in[1]);
                        Cb::orderIntersectionWires(curves, in, out);
                        EXPECT_LT(midZ(out[0]), 0) << swapped;
                        EXPECT_GT(midZ(out[1]), 0) << swapped;
                    }
                    return outcome();
                }).ok());
}

TEST(ConstrainedBooleanTest, ACrossingOverTheSideFacesSeam)
{
    // The cylinder turned so that its side's seam runs across the bar's way at
    // z = 10: the second crossing is split by it and still parts the bar.
    registerConstrainedBooleanMessages();
    BODY* blank = cylinderAboutY();
    ASSERT_TRUE(api_apply_transf(blank, rotate_transf(-kPi / 2, vector(0, 1, 0))).ok());
    BODY* tool = squareBar(2, -30, 30);
    FACE* side = sideOf(blank);
    const outcome r =
        constrainedBoolean(2, tool, capAt(tool, -30), capAt(tool, 30), blank, nullptr, -1, 0, side, 1, 2);
    ASSERT_TRUE(r.ok()) << cbHuskErrorText(r);
    EXPECT_NEAR(kCylinder - kInside, volumeOf(blank), 1e-3);
    api_del_entity(blank);
}

TEST_F(CrossingFixture, ThePickCountsAndStepsThroughTheCrossings)
{
    struct Case {
        std::vector<std::string> answers;
        Fw::Status status;
        int count, index;
        const char* what;
    };
    const Case cases[] = {
        {{""}, Fw::eOk, 2, 0, "Enter accepts the first crossing"},
        {{"Next", ""}, Fw::eOk, 2, 1, "Next, Enter: the second"},
        {{"Next", "Next", ""}, Fw::eOk, 2, 0, "after the last the first again"},
        {{"Next", "Accept"}, Fw::eOk, 2, 1, "Accept typed"},
        {{"^C"}, Fw::Status(5014), 0, -1, "a cancel"},
        {{"nan"}, Fw::Status(5014), 0, -1, "a number where a keyword is asked"},
        {{"Next"}, Fw::Status(5014), 0, -1, "the answers run out"},
    };
    for (const Case& c : cases) {
        TsRnInput::instance().clear();
        for (const std::string& a : c.answers)
            TsRnInput::instance().push(a);
        int count = 7, index = 7;
        EXPECT_EQ(c.status, FwLoft::chooseTerminationLoop(blank, side, tool, start, end, count, index)) << c.what;
        EXPECT_EQ(c.count, count) << c.what;
        EXPECT_EQ(c.index, index) << c.what;
        EXPECT_FALSE(tool->is_deleted()) << c.what;
    }
    TsRnInput::instance().clear();
    // The bar's end cap against the cylinder's flat end, which it never crosses:
    // 5026 without a prompt.
    FACE* flat = nullptr;
    for (ENTITY* e : blank->entities(GK_FACE))
        if (static_cast<FACE*>(e) != side)
            flat = static_cast<FACE*>(e);
    int count = 7, index = 7;
    EXPECT_EQ(Fw::Status(5026), FwLoft::chooseTerminationLoop(blank, flat, tool, start, end, count, index));
    EXPECT_EQ(0, count);
    EXPECT_EQ(-1, index);
}

TEST(ConstrainedBooleanTest, OneCrossingIsTakenWithoutAPrompt)
{
    // A block 40 x 40 x 2 at z = 0: the bar crosses its top face once.
    BODY* plate = block(-20, -20, -1, 20, 20, 1);
    BODY* tool = squareBar(2, -30, 30);
    FACE* top = nullptr;
    for (ENTITY* e : plate->entities(GK_FACE)) {
        ENTITY_LIST edges;
        api_get_edges(e, edges);
        bool all = true;
        for (ENTITY* x = edges.first(); x && all; x = edges.next())
            all = std::fabs(edge_mid_pos(static_cast<EDGE*>(x)).z() - 1) < 1e-9;
        if (all)
            top = static_cast<FACE*>(e);
    }
    ASSERT_NE(nullptr, top);
    TsRnInput::instance().clear();
    int count = 0, index = -1;
    EXPECT_EQ(Fw::eOk, FwLoft::chooseTerminationLoop(plate, top, tool, capAt(tool, -30), capAt(tool, 30), count, index));
    EXPECT_EQ(1, count);
    EXPECT_EQ(0, index);
    // The stretch up to it cut from the plate: the bar's part below the top face, 4 * 4 * 2.
    const double before = volumeOf(plate);
    ASSERT_TRUE(
        constrainedBoolean(2, tool, capAt(tool, -30), capAt(tool, 30), plate, nullptr, -1, 0, top, 0, 1).ok());
    EXPECT_NEAR(before - 32, volumeOf(plate), 1e-6);
    api_del_entity(plate);
}

TEST(ConstrainedBooleanTest, OperationsMapToBooleanKinds)
{
    struct Case {
        int operation;
        bool toolContext;
        bool ok;
        int kind;
    };
    const Case cases[] = {
        {TsFwVolumeFeat::kCut, false, true, 2},       {TsFwVolumeFeat::kCutAlternate, false, true, 2},
        {TsFwVolumeFeat::kJoin, false, true, 0},      {TsFwVolumeFeat::kIntersect, false, true, 1},
        {TsFwVolumeFeat::kBase, false, false, -1},    {TsFwVolumeFeat::kNoOperation, false, false, -1},
        {TsFwVolumeFeat::kCut, true, true, 0},        {TsFwVolumeFeat::kNoOperation, true, true, 0},
    };
    for (const Case& c : cases) {
        int kind = -1;
        EXPECT_EQ(c.ok, TsFwGenericLoft::constrainedBooleanKind(c.operation, c.toolContext, kind)) << c.operation;
        EXPECT_EQ(c.kind, kind) << c.operation << (c.toolContext ? " as tool" : "");
    }
}

TEST(ConstrainedBooleanTest, TheStretchBetweenTwoCrossings)
{
    // From the first crossing of the side to the second: the stretch lies inside
    // the part next to both loops, so a cut or an intersect keeps both and a join
    // drops both (it adds nothing, and no other crossing lies between them).
    registerConstrainedBooleanMessages();
    // With the start crossing chosen beyond the termination (index 1 of the two
    // from the start cap, the termination index 0), the termination comes first
    // along the tool: the stretch lies across it from the start cap, and before
    // the start crossing; the same stretch, the same results.
    struct Case {
        int kind;
        bool terminationFirst;
        double volume;
        int error;
    };
    for (const Case& c : {Case{2, false, kCylinder - kInside, 0}, Case{1, false, kInside, 0},
                          Case{0, false, kCylinder, cbHuskError(FEATURE_NO_EFFECT)},
                          Case{2, true, kCylinder - kInside, 0}, Case{1, true, kInside, 0},
                          Case{0, true, kCylinder, cbHuskError(FEATURE_NO_EFFECT)}}) {
        BODY* blank = cylinderAboutY();
        BODY* tool = squareBar(2, -30, 30);
        FACE* side = sideOf(blank);
        const int startIndex = c.terminationFirst ? 1 : 0;
        const outcome r = constrainedBoolean(c.kind, tool, capAt(tool, -30), capAt(tool, 30), blank, side, startIndex,
                                             2, side, 1 - startIndex, 2);
        EXPECT_EQ(c.error, r.error_number()) << c.kind << (c.terminationFirst ? " reversed" : "") << ": "
                                             << cbHuskErrorText(r);
        EXPECT_NEAR(c.volume, volumeOf(blank), 1e-3) << c.kind;
        if (!r.ok())
            api_del_entity(tool);
        api_del_entity(blank);
    }
}

TEST(ConstrainedBooleanTest, ACrossingRoundAHoleIsRefused)
{
    // A plate 40 x 40 x 2 at z = 0 with a hole of radius 5 through it; a bar of
    // side 12 passes through: its one crossing with the plate's top face rings
    // the hole, so the tool below and above the plate stays one piece through
    // the hole and the crossing ends nothing.
    registerConstrainedBooleanMessages();
    BODY* plate = block(-20, -20, -1, 20, 20, 1);
    BODY* hole = nullptr;
    ASSERT_TRUE(make_cylinder(10, 5, 5, hole).ok());
    ASSERT_TRUE(api_subtract(hole, plate).ok());
    BODY* tool = squareBar(6, -30, 30);
    FACE* top = nullptr;
    for (ENTITY* e : plate->entities(GK_FACE)) {
        ENTITY_LIST edges;
        api_get_edges(e, edges);
        if (edges.iteration_count() > 0 &&
            std::fabs(edge_mid_pos(static_cast<EDGE*>(edges.first())).z() - 1) < 1e-9 &&
            static_cast<FACE*>(e)->geometry()->equation().type() == plane_type)
            top = static_cast<FACE*>(e);
    }
    ASSERT_NE(nullptr, top);
    FACE* start = capAt(tool, -30);
    FACE* end = capAt(tool, 30);
    std::vector<Cb::CrossingLoop> loops;
    ASSERT_TRUE(Cb::crossingsOfFace(tool, start, end, plate, top, loops).ok());
    ASSERT_EQ(1u, loops.size());
    const double before = volumeOf(plate);
    const int faces = faceCount(plate);
    // The selection itself finds the one loop; the trial on copies shows it parts nothing.
    const Cb::StretchEnds ends{start, end, nullptr, -1, 0, top, 0, 1};
    LoopSelection sel;
    Cb::SelectionCopies copies;
    ASSERT_TRUE(Cb::selectIntersectionLoops(tool, plate, ends, sel, copies).ok());
    EXPECT_EQ(cbHuskError(TERM_ON_FACE_COVERING_HOLE),
              Cb::checkXsectWire2(tool, plate, ends, sel, copies).error_number());
    EXPECT_EQ(faces, faceCount(plate));
    const outcome r = constrainedBoolean(2, tool, start, end, plate, nullptr, -1, 0, top, 0, 1);
    EXPECT_EQ(cbHuskError(TERM_ON_FACE_COVERING_HOLE), r.error_number());
    EXPECT_NEAR(before, volumeOf(plate), 1e-9);
    EXPECT_EQ(faces, faceCount(plate));
    EXPECT_FALSE(tool->is_deleted());
    api_del_entity(tool);
    api_del_entity(plate);
}

TEST_F(CrossingFixture, TheSelectionIsMadeOnCopiesAndFoundAgainByPosition)
{
    const double before = volumeOf(blank);
    const int faces = faceCount(blank);
    const Cb::StretchEnds ends{start, end, nullptr, -1, 0, side, 1, 2};
    LoopSelection sel;
    Cb::SelectionCopies copies;
    ASSERT_TRUE(Cb::selectIntersectionLoops(tool, blank, ends, sel, copies).ok());
    EXPECT_TRUE(copies.fresh);
    ASSERT_EQ(1, sel.termKeptLoops.count());
    EXPECT_EQ(1, sel.termKeptLoops.get(0));
    ASSERT_EQ(1, sel.keptWires.count());
    EXPECT_TRUE(sel.startKeptLoops.empty());
    EXPECT_TRUE(sel.termKeptBranchLoops.empty() && sel.termDroppedBranchLoops.empty());
    EXPECT_NEAR(before, volumeOf(blank), 1e-9);
    EXPECT_EQ(faces, faceCount(blank));

    // The graph of the real bodies: the recorded position finds the second
    // crossing (beyond the cylinder's middle along the bar) on the kept wire.
    auto find = [&](const LoopSelection& s, Cb::CrossingLoop& term) {
        return Cb::withCrossingGraph(tool, start, end, blank, {side}, [&](Cb::CrossingGraph& g) {
            return Cb::selectedLoops(g, ends, s, nullptr, term);
        });
    };
    Cb::CrossingLoop term;
    ASSERT_TRUE(find(sel, term).ok());
    EXPECT_EQ(sel.keptWires.get(0), term.wire);
    ASSERT_FALSE(term.samples.empty());
    for (const position& p : term.samples)
        EXPECT_GT(p.z(), 0);
    // The trial takes over the selection's copies (still fresh), passes and
    // changes nothing but them.
    EXPECT_TRUE(Cb::checkXsectWire2(tool, blank, ends, sel, copies).ok());
    EXPECT_FALSE(copies.fresh);
    EXPECT_NEAR(before, volumeOf(blank), 1e-9);
    EXPECT_EQ(faces, faceCount(blank));

    // A damaged selection (a position beyond the loops, a wire the loop is not on)
    // is not applied.
    LoopSelection beyond;
    beyond.keptWires.assign(sel.keptWires);
    beyond.termKeptLoops.append(2);
    LoopSelection otherWire;
    otherWire.keptWires.append(sel.keptWires.get(0) + 1);
    otherWire.termKeptLoops.append(1);
    for (const LoopSelection* s : {&beyond, &otherWire}) {
        EXPECT_EQ(cbHuskError(INVALID_INTERSECTION_LOOPS), find(*s, term).error_number());
        Cb::SelectionCopies fresh;
        EXPECT_EQ(cbHuskError(INVALID_INTERSECTION_LOOPS),
                  Cb::checkXsectWire2(tool, blank, ends, *s, fresh).error_number());
    }
    EXPECT_NEAR(before, volumeOf(blank), 1e-9);
}

// A bar slanted along (0, 1, 1) through a block y in [-100, 0], z in [-40, 0]:
// its squares of side 4 lie in planes z = const, centred at y = z. It enters
// through the bottom face and leaves over the block's top front edge: the loop
// where it leaves runs over the top face and the front face, and is a crossing
// of each (one loop found from either face). The bar inside the block: 38 x 16
// below z = -2, then squares 4 wide and 2 - z deep up to z = 0 (24): 632.
TEST(ConstrainedBooleanTest, ACrossingOverAnEdgeOfTheBlankCountsForBothFaces)
{
    registerConstrainedBooleanMessages();
    auto faceOn = [](BODY* b, auto onFace) {
        for (ENTITY* e : b->entities(GK_FACE)) {
            ENTITY_LIST edges;
            api_get_edges(e, edges);
            bool all = edges.iteration_count() > 0;
            for (ENTITY* x = edges.first(); x && all; x = edges.next())
                all = onFace(edge_mid_pos(static_cast<EDGE*>(x)));
            if (all)
                return static_cast<FACE*>(e);
        }
        return static_cast<FACE*>(nullptr);
    };
    struct Bodies {
        BODY *blank = nullptr, *tool = nullptr;
        FACE *start = nullptr, *end = nullptr, *top = nullptr, *front = nullptr, *bottom = nullptr;
    };
    auto make = [&] {
        Bodies b;
        b.blank = block(-20, -100, -40, 20, 0, 0);
        BODY* w[2] = {square_wire(4, -60), square_wire(4, 30)};
        EXPECT_TRUE(api_apply_transf(w[0], translate_transf(vector(0, -60, 0))).ok());
        EXPECT_TRUE(api_apply_transf(w[1], translate_transf(vector(0, 30, 0))).ok());
        skin_sections sections;
        sections.count = 2;
        sections.wires = w;
        EXPECT_TRUE(api_skin_wires(sections, 1, 1, b.tool).ok());
        api_del_entity(w[0]);
        api_del_entity(w[1]);
        b.start = capAt(b.tool, -60);
        b.end = capAt(b.tool, 30);
        b.top = faceOn(b.blank, [](const position& p) { return std::fabs(p.z()) < 1e-9; });
        b.front = faceOn(b.blank, [](const position& p) { return std::fabs(p.y()) < 1e-9; });
        b.bottom = faceOn(b.blank, [](const position& p) { return std::fabs(p.z() + 40) < 1e-9; });
        EXPECT_TRUE(b.start && b.end && b.top && b.front && b.bottom);
        return b;
    };
    const double whole = 40 * 100 * 40;
    {
        Bodies b = make();
        std::vector<Cb::CrossingLoop> top, front, bottom;
        ASSERT_TRUE(Cb::crossingsOfFace(b.tool, b.start, b.end, b.blank, b.top, top).ok());
        ASSERT_TRUE(Cb::crossingsOfFace(b.tool, b.start, b.end, b.blank, b.front, front).ok());
        ASSERT_TRUE(Cb::crossingsOfFace(b.tool, b.start, b.end, b.blank, b.bottom, bottom).ok());
        ASSERT_EQ(1u, top.size());
        ASSERT_EQ(1u, front.size());
        ASSERT_EQ(1u, bottom.size());
        EXPECT_EQ(6u, top[0].samples.size()) << "three edges on each face";
        EXPECT_TRUE(Cb::sameCrossing(top[0], front[0]));
        EXPECT_FALSE(Cb::sameCrossing(top[0], bottom[0]));
        // The pick takes the one crossing of the top face without asking.
        TsRnInput::instance().clear();
        int count = 0, index = -1;
        EXPECT_EQ(Fw::eOk, FwLoft::chooseTerminationLoop(b.blank, b.top, b.tool, b.start, b.end, count, index));
        EXPECT_EQ(1, count);
        EXPECT_EQ(0, index);

        // Start over the front face, end over the top face: one loop, refused.
        const outcome same = constrainedBoolean(2, b.tool, b.start, b.end, b.blank, b.front, 0, 1, b.top, 0, 1);
        EXPECT_EQ(cbHuskError(SAME_INTERSECTION_WIRE_FROM_TO), same.error_number());
        EXPECT_NEAR(whole, volumeOf(b.blank), 1e-6);
        EXPECT_EQ(6, faceCount(b.blank));
        api_del_entity(b.tool);
        api_del_entity(b.blank);
    }
    struct Case {
        bool fromBottom;
        bool endOnFront;
        const char* what;
    };
    for (const Case& c : {Case{false, false, "up to the top face"}, Case{false, true, "up to the front face"},
                          Case{true, false, "from the bottom face to the top face"}}) {
        Bodies b = make();
        FACE* term = c.endOnFront ? b.front : b.top;
        const outcome r = constrainedBoolean(2, b.tool, b.start, b.end, b.blank, c.fromBottom ? b.bottom : nullptr,
                                             c.fromBottom ? 0 : -1, c.fromBottom ? 1 : 0, term, 0, 1);
        ASSERT_TRUE(r.ok()) << c.what << ": " << cbHuskErrorText(r);
        EXPECT_NEAR(whole - 632, volumeOf(b.blank), 1e-6) << c.what;
        api_del_entity(b.blank);
    }
}

TEST_F(CrossingFixture, TraceAtLevelsZeroTenAndThirty)
{
    auto traceAt = [&](int level) {
        char name[] = "/tmp/cb_trace_XXXXXX";
        const int fd = mkstemp(name);
        FILE* f = fdopen(fd, "w+");
        cb_husk_module_header.level = level;
        cb_husk_module_header.file = f;
        const outcome r = run(3, 0);  // refused at once: the kind
        EXPECT_FALSE(r.ok());
        cb_husk_module_header.level = 0;
        cb_husk_module_header.file = nullptr;
        std::rewind(f);
        std::string text;
        for (int ch = std::fgetc(f); ch != EOF; ch = std::fgetc(f))
            text += (char)ch;
        std::fclose(f);
        std::remove(name);
        return text;
    };
    EXPECT_EQ("", traceAt(0));
    EXPECT_EQ("constrained boolean\n", traceAt(10));
    EXPECT_EQ("constrained boolean\n", traceAt(30));
    // A whole run at 30: every step line, in order.
    char name[] = "/tmp/cb_trace_XXXXXX";
    FILE* f = fdopen(mkstemp(name), "w+");
    cb_husk_module_header.level = 30;
    cb_husk_module_header.file = f;
    ASSERT_TRUE(run(2, 1).ok());
    cb_husk_module_header.level = 0;
    cb_husk_module_header.file = nullptr;
    tool = nullptr;
    std::rewind(f);
    std::string text;
    for (int ch = std::fgetc(f); ch != EOF; ch = std::fgetc(f))
        text += (char)ch;
    std::fclose(f);
    std::remove(name);
    size_t at = 0;
    for (const char* line : {"constrained boolean\n", "select intersection loops based on the termination type \n",
                             "extract lateral curves\n", "intersection extends around tool body\n",
                             "get the intersection graph - api_constrained_bool_stage_one \n",
                             "retain only the loops needed for the termination option \n",
                             "join the result and sort resulting shells and lumps - stage four \n",
                             "Form the final result and clean up \n"}) {
        const size_t p = text.find(line, at);
        EXPECT_NE(std::string::npos, p) << line;
        if (p != std::string::npos)
            at = p;
    }
}

} // namespace

// A branched end wire: a ladder in the plane y = 0.3 inside the bar along z (x
// from 0 to 1, rungs at z = -25, -15, -5, 5, 15, 25), its rectangles rings 0 to 4
// and a ring round them all. The termination loop is the rectangle about z = 0;
// the others are branch loops. The lowest rectangle touches the blank without
// passing through it (its edges lie where a tool face and a blank face are
// tangent): its coedges have no link.
TEST(ConstrainedBooleanTest, TheBranchLoopsOfABranchedEndWireAreFiledSortedAndRedistributed)
{
    registerConstrainedBooleanMessages();
    BODY* tool = squareBar(2, -30, 30);
    BODY* blank = squareBar(3, -10, 10);
    FACE* start = capAt(tool, -30);
    FACE* end = capAt(tool, 30);
    ASSERT_TRUE(start && end);
    const double zs[] = {-25, -15, -5, 5, 15, 25};
    std::vector<EDGE*> edges;
    auto line = [&](double x0, double z0, double x1, double z1) {
        EDGE* e = nullptr;
        EXPECT_TRUE(api_mk_ed_line(position(x0, 0.3, z0), position(x1, 0.3, z1), e).ok());
        edges.push_back(e);
    };
    line(0, zs[0], 1, zs[0]);
    for (int k = 0; k < 5; ++k) {
        line(1, zs[k], 1, zs[k + 1]);
        line(1, zs[k + 1], 0, zs[k + 1]);
        line(0, zs[k + 1], 0, zs[k]);
    }
    BODY* ladder = nullptr;
    ASSERT_TRUE(api_make_ewire((int)edges.size(), edges.data(), ladder).ok());
    WIRE* w = ladder->wire();
    ASSERT_TRUE(w != nullptr && Cb::wireHasBranchVertex(w));
    const std::vector<Cb::Ring> rings = Cb::wireLoops(w);
    ASSERT_EQ(6u, rings.size());
    // Ring of the rectangle about z (by its edges' middles), -1 for the outer one.
    auto rectangleOf = [&](const Cb::Ring& r) {
        if (r.size() != 4)
            return -1;
        double z = 0;
        for (const Cb::HalfEdge& h : r)
            z += edge_mid_pos(h.edge).z() / 4;
        for (int k = 0; k < 5; ++k)
            if (std::fabs(z - (zs[k] + zs[k + 1]) / 2) < 1e-6)
                return k;
        return -1;
    };
    int ringOf[5] = {-1, -1, -1, -1, -1}, outer = -1;
    for (int i = 0; i < 6; ++i)
        (rectangleOf(rings[i]) >= 0 ? ringOf[rectangleOf(rings[i])] : outer) = i;
    for (int k : ringOf)
        ASSERT_GE(k, 0);
    ASSERT_GE(outer, 0);
    // The lowest rectangle's edges lie where the tool's face x = 2 and the
    // blank's face x = 3 (parallel) would meet: tangent, no link.
    FACE *toolFace = nullptr, *blankFace = nullptr;
    for (auto [body, x, out] : {std::tuple{tool, 2.0, &toolFace}, std::tuple{blank, 3.0, &blankFace}})
        for (ENTITY* e : body->entities(GK_FACE)) {
            ENTITY_LIST fe;
            api_get_edges(static_cast<FACE*>(e), fe);
            bool all = true;
            for (ENTITY* x2 = fe.first(); x2 != nullptr; x2 = fe.next())
                all = all && std::fabs(edge_mid_pos(static_cast<EDGE*>(x2)).x() - x) < 1e-9;
            if (all)
                *out = static_cast<FACE*>(e);
        }
    ASSERT_TRUE(toolFace && blankFace);
    for (const Cb::HalfEdge& h : rings[ringOf[0]])
        new ATTRIB_INTEDGE(h.edge, toolFace, blankFace);

    Cb::LateralCurves curves;
    ASSERT_TRUE(Cb::extractLateralCurves(start, end, curves));
    Cb::CrossingGraph g;
    g.graph = ladder;
    g.wires = {w};
    Cb::CrossingLoop term;
    term.wire = 0;
    term.ring = ringOf[2];
    // The ladder lies inside the bar and meets no lateral curve: the loop's value
    // is that of z = 0 along the tool.
    ASSERT_TRUE(Cb::closestLateralValue(position(0.5, 0.3, 0), curves, term.lateralValue));
    g.loops = {{term}};
    const Cb::StretchEnds ends{start, end, nullptr, -1, 0, nullptr, 0, 1};
    LoopSelection sel;
    Cb::SelectionOrder order;
    Cb::fileBranchLoops(g, ends, tool, blank, sel, order);

    // Up to the termination along the tool: the two rectangles below it kept, the
    // two above dropped; the outer ring borders both sides: neither.
    auto items = [](const CbList32& l) {
        std::vector<int> v;
        for (int i = 0; i < l.count(); ++i)
            v.push_back(l.get(i));
        std::sort(v.begin(), v.end());
        return v;
    };
    auto sortedRings = [](std::vector<int> v) {
        std::sort(v.begin(), v.end());
        return v;
    };
    EXPECT_EQ(sortedRings({ringOf[0], ringOf[1]}), items(sel.termKeptBranchLoops));
    EXPECT_EQ(sortedRings({ringOf[3], ringOf[4]}), items(sel.termDroppedBranchLoops));
    EXPECT_TRUE(sel.startKeptBranchLoops.empty() && sel.startDroppedBranchLoops.empty());
    // Sorted along the tool: rectangle 0 (no link: kind 2), rectangle 1 (it shares
    // rung -15 with rectangle 0: mixed, kind 3), the termination loop (kind 0).
    const Cb::SortedKeptLoops& s = order.term.sorted;
    ASSERT_EQ(3, s.count());
    EXPECT_EQ(ringOf[0], s.positions.get(0));
    EXPECT_EQ(ringOf[1], s.positions.get(1));
    EXPECT_EQ(0, s.positions.get(2));
    EXPECT_EQ(2, s.kinds.get(0));
    EXPECT_EQ(3, s.kinds.get(1));
    EXPECT_EQ(0, s.kinds.get(2));
    EXPECT_EQ(0, order.term.number);

    // The termination loop dropped by its keep test (its wire keeps no
    // around-tool loop): kind 1 would go, kind 2 stays, kind 3 neither.
    Cb::EndsKept e;
    e.keepTerm = false;
    e.termNumber = order.term.number;
    CbList32 f, g2, h, l, m, o;
    m.assign(sel.termKeptBranchLoops);
    o.assign(sel.termDroppedBranchLoops);
    Cb::redistributeBranchLoops(e, f, g2, h, order.start.sorted, l, m, o, s);
    EXPECT_EQ(std::vector<int>{ringOf[0]}, items(m));
    EXPECT_EQ(sortedRings({ringOf[3], ringOf[4]}), items(o));

    for (EDGE* x : edges)
        api_del_entity(x->body() != nullptr ? static_cast<ENTITY*>(x->body()) : x);
    api_del_entity(ladder);
    api_del_entity(tool);
    api_del_entity(blank);
}
