// Centred cylinders and frustums, and the transform onto a plane.
#include <gtest/gtest.h>

#include <gkr/api.h>
#include <gkr/geometry.h>
#include <gkr/primitives.h>

#include <cmath>
#include <limits>

namespace {
// A failed query is reported with EXPECT because gtest's ASSERT macros can't return from a
// function that has a value to give back. The test then carries on with whatever `m` holds.
double volume(BODY* b)
{
    mass_props m;
    EXPECT_TRUE(api_body_mass_pr(b, m).ok());
    return m.volume;
}
// Counts of cone and plane faces.
void faceKinds(BODY* b, int& cones, int& planes)
{
    // Cleared before the query, since the ASSERT below leaves only this helper and the caller goes
    // on to compare the counts.
    cones = planes = 0;
    ENTITY_LIST faces;
    ASSERT_TRUE(api_get_faces(b, faces).ok());
    for (int i = 0; i < faces.count(); ++i) {
        const surface& s = static_cast<FACE*>(faces[i])->geometry()->equation();
        // Each comparison adds 0 or 1. The side of a straight cylinder counts as cone_type too,
        // which is why the cylinder row also expects one cone.
        cones += s.type() == cone_type;
        planes += s.type() == plane_type;
    }
}
} // namespace

TEST(GkrPrimitives, CylindersAndFrustumsAreCentredOnTheOriginAboutZ)
{
    struct Case {
        const char* name;
        double h, r, top;
        int faces, planes;
        // Worked out as pi * h / 3 * (r² + r * top + top²): the frustum gives 26 pi. With top = 0
        // only r² is left, so the pointed cone gives 4 pi, and it has one plane because no upper
        // cap remains.
        double vol;
    } cases[] = {
        {"cylinder", 8, 2, 2, 3, 2, M_PI * 4 * 8},
        {"frustum", 6, 3, 1, 3, 2, M_PI * 6 / 3 * (9 + 3 + 1)},
        {"cone to a point", 3, 2, 0, 2, 1, M_PI * 3 / 3 * 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        BODY* b = nullptr;
        ASSERT_TRUE((c.r == c.top ? make_cylinder(c.h, c.r, c.r, b) : make_frustum(c.h, c.r, c.r, c.top, b)).ok());
        // The tolerance scales with the volume, about 1e-4 for the cylinder's 32 pi.
        EXPECT_NEAR(volume(b), c.vol, 1e-6 * c.vol);
        const box bx = get_body_box(b);
        EXPECT_NEAR(bx.low().z(), -c.h / 2, 1e-6);
        EXPECT_NEAR(bx.high().z(), c.h / 2, 1e-6);
        // The base is at least as wide as the top in every row, so r alone sets the extent in x.
        EXPECT_NEAR(bx.low().x(), -c.r, 1e-6);
        int cones = 0, planes = 0;
        faceKinds(b, cones, planes);
        EXPECT_EQ(cones, 1);
        EXPECT_EQ(planes, c.planes);
        EXPECT_EQ(cones + planes, c.faces);
        // The transform is in the geometry: the body carries none.
        EXPECT_TRUE(b->transform() == nullptr || b->transform()->identity());
        api_del_entity(b);
    }
}

TEST(GkrPrimitives, BadSizesMakeNoBody)
{
    // NaN compares false with everything, so a plain `h <= 0` test would let it through; it needs
    // its own row.
    const double nan = std::numeric_limits<double>::quiet_NaN();
    struct Case {
        const char* name;
        double h, r1, r2, top;
    } cases[] = {
        {"zero height", 0, 1, 1, 1},     {"negative radius", 2, -1, -1, 1},
        {"NaN height", nan, 1, 1, 1},    {"infinite radius", 2, INFINITY, INFINITY, 1},
        {"negative top", 2, 1, 1, -0.5}, {"elliptical base", 2, 1, 2, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts as a non-null junk pointer, never dereferenced, so the null check below proves
        // that the failing call wrote the result itself.
        BODY* b = reinterpret_cast<BODY*>(1);
        EXPECT_FALSE(make_frustum(c.h, c.r1, c.r2, c.top, b).ok());
        EXPECT_EQ(b, nullptr);
    }
}

TEST(GkrPrimitives, XyToPlaneLaysTheZAxisOnTheNormalAtThePoint)
{
    const plane tilted(position(100, 100, 100), unit_vector(1, 1, 1));
    // This point is off the plane: its coordinates sum to 8, while the plane's points sum to 300.
    // The origin must therefore land on the point given, not on the plane's root or a projection.
    const position at(3, -2, 7);
    const transf t = xy_to_plane(tilted, at);
    EXPECT_TRUE(same_point(position(0, 0, 0) * t, at));
    const vector z = vector(0, 0, 1) * t;
    EXPECT_NEAR(z % tilted.normal, 1.0, 1e-12);
    // The checks on z and x would also pass for a mirrored frame, so handedness is tested
    // separately.
    EXPECT_FALSE(t.reflect());
    EXPECT_NEAR((vector(1, 0, 0) * t) % tilted.normal, 0.0, 1e-12);
    // A cylinder placed so: its axis runs along the normal through the point.
    BODY* b = nullptr;
    ASSERT_TRUE(make_cylinder(4, 1, 1, b).ok());
    // The left factor acts first: the cylinder spans z -2 to 2, the shift puts its base at z = 0,
    // and `t` then carries the base centre to `at`. In the other order the shift would run along
    // the world z axis instead of the normal.
    ASSERT_TRUE(api_apply_transf(b, translate_transf(vector(0, 0, 2)) * t).ok());
    std::vector<ray_hit> hits;
    // The ray starts 10 before the base and runs along the normal, so the first thing it meets is
    // the base centre.
    ASSERT_TRUE(api_raytest_body(at - 10 * vector(tilted.normal), tilted.normal, resfit, 1, b, hits).ok());
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_TRUE(same_point(hits[0].pos, at, 1e-6));
    api_del_entity(b);
}

TEST(GkrPrimitives, RayTestWithTheFitRadiusAnswersOneHitOrNone)
{
    BODY* b = nullptr;
    ASSERT_TRUE(make_cylinder(10, 2, 2, b).ok()); // z in [-5, 5]
    std::vector<ray_hit> hits;
    // The axis crosses both caps, at z = -5 and z = 5; with one hit wanted, the nearer must be the
    // one returned.
    ASSERT_TRUE(api_raytest_body(position(0, 0, -20), unit_vector(0, 0, 1), resfit, 1, b, hits).ok());
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_NEAR(hits[0].pos.z(), -5, 1e-6);
    hits.clear();
    // Passes 3 outside the radius of 2. A miss is a successful call with an empty list, not an
    // error.
    ASSERT_TRUE(api_raytest_body(position(5, 0, -20), unit_vector(0, 0, 1), resfit, 1, b, hits).ok());
    EXPECT_TRUE(hits.empty());
    api_del_entity(b);
}
