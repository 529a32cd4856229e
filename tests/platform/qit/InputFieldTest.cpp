// The toolkit's value fields: what help each offers, the check of a text or value,
// and the texts of lengths and angles.
#include <qit/CI_Util.h>
#include <qit/InputField.h>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <numbers>
#include <string>

// The kind of assistant decides the variable bits and the EQuation keyword, the association bits
// alone decide the Assoc keyword, and a slash joins the two when both apply. kNoVariables still
// offers EQuation, so the keyword follows from the kind and not from the variables allowed.
TEST(InputField, HelpOfferedByKind)
{
    struct Case {
        InputField::EquaAsstType kind;
        CI_Bitfield assoc;
        unsigned vars;
        const char* keywords;
    };
    for (const Case& c : {
             Case{InputField::kNoAssistant, CI_Bitfield(), 0, ""},
             Case{InputField::kNoVariables, ASSOC_TYPE_LINEAR, ALLOW_VARS_NONE.bits(), "Assoc/EQuation"},
             Case{InputField::kLocal, CI_Bitfield(), ALLOW_VARS_LOCAL.bits(), "EQuation"},
             Case{InputField::kGlobal, ASSOC_TYPE_ANGULAR, ALLOW_VARS_GLOBAL.bits(), "Assoc/EQuation"},
             Case{InputField::kLocalAndGlobal, ASSOC_TYPE_LINEAR, (ALLOW_VARS_LOCAL | ALLOW_VARS_GLOBAL).bits(),
                  "Assoc/EQuation"},
             Case{InputField::kNoAssistant, ASSOC_TYPE_LINEAR, 0, "Assoc"},
         }) {
        InputField f("Value", c.kind, c.assoc);
        EXPECT_EQ(f.convertEquaAsstTypeToBitfield().bits(), c.vars) << c.keywords;
        EXPECT_EQ(f.assocToAndMeasureType().bits(), c.assoc.bits());
        EXPECT_EQ(f.keyWordPrompt(), c.keywords);
    }
}

TEST(InputField, ADistanceTakesFiniteValuesWithinItsLimits)
{
    CI_Distance depth("Depth", 0.5, 100);
    // The evaluator stands behind the field's own parsing: it refuses 10 and 1/2, yet both pass
    // below. For huge it reports success with an infinite value, so the field has to check the
    // result itself and cannot rely on the return value.
    depth.setEvaluator([](const std::string& text, double& v) {
        if (text == "d2")
            v = 10;
        else if (text == "huge")
            v = std::numeric_limits<double>::infinity();
        else
            return false;
        return true;
    });
    struct Case {
        std::string text;
        bool ok;
        const char* message;
    };
    // 1/2 comes to exactly 0.5 and passes, so the lower limit is inclusive, while 0.25 falls below
    // it. 1e308 is finite and gets the message about the range; nan and the infinite result of
    // huge are reported as no number at all.
    for (const Case& c : {Case{"10", true, ""}, Case{"1/2", true, ""}, Case{"d2", true, ""},
                          Case{"0.25", false, "The value must be a number from 0.5 to 100."},
                          Case{"1e308", false, "The value must be a number from 0.5 to 100."},
                          Case{"nan", false, "\"nan\" is not a number, nor an expression of known parameters."},
                          Case{"huge", false, "\"huge\" is not a number, nor an expression of known parameters."},
                          Case{"nosuch", false, "\"nosuch\" is not a number, nor an expression of known parameters."},
                          Case{"", false, "A value is required."}}) {
        SCOPED_TRACE(c.text);
        std::string why;
        EXPECT_EQ(depth.validate(c.text, why), c.ok);
        EXPECT_EQ(why, c.message);
    }
    std::string why;
    // NaN compares false with both limits, so a check written only as below the minimum or above
    // the maximum would let it through. The value 100.0 shows that the upper limit is inclusive
    // too.
    EXPECT_FALSE(depth.validate(std::nan(""), why));
    EXPECT_FALSE(depth.validate(-std::numeric_limits<double>::infinity(), why));
    EXPECT_TRUE(depth.validate(100.0, why));
}

TEST(InputField, TextsOfLengthsAndAngles)
{
    std::string out = "old";
    EXPECT_TRUE(CI_Util::convertDoubleToString(10, out, 2, 0, 4, 0));
    EXPECT_EQ(out, "10.0000");
    // A quarter turn is 90 degrees. A precision of -1 gives four decimals here, an explicit 2
    // gives two.
    EXPECT_TRUE(CI_Util::ConvertRadiansToString(std::numbers::pi / 2, out, -1, 0));
    EXPECT_EQ(out, "90.0000");
    EXPECT_TRUE(CI_Util::ConvertRadiansToString(std::numbers::pi / 4, out, 2, 0));
    EXPECT_EQ(out, "45.00");
    for (double bad : {std::nan(""), std::numeric_limits<double>::infinity()}) {
        // The text is filled again for each bad value, so an empty result proves that the failed
        // conversion cleared it and no stale length can be shown.
        out = "old";
        EXPECT_FALSE(CI_Util::convertDoubleToString(bad, out, 2, 0, 4, 0));
        EXPECT_TRUE(out.empty());
        EXPECT_FALSE(CI_Util::ConvertRadiansToString(bad, out, -1, 0));
    }
}
