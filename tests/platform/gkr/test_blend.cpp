// Staged blends: rounds and chamfers set as attributes, made as a sheet on a copy of the
// body, and completed into the body with its entities and attributes carried along.
#include <gkr/blend.h>
#include <gkr/bulletin.h>
#include <gkr/hooks.h>
#include <gkr/options.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "test_attribs.h"
#include "test_bodies.h"

namespace {

const double kPi = 3.14159265358979323846;

// Uses EXPECT rather than ASSERT because a gtest ASSERT returns without a value and so cannot
// stand in a function that returns one. After a failed call the test goes on with whatever m
// holds.
double volume(BODY* b)
{
    mass_props m;
    EXPECT_TRUE(api_body_mass_pr(b, m, 1e-7).ok());
    return m.volume;
}

// The body's edge between two points (either way round), or null.
EDGE* edgeBetween(BODY* b, const position& p, const position& q)
{
    // Edges are matched by their end points alone, within 1e-6, so two edges between the same pair
    // of points could not be told apart. The first match wins. The points are in the body's own
    // coordinates, before its transform.
    for (ENTITY* x : b->entities(GK_EDGE)) {
        auto* e = static_cast<EDGE*>(x);
        if ((same_point(e->start_pos(), p, 1e-6) && same_point(e->end_pos(), q, 1e-6)) ||
            (same_point(e->start_pos(), q, 1e-6) && same_point(e->end_pos(), p, 1e-6)))
            return e;
    }
    // A null here means the edge is gone or was shortened by a blend. Rounding the corner at (0,0)
    // by 5, for example, moves one end of the top front edge to (5,0,20), and it is then found
    // only by that point.
    return nullptr;
}
// The face whose box's centre is nearest the point.
FACE* faceNear(BODY* b, const position& p)
{
    FACE* best = nullptr;
    double d = 1e300;
    // For a flat rectangular face the middle of the box is the middle of the face, so (0,25,10)
    // picks the x = 0 end of the plate. For a curved or slanted face the middle can lie off the
    // face. On a tie the strict comparison keeps the earlier face, and a body without faces gives
    // null.
    for (ENTITY* x : b->entities(GK_FACE)) {
        auto* f = static_cast<FACE*>(x);
        const box bx = f->bound();
        const position c = bx.low() + (bx.high() - bx.low()) / 2;
        if ((c - p).len() < d)
            d = (c - p).len(), best = f;
    }
    return best;
}
VERTEX* vertexAt(BODY* b, const position& p)
{
    // The 1e-4 tolerance is looser than the 1e-6 of edgeBetween, and the first vertex within it is
    // returned. Null tells the caller that no vertex lies there.
    for (ENTITY* x : b->entities(GK_VERTEX))
        if (same_point(static_cast<VERTEX*>(x)->coords(), p, 1e-4))
            return static_cast<VERTEX*>(x);
    return nullptr;
}
bool checksClean(BODY* b)
{
    ENTITY_LIST problems;
    return api_check_entity(b).ok();
}

// Graph, sheet, wire and completion for the blend at one edge.
outcome blendAt(EDGE* e, BODY*& sheet)
{
    // The body is read from the edge before anything else, because completing the blend deletes
    // the edge.
    BODY* body = e->body();
    ENTITY_LIST graph;
    // Each step needs the result of the one before: the graph gives the sheet, the sheet and body
    // give the wire, and all three meet in the completion. The first failing outcome is returned
    // as it is, so a caller sees the error of the step that refused.
    if (outcome r = api_blend_graph(e, graph); !r.ok())
        return r;
    if (outcome r = api_make_blend_sheet(graph, sheet); !r.ok())
        return r;
    BODY* wire = nullptr;
    if (outcome r = api_make_blend_wire(sheet, body, wire); !r.ok())
        return r;
    return api_complete_blends(wire, sheet, body);
}
// For tests that have no interest in the sheet. A completion that succeeds deletes both the sheet
// and the wire, so nothing is left for the caller to free.
outcome blendAt(EDGE* e)
{
    BODY* sheet = nullptr;
    return blendAt(e, sheet);
}

// Takes base pointers, so edges and faces can be listed alike. The tests use this to pass a face
// where an edge is wanted.
ENTITY_LIST listOf(std::initializer_list<ENTITY*> items)
{
    ENTITY_LIST l;
    for (ENTITY* e : items)
        l.add(e);
    return l;
}

// Bodies and free edges a test made, deleted when it ends (a body and its entities point
// at each other, so one left behind shows as a leak).
std::vector<ENTITY*>& madeBodies()
{
    // A static inside the function is built on first use, so the list is ready whatever order the
    // file's globals are initialised in.
    static std::vector<ENTITY*> made;
    return made;
}

// Returns its argument with its own type, so a call can wrap the expression that makes the body. A
// null may be registered, since the clean-up passes over it.
template <class T>
T* kept(T* e)
{
    madeBodies().push_back(e);
    return e;
}

// gtest calls this after each test in the whole program, not just the ones here. For a test that
// registered nothing the list is empty and nothing happens.
class DeleteMadeBodies : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override
    {
        // Tests may delete or consume what they registered, so entities already deleted are passed
        // over instead of being deleted twice.
        for (ENTITY* b : madeBodies())
            if (b != nullptr && !b->is_deleted())
                api_del_entity(b);
        // Without this the next test's end would look again at pointers that belong to an earlier
        // test.
        madeBodies().clear();
    }
};

// The bool exists only so that its initialiser runs before main and registers the listener in time
// for the first test. Append hands the listener over to gtest, which deletes it.
const bool deletesMadeBodies = [] {
    ::testing::UnitTest::GetInstance()->listeners().Append(new DeleteMadeBodies);
    return true;
}();

// A 100 x 50 x 20 plate on the origin.
BODY* plate() { return kept(block(0, 0, 0, 100, 50, 20)); }

