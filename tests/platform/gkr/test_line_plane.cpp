// A line meeting a plane, the direction at a coedge's end and the normal of a planar
// face: the small queries the depth of a tool body is measured with.
#include <gtest/gtest.h>

#include <gkr/api.h>
#include <gkr/geom_queries.h>

#include <cmath>
#include <limits>

#include "test_bodies.h"

TEST(GkrLinePlane, TheParameterCountsInUnitsOfTheDirectionAndMayBeNegative)
{
    const plane pl(position(0, 0, 3), unit_vector(0, 0, 1));
    struct Case {
        const char* name;
        position root;
        vector dir;
        logical met;
        double param;
        position point;
    } const cases[] = {
        {"along the normal", {1, 2, 0}, {0, 0, 1}, 1, 3, {1, 2, 3}},
        {"a longer direction", {1, 2, 0}, {0, 0, 2}, 1, 1.5, {1, 2, 3}},
        {"plane behind the root", {0, 0, 5}, {0, 0, 1}, 1, -2, {0, 0, 3}},
        {"slanted", {0, 0, 0}, {1, 0, 1}, 1, 3, {3, 0, 3}},
        {"parallel", {0, 0, 0}, {1, 0, 0}, 0, 0, {0, 0, 0}},
        {"zero direction", {0, 0, 0}, {0, 0, 0}, 0, 0, {0, 0, 0}},
        {"not finite", {0, 0, 0}, {0, 0, std::numeric_limits<double>::quiet_NaN()}, 0, 0, {0, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double t = 99;
        position p(9, 9, 9);
        EXPECT_EQ(intersect_line_plane(c.root, c.dir, pl.root_point, pl.normal, t, p), c.met);
        EXPECT_NEAR(t, c.param, 1e-12);
        EXPECT_NEAR((p - c.point).len(), 0, 1e-12);
    }
}

TEST(GkrLinePlane, CoedgeEndsAndPlanarFaceNormalsFollowTheirSense)
{
    BODY* b = block(0, 0, 0, 2, 3, 4);
    ENTITY_LIST faces;
    api_get_faces(b, faces);
    int planar = 0;
    for (ENTITY* e = faces.first(); e != nullptr; e = faces.next()) {
        auto* f = static_cast<FACE*>(e);
        unit_vector n(0, 0, 0);
        ASSERT_TRUE(planar_face_normal(f, n));
        ++planar;
        // Outward: the face's centre plus the normal leaves the block.
        const box fb = get_face_box(f);
        const position out = fb.mid() + 0.5 * vector(n);
        EXPECT_FALSE(get_body_box(b) >> out);
        // Each coedge's end direction is the direction its edge leaves the end vertex
        // with: the next coedge starts there.
        for (COEDGE* c : f->loop()->coedges()) {
            const unit_vector end = coedge_end_dir(c);
            const unit_vector start = coedge_start_dir(c);
            EXPECT_NEAR(end % start, 1.0, 1e-12); // straight edges
            EXPECT_NEAR((c->end()->coords() - (c->start()->coords() + c->edge()->length() * vector(start))).len(), 0,
                        1e-9);
        }
    }
    EXPECT_EQ(planar, 6);
    api_del_entity(b);

    BODY* cyl = nullptr;
    ASSERT_TRUE(api_make_frustum(4, 1, 1, 1, cyl).ok());
    ENTITY_LIST cf;
    api_get_faces(cyl, cf);
    int curved = 0;
    for (ENTITY* e = cf.first(); e != nullptr; e = cf.next()) {
        unit_vector n(0, 1, 0);
        if (!planar_face_normal(static_cast<FACE*>(e), n)) {
            ++curved;
            EXPECT_EQ(n.y(), 1.0); // untouched
        }
    }
    EXPECT_EQ(curved, 1);
    unit_vector none;
    EXPECT_FALSE(planar_face_normal(nullptr, none));
    api_del_entity(cyl);
}

TEST(GkrLinePlane, TheEndDirectionOfAnArcIsItsTangentThere)
{
    EDGE* arc = nullptr;
    ASSERT_TRUE(api_curve_arc(position(0, 0, 0), 1, 0, M_PI / 2, arc).ok());
    BODY* wire = nullptr;
    EDGE* edges[] = {arc};
    ASSERT_TRUE(api_make_ewire(1, edges, wire).ok());
    ENTITY_LIST coedges;
    api_get_coedges(wire, coedges);
    ASSERT_EQ(coedges.count(), 1);
    auto* c = static_cast<COEDGE*>(coedges.first());
    // Along the quarter circle from (1, 0) to (0, 1) it starts along +y and ends along
    // -x; the other way round, it starts along +x and ends along -y.
    const bool forward = c->sense() == FORWARD;
    const vector end = coedge_end_dir(c), start = coedge_start_dir(c);
    EXPECT_NEAR((end - (forward ? vector(-1, 0, 0) : vector(0, -1, 0))).len(), 0, 1e-9);
    EXPECT_NEAR((start - (forward ? vector(0, 1, 0) : vector(1, 0, 0))).len(), 0, 1e-9);
    api_del_entity(wire);
    api_del_entity(arc);
}
