// System variables: defaults, types, ranges, read-only, module providers, reactors and
// the bare-name command; the host's utility calls.
#include "HostTestUtil.h"

#include <numbers>
#include <tsrn/TsEditorReactor.h>
#include <tsrn/TsRnCommandRunner.h>
#include <tsrn/TsRnSysVars.h>
#include <tsrn/TsUtil.h>
#include <tsrn/TsUtilAngleSize.h>

#include <cstring>
#include <map>

using SysVars = HostTest;

namespace {
// Reads an integer variable of either width. An unknown name is recorded as a failure, but the
// test goes on.
int getInt(const char* name)
{
    resbuf rb{};
    EXPECT_EQ(tsedGetVar(name, &rb), TSRT_NORM) << name;
    return rb.restype == TSRT_SHORT ? rb.resval.rint : rb.resval.rlong;
}

// Notes the notifications in the order they arrive. The ok flag is not kept, so a "changed" event
// does not tell whether the change succeeded.
class VarWatch : public TsEditorReactor {
public:
    std::vector<std::string> events;
    void sysVarWillChange(const char* n) override { events.push_back(std::string("will ") + n); }
    void sysVarChanged(const char* n, bool ok) override { events.push_back(std::string("changed ") + n); }
};

// A module's own variables, held in a map.
class KvVars : public TsRnSysVarProvider {
public:
    std::map<std::string, int> vars{{"KVCONDSPSZ", 5}};
    // The map compares names exactly, yet the test asks for "kvcondspsz" and gets its value: the
    // host passes the name on in upper case.
    bool hasVar(const char* n) const override { return vars.count(n) != 0; }
    int getVar(const char* n, resbuf* rb) const override
    {
        rb->restype = TSRT_SHORT;
        // at() throws for a name the map lacks, so getVar relies on being asked only for names
        // hasVar accepts.
        rb->resval.rint = static_cast<short>(vars.at(n));
        return TSRT_NORM;
    }
    int setVar(const char* n, const resbuf* rb) override
    {
        // The provider checks type and range itself, and a refused value leaves the map as it was.
        // Zero and negative numbers are refused.
        if (rb->restype != TSRT_SHORT || rb->resval.rint < 1)
            return TSRT_ERROR;
        vars[n] = rb->resval.rint;
        return TSRT_NORM;
    }
};
} // namespace

TEST_F(SysVars, DefaultsTypesRangesAndReadOnly)
{
    struct Default {
        const char* name;
        int value;
    };
    // Only the first row names its type. That fixes the element type of the list, and the bare
    // braces after it convert to it.
    for (const Default& d : {Default{"EXPERT", 0}, {"CMDDIA", 1}, {"TILEMODE", 1}, {"CVPORT", 2}, {"MEASUREMENT", 0},
                             {"OSMODE", 0}, {"PICKBOX", 3}, {"UNDOCTL", 5}, {"DISPSILH", 0}, {"DWGTITLED", 0}})
        EXPECT_EQ(getInt(d.name), d.value) << d.name;
    resbuf rb{};
    EXPECT_EQ(tsedGetVar("ucsxdir", &rb), TSRT_NORM);   // names ignore case
    EXPECT_EQ(rb.restype, TSRT_3DPOINT);
    EXPECT_EQ(rb.resval.rpoint[0], 1.0);
    EXPECT_EQ(tsedGetVar("NOSUCHVAR", &rb), TSRT_ERROR);

    resbuf v{};
    v.restype = TSRT_SHORT;
    v.resval.rint = 5;
    // 5 is the highest value EXPERT takes. The 6 tried next is refused, and the 5 must still be
    // there afterwards.
    EXPECT_EQ(tsedSetVar("EXPERT", &v), TSRT_NORM);
    EXPECT_EQ(getInt("EXPERT"), 5);
    v.resval.rint = 6;
    EXPECT_EQ(tsedSetVar("EXPERT", &v), TSRT_ERROR);   // out of range
    EXPECT_EQ(getInt("EXPERT"), 5);
    EXPECT_EQ(tsedSetVar("UNDOCTL", &v), TSRT_ERROR);  // read-only
    v.restype = TSRT_STR;
    // resbuf holds a plain char*, so the literal needs a cast. It must never be freed, which is
    // why v is not handed to tsutRelRb.
    v.resval.rstring = const_cast<char*>("x");
    EXPECT_EQ(tsedSetVar("CMDDIA", &v), TSRT_ERROR);   // wrong type
    v.restype = TSRT_REAL;
    v.resval.rreal = 2.5;
    EXPECT_EQ(tsedSetVar("HPSCALE", &v), TSRT_NORM);
    v.restype = TSRT_STR;
    v.resval.rstring = const_cast<char*>("ANSI37");
    EXPECT_EQ(tsedSetVar("HPNAME", &v), TSRT_NORM);
    tsedGetVar("HPNAME", &rb);
    EXPECT_STREQ(rb.resval.rstring, "ANSI37");
    // A string value read by tsedGetVar belongs to the caller, who releases it with free.
    std::free(rb.resval.rstring);
}

