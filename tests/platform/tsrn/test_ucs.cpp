// The UCS helpers: aligning the UCS to a matrix (scale dropped, bad matrices refused
// with the UCS kept) and carrying a point along a ray onto the UCS plane.
#include "HostTestUtil.h"

#include <tsge/TsGeMatrix3d.h>
#include <tsge/TsGePoint3d.h>
#include <tsge/TsGeVector3d.h>
#include <tsrn/TsEdUcs.h>

#include <cmath>
#include <limits>

using Ucs = HostTest;

namespace {
void expectNear(const TsGePoint3d& p, double x, double y, double z)
{
    EXPECT_NEAR(p.x, x, 1e-9);
    EXPECT_NEAR(p.y, y, 1e-9);
    EXPECT_NEAR(p.z, z, 1e-9);
}
} // namespace

TEST_F(Ucs, AligningTakesTheMatrixOriginAndAxesWithoutItsScale)
{
    TsGeMatrix3d m;
    // A sketch on a plane at x = 5, its x axis along world y, scaled by 2.
    m.setCoordSystem(TsGePoint3d(5, 1, 2), TsGeVector3d(0, 2, 0), TsGeVector3d(0, 0, 2), TsGeVector3d(2, 0, 0));
    ASSERT_EQ(fwAlignUCSToMatrix3d(m), Tsrn::eOk);
    TsGePoint3d o;
    TsGeVector3d x, y, z;
    fwUCSToMatrix3d().getCoordSystem(o, x, y, z);
    expectNear(o, 5, 1, 2);
    expectNear(TsGePoint3d() + x, 0, 1, 0);
    expectNear(TsGePoint3d() + y, 0, 0, 1);
    expectNear(TsGePoint3d() + z, 1, 0, 0);
}

TEST_F(Ucs, ABadMatrixIsRefusedAndTheUcsKept)
{
    TsGeMatrix3d turned;
    turned.setCoordSystem(TsGePoint3d(1, 2, 3), TsGeVector3d(0, 1, 0), TsGeVector3d(-1, 0, 0), TsGeVector3d(0, 0, 1));
    ASSERT_EQ(fwAlignUCSToMatrix3d(turned), Tsrn::eOk);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    TsGeMatrix3d parallel, flat, notFinite;
    parallel.setCoordSystem(TsGePoint3d(), TsGeVector3d(1, 0, 0), TsGeVector3d(3, 0, 0), TsGeVector3d(0, 0, 1));
    flat.setCoordSystem(TsGePoint3d(), TsGeVector3d(0, 0, 0), TsGeVector3d(0, 1, 0), TsGeVector3d(0, 0, 1));
    notFinite.setCoordSystem(TsGePoint3d(nan, 0, 0), TsGeVector3d(1, 0, 0), TsGeVector3d(0, 1, 0),
                             TsGeVector3d(0, 0, 1));
    for (const TsGeMatrix3d* m : {&parallel, &flat, &notFinite})
        EXPECT_EQ(fwAlignUCSToMatrix3d(*m), Tsrn::eInvalidInput);
    TsGePoint3d o;
    TsGeVector3d x, y, z;
    fwUCSToMatrix3d().getCoordSystem(o, x, y, z);
    expectNear(o, 1, 2, 3);
    expectNear(TsGePoint3d() + x, 0, 1, 0);
}

TEST_F(Ucs, APointIsCarriedAlongItsRayOntoTheUcsPlane)
{
    TsGeMatrix3d m;
    m.setCoordSystem(TsGePoint3d(0, 0, 10), TsGeVector3d(1, 0, 0), TsGeVector3d(0, 1, 0), TsGeVector3d(0, 0, 1));
    ASSERT_EQ(fwAlignUCSToMatrix3d(m), Tsrn::eOk);
    TsGePoint3d on(-1, -1, -1);
    ASSERT_TRUE(projectToUcsPlane(TsGePoint3d(3, 4, 0), TsGeVector3d(0, 0, -1), on));
    expectNear(on, 3, 4, 10);
    // A slanted ray meets the plane off the point's foot.
    ASSERT_TRUE(projectToUcsPlane(TsGePoint3d(0, 0, 0), TsGeVector3d(1, 0, 2), on));
    expectNear(on, 5, 0, 10);
    // Parallel to the plane, of no length or not finite: no point.
    const TsGePoint3d before = on;
    EXPECT_FALSE(projectToUcsPlane(TsGePoint3d(0, 0, 0), TsGeVector3d(1, 1, 0), on));
    EXPECT_FALSE(projectToUcsPlane(TsGePoint3d(0, 0, 0), TsGeVector3d(0, 0, 0), on));
    EXPECT_FALSE(
        projectToUcsPlane(TsGePoint3d(0, 0, std::numeric_limits<double>::infinity()), TsGeVector3d(0, 0, 1), on));
    expectNear(on, before.x, before.y, before.z);
}
