// The entity check with its report and options, and mass properties about a root point.
#include "test_bodies.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>

namespace {

// What the check wrote to its report.
std::string checked(ENTITY* e, ENTITY_LIST& problems)
{
    FILE* f = std::tmpfile();
    EXPECT_TRUE(api_check_entity(e, problems, f).ok());
    std::rewind(f);
    std::string text;
    char buf[256];
    while (std::fgets(buf, sizeof buf, f)) text += buf;
    std::fclose(f);
    return text;
}

struct mass {
    double volume = 0, accuracy = 0;
    position centroid;
    tensor inertia;
    double moments[3] = {0, 0, 0};
    unit_vector axes[3];
};

outcome measure(BODY* b, const position& root, mass& m, int selector = MASS_PROPS_ALL,
                const unit_vector& dir = unit_vector(0, 0, 1))
{
    return api_body_mass_pr(b, root, dir, selector, 1e-6, m.volume, m.centroid, m.inertia, m.moments, m.axes,
                            m.accuracy);
}

} // namespace

TEST(GkrCheck, AGoodBodyHasNoProblemsAndOverlappingLumpsAreNamed)
{
    BODY* good = block(0, 0, 0, 2, 2, 2);
    ENTITY_LIST problems;
    EXPECT_EQ(checked(good, problems), "Checking body: no problems found\n");
    EXPECT_EQ(problems.iteration_count(), 0);

    // Two blocks put into one body without a boolean share a unit cube.
    BODY* damaged = block(0, 0, 0, 2, 2, 2);
    ASSERT_TRUE(api_combine_body(block(1, 1, 1, 3, 3, 3), damaged).ok());
    const std::string report = checked(damaged, problems);
    EXPECT_EQ(report, "Checking body: 2 entities with problems\n"
                      "  lump 1: overlaps lump 2\n"
                      "  lump 2: overlaps lump 1\n");
    EXPECT_EQ(problems.iteration_count(), 2);
    EXPECT_EQ(problems[0], damaged->entities(GK_LUMP)[0]);

    // Lumps that only lie side by side are fine.
    BODY* apart = block(0, 0, 0, 1, 1, 1);
    ASSERT_TRUE(api_combine_body(block(2, 0, 0, 3, 1, 1), apart).ok());
    ENTITY_LIST none;
    EXPECT_EQ(checked(apart, none), "Checking body: no problems found\n");

    // A face alone, without a report; a null entity is refused.
    ENTITY_LIST faces;
    EXPECT_TRUE(api_check_entity(good->entities(GK_FACE)[0], faces, nullptr).ok());
    EXPECT_EQ(faces.iteration_count(), 0);
    EXPECT_EQ(api_check_entity(nullptr, faces, nullptr).error_number(), GKR_NULL_ARGUMENT);
    for (BODY* b : {good, damaged, apart}) api_del_entity(b);
}

TEST(GkrCheck, OptionsArePushedAndPoppedInOrder)
{
    option_header* d3 = find_option("d3_checks");
    ASSERT_NE(d3, nullptr);
    EXPECT_EQ(find_option("no_such_option"), nullptr);
    EXPECT_EQ(find_option(nullptr), nullptr);
    EXPECT_EQ(d3->count(), 0);
    d3->push(1);
    d3->push(5);
    EXPECT_EQ(d3->count(), 5);
    d3->pop();
    EXPECT_EQ(d3->count(), 1);
    // The extra checks pass a sound body too.
    BODY* b = block(0, 0, 0, 1, 1, 1);
    ENTITY_LIST problems;
    EXPECT_EQ(checked(b, problems), "Checking body: no problems found\n");
    d3->pop();
    d3->pop(); // one too many changes nothing
    EXPECT_EQ(d3->count(), 0);
    EXPECT_EQ(d3->depth(), 0);
    api_del_entity(b);
}