// Follows the four blend steps one at a time, to look at each result before the next step uses it
// up. The round removes (1 - pi/4) x 25 x 20 = 107.30, which leaves about 99892.70. The attributes
// 1 to 4 mark a face away from the blend, a face it trims, an edge it shortens and the blend face
// itself.
TEST(Blend, OneRoundedEdgeRemovesTheCornerAndKeepsTheOtherFacesWithTheirAttributes)
{
    BODY* b = plate();
    EDGE* e = edgeBetween(b, {0, 0, 0}, {0, 0, 20});
    ASSERT_NE(e, nullptr);
    FACE* untouched = faceNear(b, {100, 25, 10}); // the far end
    FACE* trimmed = faceNear(b, {0, 25, 10});     // one of the edge's faces
    // This edge ends at the rounded corner, so it loses 5 of its 50 units but must stay the same
    // entity.
    EDGE* trimmedEdge = edgeBetween(b, {0, 0, 20}, {0, 50, 20});
    auto* onUntouched = new VAL_ATTRIB(untouched, 1.0);
    auto* onTrimmed = new VAL_ATTRIB(trimmed, 2.0);
    auto* onEdge = new VAL_ATTRIB(trimmedEdge, 3.0);
    // Remembered to show later that trimming changes the face's boundary and leaves its surface
    // object in place.
    SURFACE* trimmedSurface = trimmed->geometry();

    ASSERT_TRUE(api_set_const_rounds(listOf({e}), 5).ok());
    BODY* sheet = nullptr;
    ENTITY_LIST graph;
    ASSERT_TRUE(api_blend_graph(e, graph).ok());
    ASSERT_EQ(graph.iteration_count(), 1);
    ASSERT_TRUE(api_make_blend_sheet(graph, sheet).ok());
    ASSERT_EQ(sheet->entities(GK_FACE).size(), 1u);
    EXPECT_EQ(b->entities(GK_FACE).size(), 6u) << "the sheet is made on a copy";
    FACE* blendFace = static_cast<FACE*>(sheet->entities(GK_FACE)[0]);
    auto* onBlend = new VAL_ATTRIB(blendFace, 4.0);
    BODY* wire = nullptr;
    ASSERT_TRUE(api_make_blend_wire(sheet, b, wire).ok());
    EXPECT_EQ(wire->entities(GK_EDGE).size(), 4u) << "two contact lines and two end arcs";
    ASSERT_TRUE(api_complete_blends(wire, sheet, b).ok());

    // 100 x 50 x 20 less (1 - pi/4) R^2 along 20.
    EXPECT_NEAR(volume(b), 100000 - (1 - kPi / 4) * 25 * 20, 1e-3);
    EXPECT_TRUE(checksClean(b));
    EXPECT_EQ(b->entities(GK_FACE).size(), 7u);
    EXPECT_TRUE(e->is_deleted());
    // The completion uses up both helper bodies, so neither may be touched or deleted by the
    // caller afterwards.
    EXPECT_TRUE(sheet->is_deleted() && wire->is_deleted());
    // The blend face was made in the sheet and is moved into the body, not rebuilt there. That is
    // why the pointer and the attribute put on it earlier are still good.
    for (FACE* f : {untouched, trimmed, blendFace}) {
        EXPECT_FALSE(f->is_deleted());
        EXPECT_EQ(f->body(), b);
    }
    EXPECT_EQ(trimmed->geometry(), trimmedSurface);
    EXPECT_EQ(onUntouched->entity(), untouched);
    EXPECT_EQ(onTrimmed->entity(), trimmed);
    EXPECT_EQ(onBlend->entity(), blendFace);
    EXPECT_FALSE(trimmedEdge->is_deleted());
    EXPECT_EQ(onEdge->entity(), trimmedEdge);
    // A constant round on a straight edge is a cylinder, and a cylinder reports cone_type here.
    EXPECT_EQ(blendFace->geometry()->equation().type(), cone_type);
}

