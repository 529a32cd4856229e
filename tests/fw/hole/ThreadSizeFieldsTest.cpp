// The thread-size command and its fields: the default standard, size lookups, the
// consistency checks between the sizes, the pitch field, a units switch converting the
// lengths, and the fit classes offered by units and thread type.
#include "GraphTestSupport.h"

#include "app/TsFwAppl.h"
#include "feature/hole/CIClassList.h"
#include "feature/hole/CIInUnitsList.h"
#include "feature/hole/CINomSize.h"
#include "feature/hole/CIPitch.h"
#include "feature/hole/CIStdThreadCmd.h"
#include "feature/hole/CIThreadDiameters.h"

#include <tsrn/TsRnCodes.h>
#include <tsrn/TsRnSysVars.h>

#include <gtest/gtest.h>

#include <cmath>

using namespace Klvx::StandardThreads;

namespace {

// Sets the MEASUREMENT variable, a short integer: 0 for inches, 1 for metric. A failing ASSERT
// ends only this helper and not the test that called it, though the test is still marked as
// failed.
void setMetric(bool metric)
{
    resbuf rb{};
    rb.restype = TSRT_SHORT;
    rb.resval.rint = metric ? 1 : 0;
    ASSERT_EQ(tsedSetVar("MEASUREMENT", &rb), TSRT_NORM);
}

// Expected texts come from the program's own message table by number, so a change of wording does
// not break the tests.
const std::string& msg(unsigned id) { return TsFwAppl::getMessage(id); }

// The drawing's units are set in SetUp before a test builds its commands, because a command
// chooses its standard from them when it is constructed. TearDown puts inches back for whatever
// test comes next.
class ThreadSizeFields : public ::testing::Test {
protected:
    void SetUp() override
    {
        setMetric(false);
        CIStdThreadCmd::loadStandards(true);
    }
    void TearDown() override { setMetric(false); }
    GraphFixture g;
};

// A command with the fields a tapped-hole command gives them, units list first.
struct ThreadCommand {
    CIStdThreadCmd cmd{CI_Str("THREAD"), CI_Bitfield()};
    CIInUnitsList units{"units", "Units", "", ""};
    CINomSize nom{"nomSize", "Nominal size", "", "units", msg(3802).c_str()};
    CITapDrlDia tap{"tapDrill", "Tap drill diameter", 0.4};
    CIMinorDia minor{"minor", "Minor diameter", 0.43, &tap};
    CIMajorDia major{msg(3802).c_str(), "Major diameter", 0.5, &nom, &minor};
    // This field and the major diameter take their names from the message table. The units switch
    // test expects those two to be converted and the plainly named tap drill to stay.
    CIThreadDiameter depth{msg(3838).c_str(), "Hole depth", 1.0};
    CIPitch pitch{"pitch", "Pitch", "", -1.0, "units"};

    explicit ThreadCommand(bool mm)
    {
        units.add();
        // Value 1 stands for millimetres and 0 for inches.
        units.setValueAs(mm ? 1 : 0);
        for (InputField* f : std::initializer_list<InputField*>{&units, &nom, &tap, &minor, &major, &depth, &pitch})
            cmd.add(f);
    }
};

} // namespace