TEST_F(SysVars, ReactorsSeeChangesAndProvidersAddModuleVariables)
{
    VarWatch watch;
    // The editor is given the address of a local object, so the reactor has to be removed before
    // the test returns.
    TsEditor::instance().addReactor(&watch);
    resbuf v{};
    v.restype = TSRT_SHORT;
    // CMDDIA starts at 1, so the first call is a real change to 0 and the second one sets what is
    // already there.
    v.resval.rint = 0;
    tsedSetVar("CMDDIA", &v);
    tsedSetVar("CMDDIA", &v);   // same value: no notification
    TsEditor::instance().removeReactor(&watch);
    EXPECT_EQ(watch.events, (std::vector<std::string>{"will CMDDIA", "changed CMDDIA"}));

    KvVars kv;
    TsRnSysVars::instance().addProvider(&kv);
    EXPECT_EQ(getInt("kvcondspsz"), 5);
    v.resval.rint = 9;
    EXPECT_EQ(tsedSetVar("KVCONDSPSZ", &v), TSRT_NORM);
    EXPECT_EQ(kv.vars["KVCONDSPSZ"], 9);
    // Typed at the command line like a host variable.
    answers("KVCONDSPSZ 12\n");
    TsRnInputItem item;
    // Takes the variable's name as the command and leaves 12 in the input as the answer to its
    // prompt.
    TsRnInput::instance().next(item);
    EXPECT_EQ(TsRnCommandRunner::run(item.text), TsRnCommandRunner::kEnded);
    EXPECT_EQ(kv.vars["KVCONDSPSZ"], 12);
    // kv is local too, and has to be taken out before it is destroyed. After that its variable is
    // unknown to the host again.
    TsRnSysVars::instance().removeProvider(&kv);
    EXPECT_EQ(tsedGetVar("KVCONDSPSZ", &v), TSRT_ERROR);
}

TEST_F(SysVars, BareNameCommandShowsValueEnterKeepsItBadValueFails)
{
    // Each run takes one answer, in this order: Enter keeps 1, 0 is stored, and abc fails and
    // leaves the 0. DWGTITLED prompts for nothing and so needs no fourth answer.
    answers("\"\"\n0\nabc\n");
    EXPECT_EQ(TsRnCommandRunner::run("CMDDIA"), TsRnCommandRunner::kEnded);
    EXPECT_NE(output().find("New value for CMDDIA <1>: "), std::string::npos);
    EXPECT_EQ(getInt("CMDDIA"), 1);
    EXPECT_EQ(TsRnCommandRunner::run("cmddia"), TsRnCommandRunner::kEnded);
    EXPECT_EQ(getInt("CMDDIA"), 0);
    std::string why;
    EXPECT_EQ(TsRnCommandRunner::run("CMDDIA", &why), TsRnCommandRunner::kFailed);
    EXPECT_EQ(getInt("CMDDIA"), 0);
    EXPECT_EQ(TsRnCommandRunner::run("DWGTITLED"), TsRnCommandRunner::kEnded);   // read-only: shown only
    EXPECT_NE(output().find("DWGTITLED = 0 (read only)"), std::string::npos);
}

