// Rectangular, polar and axial schedules on a part: ids and walks from the
// part's parameters, transforms checked against points worked out by hand, the
// refused values, and the records.
#include "PartTestSupport.h"

#include "app/TsFwAppl.h"
#include "app/TsFwDbInfo.h"
#include "app/TsFwNamedAppl.h"
#include "feature/TsFwInstanceScheduleTraits.h"
#include "feature/pattern/TsFwPolarInstSched.h"
#include "feature/pattern/TsFwRectangularInstSched.h"
#include "feature/work/TsFwDatumAxisAbs.h"
#include "feature/work/TsFwDatumOrientedPlane.h"
#include "params/TsFwParam.h"
#include "part/TsFwPart.h"
#include "sketch/TsFwConstrainedPoint.h"
#include "sketch/TsFwConstraintGroup.h"
#include "sketch/TsFwVirtualPointWorkPoint.h"
#include "sketch/TsFwWorkPointSketch.h"

#include <gkr/geometry.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsme/DGrNodeResolveDb.h>
#include <tsrn/TsRnOutput.h>
#include <tsme/TsMeAuditContext.h>

#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

namespace {
using P = TsGePoint3d;
using V = TsGeVector3d;
constexpr std::uint32_t kNull = TsMeInstanceSchedule::NullInstId;

std::uint32_t id(int row, int column) { return TsMeInstanceSchedule::makeInstId(row, column); }

struct ScheduleFixture : PartFixture, ::testing::Test {
    std::map<std::string, DbRef<TsFwParam>> params;
    DbRef<TsFwDatumOrientedPlane> plane;

    ScheduleFixture()
    {
        // The part's XY plane: X is the row direction, Z the normal.
        auto* p = new TsFwDatumOrientedPlane(DbRef__TsFwPart(part), TsDbObjectId(), TsDbObjectId(), 1, 0, 0);
        EXPECT_EQ(p->setTransform(TsGeMatrix3d()), Tsrn::eOk);
        plane.setId(addFeature(p, "SketchPlane1"));
    }
    // A parameter of the part (made on first use, changed after).
    DbRef<TsFwParam> param(const std::string& name, const std::string& text)
    {
        auto it = params.find(name);
        if (it == params.end()) {
            DbRef<TsFwPart> p(part, TsDb::kForRead);
            DbRef<TsFwParam> made;
            EXPECT_EQ(TsFwParam::make(made, name, p->paramScope(), text), Fw::eOk) << name << " = " << text;
            return params[name] = made;
        }
        set(name, text);
        return it->second;
    }
    void set(const std::string& name, const std::string& text)
    {
        DbRef<TsFwParam> p(params.at(name).id(), TsDb::kForWrite);
        ASSERT_TRUE(p.isOpen());
        p->setNewValue(text, 0);
        p->recursiveCompute();
    }
    DbRef<TsFwDatumAxis> axis(const P& root, const V& dir)
    {
        V d = dir.normal();
        return DbRef<TsFwDatumAxis>(addFeature(
            new TsFwDatumAxisAbs(DbRef__TsFwPart(part),
                                 straight(position(root.x, root.y, root.z), unit_vector(d.x, d.y, d.z)), 0, 0),
            nullptr));
    }
    // A sketched work point at (x, y) of a sketch on a plane placed by m.
    DbRef<TsFwWorkPointSketch> workPoint(const TsGeMatrix3d& m, double x, double y)
    {
        auto* p = new TsFwDatumOrientedPlane(DbRef__TsFwPart(part), TsDbObjectId(), TsDbObjectId(), 1, 0, 0);
        EXPECT_EQ(p->setTransform(m), Tsrn::eOk);
        const TsDbObjectId sketchPlane = addFeature(p, nullptr);
        return DbRef<TsFwWorkPointSketch>(addSketchedWorkPoint(sketchPlane, m, P(x, y, 0)));
    }
    // rows x columns, spacings, column angle 90 on the XY plane.
    TsFwRectangularInstSched grid(const char* rows, const char* columns, const char* rowSpacing,
                                  const char* columnSpacing, std::uint32_t flags = 0)
    {
        TsFwRectangularInstSched s;
        s.setParameters(param("rows", rows), param("columns", columns), param("rowSpacing", rowSpacing),
                        param("columnSpacing", columnSpacing));
        s.setSketchPlane(plane);
        s.setColumnAngle(param("columnAngle", "90"));
        s.setFlagBitOn(flags);
        return s;
    }
};

// Where the transform takes the origin; (1e9, ...) when it fails.
P moved(const TsFwInstanceSchedule& s, std::uint32_t instance, const P& from = P(0, 0, 0))
{
    TsGeMatrix3d m;
    if (s.getInstTransform(instance, m) != Fw::eOk)
        return P(1e9, 1e9, 1e9);
    return m * from;
}

void expectNear(const P& got, const P& want, const std::string& what)
{
    EXPECT_NEAR(got.x, want.x, 1e-9) << what;
    EXPECT_NEAR(got.y, want.y, 1e-9) << what;
    EXPECT_NEAR(got.z, want.z, 1e-9) << what;
}

std::vector<std::uint32_t> walk(const TsFwInstanceSchedule& s, bool all)
{
    std::vector<std::uint32_t> out;
    for (std::uint32_t i = s.firstInstId(all); i != kNull; i = s.nextInstId(i, all))
        out.push_back(i);
    return out;
}

void suppress(TsFwInstanceSchedule& s, std::vector<std::uint32_t> ids)
{
    TsFwInstanceScheduleTraits t;
    for (std::uint32_t i : ids)
        t.suppressInst(i);
    s.takeSuppressedIds(t);
}
} // namespace

