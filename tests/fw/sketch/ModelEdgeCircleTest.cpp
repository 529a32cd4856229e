// The circle a model edge stands for: its own, or a cylinder's beside it when
// the cylinder stands square to the sketch.
#include "sketch/commands/FwModelEdgeCircle.h"

#include <gkr/api.h>
#include <gkr/geometry.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace {
// Checks circleFromModelEdge on edges of a modelled cylinder and box. Each row varies the edge and
// the sketch matrix under one shared instance matrix, then compares the status and, on success,
// the circle. The sketch matrix decides only whether the seam is accepted; the expected centre
// comes from the edge and the instance.
constexpr auto kWrongItemType = static_cast<Fw::Status>(5042);

// Gives the first edge of that curve type starting at height z in the body's own coordinates, or
// null.
EDGE* edgeOfType(BODY* b, int type, double z)
{
    for (ENTITY* e : b->entities(GK_EDGE)) {
        auto* edge = static_cast<EDGE*>(e);
        if (edge->geometry()->equation().type() == type && std::fabs(edge->start_pos().z() - z) < 1e-9)
            return edge;
    }
    return nullptr;
}

// Sets only the y-z block and leaves the rest at identity. A turn of 1e-3 changes the cosine by
// just 5e-7 but the sine by 1e-3.
TsGeMatrix3d turnedAboutX(double angle)
{
    TsGeMatrix3d m;
    m.entry[1][1] = std::cos(angle);
    m.entry[1][2] = -std::sin(angle);
    m.entry[2][1] = std::sin(angle);
    m.entry[2][2] = std::cos(angle);
    return m;
}

TEST(ModelEdgeCircle, ARoundEdgeOrACylinderSquareToTheSketchGivesItsCircle)
{
    BODY* cylinder = nullptr; // radius 2 from z = 0 to 10
    ASSERT_TRUE(api_make_frustum(10, 2, 2, 2, cylinder).ok());
    BODY* box = nullptr;
    ASSERT_TRUE(api_make_cuboid(4, 4, 4, box).ok());
    EDGE* top = edgeOfType(cylinder, ellipse_type, 10);
    EDGE* seam = edgeOfType(cylinder, straight_type, 0);
    // The seam may run either way, so its start can be at the bottom or the top.
    if (seam == nullptr)
        seam = edgeOfType(cylinder, straight_type, 10);
    ASSERT_NE(top, nullptr);
    ASSERT_NE(seam, nullptr);
    TsGeMatrix3d instance;
    instance.entry[0][3] = 5; // the part moved 5 along x
    const double nan = std::numeric_limits<double>::quiet_NaN();
    TsGeMatrix3d broken;
    // Ordered comparisons with NaN are false, so a plain "too far off" test would not catch this
    // matrix.
    broken.entry[2][2] = nan;
    struct Case {
        const char* what;
        const EDGE* edge;
        TsGeMatrix3d ucsToPart;
        Fw::Status status;
        double x, z;
    } const cases[] = {
        {"own circle", top, TsGeMatrix3d(), Fw::eOk, 5, 10},
        // its own circle whatever the sketch
        {"own circle, sketch at a slant", top, turnedAboutX(0.5), Fw::eOk, 5, 10},
        {"seam on a cylinder along the normal", seam, TsGeMatrix3d(), Fw::eOk, 5, 0},
        {"seam, sketch upside down", seam, turnedAboutX(M_PI), Fw::eOk, 5, 0},
        {"seam, cylinder seen from the side", seam, turnedAboutX(M_PI / 2), kWrongItemType, 0, 0},
        {"seam, cylinder a little off the normal", seam, turnedAboutX(1e-3), kWrongItemType, 0, 0},
        {"box edge", edgeOfType(box, straight_type, 2), TsGeMatrix3d(), kWrongItemType, 0, 0},
        {"no edge", nullptr, TsGeMatrix3d(), kWrongItemType, 0, 0},
        {"matrix not finite", seam, broken, kWrongItemType, 0, 0},
    };
    for (const Case& c : cases) {
        FwEdgeCircle circle;
        // No real circle has this radius, so a write during a refusal shows up.
        circle.radius = -1;
        EXPECT_EQ(circleFromModelEdge(c.ucsToPart, c.edge, instance, circle), c.status) << c.what;
        if (c.status != Fw::eOk) {
            EXPECT_EQ(circle.radius, -1) << c.what << ": the out circle is left alone";
            continue;
        }
        EXPECT_NEAR(circle.radius, 2, 1e-9) << c.what;
        EXPECT_NEAR(circle.centre.x, c.x, 1e-9) << c.what;
        EXPECT_NEAR(circle.centre.y, 0, 1e-9) << c.what;
        EXPECT_NEAR(circle.centre.z, c.z, 1e-9) << c.what;
        // The normal may point either way along z.
        EXPECT_NEAR(std::fabs(circle.normal.z), 1, 1e-9) << c.what;
    }
    // The edges in the table belong to these bodies, so they are deleted only after the loop.
    api_del_entity(cylinder);
    api_del_entity(box);
}
} // namespace