TEST_F(ThreadSizeFields, TheCommandChoosesItsStandardAndFindsSizes)
{
    setMetric(true);
    CIStdThreadCmd metric(CI_Str("T"), CI_Bitfield());
    EXPECT_EQ(metric.activeStdName(), Standards::kMetric);
    // Sizes are found whatever the case of the letters: "m10" leads to "M10". The ASSERT guards
    // the pointer used on the next line.
    ASSERT_NE(metric.getNomSize(CI_Str("m10")), nullptr);
    EXPECT_EQ(metric.getNomSize(CI_Str("m10"))->id(), "M10");
    EXPECT_EQ(metric.getNomSize(CI_Str("10"))->id(), "M10") << "the first size of major diameter 10";
    EXPECT_EQ(metric.getNomSize(CI_Str("10.0001")), nullptr) << "the diameter must be exact";
    ASSERT_NE(metric.getFitClass(CI_Str("M10"), CI_Str("1.5"), CI_Str("6G"), false), nullptr);
    EXPECT_DOUBLE_EQ(metric.getFitClass(CI_Str("M10"), CI_Str("1.5"), CI_Str("6G"), false)->minorDia(), 8.16);
    EXPECT_EQ(metric.getFitClass(CI_Str("M10"), CI_Str("1.5"), CI_Str("6g"), true), nullptr) << "internal list";
    // A size of the other standard switches to it; one of none keeps the name.
    EXPECT_FALSE(metric.setActiveStd(CI_Str("nosuch")));
    EXPECT_FALSE(metric.setActiveStd(CI_Str("")));
    EXPECT_EQ(metric.activeStdName(), Standards::kMetric);
    // The size 1/2 is not in the metric standard, so the command changes over to the one that has
    // it.
    ASSERT_TRUE(metric.setActiveStd(CI_Str("1/2")));
    EXPECT_EQ(metric.activeStdName(), Standards::kEnglish);
    const NomSize* unf = metric.getPitch(CI_Str("1/2"), CI_Str("20 unf"));
    ASSERT_NE(unf, nullptr);
    EXPECT_EQ(unf->series(), "UNF");
    EXPECT_EQ(metric.getPitch(CI_Str("1/2"), CI_Str("13"))->series(), "UNC") << "the pitch as a number";
    setMetric(false);
    EXPECT_EQ(CIStdThreadCmd(CI_Str("T"), CI_Bitfield()).activeStdName(), Standards::kEnglish);
    metric.setActiveStdName("");
    EXPECT_EQ(metric.activeStdName(), Standards::kEnglish) << "an empty name changes nothing";
}

TEST_F(ThreadSizeFields, TheSizesAreCheckedAgainstOneAnother)
{
    // The nominal size must lie within 0.8 and 1.2 times the major diameter. For 10 that is 8 to
    // 12, so 12 passes and 7.9 does not; for 9 the upper end is 10.8 and 12 is refused. The major
    // diameter must be larger than the minor, while the tap drill may equal the minor but not
    // exceed it.
    struct Case {
        const char* nom;
        double major, minor, tap;
        bool off;             // the command's confirmation off
        const char* field;    // the refused field's label, or null
        unsigned message;
    } const cases[] = {
        {"12", 10, 8, 7, false, nullptr, 0},               // 12 <= 1.2 x 10
        {"12", 9, 8, 7, false, "Nominal size", 3940},      // 12 > 1.2 x 9
        {"7.9", 10, 7, 7, false, "Nominal size", 3940},    // below 0.8 x 10
        {"7.9", 10, 7, 7, true, nullptr, 0},               // not checked
        {"", 10, 8, 7, false, nullptr, 0},                 // empty: nothing to check
        {"10", 10, 10, 7, false, "Major diameter", 3886},  // equal major and minor
        {"10", 10, 8, 8, false, nullptr, 0},               // tap drill = minor
        {"10", 10, 8, 8.1, false, "Minor diameter", 3937}, // tap drill above minor
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.nom) + " " + std::to_string(c.major));
        ThreadCommand t(false);
        t.cmd.setConfirmationOff(c.off);
        t.nom.setValueAs(CI_Str(c.nom));
        ASSERT_TRUE(t.major.setValueAs(c.major));
        ASSERT_TRUE(t.minor.setValueAs(c.minor));
        ASSERT_TRUE(t.tap.setValueAs(c.tap));
        std::string label, message;
        // True when the sizes agree, with label and message left empty. Otherwise they name the
        // field at fault and the reason.
        EXPECT_EQ(confirm(label, message, &t.nom, &t.major, &t.minor), c.field == nullptr);
        EXPECT_EQ(label, c.field != nullptr ? c.field : "");
        EXPECT_EQ(message, c.field != nullptr ? msg(c.message) : "");
    }
    ThreadCommand t(false);
    std::string message;
    EXPECT_FALSE(t.nom.validate("abc", message));
    EXPECT_EQ(message, msg(3865));
    EXPECT_TRUE(t.nom.validate("#10", message));
    EXPECT_FALSE(t.nom.validate("1 / 2", message)) << "no blanks in a size";
}