TEST(RectangularSchedule, IdsPackRowAndColumn)
{
    std::uint32_t packed = 0;
    TsFwRectangularInstSched::constructInstanceId(packed, 2, 3);
    EXPECT_EQ(packed, (2u << 16) | 3u);
    std::uint16_t row = 0, column = 0;
    TsFwRectangularInstSched::extractRowAndColumnIds(packed, row, column);
    EXPECT_EQ(row, 2);
    EXPECT_EQ(column, 3);
}

TEST_F(ScheduleFixture, RectangularWalkSkipsSuppressedInstances)
{
    TsFwRectangularInstSched s = grid("2", "3", "10", "5");
    suppress(s, {id(1, 2)});
    EXPECT_EQ(walk(s, false), std::vector<std::uint32_t>({id(1, 1), id(1, 3), id(2, 1), id(2, 2), id(2, 3)}));
    EXPECT_EQ(walk(s, true).size(), 6u);
    EXPECT_EQ(s.numberOfInstances(false), 5);
    EXPECT_EQ(s.numberOfInstances(true), 6);
    EXPECT_EQ(s.lastInstId(false), id(2, 3));

    suppress(s, {id(1, 1), id(2, 3)});
    EXPECT_EQ(s.firstInstId(false), id(1, 2));
    EXPECT_EQ(s.lastInstId(false), id(2, 2));
    // The iterator never visits the suppressed seed and stops before the last.
    std::vector<std::uint32_t> seen;
    TsMeInstanceIterator it(&s);
    for (it.init(false); !it.done(); ++it)
        seen.push_back(it.instId());
    EXPECT_EQ(seen, std::vector<std::uint32_t>({id(1, 2), id(1, 3), id(2, 1), id(2, 2)}));

    suppress(s, {id(1, 1), id(1, 2), id(1, 3), id(2, 1), id(2, 2), id(2, 3)});
    EXPECT_EQ(s.firstInstId(false), kNull);
    EXPECT_EQ(s.firstInstId(true), id(1, 1));
    EXPECT_EQ(s.lastInstId(false), kNull);

    // A rows value of 2.7 counts as 2 rows.
    set("rows", "2.7");
    EXPECT_EQ(s.numberOfInstances(true), 6);
}

