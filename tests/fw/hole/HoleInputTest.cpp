// The hole input record: defaults by the drawing's units, unit conversion, field
// comparison, labels and the thread defaults taken from the standards.
#include "GraphTestSupport.h"

#include "app/TsFwDocInfo.h"
#include "feature/hole/StandardThreads.h"
#include "feature/hole/TsFwHoleInput.h"

#include <tsme/TsMeService.h>
#include <tsrn/TsRnCodes.h>
#include <tsrn/TsRnSysVars.h>
#include <tsrn/TsEdInput.h>

#include <gtest/gtest.h>

#include <string>

using Klvx::StandardThreads::Standards;

namespace {

// These tests check the hole dialog's input record, which keeps sizes as text together with the
// units they were typed in. The drawing's MEASUREMENT variable picks the defaults when a record is
// made or reset, and it is read again whenever a length is asked for in drawing units. That makes
// the order of setMetric and the record's calls matter throughout. Probe opens convert and
// resolveDefaults to the tests, and the fixture returns the variable to inches around each test.
struct Probe : TsFwHoleInput {
    using TsFwHoleInput::convert;
    using TsFwHoleInput::resolveDefaults;
};

void setMetric(bool metric)
{
    // Zeroed first, so no field of the buffer is passed on with a random value.
    resbuf rb{};
    rb.restype = TSRT_SHORT;
    // 1 stands for a metric drawing and 0 for an inch one.
    rb.resval.rint = metric ? 1 : 0;
    ASSERT_EQ(tsedSetVar("MEASUREMENT", &rb), TSRT_NORM);
}

class HoleInput : public ::testing::Test {
protected:
    void SetUp() override { setMetric(false); }
    // Restored here as well, because the variable outlives the record and a test may end with the
    // drawing still metric.
    void TearDown() override { setMetric(false); }
    GraphFixture g;
};

std::string s(const CI_Str& t) { return t.str(); }

} // namespace

TEST_F(HoleInput, DefaultsFollowTheDrawingsUnits)
{
    struct Row {
        bool metric;
        const char *nominal, *dia, *depth, *ptangle, *cdia, *cdepth, *cangle, *tmajor, *tdrill, *desc, *fit, *tdepth;
        // The distance between threads: 13 threads to the inch give 1/13, about 0.0769, while the
        // metric row holds 1.5 directly.
        double pitch;
    };
    const Row rows[] = {
        {true, "M10", "10", "40", "118", "25", "10", "90", "10", "8.676", "1.5", "6H", "40", 1.5},
        {false, "1/2", "0.5", "1.5", "118", "0.875", "0.375", "82", "0.5", "0.417", "13 UNC", "2B", "1.5", 1.0 / 13},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.metric ? "metric" : "inch");
        // Has to come before the record is made, since the constructor chooses its defaults by the
        // drawing's units at that moment.
        setMetric(r.metric);
        const TsFwHoleInput in;
        EXPECT_EQ(s(in.nominalsize()), r.nominal);
        // False asks for the text as stored, with no conversion to the drawing's units.
        EXPECT_EQ(s(in.diameter(false)), r.dia);
        EXPECT_EQ(s(in.depth(false)), r.depth);
        EXPECT_EQ(s(in.ptangle()), r.ptangle);
        EXPECT_EQ(s(in.cntrdiameter(false)), r.cdia);
        EXPECT_EQ(s(in.cntrdepth(false)), r.cdepth);
        EXPECT_EQ(s(in.cntrangle()), r.cangle);
        EXPECT_EQ(s(in.tapMajorDiameter(false)), r.tmajor);
        EXPECT_EQ(s(in.tapDrillDiameter(false)), r.tdrill);
        EXPECT_EQ(s(in.tapDescription()), r.desc);
        EXPECT_EQ(s(in.tapFitClass()), r.fit);
        EXPECT_EQ(s(in.tapDepth(false)), r.tdepth);
        EXPECT_DOUBLE_EQ(in.tapPitch(), r.pitch);
        EXPECT_EQ(in.mminput(), r.metric);
        EXPECT_EQ(in.operType(), TsFwHoleInput::kDrilled);
        EXPECT_EQ(in.termType(), TsFwHoleInput::kThrough);
        EXPECT_EQ(in.placType(), TsFwHoleInput::kTwoEdges);
        EXPECT_EQ(in.tapped(), 0);
        EXPECT_TRUE(in.tapFullDepth());
        EXPECT_EQ(in.tapShowThreads(), 1);
        EXPECT_EQ(in.feature(), nullptr);
        EXPECT_EQ(s(in.tapThreadType()), "Not tapped");
    }
}