// Three rounds of radius 3 meet at one corner of a cube of side 20. The sheet must hold a cylinder
// for each edge and a ball face for the vertex, and the annotations must tell which face came from
// which entity.
TEST(Blend, ThreeEdgesAtACornerMakeACornerFaceAnnotatedByItsVertex)
{
    BODY* b = kept(block(0, 0, 0, 20, 20, 20));
    const position corner(0, 0, 20);
    EDGE* ex = edgeBetween(b, corner, {20, 0, 20});
    EDGE* ey = edgeBetween(b, corner, {0, 20, 20});
    EDGE* ez = edgeBetween(b, corner, {0, 0, 0});
    VERTEX* v = vertexAt(b, corner);
    ASSERT_TRUE(ex && ey && ez && v);
    ASSERT_TRUE(api_set_const_rounds(listOf({ex, ey, ez}), 3).ok());
    ASSERT_TRUE(api_set_vblend(v, 1.0, 0.0, 2, 0).ok());
    ASSERT_NE(find_attrib(v, ATTRIB_SYS_TYPE, ATTRIB_BLEND_TYPE, ATTRIB_VBLEND_TYPE), nullptr);

    // The option has to be on while the sheet is made, since that is when the annotations are
    // created. It is popped straight afterwards so that later calls run with the former setting.
    option_header* annotations = find_option("annotations");
    ASSERT_TRUE(annotations && annotations->push(1));
    ENTITY_LIST graph;
    ASSERT_TRUE(api_blend_graph(ez, graph).ok());
    EXPECT_EQ(graph.iteration_count(), 3);
    // The graph begins with the edge it was asked for, and the annotation checks below rely on its
    // order.
    EXPECT_EQ(graph[0], ez);
    BODY* sheet = nullptr;
    ASSERT_TRUE(api_make_blend_sheet(graph, sheet).ok());
    annotations->pop();
    EXPECT_EQ(sheet->entities(GK_FACE).size(), 4u);

    ENTITY_LIST edgeAnnos, vertexAnnos, entityAnnos;
    api_find_annotations(edgeAnnos, BLEND_ANNO_EDGE_TYPE);
    api_find_annotations(vertexAnnos, BLEND_ANNO_VERTEX_TYPE);
    api_find_annotations(entityAnnos, BLEND_ANNO_ENTITY_TYPE);
    ASSERT_EQ(edgeAnnos.iteration_count(), 3);
    ASSERT_EQ(vertexAnnos.iteration_count(), 1);
    EXPECT_EQ(entityAnnos.iteration_count(), 0);
    // Edge annotations in graph order, each a tag on the blended edge and a sheet face.
    for (int i = 0; i < 3; ++i) {
        // Member 0 of an annotation is the tag that names the source, and member 1 is the face
        // made from it.
        auto* a = static_cast<ANNOTATION*>(edgeAnnos[i]);
        auto* tag = static_cast<ATTRIB_TAG*>(a->member(0));
        ASSERT_EQ(tag->identity(3), ATTRIB_TAG_TYPE);
        // The sheet is made on a copy of the body, yet the tag must name the edge of the original
        // body, which is what the graph holds.
        EXPECT_EQ(tag->origin(), graph[i]);
        EXPECT_EQ(tag->entity(), graph[i]);
        EXPECT_EQ(tag->flags(), 0);
        auto* f = static_cast<FACE*>(a->member(1));
        EXPECT_EQ(f->body(), sheet);
        EXPECT_EQ(f->geometry()->equation().type(), cone_type);
    }
    auto* va = static_cast<ANNOTATION*>(vertexAnnos[0]);
    EXPECT_EQ(static_cast<ATTRIB_TAG*>(va->member(0))->origin(), v);
    auto* cornerFace = static_cast<FACE*>(va->member(1));
    EXPECT_EQ(cornerFace->geometry()->equation().type(), sphere_type);

    BODY* wire = nullptr;
    ASSERT_TRUE(api_make_blend_wire(sheet, b, wire).ok());
    ASSERT_TRUE(api_complete_blends(wire, sheet, b).ok());
    // Annotations are looked up without naming a body, so they are cleared here and cannot be
    // counted by a later search.
    EXPECT_TRUE(api_clear_annotations().ok());
    ENTITY_LIST left;
    api_find_annotations(left);
    EXPECT_EQ(left.iteration_count(), 0);
    // Three rounds along 20 - r each, and the corner cube less its ball octant.
    const double r = 3;
    // Each round counts for 17 of its 20 units, since the last 3 lie in the corner cube: 3 x
    // 0.2146 x 9 x 17 = 98.50. The cube of side 3 keeps an eighth of a ball, pi/6 x 27, and loses
    // 12.86. About 7888.63 is left.
    EXPECT_NEAR(volume(b), 8000 - 3 * (1 - kPi / 4) * r * r * (20 - r) - (1 - kPi / 6) * r * r * r, 1e-2);
    EXPECT_TRUE(checksClean(b));
    EXPECT_EQ(cornerFace->body(), b);
}

TEST(Blend, ATangentChainRunsThroughARoundedCornerAndIsChamferedWhole)
{
    BODY* b = plate();
    // Rounding this vertical edge first turns the sharp top corner into an arc of radius 5, which
    // makes the top edges on both sides of it tangent to each other.
    EDGE* vertical = edgeBetween(b, {0, 0, 0}, {0, 0, 20});
    ASSERT_TRUE(api_set_const_rounds(listOf({vertical}), 5).ok());
    ASSERT_TRUE(blendAt(vertical).ok());
    // On a plain corner the chain stops: the next edges turn by 90 degrees.
    EDGE* plain = edgeBetween(b, {100, 0, 20}, {100, 50, 20});
    ENTITY_LIST alone;
    ASSERT_TRUE(api_smooth_edge_seq(plain, alone).ok());
    EXPECT_EQ(alone.iteration_count(), 1);

    // The round took 5 units off this edge, so it now starts at (5,0,20).
    EDGE* top = edgeBetween(b, {5, 0, 20}, {100, 0, 20});
    ASSERT_NE(top, nullptr);
    ENTITY_LIST chain;
    ASSERT_TRUE(api_smooth_edge_seq(top, chain).ok());
    // The chain is the 95 long front edge, the arc and the 45 long side edge. It grows only past
    // the arc, because the other end of the front edge is a plain 90 degree corner.
    ASSERT_EQ(chain.iteration_count(), 3);
    EXPECT_EQ(chain[0], top);
    EXPECT_NE(static_cast<EDGE*>(chain[1])->geometry()->equation().type(), straight_type) << "the arc comes next";

    // The curve is handed to the caller, who deletes it once the checks are done.
    curve* along = nullptr;
    EDGE *first = nullptr, *last = nullptr;
    ASSERT_TRUE(api_smooth_edges_to_curve(chain, along, first, last).ok());
    const interval range = along->param_range();
    const position s = along->eval_position(range.start_pt()), t = along->eval_position(range.end_pt());
    // The chain runs from (100, 0) round the corner to (0, 50), or back.
    const bool forward = same_point(s, {100, 0, 20}, 1e-6);
    EXPECT_TRUE(forward ? same_point(t, {0, 50, 20}, 1e-6) : same_point(s, {0, 50, 20}, 1e-6));
    // The first and last edges follow the direction of the curve: if it starts at (100,0,20) the
    // front edge is the first, otherwise the last.
    EXPECT_EQ(forward ? first : last, top);
    // 95 + 45 for the straight runs and a quarter circle of radius 5, 7.854, make 147.854.
    EXPECT_NEAR(along->length(range.start_pt(), range.end_pt()), 95 + 45 + kPi * 5 / 2, 1e-4);
    delete along;

    // Measured after the round, so the difference below is the chamfer's alone: 70 from the
    // straight runs and 3.665 round the corner. The centroid is at 5 - 1/3 = 14/3 because the cut
    // triangle has legs of 1 and its right angle on the outside.
    const double before = volume(b);
    ASSERT_TRUE(api_set_const_chamfers(chain, 1, 1).ok());
    ENTITY_LIST graph;
    ASSERT_TRUE(api_blend_graph(top, graph).ok());
    EXPECT_EQ(graph.iteration_count(), 3);
    ASSERT_TRUE(blendAt(top).ok());
    // The straight runs lose 1/2 a unit square each; round the corner the triangle
    // (its centroid 14/3 from the axis) turns a quarter (Pappus).
    EXPECT_NEAR(before - volume(b), 0.5 * (95 + 45) + 0.5 * (14.0 / 3) * kPi / 2, 1e-3);
    EXPECT_TRUE(checksClean(b));
}