TEST_F(ScheduleFixture, RectangularTransformsByHand)
{
    // Rows 3, columns 2, row spacing 10, column spacing 5: rows step along +Y, columns along +X.
    TsFwRectangularInstSched s = grid("3", "2", "10", "5");
    expectNear(moved(s, id(3, 2)), P(5, 20, 0), "(3,2)");
    expectNear(moved(s, id(1, 1)), P(0, 0, 0), "(1,1)");
    expectNear(moved(s, id(2, 1), P(1, 1, 1)), P(1, 11, 1), "(2,1) of a point");
    // Row direction reversed: columns go along -X; the column angle is still from +X.
    s.setFlagBitOn(TsFwRectangularInstSched::kRowReversed);
    expectNear(moved(s, id(3, 2)), P(-5, 20, 0), "0x4");
    // Column direction reversed as well.
    s.setFlagBitOn(TsFwRectangularInstSched::kColumnReversed);
    expectNear(moved(s, id(3, 2)), P(-5, -20, 0), "0x4|0x2");

    // Totals: a row spacing of 30 over 4 rows is a step of 10; one row gives 0.
    TsFwRectangularInstSched t = grid("4", "2", "30", "5", TsFwRectangularInstSched::kRowSpacingTotal);
    expectNear(moved(t, id(4, 1)), P(0, 30, 0), "0x8");
    set("rows", "1");
    int rows = 0, columns = 0;
    double rowStep = -1, columnStep = -1;
    ASSERT_EQ(t.evaluateParameters(rows, columns, rowStep, columnStep), Fw::eOk);
    EXPECT_EQ(rowStep, 0.0);
    // Column spacing as the total over 3 columns, column angle 45.
    TsFwRectangularInstSched u = grid("2", "3", "10", "8", TsFwRectangularInstSched::kColumnSpacingTotal);
    set("columnAngle", "45");
    const double h = 10 / std::sqrt(2.0);
    expectNear(moved(u, id(2, 3)), P(8 + h, h, 0), "0x10, 45 degrees");
}

TEST_F(ScheduleFixture, RectangularColumnDirectionFromAWorkAxis)
{
    TsFwRectangularInstSched s = grid("2", "2", "10", "5");
    struct Case {
        V dir;
        bool legacy;
        P expected; // where (2,1) goes
    };
    const Case cases[] = {
        {V(0, -1, 0), false, P(0, 10, 0)}, // turned onto the positive side of X
        {V(0, -1, 0), true, P(0, -10, 0)}, // legacy side: as the line gives it
        {V(1, 1, 0), false, P(10 / std::sqrt(2.0), 10 / std::sqrt(2.0), 0)},
        {V(0, 1, 1), false, P(0, 10, 0)},      // the normal part is dropped
        {V(0, 0, 1), false, P(1e9, 1e9, 1e9)}, // normal to the plane: 5000
        {V(1, 0, 0), false, P(1e9, 1e9, 1e9)}, // parallel to the rows: 5000
    };
    for (const Case& c : cases) {
        s.setColumnAxis(axis(P(3, 4, 0), c.dir));
        if (c.legacy)
            s.setFlagBitOn(TsFwRectangularInstSched::kLegacyColumnSide);
        else
            s.setFlagBitOff(TsFwRectangularInstSched::kLegacyColumnSide);
        expectNear(moved(s, id(2, 1)), c.expected,
                   "axis " + std::to_string(c.dir.x) + "," + std::to_string(c.dir.y) + "," + std::to_string(c.dir.z));
    }
    // No column source at all.
    TsFwRectangularInstSched none;
    none.setParameters(params["rows"], params["columns"], params["rowSpacing"], params["columnSpacing"]);
    none.setSketchPlane(plane);
    TsGeMatrix3d m;
    EXPECT_EQ(none.getInstTransform(id(1, 1), m), Fw::eGenericError);
}