TEST(Units, NumbersAndAnglesToAndFromText)
{
    // These tests do not use the HostTest fixture, so they start and reset the host themselves.
    tsrnInitialize();
    tsrnReset();
    char s[64];
    struct R {
        double v;
        int unit, prec;
        const char* text;
    };
    // In feet and inches 30.5 is 2 feet and 6.5 inches. For fractions the precision is a power of
    // two: 3 means eighths, so 2.375 is 2 3/8, and with 4 the 8/16 is reduced to 1/2.
    for (const R& r : {R{1.5, 2, 4, "1.5000"}, R{1234.5, 1, 2, "1.23E+03"}, R{30.5, 4, 2, "2'-6 1/2\""},
                       R{30.5, 3, 1, "2'-6.5\""}, R{2.375, 5, 3, "2 3/8"}, R{-0.5, 5, 4, "-1/2"}}) {
        EXPECT_EQ(tsutRToS(r.v, r.unit, r.prec, s), TSRT_NORM);
        EXPECT_STREQ(s, r.text);
    }
    double d;
    // Unit 2 is decimal, yet feet and fractions are read as well. 2'6" is 2 * 12 + 6 = 30 with or
    // without the hyphen, and in 1-1/2 the hyphen joins the whole number to its fraction.
    for (const auto& [text, value] : std::vector<std::pair<const char*, double>>{
             {"2.5", 2.5}, {"1/4", 0.25}, {"1-1/2", 1.5}, {"2'6\"", 30}, {"2'-6\"", 30}, {"3'", 36}, {"1e2", 100}}) {
        EXPECT_EQ(tsutDistof(text, 2, &d), TSRT_NORM) << text;
        EXPECT_DOUBLE_EQ(d, value) << text;
    }
    // "nan" is in the list because the C library's strtod accepts it as a number, and 1/0 because
    // it has the form of a fraction but no value.
    for (const char* bad : {"", "x", "1/0", "1/", "2'x", "nan"})
        EXPECT_EQ(tsutDistof(bad, 2, &d), TSRT_ERROR) << bad;
    EXPECT_EQ(tsutAngToS(std::numbers::pi / 2, 0, 0, s), TSRT_NORM);
    EXPECT_STREQ(s, "90");
    EXPECT_EQ(tsutAngToS(std::numbers::pi, 3, 4, s), TSRT_NORM);
    EXPECT_STREQ(s, "3.1416r");
    // A negative angle is first turned into the full circle: -90 degrees becomes 270, which is 300
    // grads.
    EXPECT_EQ(tsutAngToS(-std::numbers::pi / 2, 2, 0, s), TSRT_NORM);
    EXPECT_STREQ(s, "300g");
    EXPECT_EQ(tsutAngToF("45d30'", 0, &d), TSRT_NORM);
    EXPECT_NEAR(d, 45.5 * std::numbers::pi / 180, 1e-12);
    EXPECT_EQ(tsutAngToF("oops", 0, &d), TSRT_ERROR);
}

// A number whose text would not fit the caller's 64 bytes is refused, never cut off;
// feet and fractions refuse what they cannot count.
TEST(Units, TooLongANumberIsRefused)
{
    tsrnInitialize();
    tsrnReset();
    char s[64];
    for (int unit : {2, 3, 4, 5})
        EXPECT_EQ(tsutRToS(1e300, unit, 4, s), TSRT_ERROR) << unit;
    // Scientific form stays short however large the number is, while the decimal form of 1e300
    // needs 301 digits before the point.
    EXPECT_EQ(tsutRToS(1e300, 1, 4, s), TSRT_NORM);
    EXPECT_EQ(tsdbAngToS(1e300, 0, 4, s), TSRT_ERROR);
    EXPECT_EQ(tsdbAngToS(1e300, 1, 4, s), TSRT_ERROR);
}

