// Schedule traits worked out on their own, before any schedule exists: previews
// (ids and transforms) checked against points by hand, the column and axis
// sources, the refused values, and the pattern traits that own them.
#include "PartTestSupport.h"

#include "app/TsFwAppl.h"
#include "feature/pattern/TsFwInstanceSchedule.h"
#include "feature/pattern/TsFwPatternTraits.h"
#include "feature/pattern/TsFwPolarInstSched.h"
#include "feature/pattern/TsFwPolarInstSchedTraits.h"
#include "feature/pattern/TsFwRectangularInstSched.h"
#include "feature/pattern/TsFwRectangularInstSchedTraits.h"
#include "feature/work/TsFwDatumAxisAbs.h"
#include "feature/work/TsFwDatumOrientedPlane.h"
#include "part/TsFwPart.h"
#include "part/TsFwPartInstance.h"

#include <gkr/geometry.h>
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace {
using P = TsGePoint3d;
using V = TsGeVector3d;

struct TraitsFixture : PartFixture, ::testing::Test {
    DbRef<TsFwDatumOrientedPlane> plane;
    TsFwPatternTraits pattern;

    TraitsFixture() : pattern(DbRef__TsFwPart(part), 0, false)
    {
        // The part's XY plane: X is the row direction, Z the normal.
        auto* p = new TsFwDatumOrientedPlane(DbRef__TsFwPart(part), TsDbObjectId(), TsDbObjectId(), 1, 0, 0);
        EXPECT_EQ(p->setTransform(TsGeMatrix3d()), Tsrn::eOk);
        plane.setId(addFeature(p, "SketchPlane1"));
        DbRef<TsFwAppl> appl = TsFwAppl::getAppl(db);
        appl.open(TsDb::kForWrite);
        appl->setActivePart(TsFwPartInstance(DbRef__TsFwPart(part)), 0);
    }
    DbRef<TsFwDatumAxis> axis(const P& root, const V& dir)
    {
        const V d = dir.normal();
        return DbRef<TsFwDatumAxis>(addFeature(
            new TsFwDatumAxisAbs(DbRef__TsFwPart(part),
                                 straight(position(root.x, root.y, root.z), unit_vector(d.x, d.y, d.z)), 0, 0),
            nullptr));
    }
    TsFwRectangularInstSchedTraits& rect()
    {
        auto* t = dynamic_cast<TsFwRectangularInstSchedTraits*>(pattern.scheduleTraits());
        EXPECT_NE(t, nullptr);
        t->setSketchPlane(plane);
        return *t;
    }
};

// The points where each transform takes `from`.
std::vector<P> preview(const TsFwInstanceScheduleTraits& t, std::vector<std::uint32_t>& ids, Fw::Status& st,
                       const P& from = P(0, 0, 0))
{
    std::vector<TsGeMatrix3d> m;
    st = t.getInstIdsAndTransf(ids, m, false);
    std::vector<P> out;
    for (const TsGeMatrix3d& x : m)
        out.push_back(x * from);
    return out;
}

void expectPoints(const std::vector<P>& got, const std::vector<P>& want, const std::string& what)
{
    ASSERT_EQ(got.size(), want.size()) << what;
    for (std::size_t i = 0; i < got.size(); ++i) {
        EXPECT_NEAR(got[i].x, want[i].x, 1e-9) << what << " #" << i;
        EXPECT_NEAR(got[i].y, want[i].y, 1e-9) << what << " #" << i;
        EXPECT_NEAR(got[i].z, want[i].z, 1e-9) << what << " #" << i;
    }
}

std::uint32_t rc(int row, int column) { return TsMeInstanceSchedule::makeInstId(row, column); }
} // namespace

TEST_F(TraitsFixture, RectangularDefaultsPreviewTwoByTwoAtNinetyDegrees)
{
    TsFwRectangularInstSchedTraits& t = rect();
    std::vector<std::uint32_t> ids;
    Fw::Status st = Fw::eGenericError;
    const std::vector<P> at = preview(t, ids, st);
    ASSERT_EQ(st, Fw::eOk);
    EXPECT_EQ(ids, (std::vector<std::uint32_t>{rc(1, 1), rc(1, 2), rc(2, 1), rc(2, 2)}));
    expectPoints(at, {P(0, 0, 0), P(1, 0, 0), P(0, 1, 0), P(1, 1, 0)}, "defaults");
    EXPECT_EQ(t.columnAngle(), "90");
    // A suppressed instance leaves the preview (and only it).
    ASSERT_EQ(t.suppressInst(rc(2, 1)), Fw::eOk);
    preview(t, ids, st);
    EXPECT_EQ(ids, (std::vector<std::uint32_t>{rc(1, 1), rc(1, 2), rc(2, 2)}));
}