TEST_F(ScheduleFixture, RectangularRefusesBadValuesAndUnknownIds)
{
    TsFwRectangularInstSched s = grid("3", "3", "10", "10");
    TsGeMatrix3d m;
    EXPECT_EQ(s.getInstTransform(id(4, 1), m), Fw::eGenericError);
    EXPECT_EQ(s.getInstTransform(id(1, 0), m), Fw::eGenericError);
    EXPECT_EQ(s.getInstTransform(kNull, m), Fw::eGenericError);
    struct Case {
        const char* name;
        const char* text;
    };
    const Case refused[] = {
        {"rows", "-1"},      {"rows", "65536"},      {"columns", "1e300"}, {"columns", "-1e300"},
        {"rowSpacing", "0"}, {"columnSpacing", "0"}, {"columnAngle", "0"}, {"columnAngle", "180"},
    };
    for (const Case& c : refused) {
        TsFwRectangularInstSched t = grid("3", "3", "10", "10");
        set(c.name, c.text);
        const TsGeMatrix3d before = TsGeMatrix3d::translation(V(7, 7, 7));
        TsGeMatrix3d got = before;
        EXPECT_EQ(t.getInstTransform(id(2, 2), got), Fw::eGenericError) << c.name << " = " << c.text;
        EXPECT_EQ(got, before) << c.name << " = " << c.text;
        if (std::string(c.name) == "rows" || std::string(c.name) == "columns") {
            EXPECT_EQ(t.numberOfInstances(true), 0) << c.text;
            EXPECT_EQ(t.firstInstId(false), kNull) << c.text;
            EXPECT_EQ(t.firstInstId(true), id(1, 1)) << c.text;
        }
    }
    // A count of 0 is no instance at all, and 65535 columns is the most there is.
    TsFwRectangularInstSched z = grid("0", "3", "10", "10");
    EXPECT_EQ(z.numberOfInstances(true), 0);
    EXPECT_EQ(z.firstInstId(false), kNull);
    set("rows", "1");
    set("columns", "65535");
    EXPECT_EQ(z.lastInstId(true), id(1, 65535));
    EXPECT_EQ(z.nextInstId(id(1, 65535), true), kNull);
}

TEST_F(ScheduleFixture, AParameterThatFailsToEvaluateFailsTheTransformWithItsStatus)
{
    TsFwRectangularInstSched s = grid("2", "2", "10", "10");
    set("rowSpacing", "1/0");
    double v = 0;
    const Fw::Status paramStatus = DbRef<TsFwParam>(params["rowSpacing"].id(), TsDb::kForRead)->getResult(v);
    ASSERT_NE(paramStatus, Fw::eOk);
    TsGeMatrix3d m;
    EXPECT_EQ(s.getInstTransform(id(2, 1), m), paramStatus);

    TsFwPolarInstSched polar;
    polar.setParameters(param("count", "4"), params["rowSpacing"]);
    polar.setAxis(axis(P(0, 0, 0), V(0, 0, 1)));
    polar.setFlagBitOn(TsFwPolarInstSched::kRotate);
    EXPECT_EQ(polar.getInstTransform(2, m), paramStatus);
}

TEST_F(ScheduleFixture, RectangularRemovesSuppressedIdsOutsideTheGridAndAudits)
{
    struct Open : TsFwRectangularInstSched {
        using TsFwRectangularInstSched::removeInvalidInstIds;
    };
    Open s;
    static_cast<TsFwRectangularInstSched&>(s) = grid("2", "2", "10", "10");
    suppress(s, {id(1, 2), id(3, 1), id(2, 5)});
    EXPECT_EQ(s.removeInvalidInstIds(id(1, 1), id(2, 2)), Fw::eOk);
    EXPECT_EQ(s.suppressedIds().values(), std::vector<std::int32_t>({std::int32_t(id(1, 2))}));

    suppress(s, {id(1, 2), id(3, 1), id(2, 5)});
    // only the id inside the grid takes an instance away
    EXPECT_EQ(s.numberOfInstances(false), 3);
    TsMeAuditContext audit;
    EXPECT_EQ(s.audit(audit), 1);
    EXPECT_EQ(audit.numErrors(), 2);
    EXPECT_EQ(audit.numFixes(), 2);
    EXPECT_EQ(s.suppressedIds().length(), 1);
}

