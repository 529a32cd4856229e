// Slicing a body with a planar sheet, and the point-on-edge test.
#include <gkr/api.h>
#include <gkr/intersect.h>
#include <gkr/savres.h>

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <vector>

namespace {

// Checks api_slice, which cuts a solid with a planar sheet and returns the cut as a wire body, and
// pointOnEdge with its default and an explicit tolerance. The solid is a cuboid moved into place
// by a transform, so the wire has to come out where the box was put. One body is followed through
// the cut, the marks left on the wire's coedges, a save and restore, and a cut that misses.
BODY* box(double x0, double y0, double z0, double x1, double y1, double z1)
{
    BODY* b = nullptr;
    EXPECT_TRUE(api_make_cuboid(x1 - x0, y1 - y0, z1 - z0, b).ok());
    EXPECT_TRUE(api_apply_transf(b, translate_transf(vector((x0 + x1) / 2, (y0 + y1) / 2, (z0 + z1) / 2))).ok());
    return b;
}

TEST(Slice, APlaneThroughABoxGivesOneLoopNamingTheSideFaces)
{
    // Placed by a transform: the wire comes in the body's coordinates and placement.
    BODY* b = box(0, 0, 0, 4, 2, 6);
    BODY* sheet = nullptr;
    ASSERT_TRUE(api_make_plane_sheet(position(0, 0, 3), unit_vector(0, 0, 1), sheet).ok());
    BODY* wire = nullptr;
    ASSERT_TRUE(api_slice(b, sheet, unit_vector(0, 0, 1), wire).ok());
    ASSERT_NE(wire, nullptr);
    ASSERT_EQ(wire->entities(GK_EDGE).size(), 4u);
    EXPECT_NEAR(wire->bound().low().z(), 3, 1e-6);
    EXPECT_NEAR(wire->bound().high().x(), 4, 1e-6);
    std::set<FACE*> faces;
    for (ENTITY* c : wire->entities(GK_COEDGE)) {
        // A lookup that finds nothing stays null through the cast, so the assertion below catches
        // a coedge without a mark.
        auto* mark = static_cast<ATTRIB_INTCOED*>(find_attrib(c, ATTRIB_SYS_TYPE, ATTRIB_INTCOED_TYPE));
        ASSERT_NE(mark, nullptr);
        ASSERT_NE(mark->face, nullptr);
        EXPECT_EQ(mark->face->body(), b);
        // The face that made the coedge holds it: a side the full height of the box.
        EXPECT_NEAR(mark->face->bound().high().z() - mark->face->bound().low().z(), 6, 1e-6);
        EXPECT_TRUE(pointOnEdge(static_cast<COEDGE*>(c)->edge(), coedge_mid_pos(static_cast<COEDGE*>(c))));
        faces.insert(mark->face);
    }
    // The set drops repeats, so four entries over four edges mean that no side is named twice.
    EXPECT_EQ(faces.size(), 4u);

    // The mark does not travel in saves: a solid's coedge carrying one restores it empty.
    COEDGE* marked = static_cast<COEDGE*>(b->entities(GK_COEDGE).at(0));
    // The mark gets a real face here, so the null read after the restore shows that saving dropped
    // it.
    new ATTRIB_INTCOED(marked, static_cast<FACE*>(b->entities(GK_FACE).at(0)));
    ENTITY_LIST list;
    list.add(b);
    std::vector<uint8_t> bytes;
    ASSERT_TRUE(api_save_entity_list(bytes, list).ok());
    ENTITY_LIST back;
    ASSERT_TRUE(api_restore_entity_list(bytes.data(), bytes.size(), back).ok());
    auto* restored = dynamic_cast<BODY*>(back.first());
    ASSERT_NE(restored, nullptr);
    auto* mark = static_cast<ATTRIB_INTCOED*>(
        find_attrib(restored->entities(GK_COEDGE).at(0), ATTRIB_SYS_TYPE, ATTRIB_INTCOED_TYPE));
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->face, nullptr);

    // A sheet that misses the body makes nothing.
    BODY* far = nullptr, *none = nullptr;
    ASSERT_TRUE(api_make_plane_sheet(position(0, 0, 50), unit_vector(0, 0, 1), far).ok());
    // The sheet at z = 50 is above the box's top at 6.
    EXPECT_EQ(api_slice(b, far, unit_vector(0, 0, 1), none).error_number(), GKR_EMPTY_RESULT);
    EXPECT_EQ(none, nullptr);
    for (BODY* x : {b, sheet, wire, restored, far})
        api_del_entity(x);
}

TEST(Slice, PointOnEdgeHonoursTheEdgesEndsAndTolerance)
{
    EDGE* e = nullptr;
    ASSERT_TRUE(api_curve_line(position(0, 0, 0), position(10, 0, 0), e).ok());
    // At x = 11 the point is on the line's extension but past the end at 10.
    struct Case {
        position p;
        bool on;
    } cases[] = {{position(5, 0, 0), true},   {position(0, 0, 0), true},  {position(10, 0, 0), true},
                 {position(11, 0, 0), false}, {position(5, 1e-3, 0), false}, {position(5, 1e-8, 0), true}};
    for (const Case& c : cases)
        EXPECT_EQ(pointOnEdge(e, c.p), c.on) << c.p.x() << "," << c.p.y();
    EXPECT_TRUE(pointOnEdge(e, position(5, 1e-3, 0), 1e-2));
    // Comparisons with NaN are false, so a check that only rejects distances above the tolerance
    // would accept this point.
    EXPECT_FALSE(pointOnEdge(e, position(NAN, 0, 0)));
    EXPECT_TRUE(point_equal(position(1, 2, 3), position(1, 2, 3 + 1e-8)));
    EXPECT_FALSE(point_equal(position(1, 2, 3), position(1, 2, 3.1)));
    api_del_entity(e->body());
}

} // namespace