TEST_F(TraitsFixture, RectangularValuesStepsAndRefusals)
{
    struct Case {
        const char *rows, *columns, *rowSpacing, *columnSpacing, *angle;
        std::uint32_t flags;
        Fw::Status want;
        std::vector<P> points;
    };
    const Case cases[] = {
        // Rows run up the column direction, columns along X.
        {"2",
         "3",
         "20",
         "10",
         "90",
         0,
         Fw::eOk,
         {P(0, 0, 0), P(10, 0, 0), P(20, 0, 0), P(0, 20, 0), P(10, 20, 0), P(20, 20, 0)}},
        // Totals: 3 rows over 20 are 10 apart; the row direction reversed.
        {"3", "1", "20", "5", "90", 0x8 | 0x4, Fw::eOk, {P(0, 0, 0), P(0, 10, 0), P(0, 20, 0)}},
        // Columns at 45 degrees, reversed.
        {"2", "1", "2", "1", "45", 0x2, Fw::eOk, {P(0, 0, 0), P(-std::sqrt(2.0), -std::sqrt(2.0), 0)}},
        // A column angle along the rows, a count beyond the 16 bits of an id,
        // negative, not a number, an unknown parameter.
        {"2", "2", "1", "1", "180", 0, Fw::eGenericError, {}},
        {"65536", "1", "1", "1", "90", 0, Fw::eGenericError, {}},
        {"-1", "1", "1", "1", "90", 0, Fw::eGenericError, {}},
        {"1e300", "1", "1", "1", "90", 0, Fw::eGenericError, {}},
        {"nosuch", "1", "1", "1", "90", 0, Fw::eGenericError, {}},
    };
    for (const Case& c : cases) {
        TsFwRectangularInstSchedTraits& t = rect();
        t.setNumRows(c.rows);
        t.setNumColumns(c.columns);
        t.setRowSpacing(c.rowSpacing);
        t.setColumnSpacing(c.columnSpacing);
        t.setColumnAngle(c.angle);
        t.setBitFlags((t.bitFlags() & ~0x1Eu) | c.flags);
        std::vector<std::uint32_t> ids;
        Fw::Status st = Fw::eOk;
        const std::vector<P> at = preview(t, ids, st);
        const std::string what = std::string(c.rows) + " x " + c.columns + " at " + c.angle;
        EXPECT_EQ(st, c.want) << what;
        if (c.want == Fw::eOk)
            expectPoints(at, c.points, what);
    }
    // The count refusal names the limit.
    TsFwRectangularInstSchedTraits& t = rect();
    t.setNumRows("70000");
    int rows = 0, columns = 0;
    std::string why;
    EXPECT_EQ(t.counts(rows, columns, &why), Fw::eGenericError);
    EXPECT_NE(why.find("65535"), std::string::npos) << why;
}

TEST_F(TraitsFixture, RectangularColumnSourcesAndTheirChecks)
{
    TsFwRectangularInstSchedTraits& t = rect();
    // An axis along -Y gives +Y (the positive side of the rows); 0x2 turns it.
    const DbRef<TsFwDatumAxis> down = axis(P(5, 5, 0), V(0, -1, 0));
    EXPECT_EQ(t.isValidDatumAxis(down), Fw::eOk);
    t.setDatumAxis(down);
    EXPECT_EQ(t.bitFlags() & 0x1E0u, 0x20u);
    V dir;
    ASSERT_EQ(t.getColumnDirection(dir, true), Fw::eOk);
    EXPECT_NEAR(dir.y, 1.0, 1e-12);
    EXPECT_EQ(t.columnAngle(), "90.000000");
    t.setFlagBitOn(TsFwRectangularInstSchedTraits::kColumnReversed);
    ASSERT_EQ(t.getColumnDirection(dir, true), Fw::eOk);
    EXPECT_NEAR(dir.y, -1.0, 1e-12);
    // Along the rows or along the normal gives no column direction.
    EXPECT_EQ(t.isValidDatumAxis(axis(P(0, 0, 0), V(1, 0, 0))), Fw::eGenericError);
    EXPECT_EQ(t.isValidDatumAxis(axis(P(0, 0, 0), V(0, 0, 1))), Fw::eGenericError);
    // One source at a time.
    t.setColumnAngle("60");
    EXPECT_EQ(t.bitFlags() & 0x1E0u, 0x80u);
    // The traits are dirty only through their pattern traits.
    pattern.setTraitsIsDirty(false);
    t.setSketchPlane(plane);
    EXPECT_FALSE(pattern.isTraitsDirty());
    t.setNumRows("4");
    EXPECT_TRUE(pattern.isTraitsDirty());
}