TEST_F(ScheduleFixture, PolarTransformsByHand)
{
    TsFwPolarInstSched s;
    s.setParameters(param("count", "4"), param("angle", "45"));
    s.setAxis(axis(P(0, 0, 0), V(0, 0, 1)));
    s.setFlagBitOn(TsFwPolarInstSched::kRotate);
    // Plain step of 45 degrees.
    expectNear(moved(s, 3, P(10, 0, 0)), P(0, 10, 0), "step 45, instance 3");
    // Full circle: count 4 is 90 degrees; the angle and its reversal do not count.
    s.setFlagBitOn(TsFwPolarInstSched::kFullCircle | TsFwPolarInstSched::kAngleReversed);
    expectNear(moved(s, 3, P(10, 0, 0)), P(-10, 0, 0), "full, instance 3");
    expectNear(moved(s, 2, P(10, 0, 0)), P(0, 10, 0), "full, instance 2");
    // Reversed axis turns the other way.
    s.setFlagBitOn(TsFwPolarInstSched::kAxisReversed);
    expectNear(moved(s, 2, P(10, 0, 0)), P(0, -10, 0), "full, axis reversed");
    s.setFlagBitOff(TsFwPolarInstSched::kAxisReversed | TsFwPolarInstSched::kFullCircle);

    // Count 5, angle 120 as the total: step 30, reversed -30.
    set("count", "5");
    set("angle", "120");
    s.setFlagBitOff(TsFwPolarInstSched::kAngleReversed);
    s.setFlagBitOn(TsFwPolarInstSched::kAngleTotal);
    const double c30 = std::sqrt(3.0) / 2;
    expectNear(moved(s, 2, P(10, 0, 0)), P(10 * c30, 5, 0), "total, +30");
    s.setFlagBitOn(TsFwPolarInstSched::kAngleReversed);
    expectNear(moved(s, 2, P(10, 0, 0)), P(10 * c30, -5, 0), "total, -30");
    // An axis off the origin turns about its own line.
    TsFwPolarInstSched off;
    off.setParameters(params["count"], params["angle"]);
    off.setAxis(axis(P(5, 5, 0), V(0, 0, 1)));
    off.setFlagBitOn(TsFwPolarInstSched::kRotate | TsFwPolarInstSched::kFullCircle);
    set("count", "2");
    expectNear(moved(off, 2, P(10, 5, 3)), P(0, 5, 3), "half turn about (5,5)");
}

TEST_F(ScheduleFixture, PolarWalkAndRefusedCounts)
{
    TsFwPolarInstSched s;
    s.setParameters(param("count", "4"), param("angle", "90"));
    s.setAxis(axis(P(0, 0, 0), V(0, 0, 1)));
    s.setFlagBitOn(TsFwPolarInstSched::kRotate);
    suppress(s, {1, 4, 7}); // 7 is none of the schedule's (a damaged record)
    EXPECT_EQ(s.firstInstId(false), 2u);
    EXPECT_EQ(s.lastInstId(false), 3u);
    EXPECT_EQ(s.nextInstId(3, false), kNull);
    EXPECT_EQ(s.numberOfInstances(false), 2);
    EXPECT_EQ(walk(s, true), std::vector<std::uint32_t>({1, 2, 3, 4}));
    {
        TsMeAuditContext audit;
        EXPECT_EQ(s.audit(audit), 1);
        EXPECT_EQ(audit.numErrors(), 1);
        EXPECT_EQ(audit.numFixes(), 1);
        EXPECT_EQ(s.suppressedIds().values(), std::vector<std::int32_t>({1, 4}));
    }
    TsGeMatrix3d m;
    EXPECT_EQ(s.getInstTransform(5, m), Fw::eGenericError);
    EXPECT_EQ(s.getInstTransform(0, m), Fw::eGenericError);
    for (const char* bad : {"-1", "65536", "1e300"}) {
        set("count", bad);
        EXPECT_EQ(s.numberOfInstances(true), 0) << bad;
        EXPECT_EQ(s.firstInstId(false), kNull) << bad;
        EXPECT_EQ(s.firstInstId(true), 1u) << bad;
        EXPECT_EQ(s.getInstTransform(1, m), Fw::eGenericError) << bad;
    }
    // Full circle with no instances divides by nothing.
    set("count", "0");
    s.setFlagBitOn(TsFwPolarInstSched::kFullCircle);
    EXPECT_EQ(s.numberOfInstances(true), 0);
    EXPECT_EQ(s.getInstTransform(1, m), Fw::eGenericError);
    // Without an axis source.
    TsFwPolarInstSched none;
    none.setParameters(params["count"], params["angle"]);
    set("count", "3");
    EXPECT_EQ(none.getInstTransform(2, m), Fw::eGenericError);
    DbRef<TsFwDatumAxis> made;
    EXPECT_EQ(none.setAxisFromFace(DbRef__TsFwPart(part), nullptr, made), Fw::eGenericError);
    EXPECT_EQ(none.setAxisFromEdge(DbRef__TsFwPart(part), nullptr, made), Fw::eGenericError);
    EXPECT_FALSE(none.isFlagBitOn(TsFwPolarInstSched::kAxisFromWorkAxis));
}