// The major diameter typed proposes the size in the field's units.
TEST_F(ThreadSizeFields, AMajorDiameterTypedProposesTheNominalSize)
{
    ThreadCommand mm(true);
    std::string message;
    ASSERT_TRUE(mm.major.setValueByUser("10", message)) << message;
    CI_Str size;
    mm.nom.getValueAs(size);
    EXPECT_EQ(size.str(), "M10");
    // Neither "nan" nor "0" is taken, and the check after them shows that the earlier 10 is still
    // there.
    EXPECT_FALSE(mm.major.setValueByUser("nan", message));
    EXPECT_FALSE(mm.major.setValueByUser("0", message));
    EXPECT_DOUBLE_EQ(mm.major.value(), 10);
    ThreadCommand inch(false);
    ASSERT_TRUE(inch.major.setValueByUser("0.5", message));
    inch.nom.getValueAs(size);
    EXPECT_EQ(size.str(), "1/2");
    inch.cmd.setConfirmationOff(true);
    // The diameter itself is accepted; only the proposal is left out, so the size still reads 1/2
    // from before.
    ASSERT_TRUE(inch.major.setValueByUser("0.25", message));
    inch.nom.getValueAs(size);
    EXPECT_EQ(size.str(), "1/2") << "confirmation off: no size proposed";
}

TEST_F(ThreadSizeFields, ThePitchFieldReadsAndChecksInItsUnits)
{
    ThreadCommand inch(false);
    std::string message;
    EXPECT_FALSE(inch.pitch.validate("600 UNC", message));
    EXPECT_EQ(message, msg(3942));
    EXPECT_TRUE(inch.pitch.validate("13 UNC", message));
    // An empty pitch is allowed, so the field can be left blank.
    EXPECT_TRUE(inch.pitch.validate("", message));
    EXPECT_FALSE(inch.pitch.validate("13 ABCDEFGHIJKLMNOPQRST", message)) << "longer than the field";
    ASSERT_TRUE(inch.pitch.setValueAs(CI_Str("13 UNC")));
    double v = 0;
    inch.pitch.getValueAs(v);
    EXPECT_DOUBLE_EQ(v, 13);
    EXPECT_EQ(inch.pitch.series(), "UNC");
    // Set as a number, the inch field takes the pitch as a length: 1/16 inch shows as the count
    // 16. Set as text, as above, the number read back is the count itself.
    ASSERT_TRUE(inch.pitch.setValueAs(1.0 / 16));
    CI_Str text;
    inch.pitch.getValueAs(text);
    EXPECT_EQ(text.str(), "16");
    // Zero and NaN are refused and the stored 1/16 stays.
    EXPECT_FALSE(inch.pitch.setValueAs(0.0));
    EXPECT_FALSE(inch.pitch.setValueAs(std::nan("")));
    inch.pitch.getValueAs(v);
    EXPECT_DOUBLE_EQ(v, 1.0 / 16);

    ThreadCommand mm(true);
    for (const char* bad : {"0", "150", "-1"}) {
        EXPECT_FALSE(mm.pitch.validate(bad, message)) << bad;
        EXPECT_EQ(message, msg(3941)) << bad;
    }
    EXPECT_TRUE(mm.pitch.validate("1.5", message));
    ASSERT_TRUE(mm.pitch.setValueAs(CI_Str("1.5")));
    mm.pitch.getValueAs(v);
    EXPECT_DOUBLE_EQ(v, 1.5);
    ASSERT_TRUE(mm.pitch.setValueAs(1.25));
    mm.pitch.getValueAs(text);
    // Compared as a number, so the way the text is written does not matter.
    EXPECT_DOUBLE_EQ(std::stod(text.str()), 1.25);
}