TEST_F(HoleInput, TappedDefaultsNameTheStandard)
{
    TsFwHoleInput in;
    // A flag and not a count: any value such as 5 reads back as 1.
    in.setTapped(5);
    in.setDiameter("3");
    // Replaces the diameter of 3 set above but keeps the tapped state, so the diameter becomes
    // that of a tapped hole, 0.4597, and not the plain default of 0.5.
    in.setDefaultStrings();
    EXPECT_EQ(in.tapped(), 1);
    EXPECT_EQ(s(in.diameter(false)), "0.4597");
    EXPECT_EQ(s(in.tapThreadType()), Standards::kEnglish);
    setMetric(true);
    // The same record now takes the metric texts, because the units are read afresh on this call.
    in.setDefaultStrings();
    EXPECT_EQ(s(in.diameter(false)), "9.206");
    EXPECT_EQ(s(in.tapThreadType()), Standards::kMetric);
    // A later change of the drawing's units leaves the texts alone.
    setMetric(false);
    EXPECT_EQ(s(in.diameter(false)), "9.206");
}

TEST_F(HoleInput, LengthsConvertToTheDrawingsUnits)
{
    setMetric(true);
    TsFwHoleInput in;
    // The record starts in the drawing's units, millimetres here. Switching it to inches makes the
    // two differ, so the lengths below need converting.
    in.setInputunits("Inch");
    ASSERT_FALSE(in.mminput());
    in.setDiameter("1");
    in.setDepth("1/4");
    in.setTapDepth("2*3");
    in.setCntrdepth("nosuchname+1");
    EXPECT_EQ(s(in.diameter(true)), "25.4");
    // Asking for the converted text does not alter the stored one.
    EXPECT_EQ(s(in.diameter(false)), "1");
    EXPECT_EQ(s(in.depth(true)), "6.35");
    // An expression is evaluated, then scaled; one that does not evaluate stays as typed.
    EXPECT_EQ(s(in.tapDepth(true)), "152.4");
    EXPECT_EQ(s(in.cntrdepth(true)), "nosuchname+1");
    // Only the unit changes and the texts stay. Record and drawing now agree, so even the
    // expression 2*3 comes back as typed, without being evaluated.
    in.setInputunits("Millimeter");
    ASSERT_TRUE(in.mminput());
    EXPECT_EQ(s(in.diameter(true)), "1");
    EXPECT_EQ(s(in.tapDepth(true)), "2*3");
    // Millimetres into an inch drawing, and back to the same value.
    setMetric(false);
    in.setDiameter("25.4");
    EXPECT_EQ(s(in.diameter(true)), "1");
    // The flags tell whether the source and then the target is in millimetres. 7.3 inches become
    // 185.42 and then 7.3 again, so the text in between must carry enough digits to lose nothing.
    EXPECT_DOUBLE_EQ(std::stod(s(Probe::convert(Probe::convert("7.3", false, true), true, false))), 7.3);
    // 1e308 * 25.4 is beyond the largest double, about 1.8e308, so the text is returned unchanged.
    EXPECT_EQ(s(Probe::convert("1e308", false, true)), "1e308") << "an overflow is not a number";
}