TEST_F(ScheduleFixture, AxialTransformsByHand)
{
    // Count 5, two full turns from first to last, spacing 10: step 180 degrees, instance 5
    // turned by 720 and shifted by 40 along the axis.
    TsFwAxialInstSched s;
    s.setParameters(param("count", "5"), param("turns", "2"));
    s.setAxialSpacing(param("pitch", "10"));
    s.setAxis(axis(P(0, 0, 0), V(0, 0, 1)));
    s.setFlagBitOn(TsFwPolarInstSched::kRotate | TsFwPolarInstSched::kFullCircle);
    expectNear(moved(s, 2, P(10, 0, 0)), P(-10, 0, 10), "instance 2");
    expectNear(moved(s, 5, P(10, 0, 0)), P(10, 0, 40), "instance 5");
    // The spacing as the total: 40 over four gaps.
    set("pitch", "40");
    s.setFlagBitOn(TsFwAxialInstSched::kAxialSpacingTotal);
    expectNear(moved(s, 2, P(10, 0, 0)), P(-10, 0, 10), "total spacing");
    // A reversed axis reverses the shift (a half turn is the same either way).
    s.setFlagBitOn(TsFwPolarInstSched::kAxisReversed);
    expectNear(moved(s, 3, P(10, 0, 0)), P(10, 0, -20), "axis reversed");
    // One instance: no step.
    set("count", "1");
    expectNear(moved(s, 1, P(10, 0, 0)), P(10, 0, 0), "count 1");
}

TEST_F(ScheduleFixture, TranslateModeMovesWithoutTurning)
{
    // Count 4, full circle, about Z through the origin, the translation point at
    // (10, 0, 0): instance 2 is the translation by (-10, 10, 0).
    TsFwPolarInstSched s;
    s.setParameters(param("count", "4"), param("angle", "0"));
    s.setAxis(axis(P(0, 0, 0), V(0, 0, 1)));
    s.setFlagBitOn(TsFwPolarInstSched::kFullCircle);
    // Without a translation work point a moving schedule has nothing to follow.
    TsGeMatrix3d m;
    EXPECT_EQ(s.getInstTransform(2, m), Fw::eGenericError);
    s.setTranslationWorkPoint(workPoint(TsGeMatrix3d(), 10, 0));
    EXPECT_FALSE(s.isFlagBitOn(TsFwPolarInstSched::kRotate));
    expectNear(moved(s, 2), P(-10, 10, 0), "instance 2 of the origin");
    expectNear(moved(s, 3, P(10, 0, 5)), P(-10, 0, 5), "instance 3 of the point");
    DbRefTsMeValArray<TsFwFeature> consumed;
    EXPECT_EQ(s.getConsumedSketch(consumed), Fw::eOk);
    ASSERT_EQ(consumed.length(), 1);
    EXPECT_EQ(consumed[0].id(), s.rTranslationWorkPoint().id());
    // Back to turning: the point is no longer consumed.
    s.setTranslationWorkPoint(DbRef<TsFwWorkPointSketch>());
    expectNear(moved(s, 2, P(10, 0, 5)), P(0, 10, 5), "rotating again");
}

TEST_F(ScheduleFixture, AxisThroughASketchedWorkPointIsNormalToItsPlane)
{
    // A plane whose normal is +X: its local (2, 3) is (0, 2, 3) of the part.
    TsGeMatrix3d m;
    m.setCoordSystem(P(0, 0, 0), V(0, 1, 0), V(0, 0, 1), V(1, 0, 0));
    TsFwPolarInstSched s;
    s.setParameters(param("count", "4"), param("angle", "0"));
    s.setAxisWorkPoint(workPoint(m, 2, 3));
    s.setFlagBitOn(TsFwPolarInstSched::kRotate | TsFwPolarInstSched::kFullCircle);
    // (7, 2, 13) is 10 above the axis; a quarter turn about +X takes it to -Y.
    expectNear(moved(s, 2, P(7, 2, 13)), P(7, -8, 3), "quarter turn about the work point's normal");
    DbRefTsMeValArray<TsFwFeature> consumed;
    EXPECT_EQ(s.getConsumedSketch(consumed), Fw::eOk);
    EXPECT_EQ(consumed.length(), 1);
    // A work axis, once given, takes over from the work point.
    s.setAxis(axis(P(0, 0, 0), V(0, 0, 1)));
    expectNear(moved(s, 2, P(10, 0, 0)), P(0, 10, 0), "work axis first");
}