TEST_F(TraitsFixture, PolarAndAxialPreviewsByHand)
{
    ASSERT_EQ(pattern.setInstanceScheduleType(TsFwPatternTraits::kPolar), Fw::eOk);
    auto* t = dynamic_cast<TsFwPolarInstSchedTraits*>(pattern.scheduleTraits());
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(t->patternTraits(), &pattern);
    std::vector<std::uint32_t> ids;
    Fw::Status st = Fw::eOk;
    // No axis yet.
    preview(*t, ids, st, P(1, 0, 0));
    EXPECT_EQ(st, Fw::eGenericError);
    t->setAxisDatumAxis(axis(P(0, 0, 0), V(0, 0, 1)));
    // Two instances on a full circle: the second half a turn on.
    std::vector<P> at = preview(*t, ids, st, P(1, 0, 0));
    ASSERT_EQ(st, Fw::eOk);
    EXPECT_EQ(ids, (std::vector<std::uint32_t>{1, 2}));
    expectPoints(at, {P(1, 0, 0), P(-1, 0, 0)}, "full circle of 2");
    // 2.5 on a full circle: 144 degree steps, ids up to 3.
    t->setNumInstances("2.5");
    at = preview(*t, ids, st, P(1, 0, 0));
    EXPECT_EQ(ids, (std::vector<std::uint32_t>{1, 2, 3}));
    // 4 over 90 degrees in all: 30 degree steps; the same without a rule: refused.
    t->setNumInstances("4");
    t->setAngle("90");
    t->setFlagBitOff(TsFwPolarInstSchedTraits::kFullCircle);
    t->setFlagBitOn(TsFwPolarInstSchedTraits::kAngleTotal);
    at = preview(*t, ids, st, P(1, 0, 0));
    ASSERT_EQ(st, Fw::eOk);
    expectPoints(at, {P(1, 0, 0), P(std::sqrt(3.0) / 2, 0.5, 0), P(0.5, std::sqrt(3.0) / 2, 0), P(0, 1, 0)},
                 "90 in all");
    t->setFlagBitOff(TsFwPolarInstSchedTraits::kAngleTotal);
    preview(*t, ids, st);
    EXPECT_EQ(st, Fw::eGenericError);
    // A count of 0 and one beyond the ids' 16 bits.
    t->setFlagBitOn(TsFwPolarInstSchedTraits::kFullCircle);
    for (const char* bad : {"0", "70000"}) {
        t->setNumInstances(bad);
        preview(*t, ids, st);
        EXPECT_EQ(st, Fw::eGenericError) << bad;
    }

    // Axial: one full turn over the pattern, 1 along the axis per instance.
    ASSERT_EQ(pattern.setInstanceScheduleType(TsFwPatternTraits::kAxial), Fw::eOk);
    auto* a = dynamic_cast<TsFwAxialInstSchedTraits*>(pattern.scheduleTraits());
    ASSERT_NE(a, nullptr);
    a->setAxisDatumAxis(axis(P(0, 0, 0), V(0, 0, 1)));
    at = preview(*a, ids, st, P(1, 0, 0));
    ASSERT_EQ(st, Fw::eOk);
    expectPoints(at, {P(1, 0, 0), P(1, 0, 1)}, "axial defaults");
    a->setNumInstances("5");
    a->setAxialSpacing("8");
    a->setFlagBitOn(TsFwAxialInstSchedTraits::kAxialSpacingTotal);
    at = preview(*a, ids, st, P(1, 0, 0));
    ASSERT_EQ(at.size(), 5u);
    // Quarter turns, 2 up each.
    expectPoints({at[1], at[4]}, {P(0, 1, 2), P(1, 0, 8)}, "axial 5 over 8");
}

TEST_F(TraitsFixture, PatternTraitsCopyTheirScheduleTraitsBoundToTheCopy)
{
    rect().setNumRows("7");
    TsFwPatternTraits copy;
    ASSERT_EQ(pattern.makeCopy(copy), Fw::eOk);
    auto* c = dynamic_cast<TsFwRectangularInstSchedTraits*>(copy.scheduleTraits());
    ASSERT_NE(c, nullptr);
    EXPECT_NE(c, pattern.scheduleTraits());
    EXPECT_EQ(c->patternTraits(), &copy);
    EXPECT_EQ(c->numRows(), "7");
    EXPECT_EQ(c->sketchPlane().id(), plane.id());
    // A kind asked again keeps the traits; another value is refused.
    TsFwInstanceScheduleTraits* before = pattern.scheduleTraits();
    EXPECT_EQ(pattern.setInstanceScheduleType(TsFwPatternTraits::kRectangular), Fw::eOk);
    EXPECT_EQ(pattern.scheduleTraits(), before);
    EXPECT_EQ(pattern.setInstanceScheduleType(3), Fw::eGenericError);
    // No features: nothing to get.
    TsFwConstructionFeatTsMeDbRefArray features;
    EXPECT_EQ(pattern.getFeatures(features), Fw::eGenericError);
}