struct ChamferCase {
    const char* name;
    // The removed volume is that of a triangular prism along the 100 long edge: left x right / 2 x
    // 100, so 2 and 3 give 300.
    double left, right, removed;
    bool viaSection; // radius objects with a flat cross section, as along curved chains
};

// Unequal distances would pass a volume check even if they were swapped between the two faces. The
// box of the cut face is therefore measured as well, against the face found to be on the left.
TEST(Blend, ChamfersCutTheirDistancesOnTheFaceLeftAndRightOfTheEdge)
{
    const ChamferCase cases[] = {
        {"equal", 2, 2, 200, false},
        {"two distances", 2, 3, 300, false},
        {"two distances as a flat cross section", 2, 3, 300, true},
        // A distance and 30 degrees on a right angle: the other distance is 2 tan 30.
        {"distance and angle", 2, 2 * std::tan(kPi / 6), 100 * 2 * std::tan(kPi / 6), false},
    };
    for (const ChamferCase& c : cases) {
        SCOPED_TRACE(c.name);
        BODY* b = plate();
        EDGE* e = edgeBetween(b, {0, 0, 20}, {100, 0, 20});
        ASSERT_NE(e, nullptr);
        FACE *f1 = nullptr, *f2 = nullptr;
        edge_manifold_faces(e, f1, f2);
        // The face of the edge's forward coedge is its left face.
        COEDGE* co = e->coedge()->sense() == FORWARD ? e->coedge() : e->coedge()->partner();
        FACE* left = co->loop()->face();
        // The top face lies wholly at z = 20, while the front face reaches down to 0, so the low
        // end of the box tells them apart.
        const bool leftIsTop = left->bound().low().z() > 19;
        if (c.viaSection) {
            // Each law has the same value at both ends, so the chamfer is constant along the edge
            // and must come out like the one set by plain distances.
            var_radius *l = nullptr, *r = nullptr;
            ASSERT_TRUE(api_make_radius_rnd_chamfer(c.left, c.left, c.right, c.right, l, r).ok());
            var_cross_section flat(var_cross_section::CHAMFER);
            ASSERT_TRUE(api_set_abh_blends(listOf({e}), l, r, &flat, nullptr, e, e).ok());
            delete l;
            delete r;
        } else {
            ASSERT_TRUE(api_set_const_chamfers(listOf({e}), c.left, c.right).ok());
        }
        BODY* sheet = nullptr;
        ASSERT_TRUE(blendAt(e, sheet).ok());
        EXPECT_NEAR(volume(b), 100000 - c.removed, 1e-6);
        EXPECT_TRUE(checksClean(b));
        // The chamfer face spans the left distance across the left face.
        FACE* cut = faceNear(b, {50, 1, 19});
        const vector span = cut->bound().high() - cut->bound().low();
        // On the top face a distance from the edge runs along y, on the front face along z. With 2
        // on the left and the top as left face, the cut must span 2 in y and 3 in z.
        EXPECT_NEAR(leftIsTop ? span.y() : span.z(), c.left, 1e-6);
        EXPECT_NEAR(leftIsTop ? span.z() : span.y(), c.right, 1e-6);
    }
}