TEST_F(ScheduleFixture, RecordsRoundTripThroughFileAndUndoFilers)
{
    TsFwRectangularInstSched rect = grid("3", "2", "10", "5", TsFwRectangularInstSched::kRowReversed);
    suppress(rect, {id(2, 2)});
    TsFwAxialInstSched axial;
    axial.setParameters(param("count", "5"), param("turns", "2"));
    axial.setAxialSpacing(param("pitch", "10"));
    axial.setAxis(axis(P(0, 0, 0), V(0, 0, 1)));
    axial.setFlagBitOn(TsFwPolarInstSched::kRotate | TsFwPolarInstSched::kFullCircle);
    suppress(axial, {3});
    for (TsDb::FilerType kind : {TsDb::kFileFiler, TsDb::kUndoFiler}) {
        {
            TsDbDwgFiler out(kind);
            ASSERT_EQ(rect.dwgOutFields(&out, nullptr), Tsrn::eOk);
            TsDbDwgFiler in(kind);
            in.setBuffer(out.buffer());
            TsFwRectangularInstSched back;
            ASSERT_EQ(back.dwgInFields(&in, nullptr), Tsrn::eOk);
            EXPECT_TRUE(in.atEnd());
            EXPECT_EQ(back.bitFlags(), rect.bitFlags());
            EXPECT_EQ(walk(back, false), walk(rect, false));
            for (std::uint32_t i : walk(rect, true))
                expectNear(moved(back, i), moved(rect, i), "rectangular " + std::to_string(i));
        }
        {
            TsDbDwgFiler out(kind);
            ASSERT_EQ(axial.dwgOutFields(&out, nullptr), Tsrn::eOk);
            TsDbDwgFiler in(kind);
            in.setBuffer(out.buffer());
            TsFwAxialInstSched back;
            ASSERT_EQ(back.dwgInFields(&in, nullptr), Tsrn::eOk);
            EXPECT_TRUE(in.atEnd());
            EXPECT_EQ(walk(back, false), std::vector<std::uint32_t>({1, 2, 4, 5}));
            for (std::uint32_t i : walk(axial, true))
                expectNear(moved(back, i, P(10, 0, 0)), moved(axial, i, P(10, 0, 0)), "axial " + std::to_string(i));
        }
    }
}

TEST_F(ScheduleFixture, ClassesNamesAndReferences)
{
    TsFwRectangularInstSched rect = grid("3", "2", "10", "5");
    TsFwPolarInstSched polar;
    TsFwAxialInstSched axial;
    EXPECT_EQ(rect.instSchedClassDesc(), TsFwRectangularInstSched::desc());
    EXPECT_EQ(polar.instSchedClassDesc(), TsFwPolarInstSched::desc());
    EXPECT_EQ(axial.instSchedClassDesc(), TsFwAxialInstSched::desc());
    EXPECT_NE(TsFwPolarInstSched::cast(&axial), nullptr);
    EXPECT_EQ(TsFwAxialInstSched::cast(&polar), nullptr);
    EXPECT_STREQ(rect.uiName(), "Rectangular");
    EXPECT_STREQ(polar.uiName(), "Polar");
    EXPECT_STREQ(axial.uiName(), "Axial");
    // Every reference that is set: four parameters, the column angle and the plane.
    DbRefTsMeValSet<TsDbObject> refs;
    rect.scanRefs(refs);
    EXPECT_EQ(refs.length(), 6);
    // A clone is filled by replicateNode; without a source it fails.
    EXPECT_EQ(axial.replicateNode(nullptr, nullptr), TsFwInstanceSchedule::kReplicateFailed);
    EXPECT_EQ(axial.replicateNode(nullptr, &polar), TsFwInstanceSchedule::kReplicateFailed);
}

