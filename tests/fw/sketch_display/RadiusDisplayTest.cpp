// The radius display entity: what it keeps, what it files (location and text
// only, for file and undo), DXF refused, a damaged location refused on reading.
#include "GraphTestSupport.h"

#include "select/TsFwRadiusDisplay.h"

#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/TsDbDxfFiler.h>
#include <tsdb/entities/TsDbLine.h>
#include <tsme/MeUtil.h>

#include <gtest/gtest.h>

#include <limits>

namespace {
// Both tests build their entity here. One id fills all three owner arguments, so the checks on p
// and part cannot tell one owner role from another.
TsFwRadiusDisplay sample(const TsDbObjectId& owner)
{
    return TsFwRadiusDisplay(owner, owner, owner, TsGePoint3d(1, 2, 3), "R2.5", "2.5", 1, 0.25);
}

TEST(RadiusDisplay, KeepsItsOwnersAndFilesOnlyLocationAndText)
{
    GraphFixture g;
    const TsDbObjectId owner = g.add(new TsDbLine(TsGePoint3d(0, 0, 0), TsGePoint3d(1, 0, 0)));
    const TsFwRadiusDisplay d = sample(owner);
    TsDbObjectId p, f, part;
    d.getOwnerData(p, f, part);
    EXPECT_EQ(p, owner);
    EXPECT_EQ(part, owner);
    EXPECT_EQ(d.edgeParam(), 0.25);
    const TsFwRadiusDisplay copy(d);
    EXPECT_EQ(copy.displayText(), "R2.5");
    EXPECT_EQ(copy.radius(), "2.5");
    EXPECT_EQ(copy.clearable(), 1);
    for (TsDb::FilerType kind : {TsDb::kFileFiler, TsDb::kUndoFiler, TsDb::kCopyFiler}) {
        SCOPED_TRACE(kind);
        TsDbDwgFiler out(kind, g.db);
        ASSERT_EQ(d.dwgOutFields(&out), Tsrn::eOk);
        // The same filer is written and then read, so it must be rewound first or the read would
        // start at the end of the data.
        out.seek(0);
        TsFwRadiusDisplay back;
        ASSERT_EQ(back.dwgInFields(&out), Tsrn::eOk);
        EXPECT_TRUE(out.atEnd());
        // A copy filer carries neither value, so back keeps its defaults: the origin and an empty
        // text.
        const bool filed = kind != TsDb::kCopyFiler;
        EXPECT_EQ(back.location(), filed ? TsGePoint3d(1, 2, 3) : TsGePoint3d());
        EXPECT_EQ(back.displayText(), filed ? "R2.5" : "");
        EXPECT_EQ(back.edgeParam(), -1.0) << "not filed";
        // p and part still hold owner from the first call, so null ids here show that getOwnerData
        // overwrote them.
        back.getOwnerData(p, f, part);
        EXPECT_TRUE(p.isNull() && f.isNull() && part.isNull());
    }
    TsDbDxfFiler dxf(TsDb::kFileFiler, g.db);
    EXPECT_EQ(d.dxfOutFields(&dxf), static_cast<Tsrn::ErrorStatus>(2));
    TsFwRadiusDisplay in;
    EXPECT_EQ(in.dxfInFields(&dxf), static_cast<Tsrn::ErrorStatus>(2));
    EXPECT_DOUBLE_EQ(TsFwRadiusDisplay::sizeFor(600, 3), 54.0);
}

TEST(RadiusDisplay, ADamagedLocationIsRefusedOnReading)
{
    GraphFixture g;
    TsDbDwgFiler out(TsDb::kFileFiler, g.db);
    const TsFwRadiusDisplay good = sample(TsDbObjectId());
    // The base class part is written by its own call, then location and text by hand. This gives a
    // well-formed record whose only bad value is the NaN x, so the refusal can be put down to the
    // location.
    ASSERT_EQ(good.TsDbEntity::dwgOutFields(&out), Tsrn::eOk);
    out.writePoint3d(TsGePoint3d(std::numeric_limits<double>::quiet_NaN(), 0, 0));
    MeUtil::writeTsMeString(&out, "R2.5");
    out.seek(0);
    TsFwRadiusDisplay back;
    EXPECT_NE(back.dwgInFields(&out), Tsrn::eOk);
    EXPECT_EQ(back.location(), TsGePoint3d()) << "nothing taken";
}
} // namespace