TEST_F(HoleInput, CompareReadsNumbersInEachRecordsUnits)
{
    TsFwHoleInput a, b;
    a.setDiameter("0.5");
    b.setDiameter("1/2");
    // The texts differ but both evaluate to 0.5, so they count as equal.
    EXPECT_TRUE(TsFwHoleInput::compare(TsFwHoleInput::kDiameter, a, b));
    EXPECT_TRUE(TsFwHoleInput::compare(TsFwHoleInput::kDiameterToo, a, b));
    // A difference of 0.00001 is still a difference; the comparison must not round it away.
    b.setDiameter("0.50001");
    EXPECT_FALSE(TsFwHoleInput::compare(TsFwHoleInput::kDiameterToo, a, b));
    // Not converted: the same text in other units is the same value.
    b.setInputunits("Millimeter");
    b.setDepth(a.depth(false));
    EXPECT_TRUE(TsFwHoleInput::compare(TsFwHoleInput::kDepth, a, b));
    struct Row {
        TsFwHoleInput::HoleInputType type;
        // The setter that belongs to the field, so one loop can go through all the remaining
        // fields.
        void (TsFwHoleInput::*set)(const CI_Str&);
    };
    const Row rows[] = {
        {TsFwHoleInput::kCntrDiameter, &TsFwHoleInput::setCntrdiameter},
        {TsFwHoleInput::kTapMajorDiameter, &TsFwHoleInput::setTapMajorDiameter},
        {TsFwHoleInput::kTapDrillDiameter, &TsFwHoleInput::setTapDrillDiameter},
        {TsFwHoleInput::kDepth, &TsFwHoleInput::setDepth},
        {TsFwHoleInput::kCntrDepth, &TsFwHoleInput::setCntrdepth},
        {TsFwHoleInput::kTapDepth, &TsFwHoleInput::setTapDepth},
        {TsFwHoleInput::kPtAngle, &TsFwHoleInput::setPtangle},
        {TsFwHoleInput::kCntrAngle, &TsFwHoleInput::setCntrangle},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(static_cast<int>(r.type));
        // New records for each row, so that all other fields hold equal defaults and only the
        // field under test can differ.
        TsFwHoleInput x, y;
        (x.*r.set)("3");
        (y.*r.set)("3.0");
        EXPECT_TRUE(TsFwHoleInput::compare(r.type, x, y));
        (y.*r.set)("3.5");
        EXPECT_FALSE(TsFwHoleInput::compare(r.type, x, y));
        // x and y differ in the row's field at this point, yet their diameters still match.
        EXPECT_TRUE(TsFwHoleInput::compare(TsFwHoleInput::kDiameter, x, y)) << "only that field is read";
    }
    TsFwHoleInput x, y;
    x.setPtangle("90");
    y.setPtangle("90d");
    // The degree suffix is understood, so 90d is the same angle as 90.
    EXPECT_TRUE(TsFwHoleInput::compare(TsFwHoleInput::kPtAngle, x, y));
}

TEST_F(HoleInput, LabelsAndTheirSetters)
{
    TsFwHoleInput in;
    EXPECT_EQ(in.operation(), "Drilled");
    EXPECT_EQ(in.termination(), "Through");
    EXPECT_EQ(in.placement(), "2 Edges");
    EXPECT_EQ(in.inputunits(), "Inch");
    in.setOperation(CI_Str("Countersink"));
    EXPECT_EQ(in.operType(), TsFwHoleInput::kCountersink);
    in.setOperation(CI_Str("Reamed"));
    // An unknown kind clears the choice, and its label is then empty. Terminations and placements
    // behave differently below: an unknown label leaves them as they were.
    EXPECT_EQ(in.operType(), TsFwHoleInput::kNoHole);
    EXPECT_EQ(in.operation(), "");
    in.setTermination(CI_Str("To face"));
    // Two terminations share the label To face. Reading it gives kToPlane, so kToFace can be set
    // only through the enum, and turning it into a label and back does not return it.
    EXPECT_EQ(in.termType(), TsFwHoleInput::kToPlane);
    in.setTermination(CI_Str("Blind"));
    EXPECT_EQ(in.termType(), TsFwHoleInput::kBlind);
    in.setTermination(CI_Str("Sideways"));
    EXPECT_EQ(in.termType(), TsFwHoleInput::kBlind);
    in.setTermination(TsFwHoleInput::kToFace);
    EXPECT_EQ(in.termination(), "To face");
    in.setPlacement(CI_Str("From hole"));
    EXPECT_EQ(in.placType(), TsFwHoleInput::kFromHole);
    in.setPlacement(CI_Str(""));
    // Empty text names no placement, so From hole stays.
    EXPECT_EQ(in.placType(), TsFwHoleInput::kFromHole);
    in.setPlacement(CI_Str("Concentric"));
    EXPECT_EQ(in.placement(), "Concentric");
    in.setInputunits("Millimeter");
    EXPECT_EQ(in.inputunits(), "Millimeter");
    in.setInputunits("mm");
    // Only the full word selects millimetres here; the short form mm turns the record back to
    // inches.
    EXPECT_FALSE(in.mminput());
}