TEST(GkrMassProps, BoxAndCylinderAboutARootPoint)
{
    constexpr double kPi = 3.14159265358979323846;
    // Box 2 x 4 x 6 from the origin: centroid (1, 2, 3); about the origin the moments
    // gain m|d|^2 - m d_i^2 and the products become -m d_i d_j.
    BODY* box = block(0, 0, 0, 2, 4, 6);
    mass m;
    ASSERT_TRUE(measure(box, position(0, 0, 0), m).ok());
    const double v = 48;
    EXPECT_NEAR(m.volume, v, 1e-6);
    EXPECT_NEAR(m.centroid.x(), 1, 1e-9);
    EXPECT_NEAR(m.centroid.y(), 2, 1e-9);
    EXPECT_NEAR(m.centroid.z(), 3, 1e-9);
    const double a = 2, b = 4, c = 6;
    const double central[3] = {v * (b * b + c * c) / 12, v * (a * a + c * c) / 12, v * (a * a + b * b) / 12};
    const double d[3] = {1, 2, 3};
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(m.inertia.element(i, i), central[i] + v * (14 - d[i] * d[i]), 1e-6) << i;
        for (int j = 0; j < 3; ++j)
            if (i != j) EXPECT_NEAR(m.inertia.element(i, j), -v * d[i] * d[j], 1e-6) << i << j;
    }
    // Principal moments stay those about the centroid.
    double sum = m.moments[0] + m.moments[1] + m.moments[2];
    EXPECT_NEAR(sum, central[0] + central[1] + central[2], 1e-6);
    EXPECT_LE(m.accuracy, 1e-6);

    // Cylinder r 2, h 5 about its base centre: Izz = m r^2 / 2, Ixx = m (3 r^2 + 4 h^2) / 12.
    BODY* cyl = nullptr;
    ASSERT_TRUE(api_make_frustum(5, 2, 2, 2, cyl).ok());
    ASSERT_TRUE(measure(cyl, position(0, 0, 0), m, MASS_PROPS_ALL, unit_vector(1, 0, 0)).ok());
    const double vc = kPi * 4 * 5;
    EXPECT_NEAR(m.volume, vc, vc * 1e-6);
    EXPECT_NEAR(m.centroid.z(), 2.5, 1e-6);
    const double izz = vc * 4 / 2, ixx = vc * (3 * 4 + 4 * 25) / 12;
    EXPECT_NEAR(m.inertia.element(2, 2), izz, izz * 1e-5);
    EXPECT_NEAR(m.inertia.element(0, 0), ixx, ixx * 1e-5);
    EXPECT_NEAR(m.inertia.element(0, 2), 0, 1e-6);

    // The selector limits what is computed.
    mass only;
    only.centroid = position(9, 9, 9);
    ASSERT_TRUE(measure(box, position(0, 0, 0), only, MASS_PROPS_VOLUME).ok());
    EXPECT_NEAR(only.volume, v, 1e-6);
    EXPECT_EQ(only.centroid.x(), 9);
    ASSERT_TRUE(measure(box, position(0, 0, 0), only, MASS_PROPS_CENTROID).ok());
    EXPECT_NEAR(only.centroid.x(), 1, 1e-9);
    EXPECT_EQ(only.inertia.element(0, 0), 0);
    for (BODY* x : {box, cyl}) api_del_entity(x);
}

TEST(GkrMassProps, BadArgumentsAreRefused)
{
    BODY* box = block(0, 0, 0, 1, 1, 1);
    mass m;
    const double nan = std::nan("");
    struct {
        const char* what;
        position root;
        unit_vector dir;
        int selector;
        double accuracy;
        int error;
    } cases[] = {
        {"NaN root", position(nan, 0, 0), unit_vector(0, 0, 1), 0, 1e-3, GKR_BAD_ARGUMENT},
        {"NaN accuracy", position(0, 0, 0), unit_vector(0, 0, 1), 0, nan, GKR_BAD_ARGUMENT},
        {"no accuracy", position(0, 0, 0), unit_vector(0, 0, 1), 0, 0, GKR_BAD_ARGUMENT},
        {"unknown selector", position(0, 0, 0), unit_vector(0, 0, 1), 7, 1e-3, GKR_NOT_SUPPORTED},
    };
    for (const auto& c : cases)
        EXPECT_EQ(api_body_mass_pr(box, c.root, c.dir, c.selector, c.accuracy, m.volume, m.centroid, m.inertia,
                                   m.moments, m.axes, m.accuracy)
                      .error_number(),
                  c.error)
            << c.what;
    EXPECT_EQ(measure(nullptr, position(0, 0, 0), m).error_number(), GKR_NULL_ARGUMENT);
    api_del_entity(box);
}