// The volume alone cannot show which end got which radius, so the vertices at both ends are
// checked too. The mean of r^2 for a linear radius from 2 to 5 is (4 + 10 + 25) / 3 = 13, which
// gives about 279 removed over 100 units.
TEST(Blend, TwoEndRadiiGrowFromTheChainStartAndFixedWidthIsTheChord)
{
    // The chain's own curve, and one running the other way (a calibration curve given
    // by the caller): the first radius sits at the curve's start either way.
    for (bool reversed : {false, true}) {
        SCOPED_TRACE(reversed ? "reversed calibration" : "chain curve");
        BODY* b = plate();
        EDGE* e = edgeBetween(b, {0, 0, 20}, {100, 0, 20});
        curve* along = nullptr;
        EDGE *first = nullptr, *last = nullptr;
        ASSERT_TRUE(api_smooth_edges_to_curve(listOf({e}), along, first, last).ok());
        position s = along->eval_position(along->param_range().start_pt());
        position t = along->eval_position(along->param_range().end_pt());
        // This borrows the chain curve or the curve of the edge made below, so either must outlive
        // the call that sets the blend.
        const curve* calibration = along;
        if (reversed) {
            EDGE* back = nullptr;
            // Inner control points at one and two thirds make the Bezier a straight line run at
            // even speed, so half its parameter is half its length.
            ASSERT_TRUE(api_curve_bezier(t, t + (s - t) / 3, t + (s - t) * 2 / 3, s, back).ok());
            kept(back);
            calibration = &back->geometry()->equation();
            // From here on s is where the chosen curve starts, and the radius of 2 is expected
            // there in both rounds of the loop.
            std::swap(s, t);
        }
        var_radius* rad = nullptr;
        ASSERT_TRUE(api_make_radius_two_ends(2, 5, rad).ok());
        ASSERT_TRUE(
            api_set_abh_blends(listOf({e}), rad, nullptr, nullptr, const_cast<curve*>(calibration), first, last).ok());
        delete rad;
        delete along;
        ASSERT_TRUE(blendAt(e).ok());
        // The blend meets the end faces at 2 from the start and 5 from the end.
        int atStart = 0, atEnd = 0, wrongWay = 0;
        // The round touches each of its two faces once at either end, and each contact point lies
        // one radius from the old corner. Two vertices at 2 from s and two at 5 from t are
        // therefore right, and one at 5 from s would mean the law ran backwards.
        for (ENTITY* x : b->entities(GK_VERTEX)) {
            const position p = static_cast<VERTEX*>(x)->coords();
            atStart += std::fabs((p - s).len() - 2) < 1e-4;
            atEnd += std::fabs((p - t).len() - 5) < 1e-4;
            wrongWay += std::fabs((p - s).len() - 5) < 1e-4;
        }
        EXPECT_EQ(atStart, 2);
        EXPECT_EQ(atEnd, 2);
        EXPECT_EQ(wrongWay, 0);
        // The engine's law between the ends is its own: near (1 - pi/4) r^2 integrated
        // along a linear r.
        EXPECT_NEAR(100000 - volume(b), (1 - kPi / 4) * 100 * (4 + 10 + 25) / 3, 0.02 * 279);
        EXPECT_TRUE(checksClean(b));
    }

    // Fixed width 4 between faces at a right angle: a round of 4 / sqrt 2.
    BODY* w = plate();
    EDGE* we = edgeBetween(w, {0, 0, 0}, {0, 0, 20});
    var_radius* width = nullptr;
    ASSERT_TRUE(api_make_radius_fixed_width(4, width).ok());
    ASSERT_TRUE(api_set_abh_blends(listOf({we}), width, nullptr, nullptr, nullptr, we, we).ok());
    delete width;
    ASSERT_TRUE(blendAt(we).ok());
    // The chord between the contact points of a right-angled round is r times the root of 2, so a
    // width of 4 gives r^2 = 8. The loss is 0.2146 x 8 x 20 = 34.34.
    EXPECT_NEAR(100000 - volume(w), (1 - kPi / 4) * 8 * 20, 1e-3);
}

// Edges a and n share the vertex (0,0,20), so they form one graph. The far edge touches neither
// and has a graph of its own. An edge without a blend gives an empty graph and no error.
TEST(Blend, TheGraphFollowsBlendedEdgesThroughSharedVertices)
{
    BODY* b = plate();
    EDGE* a = edgeBetween(b, {0, 0, 0}, {0, 0, 20});
    EDGE* n = edgeBetween(b, {0, 0, 20}, {100, 0, 20});
    EDGE* far = edgeBetween(b, {100, 50, 0}, {100, 50, 20});
    EDGE* bare = edgeBetween(b, {0, 50, 0}, {0, 50, 20});
    ASSERT_TRUE(api_set_const_rounds(listOf({a, n, far}), 2).ok());
    ENTITY_LIST g1, g2, g3;
    ASSERT_TRUE(api_blend_graph(a, g1).ok());
    ASSERT_TRUE(api_blend_graph(far, g2).ok());
    ASSERT_TRUE(api_blend_graph(bare, g3).ok());
    EXPECT_EQ(g1.iteration_count(), 2);
    EXPECT_GE(g1.lookup(n), 0);
    EXPECT_EQ(g2.iteration_count(), 1);
    EXPECT_EQ(g3.iteration_count(), 0);
    // A round replaces a chamfer set before on the same edge.
    ASSERT_TRUE(api_set_const_chamfers(listOf({a}), 1, 1).ok());
    ASSERT_TRUE(api_set_const_rounds(listOf({a}), 4).ok());
    // The search names the type levels shared by rounds and chamfers, so it would find either
    // kind. The deeper level read next tells which one it is.
    ATTRIB* first = find_attrib(a, ATTRIB_SYS_TYPE, ATTRIB_BLEND_TYPE, ATTRIB_FFBLEND_TYPE);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->identity(5), ATTRIB_CONST_ROUND_TYPE);
    EXPECT_EQ(static_cast<ATTRIB_CONST_ROUND*>(first)->radius(), 4);
    // No second match means that the earlier blends on this edge were replaced and not just hidden
    // behind the newest.
    EXPECT_EQ(find_next_attrib(first, ATTRIB_SYS_TYPE, ATTRIB_BLEND_TYPE, ATTRIB_FFBLEND_TYPE), nullptr);
    // Rounds and chamfers in one graph are not offered.
    ASSERT_TRUE(api_set_const_chamfers(listOf({n}), 1, 1).ok());
    ENTITY_LIST mixed;
    // A mixed graph can still be collected; the refusal comes only when a sheet is asked of it.
    ASSERT_TRUE(api_blend_graph(a, mixed).ok());
    BODY* sheet = nullptr;
    EXPECT_EQ(api_make_blend_sheet(mixed, sheet).error_number(), GKR_NOT_SUPPORTED);
}

TEST(Blend, ARadiusThatCannotFitFailsAndLeavesTheBodyAsItWas)
{
    // 30 is more than the 20 high side can take. 1e300 is a finite number, but its square
    // overflows a double, so the failure must also come through when the arithmetic gives
    // infinity. Both are accepted as sizes and fail only at the sheet.
    const double huge[] = {30, 1e300};
    for (double r : huge) {
        SCOPED_TRACE(r);
        BODY* b = plate();
        EDGE* e = edgeBetween(b, {0, 0, 20}, {100, 0, 20});
        ASSERT_TRUE(api_set_const_rounds(listOf({e}), r).ok());
        BODY* sheet = nullptr;
        ENTITY_LIST graph;
        ASSERT_TRUE(api_blend_graph(e, graph).ok());
        const outcome made = api_make_blend_sheet(graph, sheet);
        EXPECT_FALSE(made.ok());
        EXPECT_NE(made.error_number(), 0);
        EXPECT_EQ(sheet, nullptr);
        EXPECT_NEAR(volume(b), 100000, 1e-6);
        EXPECT_EQ(b->entities(GK_FACE).size(), 6u);
        EXPECT_FALSE(e->is_deleted());
        EXPECT_TRUE(checksClean(b));
    }
}