TEST_F(ScheduleFixture, DrawingsBefore5_0_0_12ReadFromAFileKeepTheLegacyColumnSide)
{
    TsFwRectangularInstSched rect = grid("2", "2", "10", "5");
    rect.setColumnAxis(axis(P(0, 0, 0), V(0, -1, 0)));
    // Read back into the current drawing: the side rule holds, columns go along +Y.
    auto readBack = [&](TsDb::FilerType kind) {
        TsDbDwgFiler out(kind, db);
        EXPECT_EQ(rect.dwgOutFields(&out, db), Tsrn::eOk);
        TsDbDwgFiler in(kind, db);
        in.setBuffer(out.buffer());
        TsFwRectangularInstSched back;
        EXPECT_EQ(back.dwgInFields(&in, db), Tsrn::eOk);
        return back;
    };
    EXPECT_FALSE(readBack(TsDb::kFileFiler).isFlagBitOn(TsFwRectangularInstSched::kLegacyColumnSide));

    TsFwDbInfo* info = TsFwDbInfo::getDbInfo(db);
    ASSERT_NE(info, nullptr);
    TsFwNamedAppl* record = nullptr;
    ASSERT_EQ(tsdbOpenObject(record, info->getNamedAppl(), TsDb::kForWrite), Tsrn::eOk);
    record->version = TsFwVersion(5, 0, 0, 11);
    record->close();
    info->clearAppl();
    const TsFwRectangularInstSched old = readBack(TsDb::kFileFiler);
    EXPECT_TRUE(old.isFlagBitOn(TsFwRectangularInstSched::kLegacyColumnSide));
    expectNear(moved(old, id(2, 1)), P(0, -10, 0), "legacy side");
    // An undo record keeps what it holds.
    EXPECT_FALSE(readBack(TsDb::kUndoFiler).isFlagBitOn(TsFwRectangularInstSched::kLegacyColumnSide));
}

TEST_F(ScheduleFixture, AReplicaRefersToTheCopiesOfItsParameters)
{
    TsFwRectangularInstSched rect = grid("3", "2", "10", "5", TsFwRectangularInstSched::kRowReversed);
    suppress(rect, {id(2, 2)});
    // The copy's parameters: twice the spacings; the plane and the column angle are their own copies.
    DbRef<TsFwParam> rows2 = param("rows2", "3"), columns2 = param("columns2", "2");
    DbRef<TsFwParam> rowSpacing2 = param("rowSpacing2", "20"), columnSpacing2 = param("columnSpacing2", "10");
    DbRef<TsFwParam> angle2 = param("columnAngle2", "90");
    DGrNodeResolveDb map{DbRef<TsMeDGraph>()};
    map.addPair(params["rows"].id(), rows2.id());
    map.addPair(params["columns"].id(), columns2.id());
    map.addPair(params["rowSpacing"].id(), rowSpacing2.id());
    map.addPair(params["columnSpacing"].id(), columnSpacing2.id());
    map.addPair(params["columnAngle"].id(), angle2.id());
    TsFwRectangularInstSched copy;
    // The plane has no counterpart yet: a required reference left unmapped fails.
    EXPECT_EQ(copy.replicateNode(&map, &rect), TsFwInstanceSchedule::kReplicateFailed);
    map.addPair(plane.id(), plane.id());
    ASSERT_EQ(copy.replicateNode(&map, &rect), 0);
    EXPECT_EQ(copy.bitFlags(), rect.bitFlags());
    EXPECT_EQ(copy.suppressedIds(), rect.suppressedIds());
    expectNear(moved(copy, id(3, 2)), P(-10, 40, 0), "the copy's spacings");
    expectNear(moved(rect, id(3, 2)), P(-5, 20, 0), "the source's spacings");
}

TEST_F(ScheduleFixture, ListingPrintsTheCountsOrNothing)
{
    TsFwRectangularInstSched rect = grid("3", "4", "10", "5");
    TsFwPolarInstSched polar;
    polar.setParameters(param("count", "6"), param("angle", "60"));
    TsRnOutput::instance().clear();
    rect.list();
    polar.list();
    EXPECT_EQ(TsRnOutput::instance().text(), "\nRows: 3\nColumns: 4\nInstances: 6");
    set("rows", "70000");
    set("count", "-2");
    TsRnOutput::instance().clear();
    rect.list();
    polar.list();
    EXPECT_EQ(TsRnOutput::instance().text(), "");
}
