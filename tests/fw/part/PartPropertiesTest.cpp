// Mass and area properties of parts against the formulas, about the middle of the
// placed body's box.
#include "PartFixture.h"

#include "app/TsFwDocInfo.h"
#include "part/FwPartProperties.h"

#include <tsge/TsGeMatrix3d.h>
#include <tsme/TsMeService.h>
#include <tsrn/TsEdUcs.h>

#include <cmath>

namespace {

constexpr double kPi = 3.14159265358979323846;

struct Props {
    position root, centroid;
    double volume = 0, accuracy = 0, area = 0, areaAccuracy = 0;
    tensor inertia;
    double moments[3] = {0, 0, 0}, radii[3] = {0, 0, 0};
    unit_vector axes[3];
};

Fw::Status measure(const DbRef__TsFwPart& part, Props& p, const TsGeMatrix3d* transform)
{
    return calcPartProperties(part, p.root, p.volume, p.centroid, p.inertia, p.moments, p.axes, p.accuracy,
                              p.radii, p.area, p.areaAccuracy, transform);
}

TEST_F(PartFixture, BoxPropertiesAboutTheMiddleOfItsBox)
{
    const DbRef__TsFwPart part = boxPart("0,0,0", "2,4,6");
    Props p;
    const TsGeMatrix3d identity;
    ASSERT_EQ(measure(part, p, &identity), Fw::eOk);
    const double v = 48;
    EXPECT_NEAR(p.volume, v, 1e-6);
    EXPECT_NEAR(p.root.x(), 1, 1e-6);
    EXPECT_NEAR(p.root.y(), 2, 1e-6);
    EXPECT_NEAR(p.root.z(), 3, 1e-6);
    const double ixx = v * (16 + 36) / 12, iyy = v * (4 + 36) / 12, izz = v * (4 + 16) / 12;
    EXPECT_NEAR(p.inertia.element(0, 0), ixx, 1e-6);
    EXPECT_NEAR(p.inertia.element(1, 1), iyy, 1e-6);
    EXPECT_NEAR(p.inertia.element(2, 2), izz, 1e-6);
    EXPECT_NEAR(p.radii[0], std::sqrt(ixx / v), 1e-9);
    EXPECT_NEAR(p.radii[2], std::sqrt(izz / v), 1e-9);
    EXPECT_NEAR(p.area, 2 * (8 + 24 + 12), 1e-6);
    // The document keeps the results.
    const TsFwPart_Props& kept = TsFwDocInfo::getDocInfo(TsMeService::currentDoc())->part_Props();
    EXPECT_NEAR(kept.volume, v, 1e-6);
    EXPECT_NEAR(kept.inertia[1][1], iyy, 1e-6);
    EXPECT_NEAR(kept.radiiOfGyration[1], std::sqrt(iyy / v), 1e-9);
    EXPECT_NEAR(kept.area, 88, 1e-6);

    // Without a transform the current UCS places the body: origin at (10, 0, 0) moves
    // the root to x = 1 - 10; the area is that of the body as it stands.
    TsGeMatrix3d ucs;
    ucs.setCoordSystem(TsGePoint3d(10, 0, 0), TsGeVector3d(1, 0, 0), TsGeVector3d(0, 1, 0), TsGeVector3d(0, 0, 1));
    ASSERT_EQ(tsedSetCurrentUCS(ucs), Tsrn::eOk);
    ASSERT_EQ(measure(part, p, nullptr), Fw::eOk);
    EXPECT_NEAR(p.root.x(), -9, 1e-6);
    EXPECT_NEAR(p.centroid.x(), -9, 1e-6);
    EXPECT_NEAR(p.volume, v, 1e-6);
}

TEST_F(PartFixture, CylinderPropertiesAndMissingBodies)
{
    BODY* cylinder = nullptr;
    ASSERT_TRUE(api_make_frustum(5, 2, 2, 2, cylinder).ok());
    TsFwPart* part = newPart();
    ASSERT_NE(part, nullptr);
    part->setBody(cylinder);
    const DbRef__TsFwPart ref(part->objectId());
    part->close();
    Props p;
    const TsGeMatrix3d identity;
    ASSERT_EQ(measure(ref, p, &identity), Fw::eOk);
    // About the middle of its box, which is its centroid.
    const double v = kPi * 4 * 5;
    EXPECT_NEAR(p.volume, v, v * 1e-3);
    EXPECT_NEAR(p.root.z(), 2.5, 1e-6);
    const double izz = v * 4 / 2, ixx = v * (3 * 4 + 25) / 12;
    EXPECT_NEAR(p.inertia.element(2, 2), izz, izz * 1e-3);
    EXPECT_NEAR(p.inertia.element(0, 0), ixx, ixx * 1e-3);
    EXPECT_NEAR(p.area, 2 * kPi * 4 + 2 * kPi * 2 * 5, 1e-2);

    // A part without a body, and no part at all.
    TsFwPart* empty = newPart();
    ASSERT_NE(empty, nullptr);
    const DbRef__TsFwPart emptyRef(empty->objectId());
    empty->close();
    EXPECT_EQ(measure(emptyRef, p, &identity), Fw::eGenericError);
    EXPECT_EQ(measure(DbRef__TsFwPart(), p, &identity), Fw::eGenericError);
    // A transform that is not finite is refused.
    TsGeMatrix3d bad;
    bad(0, 3) = std::nan("");
    EXPECT_EQ(measure(ref, p, &bad), Fw::eGenericError);
}

TEST(PartPropertiesAccuracy, ASecondComputationAsksForMoreOnlyWhenTheFirstFellShort)
{
    struct {
        double requested, achieved, next;
    } cases[] = {
        {0.001, 0.002, 0.0005}, // fell short: a * a / achieved
        {0.001, 0.001, 0},      // reached exactly: stands
        {0.001, 0.0001, 0},     // better than asked: stands
    };
    for (const auto& c : cases)
        EXPECT_DOUBLE_EQ(FwPartProperties::retryAccuracy(c.requested, c.achieved), c.next) << c.achieved;
}

} // namespace