TEST(Blend, BadSizesAndArgumentsAreRefusedWithNothingSet)
{
    BODY* b = plate();
    EDGE* e = edgeBetween(b, {0, 0, 20}, {100, 0, 20});
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    for (double r : {0.0, -1.0, nan, inf}) {
        SCOPED_TRACE(r);
        EXPECT_EQ(api_set_const_rounds(listOf({e}), r).error_number(), GKR_BAD_ARGUMENT);
        EXPECT_EQ(api_set_const_chamfers(listOf({e}), 1, r).error_number(), GKR_BAD_ARGUMENT);
        var_radius* rad = nullptr;
        // Only the second radius is bad here, so checking the first one alone would let the law
        // through.
        EXPECT_FALSE(api_make_radius_two_ends(1, r, rad).ok());
        EXPECT_EQ(rad, nullptr);
    }
    EXPECT_EQ(api_set_const_rounds(listOf({e}), 2, 1.0).error_number(), GKR_NOT_SUPPORTED) << "a setback";
    EXPECT_EQ(api_set_vblend(e->start(), 1, 0.5, 2, 0).error_number(), GKR_NOT_SUPPORTED);
    EXPECT_EQ(api_set_const_rounds(listOf({b->entities(GK_FACE)[0]}), 2).error_number(), GKR_WRONG_TYPE);
    EXPECT_EQ(api_set_const_rounds(ENTITY_LIST(), 2).error_number(), GKR_NULL_ARGUMENT);
    // Every call above was refused, so the edge must carry no blend attribute at all, not even a
    // partly set one.
    EXPECT_EQ(find_attrib(e, ATTRIB_SYS_TYPE, ATTRIB_BLEND_TYPE), nullptr);
    // A sheet completes only the body state it was made for.
    ASSERT_TRUE(api_set_const_rounds(listOf({e}), 2).ok());
    ENTITY_LIST graph;
    ASSERT_TRUE(api_blend_graph(e, graph).ok());
    BODY *sheet = nullptr, *wire = nullptr;
    ASSERT_TRUE(api_make_blend_sheet(graph, sheet).ok());
    ASSERT_TRUE(api_make_blend_wire(sheet, b, wire).ok());
    // These two are never completed in this test, so nothing else would delete them.
    kept(sheet);
    kept(wire);
    // A second plate of exactly the same shape: being equal in size is not enough, it has to be
    // the body the sheet was made for.
    BODY* other = plate();
    EXPECT_EQ(api_complete_blends(wire, sheet, other).error_number(), GKR_BAD_ARGUMENT);
    ASSERT_TRUE(api_apply_transf(b, scale_transf(2)).ok()); // new shapes
    EXPECT_EQ(api_complete_blends(wire, sheet, b).error_number(), GKR_BAD_ARGUMENT);
    // A refused completion must not use up the sheet, even after two attempts.
    EXPECT_FALSE(sheet->is_deleted());
}

// The two rounds meet at one vertex with radii 2 and 4. The vertices at the far ends show each
// radius on its own: at x = 100 the round ends 2 in on the top and 2 down on the front, and at z =
// 0 the other ends 4 along both sides.
TEST(Blend, ChainsOfDifferentRadiiMeetingAtAVertexAreBlendedInOneGraph)
{
    BODY* b = plate();
    const position corner(0, 0, 20);
    EDGE* across = edgeBetween(b, corner, {100, 0, 20});
    EDGE* down = edgeBetween(b, corner, {0, 0, 0});
    ASSERT_TRUE(api_set_const_rounds(listOf({across}), 2).ok());
    ASSERT_TRUE(api_set_const_rounds(listOf({down}), 4).ok());
    ASSERT_TRUE(api_set_vblend_autoblend(vertexAt(b, corner), 1.0, 2, 0).ok());
    ENTITY_LIST graph;
    ASSERT_TRUE(api_blend_graph(across, graph).ok());
    ASSERT_EQ(graph.iteration_count(), 2);
    ASSERT_TRUE(blendAt(across).ok());
    EXPECT_TRUE(checksClean(b));
    // Each round keeps its own radius away from the corner.
    EXPECT_NE(vertexAt(b, {100, 2, 20}), nullptr);
    EXPECT_NE(vertexAt(b, {100, 0, 18}), nullptr);
    EXPECT_NE(vertexAt(b, {4, 0, 0}), nullptr);
    EXPECT_NE(vertexAt(b, {0, 4, 0}), nullptr);
}

TEST(Blend, ABodyPlacedByATransformIsBlendedInItsOwnCoordinates)
{
    BODY* b = plate();
    ASSERT_TRUE(api_apply_transf(b, translate_transf(vector(10, 20, 30))).ok());
    // The translation is kept as a transform on the body and not worked into its geometry; the
    // test has no meaning without it.
    ASSERT_NE(b->transform(), nullptr);
    // The edge is still found at the untranslated points, while the body's box further down is
    // expected at (10,20,30).
    EDGE* e = edgeBetween(b, {0, 0, 0}, {0, 0, 20});
    ASSERT_TRUE(api_set_const_rounds(listOf({e}), 5).ok());
    BODY* sheet = nullptr;
    ASSERT_TRUE(blendAt(e, sheet).ok());
    EXPECT_NEAR(volume(b), 100000 - (1 - kPi / 4) * 25 * 20, 1e-3);
    EXPECT_TRUE(same_point(b->bound().low(), {10, 20, 30}, 1e-6));
    ASSERT_NE(b->transform(), nullptr);
    EXPECT_TRUE(checksClean(b));
}

// A result other than zero asks the running operation to stop.
int askToStop() { return 1; }