// Surveyor's units write directions as bearings and read them in any unit; an
// angle's size (a dimension's) is written in degrees, minutes and seconds.
TEST(Units, SurveyorsBearingsAndAngleSizes)
{
    tsrnInitialize();
    tsrnReset();
    char s[64];
    constexpr double deg = std::numbers::pi / 180;
    struct B {
        double angle;
        const char* text;
    };
    // A bearing starts at north or south and turns towards east or west. 135 degrees lies 45 past
    // north, so N45dW; 300 lies 30 past south at 270, so S30dE. The four main directions shrink to
    // one letter.
    for (const B& b : {B{45 * deg, "N45dE"}, B{135 * deg, "N45dW"}, B{225 * deg, "S45dW"}, B{300 * deg, "S30dE"},
                       B{90 * deg, "N"}, B{0, "E"}, B{180 * deg, "W"}}) {
        EXPECT_EQ(tsutAngToS(b.angle, 4, 0, s), TSRT_NORM);
        EXPECT_STREQ(s, b.text);
        // Starts at a value that no row expects, so that a call which leaves it unset cannot pass,
        // not even for "E", whose angle is 0.
        double back = -1;
        EXPECT_EQ(tsutAngToF(b.text, 4, &back), TSRT_NORM) << b.text;
        EXPECT_NEAR(back, b.angle, 1e-12) << b.text;
    }
    double d;
    // The bearing is read although unit 0 is degrees: 30.5 degrees from north towards east is 90 -
    // 30.5 = 59.5.
    EXPECT_EQ(tsutAngToF("N30d30'E", 0, &d), TSRT_NORM);
    EXPECT_NEAR(d, 59.5 * deg, 1e-12);
    // A bearing turns at most 90 degrees from its first letter, and that letter must be N or S.
    EXPECT_EQ(tsutAngToF("N95dE", 4, &d), TSRT_ERROR);
    EXPECT_EQ(tsutAngToF("X45dE", 4, &d), TSRT_ERROR);
    // sizes: no bearing, no turn into 0 to 360, no ANGBASE
    TsRnSysVars::instance().setInternal("ANGBASE", TsRnVarValue::ofReal(90 * deg));
    EXPECT_EQ(tsdbAngToS(45 * deg, 4, 4, s), TSRT_NORM);
    EXPECT_STREQ(s, "45d0'0\"");
    // 400 degrees stays 400. As a direction it would have been turned back to 40.
    EXPECT_EQ(tsdbAngToS(400 * deg, 0, 0, s), TSRT_NORM);
    EXPECT_STREQ(s, "400");
    EXPECT_EQ(tsdbAngToF("45d0'0\"", 4, &d), TSRT_NORM);
    EXPECT_NEAR(d, 45 * deg, 1e-12);
    // Sizes have no direction, so the bearing that tsutAngToF reads is refused here.
    EXPECT_EQ(tsdbAngToF("N45dE", 4, &d), TSRT_ERROR);
    EXPECT_EQ(tsdbAngToF("1.5", 3, &d), TSRT_NORM);
    EXPECT_DOUBLE_EQ(d, 1.5);
    // The variables are shared by the whole process, so the base angle is put back to 0 for the
    // tests that follow.
    TsRnSysVars::instance().setInternal("ANGBASE", TsRnVarValue::ofReal(0));
}

TEST(Wildcards, PatternsOfTheHostMatch)
{
    struct W {
        const char* s;
        const char* p;
        bool ic, match;
    };
    // The rows show * for any run, ? for one character, @ for a letter, # for a digit, [~ for a
    // set left out, a comma between alternatives, a backquote before a literal character and a
    // leading ~ for the opposite. An unclosed bracket matches nothing.
    for (const W& w : {W{"CONTINUOUS", "CONT*", false, true}, W{"continuous", "CONT*", true, true},
                       W{"continuous", "CONT*", false, false}, W{"HIDDEN", "CONT*,HID*", false, true},
                       W{"A1", "@#", false, true}, W{"AB", "[A-C]?", false, true}, W{"DB", "[~A-C]?", false, true},
                       W{"A*B", "A`*B", false, true}, W{"AxB", "A`*B", false, false}, W{"X", "~X", false, false},
                       W{"Y", "~X", false, true}, W{"AB", "[AB", false, false}})
        EXPECT_EQ(tsutWcMatchEx(w.s, w.p, w.ic) == TSRT_NORM, w.match) << w.s << " " << w.p;
}

TEST(ResultLists, BuiltByKindAndRefusedOnAnUnknownType)
{
    const double pt[3] = {1, 2, 3};
    // Types and values alternate up to the closing 0, and each type decides how its value is read
    // from the argument list: 62 takes an int, 1040 a double. A value of another C++ type would be
    // read wrongly.
    resbuf* rb = tsutBuildList(TSRT_STR, "a", 62, 7, TSRT_POINT, pt, 1040, 2.5, 0);
    ASSERT_NE(rb, nullptr);
    EXPECT_STREQ(rb->resval.rstring, "a");
    EXPECT_EQ(rb->rbnext->resval.rint, 7);
    EXPECT_EQ(rb->rbnext->rbnext->resval.rpoint[2], 0.0);   // a 2D point has no height
    EXPECT_EQ(rb->rbnext->rbnext->rbnext->resval.rreal, 2.5);
    tsutRelRb(rb);
    // The value of an unknown type has no known size: nothing after it can be read.
    EXPECT_EQ(tsutBuildList(TSRT_STR, "a", 4242, 1.0, TSRT_STR, "b", 0), nullptr);
}