TEST_F(HoleInput, CopiesAndTheDocumentsRecord)
{
    TsFwHoleInput a;
    a.setDiameter("0.75");
    a.setTapped(1);
    const TsFwHoleInput copy(a);
    EXPECT_EQ(s(copy.diameter(false)), "0.75");
    EXPECT_EQ(copy.tapped(), 1);
    TsFwDocInfo* info = TsFwDocInfo::getDocInfo(TsMeService::currentDoc());
    ASSERT_NE(info, nullptr);
    // Taken by reference, because the document keeps one record that callers share. A copy would
    // lose the depth set below.
    TsFwHoleInput& rec = info->holeinput();
    EXPECT_EQ(&rec, &info->holeinput());
    rec.setDepth("7");
    // Read through a new call, which shows that the depth was stored in the document's own record.
    EXPECT_EQ(s(info->holeinput().depth(false)), "7");
}

TEST_F(HoleInput, ResolveDefaultsCompletesEmptyThreadTexts)
{
    Standards standards;
    ASSERT_TRUE(standards.load());
    Probe in;
    in.setDiameter("0.26");
    in.setTapDrillDiameter("");
    in.setTapMajorDiameter("");
    // Emptied as well, to show that only the two thread diameters are completed and this text is
    // left empty.
    in.setTapDepth("");
    in.resolveDefaults(standards);
    // The first inch size of major diameter 0.26 or more is 5/16.
    EXPECT_EQ(s(in.tapMajorDiameter(false)), "0.3125");
    EXPECT_EQ(s(in.tapDrillDiameter(false)), "0.26");
    EXPECT_EQ(s(in.tapDepth(false)), "") << "no other field changes";

    // Texts that are set stay; a tapped record keeps its empty major diameter.
    Probe tapped;
    // The same empty major diameter as above, now in a tapped record, where it must not be filled
    // in.
    tapped.setTapped(1);
    tapped.setDiameter("0.5");
    tapped.setTapMajorDiameter("");
    tapped.setTapDrillDiameter("0.4219");
    tapped.resolveDefaults(standards);
    EXPECT_EQ(s(tapped.tapMajorDiameter(false)), "");
    EXPECT_EQ(s(tapped.tapDrillDiameter(false)), "0.4219");

    // Larger than every size, or no standard of the drawing's units: nothing changes.
    Probe big;
    big.setDiameter("99");
    big.setTapMajorDiameter("");
    big.resolveDefaults(standards);
    EXPECT_EQ(s(big.tapMajorDiameter(false)), "");
    Probe none;
    none.setTapMajorDiameter("");
    // An empty set of standards offers no size to choose from, so the text stays empty and the
    // call simply does nothing.
    none.resolveDefaults(Standards());
    EXPECT_EQ(s(none.tapMajorDiameter(false)), "");
    // In a metric drawing the metric standard is read.
    setMetric(true);
    Probe mm;
    // The unit of the drawing decides which table is searched: 9 is taken as millimetres and the
    // next size up is 10. In the inch table it would be larger than the sizes there.
    mm.setDiameter("9");
    mm.setTapMajorDiameter("");
    mm.resolveDefaults(standards);
    EXPECT_EQ(s(mm.tapMajorDiameter(false)), "10");
}