TEST(Blend, AUserBreakStopsTheSheetOrTheCompletionWithTheBodyUnchanged)
{
    BODY* b = plate();
    EDGE* e = edgeBetween(b, {0, 0, 0}, {0, 0, 20});
    ASSERT_TRUE(api_set_const_rounds(listOf({e}), 5).ok());
    ENTITY_LIST graph;
    ASSERT_TRUE(api_blend_graph(e, graph).ok());
    BODY *sheet = nullptr, *wire = nullptr;
    // The poll stays in force until it is replaced, so it is set for one call and taken away
    // before the next; otherwise the later steps would be stopped too.
    gkr_set_progress_poll(askToStop);
    EXPECT_EQ(api_make_blend_sheet(graph, sheet).error_number(), GKR_INTERRUPT);
    gkr_set_progress_poll(nullptr);
    EXPECT_EQ(sheet, nullptr);
    ASSERT_TRUE(api_make_blend_sheet(graph, sheet).ok());
    ASSERT_TRUE(api_make_blend_wire(sheet, b, wire).ok());
    gkr_set_progress_poll(askToStop);
    // The stop must leave the sheet and wire usable as well as the body, because the same two are
    // completed at the end.
    EXPECT_EQ(api_complete_blends(wire, sheet, b).error_number(), GKR_INTERRUPT);
    gkr_set_progress_poll(nullptr);
    EXPECT_EQ(b->entities(GK_FACE).size(), 6u);
    EXPECT_FALSE(e->is_deleted());
    EXPECT_NEAR(volume(b), 100000, 1e-6);
    // Without the break the same sheet completes.
    ASSERT_TRUE(api_complete_blends(wire, sheet, b).ok());
    EXPECT_EQ(b->entities(GK_FACE).size(), 7u);
}

TEST(Blend, RollingTheBoardBackRestoresTheBodyAndItsAttributes)
{
    BODY* b = plate();
    EDGE* e = edgeBetween(b, {0, 0, 0}, {0, 0, 20});
    FACE* trimmed = faceNear(b, {0, 25, 10});
    // All that changes from here to api_bb_end is recorded as one unit. Both the radius attribute
    // and the blend are made inside it, so both must be gone after the undo.
    api_bb_begin();
    ASSERT_TRUE(api_set_const_rounds(listOf({e}), 5).ok());
    ASSERT_TRUE(blendAt(e).ok());
    // Makes sure there is something to roll back; without it the checks below would also pass if
    // no blend had been made.
    ASSERT_EQ(b->entities(GK_FACE).size(), 7u);
    // Ending the board with a failed outcome is what makes it roll back instead of keeping the
    // changes.
    outcome undo(GKR_CHECK_FAILED);
    api_bb_end(undo);
    EXPECT_NEAR(volume(b), 100000, 1e-6);
    EXPECT_EQ(b->entities(GK_FACE).size(), 6u);
    EXPECT_FALSE(e->is_deleted());
    EXPECT_EQ(e->body(), b);
    EXPECT_EQ(trimmed->body(), b);
    EXPECT_EQ(find_attrib(e, ATTRIB_SYS_TYPE, ATTRIB_BLEND_TYPE), nullptr);
    EXPECT_TRUE(checksClean(b));
    // And the blend can be made again afterwards.
    ASSERT_TRUE(api_set_const_rounds(listOf({e}), 5).ok());
    ASSERT_TRUE(blendAt(e).ok());
    EXPECT_NEAR(volume(b), 100000 - (1 - kPi / 4) * 25 * 20, 1e-3);
}

} // namespace

namespace {
// The top front edge of the plate with a radius law set along it from (0,0,20), or
// from (100,0,20) when asked (a calibration line gives the chain's start).
EDGE* lawOnTopEdge(BODY* b, var_radius* law, bool fromFar = false)
{
    EDGE* e = edgeBetween(b, {0, 0, 20}, {100, 0, 20});
    const position s(fromFar ? 100 : 0, 0, 20), t(fromFar ? 0 : 100, 0, 20);
    EDGE* line = nullptr;
    // The straight line starts at s and runs at even speed, so it fixes where the law begins, and
    // a law parameter of 0.5 falls in the middle of the edge.
    EXPECT_TRUE(api_curve_bezier(s, s + (t - s) / 3, s + (t - s) * 2 / 3, t, line).ok());
    kept(line);
    EXPECT_TRUE(
        api_set_abh_blends(listOf({e}), law, nullptr, nullptr, const_cast<curve*>(&line->geometry()->equation()), e, e)
            .ok());
    // This helper takes over the law, so the caller must neither use nor delete it afterwards.
    delete law;
    return e;
}
} // namespace

