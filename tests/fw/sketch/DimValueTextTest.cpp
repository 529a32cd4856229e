// A dimension's value text in each of the drawing's unit formats: shown as a
// prompt's default, and a typed text rewritten to the decimal value it names.
#include "sketch/commands/FwDimValueText.h"

#include <tsrn/TsRnSysVars.h>

#include <gtest/gtest.h>

#include <limits>
#include <string>

namespace {

// Sets the drawing's unit variables for one test and puts the defaults back.
struct Units {
    Units(int lunits, int aunits, int luprec = 4, int auprec = 4)
    {
        set("LUNITS", lunits);
        set("AUNITS", aunits);
        set("LUPREC", luprec);
        set("AUPREC", auprec);
    }
    ~Units()
    {
        set("LUNITS", 2);
        set("AUNITS", 0);
        set("LUPREC", 4);
        set("AUPREC", 0);
    }
    static void set(const char* name, int v) { TsRnSysVars::instance().setInternal(name, TsRnVarValue::ofShort(v)); }
};

TEST(DimValueText, ALengthIsShownInEachLinearUnitAndReadBack)
{
    struct Case {
        int lunits;
        const char* shown;
    } const cases[] = {
        {1, "5.0250E+01"}, {2, "50.2500"}, {3, "4'-2.2500\""}, {4, "4'-2 1/4\""}, {5, "50 1/4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.lunits);
        Units u(c.lunits, 0);
        EXPECT_EQ(formatDimensionValue(50.25, true, false), c.shown);
        // the parameter's own text is decimal whatever the units
        EXPECT_EQ(formatDimensionValue(50.25, false, false), "50.25");
        EXPECT_EQ(formatDimensionValue(1.0 / 3, false, false), "0.33333333");
        EXPECT_EQ(distanceTextToDecimal(c.shown), c.lunits == 2 ? "50.2500" : "50.25");
    }
}

TEST(DimValueText, AnAngleIsShownInEachAngularUnitAndReadBack)
{
    struct Case {
        int aunits;
        const char* shown;
        const char* degrees;
    } const cases[] = {
        {0, "45.5000", "45.5000"},   {1, "45d30'0\"", "45.5"},  {2, "50.5556g", "45.50004"},
        {3, "0.7941r", "45.49857851"}, {4, "45d30'0\"", "45.5"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.aunits);
        Units u(2, c.aunits);
        EXPECT_EQ(formatDimensionValue(45.5, true, true), c.shown);
        EXPECT_EQ(formatDimensionValue(45.5, false, true), "45.5");
        EXPECT_EQ(angleTextToDegrees(c.shown), c.degrees);
    }
}

TEST(DimValueText, TypedTextsInTheDrawingUnits)
{
    struct Case {
        int lunits, aunits;
        const char* typed;
        bool angle;
        const char* expected;
    } const cases[] = {
        {4, 0, "4'2\"", false, "50"},
        {4, 0, "1'-2\"", false, "14"},
        {4, 0, "12.5", false, "12.5"},
        // not rounded to the shown precision (LUPREC 4)
        {4, 0, "1.23456789", false, "1.23456789"},
        {2, 0, "4'2\"", false, "4'2\""},  // decimal units: the parameter language judges it
        {4, 0, "d0*2", false, "d0*2"},
        {4, 0, "Hor", false, "Hor"},
        {4, 0, "nan", false, "nan"},
        {4, 0, "inf", false, "inf"},
        {4, 0, "1e300", false, "1e300"},  // too long for a decimal text: left for the range test
        {4, 0, "", false, ""},
        {2, 1, "30d15'", true, "30.25"},
        {2, 3, "3.14159265358979", true, "180"},
        {2, 2, "100", true, "90"},
        {2, 4, "N45dE", true, "N45dE"},  // a bearing is a direction, no dimension's size
        {2, 1, "d1+5", true, "d1+5"},
        {2, 0, "30d15'", true, "30d15'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        Units u(c.lunits, c.aunits);
        EXPECT_EQ(c.angle ? angleTextToDegrees(c.typed) : distanceTextToDecimal(c.typed), c.expected);
    }
}

TEST(DimValueText, AValueThatCannotBeWrittenGivesNoText)
{
    Units u(4, 1);
    EXPECT_EQ(formatDimensionValue(1e300, true, false), "");
    EXPECT_EQ(formatDimensionValue(1e300, false, false), "");
    EXPECT_EQ(formatDimensionValue(1e300, true, true), "");
    EXPECT_EQ(formatDimensionValue(std::numeric_limits<double>::quiet_NaN(), false, false), "");
}

} // namespace