// Inches to millimetres: the named lengths times 25.4, the size proposed again; leaving
// the field again converts nothing more; and back.
TEST_F(ThreadSizeFields, AUnitsSwitchConvertsTheLengthFields)
{
    ThreadCommand t(false);
    // 10 / 25.4 = 0.3937 inches, chosen so that the switch gives exactly 10 and the size M10 can
    // be found.
    ASSERT_TRUE(t.major.setValueAs(10.0 / 25.4));
    ASSERT_TRUE(t.depth.setValueAs(1.0));
    t.units.setValueAs(1);
    // Choosing the unit converts nothing by itself; the lengths change when the field is left.
    // Leaving it again with the same unit must not multiply by 25.4 a second time.
    t.units.goingToNextCB();
    EXPECT_NEAR(t.major.value(), 10.0, 1e-9);
    EXPECT_NEAR(t.depth.value(), 25.4, 1e-9);
    EXPECT_NEAR(t.tap.value(), 0.4, 1e-12) << "not a converted field";
    CI_Str size;
    t.nom.getValueAs(size);
    EXPECT_EQ(size.str(), "M10");
    t.units.goingToNextCB();
    EXPECT_NEAR(t.depth.value(), 25.4, 1e-9) << "converted once";
    t.units.setValueAs(0);
    t.units.goingToNextCB();
    EXPECT_NEAR(t.depth.value(), 1.0, 1e-9);
    // Only 0 and 1 are units here, so 2 is refused.
    EXPECT_FALSE(t.units.setValueAs(2));
}

TEST_F(ThreadSizeFields, TheFitClassesFollowUnitsAndThreadType)
{
    auto labels = [](const CI_ListEx& list) {
        std::string out;
        for (const CI_Member* m : list.members())
            out += (out.empty() ? "" : ",") + m->label();
        return out;
    };
    ThreadCommand mm(true);
    CIClassList external("class", "Class", "5g", "units");
    // The type has to be set before the field is entered, since the list is filled there. The
    // second list below sets none and gets the internal classes.
    external.setThreadType(Standard::kExternal);
    mm.cmd.add(&external);
    EXPECT_EQ(external.enterFieldCB(), 1);
    EXPECT_EQ(labels(external), "6g,4g6g,Custom");
    CI_Str value;
    external.getValueAs(value);
    EXPECT_EQ(value.str(), "5g") << "a class of no label: Custom with the text";
    // The Custom entry leads on to a field of its own, which holds the free text.
    EXPECT_EQ(external.members().back()->next(), &external.customClass());
    EXPECT_TRUE(external.setValueAs(CI_Str("4g6g")));
    external.getValueAs(value);
    EXPECT_EQ(value.str(), "4g6g");

    ThreadCommand inch(false);
    CIClassList internal("class", "Class", "2B", "units");
    inch.cmd.add(&internal);
    internal.enterFieldCB();
    EXPECT_EQ(labels(internal), "3B,2B,1B,Custom");
    internal.getValueAs(value);
    EXPECT_EQ(value.str(), "2B");
    // Units switched to millimetres: the inch classes go, 6H comes.
    inch.units.setValueAs(1);
    // The list is built again each time the field is entered, from the units as they are then. 2B
    // has no metric label, so it moves to Custom and the user's value is not lost.
    internal.enterFieldCB();
    EXPECT_EQ(labels(internal), "6H,Custom");
    internal.getValueAs(value);
    EXPECT_EQ(value.str(), "2B") << "the default class as custom text";
}