TEST(Blend, ARadiusLawThroughPointsOfTheChainRunsFromItsStart)
{
    // (1 - pi/4) r^2 integrated along 100 of a linear r from 2 to 6: 371.98 (the
    // engine's sections of a growing round are not square to the edge: within 2 %);
    // three evenly spaced points on one line give the same law, and equal radii the
    // constant round exactly.
    const double linear = (1 - kPi / 4) * 100 * (4 + 12 + 36) / 3;
    struct Case {
        const char* name;
        std::vector<double> u, r;
        bool byPosition;
        // The second number is a fraction of the removed volume, not an absolute tolerance: 0.02
        // of 371.98 allows about 7.4.
        double removed, within;
        bool fromFar = false;
    };
    const Case cases[] = {
        {"two positions", {0, 1}, {2, 6}, true, linear, 0.02},
        {"three positions on a line", {0, 0.5, 1}, {2, 4, 6}, true, linear, 0.02},
        {"parameters", {0, 0.5, 1}, {2, 4, 6}, false, linear, 0.02},
        {"flat", {0, 1}, {2, 2}, false, (1 - kPi / 4) * 100 * 4, 1e-4},
        {"from the far end", {0, 1}, {2, 6}, true, linear, 0.02, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BODY* b = plate();
        var_radius* law = nullptr;
        const int n = static_cast<int>(c.u.size());
        if (c.byPosition) {
            std::vector<position> at;
            // The positions must lie on the edge in the order in which the chain runs. From the
            // far end, u = 0 is therefore x = 100 and u = 1 is x = 0.
            for (double u : c.u)
                at.emplace_back(c.fromFar ? 100 - 100 * u : 100 * u, 0, 20);
            ASSERT_TRUE(api_make_radius_pos_rads(n, at.data(), c.r.data(), law).ok());
        } else {
            ASSERT_TRUE(api_make_radius_param_rads(n, c.u.data(), c.r.data(), law).ok());
        }
        lawOnTopEdge(b, law, c.fromFar);
        ASSERT_TRUE(blendAt(edgeBetween(b, {0, 0, 20}, {100, 0, 20})).ok());
        EXPECT_NEAR(100000 - volume(b), c.removed, c.within * c.removed);
        // The first radius meets the end face at the chain's start, the last at its end.
        const double xs = c.fromFar ? 100 : 0, xe = 100 - xs;
        int atStart = 0, atEnd = 0;
        for (ENTITY* x : b->entities(GK_VERTEX)) {
            const position p = static_cast<VERTEX*>(x)->coords();
            // Each true comparison adds 1. The test on x keeps to the end face, so a vertex
            // elsewhere that happens to be one radius away is not counted.
            atStart += std::fabs(p.x() - xs) < 1e-6 && std::fabs((p - position(xs, 0, 20)).len() - c.r.front()) < 1e-4;
            atEnd += std::fabs(p.x() - xe) < 1e-6 && std::fabs((p - position(xe, 0, 20)).len() - c.r.back()) < 1e-4;
        }
        EXPECT_EQ(atStart, 2);
        EXPECT_EQ(atEnd, 2);
        EXPECT_TRUE(checksClean(b));
    }
}

TEST(Blend, ARadiusLawThatIsNoLawOrDoesNotFitIsRefused)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        std::vector<double> u, r;
    };
    // Each case breaks one rule of a law: at least two points, parameters from exactly 0 to
    // exactly 1 and strictly rising, and radii that are positive numbers. No law may be handed
    // back for any of them.
    const Case bad[] = {
        {"one point", {0}, {2}},
        {"not from 0", {0.1, 1}, {2, 6}},
        {"not to 1", {0, 0.9}, {2, 6}},
        {"two at one place", {0, 0.5, 0.5, 1}, {2, 3, 4, 6}},
        {"backwards", {0, 0.6, 0.4, 1}, {2, 3, 4, 6}},
        {"nan parameter", {0, nan, 1}, {2, 3, 6}},
        {"radius 0", {0, 1}, {0, 6}},
        {"negative radius", {0, 1}, {2, -6}},
        {"nan radius", {0, 1}, {nan, 6}},
    };
    for (const Case& c : bad) {
        SCOPED_TRACE(c.name);
        var_radius* law = nullptr;
        EXPECT_EQ(api_make_radius_param_rads(static_cast<int>(c.u.size()), c.u.data(), c.r.data(), law).error_number(),
                  GKR_BAD_ARGUMENT);
        EXPECT_EQ(law, nullptr);
    }
    // Too many points.
    std::vector<double> u(var_radius_max_points + 1), r(u.size(), 2);
    // The parameters rise evenly from 0 to 1 and the radii are all 2, so the number of points is
    // the only thing wrong.
    for (size_t i = 0; i < u.size(); ++i)
        u[i] = static_cast<double>(i) / (u.size() - 1);
    var_radius* law = nullptr;
    EXPECT_FALSE(api_make_radius_param_rads(static_cast<int>(u.size()), u.data(), r.data(), law).ok());
    // End slopes the engine's law cannot meet.
    const double two[] = {0, 1}, radii[] = {2, 6};
    EXPECT_EQ(api_make_radius_param_rads_tan(2, two, radii, 0.5, 0, law).error_number(), GKR_NOT_SUPPORTED);
    EXPECT_EQ(law, nullptr);

    // A position off the chain is refused when the law is set, nothing set.
    BODY* b = plate();
    EDGE* e = edgeBetween(b, {0, 0, 20}, {100, 0, 20});
    const position off[] = {{0, 0, 20}, {50, 5, 20}, {100, 0, 20}};
    const double three[] = {2, 4, 6};
    // The law is accepted here because it knows nothing of a chain yet. Only when it is set on the
    // edge can the middle point be found to lie 5 off it.
    ASSERT_TRUE(api_make_radius_pos_rads(3, off, three, law).ok());
    EXPECT_EQ(api_set_abh_blends(listOf({e}), law, nullptr, nullptr, nullptr, e, e).error_number(), GKR_BAD_ARGUMENT);
    delete law;
    ENTITY_LIST graph;
    // An empty graph shows that the refused call left no blend on the edge.
    EXPECT_TRUE(api_blend_graph(e, graph).ok());
    EXPECT_EQ(graph.iteration_count(), 0);

    // 30 in the middle of a 20 high side does not fit; 1e300 never does: the body stays.
    for (double middle : {30.0, 1e300}) {
        SCOPED_TRACE(middle);
        BODY* p = plate();
        // The ends would fit with a radius of 2; only the middle is too large, so checking the two
        // ends would not be enough.
        const double u3[] = {0, 0.5, 1}, r3[] = {2, middle, 2};
        var_radius* big = nullptr;
        ASSERT_TRUE(api_make_radius_param_rads(3, u3, r3, big).ok());
        EDGE* top = lawOnTopEdge(p, big);
        // The law is valid and can be set, so the failure comes from making the blend. The body
        // must keep its full volume and still pass the check.
        EXPECT_FALSE(blendAt(top).ok());
        EXPECT_NEAR(volume(p), 100000, 1e-6);
        EXPECT_TRUE(checksClean(p));
    }
}
