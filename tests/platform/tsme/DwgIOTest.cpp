/*
 * Checks that geometry can be filed in the middle of an object's own record and read back
 * unchanged. A three-piece chain and a vector are written between a leading integer and a trailing
 * string, which would be misread if the geometry took too many or too few bytes. The same record,
 * cut short or altered, then shows that a failed read reports a status and leaves the target curve
 * as it was.
 */
#include <tsme/TsMeDwgIO.h>

#include <tsge/TsGeCircArc3d.h>
#include <tsge/TsGeCompositeCurve3d.h>
#include <tsge/TsGeLineSeg3d.h>
#include <tsge/TsGeNurbCurve3d.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Line, quarter arc, then a rational NURBS piece: every member kind with its own fields.
TsGeCompositeCurve3d makeChain()
{
    TsGeCompositeCurve3d chain;
    chain.append(new TsGeLineSeg3d(TsGePoint3d(0, 0, 0), TsGePoint3d(2, 0, 0)));
    // The pieces join end to end: the arc about (2, 1, 0) starts at (2, 0, 0), where the line
    // ends, and after a quarter turn reaches (3, 1, 0), the first control point of the NURBS.
    chain.append(new TsGeCircArc3d(TsGePoint3d(2, 1, 0), TsGeVector3d(0, 0, 1), TsGeVector3d(0, -1, 0), 1.0, 0.0,
                                   M_PI / 2));
    chain.append(new TsGeNurbCurve3d(2, TsGeKnotVector({0, 0, 0, 1, 1, 1}, 1e-9),
                                     {TsGePoint3d(3, 1, 0), TsGePoint3d(3, 2, 1), TsGePoint3d(4, 2, 1)},
                                     {1.0, 0.7, 1.0}));
    return chain;
}

void expectSameCurve(const TsGeCurve3d& a, const TsGeCurve3d& b)
{
    TsGeInterval ia, ib;
    a.getInterval(ia);
    b.getInterval(ib);
    // The ranges must agree before sampling, since both curves are evaluated at parameters taken
    // from a. A failed ASSERT leaves only this helper, not the calling test.
    ASSERT_NEAR(ia.lowerBound(), ib.lowerBound(), 1e-12);
    ASSERT_NEAR(ia.upperBound(), ib.upperBound(), 1e-12);
    for (int i = 0; i <= 20; ++i) {
        const double t = ia.lowerBound() + (ia.upperBound() - ia.lowerBound()) * i / 20.0;
        EXPECT_NEAR(a.evalPoint(t).distanceTo(b.evalPoint(t)), 0.0, 1e-12) << t;
    }
}

// A record as an object would file it: its own fields around the geometry.
std::vector<std::uint8_t> writeRecord(const TsGeCompositeCurve3d& chain, const TsGeVector3d& dir)
{
    TsDbDwgFiler out(TsDb::kFileFiler);
    out.writeInt32(7);
    EXPECT_EQ(TsMeDwgIO::outFields(&out, chain), Tsrn::eOk);
    EXPECT_EQ(TsMeDwgIO::outFields(&out, dir), Tsrn::eOk);
    out.writeString("after");
    return out.buffer();
}

TEST(DwgIO, GeometryRoundTripsInsideAFileRecord)
{
    const TsGeCompositeCurve3d chain = makeChain();
    const std::vector<std::uint8_t> bytes = writeRecord(chain, TsGeVector3d(0.25, -1, 3));

    TsDbDwgFiler in(TsDb::kFileFiler);
    in.setBuffer(bytes);
    std::int32_t before = 0;
    TsGeCompositeCurve3d readChain;
    TsGeVector3d readDir;
    std::string after;
    in.readInt32(&before);
    ASSERT_EQ(TsMeDwgIO::inFields(&in, readChain), Tsrn::eOk);
    ASSERT_EQ(TsMeDwgIO::inFields(&in, readDir), Tsrn::eOk);
    in.readString(&after);
    EXPECT_EQ(in.filerStatus(), Tsrn::eOk);
    EXPECT_EQ(before, 7);
    EXPECT_EQ(after, "after");
    EXPECT_TRUE(in.atEnd());
    EXPECT_EQ(readDir, TsGeVector3d(0.25, -1, 3));
    ASSERT_EQ(readChain.numCurves(), 3);
    // The arc is still in the middle, so the members kept their order and their kinds.
    EXPECT_EQ(readChain.curveAt(1)->type(), TsGe::kCircArc3d);
    expectSameCurve(chain, readChain);
}

TEST(DwgIO, DamagedOrRefusedGeometryFailsTheRecordAndKeepsTheTarget)
{
    const TsGeCompositeCurve3d chain = makeChain();
    const std::vector<std::uint8_t> bytes = writeRecord(chain, TsGeVector3d(1, 0, 0));
    TsGeCompositeCurve3d kept;
    kept.append(new TsGeLineSeg3d(TsGePoint3d(5, 5, 5), TsGePoint3d(6, 5, 5)));

    // Every cut inside the geometry fails with the filer's end-of-data status.
    for (std::size_t cut = 4; cut < bytes.size() - 24 - 9; ++cut) {
        TsDbDwgFiler in(TsDb::kFileFiler);
        in.setBuffer(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(cut)));
        // The leading integer is not needed here; reading it moves the filer to where the geometry
        // begins.
        in.readInt32(nullptr);
        // A fresh copy for each cut. It holds one curve while the record holds three, so a count
        // of 1 shows the old content is still there.
        TsGeCompositeCurve3d target = kept;
        EXPECT_EQ(TsMeDwgIO::inFields(&in, target), Tsrn::eEndOfFile) << cut;
        EXPECT_EQ(target.numCurves(), 1) << cut;
    }

    // A member kind the geometry library does not know: the filer is fine, the record is not.
    std::vector<std::uint8_t> badKind = bytes;
    // Four bytes of leading integer and four more come before the first member's kind.
    badKind[4 + 4] = 0x7f;
    TsDbDwgFiler in(TsDb::kFileFiler);
    in.setBuffer(badKind);
    in.readInt32(nullptr);
    TsGeCompositeCurve3d target = kept;
    EXPECT_EQ(TsMeDwgIO::inFields(&in, target), Tsrn::eInvalidData);
    // The error is also left in the filer, so a caller that checks the status only after its last
    // field still notices it.
    EXPECT_EQ(in.filerStatus(), Tsrn::eInvalidData);
    EXPECT_EQ(target.numCurves(), 1);

    // A newer geometry format is refused before anything moves.
    TsDbDwgFiler out(TsDb::kFileFiler);
    EXPECT_EQ(TsMeDwgIO::outFields(&out, chain, TsGeLibVersion(9, 0, 0)), Tsrn::eInvalidData);
    EXPECT_EQ(out.size(), 0u);
    // The cast gives the null pointer the filer type that outFields expects; the call answers with
    // a status.
    EXPECT_EQ(TsMeDwgIO::outFields(static_cast<TsDbDwgFiler*>(nullptr), chain), Tsrn::eNullObjectPointer);
}

} // namespace
