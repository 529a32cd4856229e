/*
 * Pins the geometry library's vectors, matrices, planes and linear entities to results that can be
 * worked out by hand. Inputs are small round numbers, so each expected value follows from a few
 * steps of arithmetic and is compared through a per-component helper. Besides plain results, the
 * tests fix the conventions callers rely on: how tolerances are applied, the range and sense of
 * angles, the order of matrix products, and what degenerate input returns. The tests share no
 * fixture, and the one that alters the global tolerance puts it back itself.
 */
#include <tsge/TsGe.h>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>

namespace {

constexpr double kPi = std::numbers::pi;

// The tolerance is absolute and applied to each component, and a mismatch does not stop the test,
// so one failure shows all three differences. The first argument's type picks the overload, which
// lets callers write the expected value as a bare braced list.
void expectNear(const TsGePoint3d& a, const TsGePoint3d& b, double tol = 1e-12)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

void expectNear(const TsGeVector3d& a, const TsGeVector3d& b, double tol = 1e-12)
{
    EXPECT_NEAR(a.x, b.x, tol);
    EXPECT_NEAR(a.y, b.y, tol);
    EXPECT_NEAR(a.z, b.z, tol);
}

TEST(TsGeVector, PerpVectorFollowsArbitraryAxisRule)
{
    struct Case { TsGeVector3d n; TsGeVector3d expected; };
    const double s = 1.0 / std::sqrt(2.0);
    // The two branches can be checked by hand: Y x (0,0,1) = (1,0,0), and Z x (1,1,0) = (-1,1,0),
    // which normalises to (-s,s,0). The tilted normal (0.01,0,1) must still take the Y branch; the
    // Z branch would give (0,1,0) instead of roughly (1,0,-0.01).
    const Case cases[] = {
        {{0, 0, 1}, {1, 0, 0}},                 // near Z: Y x n
        {{0, 0, -1}, {-1, 0, 0}},
        {{0.01, 0.0, 1.0}, TsGeVector3d(0, 1, 0).crossProduct(TsGeVector3d(0.01, 0, 1).normal()).normal()},
        {{1, 0, 0}, {0, 1, 0}},                 // otherwise Z x n
        {{0, 1, 0}, {-1, 0, 0}},
        {{1, 1, 0}, {-s, s, 0}},
        {{0, 0, 5}, {1, 0, 0}},                 // length does not matter
    };
    for (const Case& c : cases) {
        const TsGeVector3d p = c.n.perpVector();
        expectNear(p, c.expected);
        EXPECT_TRUE(p.isPerpendicularTo(c.n));
        EXPECT_TRUE(p.isUnitLength());
    }
}

TEST(TsGeVector, ToleranceTestsUseTheGivenTolerance)
{
    // The directions differ by about 1e-7 radians, which is beyond the default vector tolerance
    // but well inside the 1e-5 used below.
    const TsGeVector3d a(1, 0, 0), b(1, 1e-7, 0);
    EXPECT_FALSE(a.isParallelTo(b));
    EXPECT_FALSE(a.isEqualTo(b));
    TsGeTol loose;
    loose.setEqualVector(1e-5);
    EXPECT_TRUE(a.isParallelTo(b, loose));
    // Parallelism ignores the sense of the vectors, while codirectionality requires it, so the
    // negated vector passes here and fails the next check.
    EXPECT_TRUE(a.isParallelTo(-b, loose));
    EXPECT_FALSE(a.isCodirectionalTo(-b, loose));
    EXPECT_TRUE(a.isEqualTo(b, loose));
    EXPECT_FALSE(TsGeVector3d().isParallelTo(a)); // zero vector is parallel to nothing

    const TsGePoint3d p(1, 2, 3);
    // Together with the next line this places the default point tolerance between 1e-11 and 1e-9.
    EXPECT_TRUE(p.isEqualTo(TsGePoint3d(1, 2, 3 + 1e-11)));
    EXPECT_FALSE(p.isEqualTo(TsGePoint3d(1, 2, 3 + 1e-9)));
    // The tolerance is global to the process. It is restored below, and the check in between is
    // non-fatal, so the restore is reached even if that check fails; otherwise later tests would
    // run with the looser value.
    const TsGeTol saved = TsGeContext::gTol;
    TsGeContext::gTol.setEqualPoint(1e-6);
    EXPECT_TRUE(p == TsGePoint3d(1, 2, 3 + 1e-9)); // default argument follows the global context
    TsGeContext::gTol = saved;

    TsGeVector3d zero;
    // Starts as kOk so that the check proves normalize reported the zero length itself.
    TsGe::ErrorCondition flag = TsGe::kOk;
    zero.normalize(TsGeContext::gTol, flag);
    EXPECT_EQ(flag, TsGe::k0This);
}

TEST(TsGeVector, Angles)
{
    EXPECT_NEAR(TsGeVector2d(1, 0).angle(), 0.0, 1e-15);
    // Angles run from 0 up to, but not including, 2 pi, so the -pi/2 that atan2 would give for
    // this direction must appear as 1.5 pi.
    EXPECT_NEAR(TsGeVector2d(0, -1).angle(), 1.5 * kPi, 1e-15);
    EXPECT_NEAR(TsGeVector2d(-1, -1e-300).angle(), kPi, 1e-12);
    // Adding 2 pi to an angle of -1e-17 rounds to exactly 2 pi in double precision, so a plain
    // wrap would break the half-open range.
    EXPECT_LT(TsGeVector2d(1, -1e-17).angle(), 2 * kPi);

    const TsGeVector3d x(1, 0, 0), y(0, 1, 0), z(0, 0, 1);
    EXPECT_NEAR(x.angleTo(y), kPi / 2, 1e-15);
    // The reference vector sets the sense of rotation: x to y is a quarter turn about z, but three
    // quarters about -z.
    EXPECT_NEAR(x.angleTo(y, z), kPi / 2, 1e-15);
    EXPECT_NEAR(x.angleTo(y, -z), 1.5 * kPi, 1e-15);
    EXPECT_NEAR(x.angleTo(x, z), 0.0, 1e-15);

    // angleOnPlane: from the plane's u axis (the normal's perpVector) about the normal.
    const TsGePlane plane(TsGePoint3d(5, 5, 5), TsGeVector3d(1, 0, 0)); // u = (0,1,0), v = (0,0,1)
    // The component along the normal is dropped first: (3,1,0) becomes (0,1,0), which is the u
    // axis itself.
    EXPECT_NEAR(TsGeVector3d(3, 1, 0).angleOnPlane(plane), 0.0, 1e-15);
    EXPECT_NEAR(TsGeVector3d(0, 0, 2).angleOnPlane(plane), kPi / 2, 1e-15);
    EXPECT_NEAR(TsGeVector3d(0, 0, -2).angleOnPlane(plane), 1.5 * kPi, 1e-15);
}

TEST(TsGeMatrix, AlgebraTable)
{
    const TsGePoint3d c(1, 2, 3);
    struct Case { const char* name; TsGeMatrix3d m; TsGePoint3d in; TsGePoint3d out; double det; bool uniOrtho; };
    // Operations about c act on the offset from c. For (2,2,3) that offset is (1,0,0): the half
    // turn makes it (-1,0,0), giving (0,2,3), and the scale makes it (2,0,0), giving (3,2,3).
    // Determinants follow the same way: 2 cubed is 8, a point mirror is -1 cubed, and a line
    // mirror is a half turn, hence +1. Mirrors still count as uniformly scaled orthogonal despite
    // the negative determinant.
    const Case cases[] = {
        {"translation", TsGeMatrix3d::translation({1, -1, 2}), {0, 0, 0}, {1, -1, 2}, 1.0, true},
        {"rotation z", TsGeMatrix3d::rotation(kPi / 2, {0, 0, 1}), {1, 0, 0}, {0, 1, 0}, 1.0, true},
        {"rotation about point", TsGeMatrix3d::rotation(kPi, {0, 0, 1}, c), {2, 2, 3}, {0, 2, 3}, 1.0, true},
        {"uniform scale", TsGeMatrix3d::scaling(2.0, c), {2, 2, 3}, {3, 2, 3}, 8.0, true},
        {"non-uniform scale", TsGeMatrix3d::scaling(TsGeScale3d(1, 2, 3)), {1, 1, 1}, {1, 2, 3}, 6.0, false},
        {"mirror plane", TsGeMatrix3d::mirroring(TsGePlane(TsGePoint3d(0, 0, 1), TsGeVector3d(0, 0, 1))),
         {4, 5, 3}, {4, 5, -1}, -1.0, true},
        {"mirror point", TsGeMatrix3d::mirroring(c), {0, 0, 0}, {2, 4, 6}, -1.0, true},
        {"mirror line", TsGeMatrix3d::mirroring(TsGeLine3d(TsGePoint3d(0, 0, 0), TsGeVector3d(1, 0, 0))),
         {1, 1, 1}, {1, -1, -1}, 1.0, true},
        {"projection", TsGeMatrix3d::projection(TsGePlane::kXYPlane, {0, 0, 1}), {1, 2, 3}, {1, 2, 0}, 0.0, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(k.name);
        expectNear(k.m * k.in, k.out);
        EXPECT_NEAR(k.m.det(), k.det, 1e-12);
        EXPECT_EQ(k.m.isUniScaledOrtho(), k.uniOrtho);
        // Compares the table's literal rather than the computed determinant, so exact equality is
        // fine. The projection loses z and therefore has no inverse.
        if (k.det != 0.0) {
            EXPECT_FALSE(k.m.isSingular());
            EXPECT_TRUE((k.m * k.m.inverse()).isIdentity());
            EXPECT_TRUE((k.m.inverse() * k.m).isIdentity());
            expectNear(k.m.inverse() * k.out, k.in);
        } else {
            EXPECT_TRUE(k.m.isSingular());
            TsGeMatrix3d inv;
            EXPECT_FALSE(k.m.inverse(inv, 1e-12));
            TsGeMatrix3d copy = k.m;
            EXPECT_TRUE(copy.invert().isEqualTo(k.m)); // singular: left unchanged
        }
    }
}

TEST(TsGeMatrix, ProductOrderAndPrePostMultiply)
{
    const TsGeMatrix3d t = TsGeMatrix3d::translation({10, 0, 0});
    const TsGeMatrix3d r = TsGeMatrix3d::rotation(kPi / 2, {0, 0, 1});
    // t * r rotates first, then translates.
    expectNear((t * r) * TsGePoint3d(1, 0, 0), {10, 1, 0});
    TsGeMatrix3d m = r;
    m.preMultBy(t);
    EXPECT_TRUE(m.isEqualTo(t * r));
    // Starts again from r, since preMultBy changed m in place.
    m = r;
    m.postMultBy(t);
    EXPECT_TRUE(m.isEqualTo(r * t));
    // With r * t the translation comes first: (1,0,0) moves to (11,0,0) and then turns to
    // (0,11,0), whereas t * r gave (10,1,0).
    expectNear(m * TsGePoint3d(1, 0, 0), {0, 11, 0});
    // Vectors ignore translation.
    expectNear((t * r) * TsGeVector3d(1, 0, 0), {0, 1, 0});
}

TEST(TsGeMatrix, CoordinateSystems)
{
    const TsGePoint3d o(1, 2, 3);
    // The world axes after a quarter turn about z: still orthonormal and right-handed, but
    // different enough to expose swapped rows and columns.
    const TsGeVector3d x(0, 1, 0), y(-1, 0, 0), z(0, 0, 1);
    TsGeMatrix3d m;
    m.setCoordSystem(o, x, y, z);
    TsGePoint3d go;
    TsGeVector3d gx, gy, gz;
    m.getCoordSystem(go, gx, gy, gz);
    expectNear(go, o);
    expectNear(gx, x);
    expectNear(gy, y);
    expectNear(gz, z);

    // Aligning a frame maps its origin and axes onto the other frame.
    const TsGeMatrix3d a = TsGeMatrix3d::alignCoordSys(TsGePoint3d::kOrigin, {1, 0, 0}, {0, 1, 0}, {0, 0, 1}, o, x, y, z);
    expectNear(a * TsGePoint3d(1, 0, 0), o + x);
    // Swapping the source and target frames must give the inverse mapping.
    const TsGeMatrix3d back = TsGeMatrix3d::alignCoordSys(o, x, y, z, TsGePoint3d::kOrigin, {1, 0, 0}, {0, 1, 0}, {0, 0, 1});
    EXPECT_TRUE((back * a).isIdentity());

    // Plane frames use the normal's perpVector as x axis.
    const TsGeVector3d n(1, 1, 1);
    const TsGeMatrix3d p2w = TsGeMatrix3d::planeToWorld(n);
    expectNear(p2w * TsGeVector3d(1, 0, 0), n.perpVector());
    expectNear(p2w * TsGeVector3d(0, 0, 1), n.normal());
    EXPECT_TRUE((TsGeMatrix3d::worldToPlane(n) * p2w).isIdentity());
    // (2,2,2) lies wholly along n, so its full length, the square root of 12, ends up in the
    // plane's z.
    EXPECT_NEAR((TsGeMatrix3d::worldToPlane(n) * TsGeVector3d(2, 2, 2)).z, std::sqrt(12.0), 1e-12);
}

TEST(TsGeMatrix, Matrix2d)
{
    const TsGeMatrix2d r = TsGeMatrix2d::rotation(kPi / 2, TsGePoint2d(1, 1));
    // The offset from the centre (1,1) is (1,0), which turns to (0,1) and lands on (1,2).
    const TsGePoint2d p = r * TsGePoint2d(2, 1);
    EXPECT_NEAR(p.x, 1.0, 1e-12);
    EXPECT_NEAR(p.y, 2.0, 1e-12);
    EXPECT_NEAR(r.det(), 1.0, 1e-12);
    EXPECT_TRUE((r * r.inverse()).isEqualTo(TsGeMatrix2d::kIdentity));
    TsGeMatrix2d singular = TsGeMatrix2d::scaling(0.0);
    EXPECT_TRUE(singular.isSingular());
}

TEST(TsGePlaneTest, CoplanarityAndIntersections)
{
    const TsGePlane a(TsGePoint3d(0, 0, 1), TsGeVector3d(0, 0, 1));
    // Same plane z = 1 as a, described by another origin and a reversed, non-unit normal; none of
    // these may affect coplanarity.
    const TsGePlane b(TsGePoint3d(5, -3, 1), TsGeVector3d(0, 0, -2));
    const TsGePlane c(TsGePoint3d(0, 0, 1 + 1e-6), TsGeVector3d(0, 0, 1));
    EXPECT_TRUE(a.isCoplanarWith(b));
    EXPECT_FALSE(a.isCoplanarWith(c));
    TsGeTol loose(1e-5, 1e-5);
    EXPECT_TRUE(a.isCoplanarWith(c, loose));

    TsGeLine3d line;
    // Fatal on failure because the checks below read the resulting line. The planes z = 1 and x =
    // 2 meet in a line parallel to y.
    ASSERT_TRUE(a.intersectWith(TsGePlane(TsGePoint3d(2, 0, 0), TsGeVector3d(1, 0, 0)), line));
    EXPECT_TRUE(line.isOn(TsGePoint3d(2, 7, 1)));
    EXPECT_TRUE(line.direction().isParallelTo(TsGeVector3d(0, 1, 0)));
    EXPECT_FALSE(a.intersectWith(c, line));

    TsGePoint3d p;
    // The line reaches z = 1 one step along (1,0,1) from (1,1,0), at (2,1,1).
    ASSERT_TRUE(a.intersectWith(TsGeLine3d(TsGePoint3d(1, 1, 0), TsGeVector3d(1, 0, 1)), p));
    expectNear(p, {2, 1, 1});
    EXPECT_FALSE(a.intersectWith(TsGeLineSeg3d(TsGePoint3d(0, 0, -2), TsGePoint3d(0, 0, 0)), p)); // short of the plane
    EXPECT_FALSE(a.intersectWith(TsGeLine3d(TsGePoint3d(0, 0, 0), TsGeVector3d(1, 0, 0)), p));  // parallel

    expectNear(a.closestPointTo(TsGePoint3d(3, 4, 9)), {3, 4, 1});
    // The point lies two units from the plane on the side opposite its normal, hence the minus
    // sign.
    EXPECT_NEAR(a.signedDistanceTo(TsGePoint3d(3, 4, -1)), -2.0, 1e-15);
    TsGePlane three;
    // The three points are collinear and so determine no normal.
    EXPECT_FALSE(three.set(TsGePoint3d(1, 0, 0), TsGePoint3d(0, 0, 0), TsGePoint3d(2, 0, 0)));
}

TEST(TsGeLine, ClosestPointsAndIntersections)
{
    // Skew lines: x axis and a line parallel to y through (0,0,1) shifted along x by 3.
    const TsGeLine3d l1(TsGePoint3d(0, 0, 0), TsGeVector3d(1, 0, 0));
    // The direction has length 2 on purpose to show that it does not scale the distance.
    const TsGeLine3d l2(TsGePoint3d(3, 5, 1), TsGeVector3d(0, 2, 0));
    TsGePoint3d onOther;
    // The return value lies on the object called; the out parameter receives the matching point on
    // the other one.
    expectNear(l1.closestPointTo(l2, onOther), {3, 0, 0});
    expectNear(onOther, {3, 0, 1});
    EXPECT_NEAR(l1.distanceTo(l2), 1.0, 1e-12);

    // Segments: closest points clamp to the ends.
    const TsGeLineSeg3d s1(TsGePoint3d(0, 0, 0), TsGePoint3d(1, 0, 0));
    const TsGeLineSeg3d s2(TsGePoint3d(2, -1, 0), TsGePoint3d(2, 1, 0));
    expectNear(s1.closestPointTo(s2, onOther), {1, 0, 0});
    expectNear(onOther, {2, 0, 0});
    TsGePoint3d x;
    EXPECT_FALSE(s1.intersectWith(s2, x));
    // The same segment does meet the unbounded x axis, so the miss above comes from s1 ending at x
    // = 1.
    EXPECT_TRUE(l1.intersectWith(s2, x));
    expectNear(x, {2, 0, 0});

    // Parallel segments with overlap and a ray pointing away.
    const TsGeLineSeg3d s3(TsGePoint3d(0.5, 1, 0), TsGePoint3d(3, 1, 0));
    EXPECT_NEAR(s1.distanceTo(s3), 1.0, 1e-12);
    EXPECT_FALSE(s1.intersectWith(s3, x));
    const TsGeRay3d ray(TsGePoint3d(5, 0, 0), TsGeVector3d(1, 0, 0));
    // The foot of the perpendicular would be at x = 0, behind the ray's start, so the start point
    // is returned.
    expectNear(ray.closestPointTo(TsGePoint3d(0, 3, 0)), {5, 0, 0});
    EXPECT_FALSE(ray.isOn(TsGePoint3d(4, 0, 0)));
    EXPECT_TRUE(ray.isOn(TsGePoint3d(6, 0, 0)));

    // Foot of the perpendicular and parameters.
    EXPECT_NEAR(s1.paramOf(TsGePoint3d(0.25, 9, 9)), 0.25, 1e-15);
    // Negative parameters are valid on an unbounded line.
    EXPECT_NEAR(l1.paramOf(TsGePoint3d(-4, 1, 0)), -4.0, 1e-15);
    EXPECT_TRUE(l1.isColinearTo(TsGeLine3d(TsGePoint3d(7, 0, 0), TsGeVector3d(-2, 0, 0))));
    EXPECT_NEAR(s3.length(), 2.5, 1e-15);
}

} // namespace
