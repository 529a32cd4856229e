// The expression language through the evaluation of texts: values, the first
// error's message, and texts written back after a rename or a replacement.
#include "ParamFixture.h"

#include "params/ParamStatus.h"
#include "params/TsFwExprTree.h"
#include "params/src/ExprContext.h"
#include "params/src/ExprParser.h"
#include "support/Matchers.h"

#include <tsrn/TsRnOutput.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

struct Case {
    const char* text;
    int status;
    double value;
    const char* message; // a part of what is printed; "" for nothing
};

const Case kCases[] = {
    // Precedence and grouping: * / % ^ share one level, from the left.
    {"2*3^2", 0, 36, ""},
    {"2^3^2", 0, 64, ""},
    {"2+3*4", 0, 14, ""},
    {"-2^2", 0, 4, ""},
    {"10-4-3", 0, 3, ""},
    {"8/2/2", 0, 2, ""},
    {"7%3", 0, 1, ""},
    // Numbers side by side add up; angle marks give degrees.
    {"1 2", 0, 3, ""},
    {"45d 30'", 0, 45.5, ""},
    {"10d30'36\"", 0, 10.51, ""},
    {"1.2.3", 0, 1.5, ""},
    {"2e", 0, 2, ""},
    {"1e2e3", 0, 100, ""},
    {"1.5e-3", 0, 0.0015, ""},
    {"5-3", 0, 2, ""},
    // Functions in degrees, constants, letter case.
    {"sin(30)", 0, 0.5, ""},
    {"atan(1)", 0, 45, ""},
    {"pi/2", 0, 90, ""},
    {"PI", 0, 180, ""},
    {"E", 0, 2.718281828459045, ""},
    {"mod(7,3)", 0, 1, ""},
    {"SQRT(16)+floor(2.5)+ceil(2.5)", 0, 9, ""},
    {"foo(2)+1", 0, 1, ""},
    {"= 3*2", 0, 6, ""},
    {"width = 3*2", 0, 6, ""},
    // Warnings clamp and go on.
    {"asin(2)", 0, 90, "asin() called with invalid value (2.0000).  Clamping value to (1.0000)"},
    {"log(0)", 0, -4, "log() called with invalid value"},
    // Evaluation errors.
    {"sqrt(-4)", 5004, 0, "sqrt() called with invalid value (-4.0000)."},
    {"1/0", 5004, 0, "Division by 0 attempted."},
    {"10^400", 5004, 0, "not a finite number"},
    {"1e400", 5005, 0, "not a finite number"},
    {"-(10^400)+1", 5004, 0, "not a finite number"},
    {"sqrt(-1)^0.5", 5004, 0, "sqrt() called"},
    // Parse errors.
    {"", 5005, 0, "Blank expression."},
    {"(1+2", 5005, 0, "Mismatched parentheses."},
    {"sin(1", 5005, 0, "Mismatched parentheses."},
    {"*2", 5005, 0, "Unexpected type in expression."},
    {"_a", 5005, 0, "Illegal character in expression."},
    {"a$", 5005, 0, "Illegal character in expression."},
    {"\\u+00e9", 5005, 0, "Illegal character in expression."},
    {"a + b = c", 5005, 0, "Illegal assignment attempted."},
    {"1+", 5005, 0, "Unexpected end of expression."},
    {"1 )", 5005, 0, "Unexpected end of expression."},
    {"nosuch*2", 5006, 0, ""},
};

TEST(Expression, TableOfTextsGivesValuesAndFirstMessages)
{
    ParamFixture f;
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.text);
        TsRnOutput::instance().clear();
        double v = -1;
        EXPECT_EQ(TsFwParam::evaluate(v, c.text, f.global()), c.status);
        if (c.status == 0) {
            EXPECT_NEAR(v, c.value, 1e-9);
        }
        const std::string out = TsRnOutput::instance().text();
        if (*c.message != 0) {
            EXPECT_TRUE(fwtest::contains(out, c.message));
        } else {
            EXPECT_TRUE(out.empty()) << out;
        }
    }
}

// Text -> tree -> text: the tree writes what a rename or a replacement writes
// back as the parameter's new text.
TEST(Expression, TheTreeWritesItsTextBackByTheWritingRules)
{
    struct RoundTrip {
        const char* in;
        const char* out;
    };
    const RoundTrip kTrips[] = {
        // no blank anywhere; numbers keep the text they were made with
        {"d1 * ( d2 + 3 )", "d1*(d2+3)"},
        {"1.50e-3+007", "1.50e-3+007"},
        {"45d 30'", "45d+30'"},
        // operators add no brackets; the kept bracket nodes do the grouping
        {"2*3^2-4/2%3", "2*3^2-4/2%3"},
        {"(2*3)^2", "(2*3)^2"},
        {"-d1+-(d2)", "-d1+-(d2)"},
        {"((d1))", "((d1))"},
        // calls: table name, arguments by ",", one bracket argument keeps one pair
        {"SIN(30)", "sin(30)"},
        {"sin((d2+d1))", "sin(d2+d1)"},
        {"cos(((d1)))", "cos((d1))"},
        {"mod((7),3)", "mod((7),3)"},
        {"atan(1)*tanh(d1)+ln(d2)-log(10)", "atan(1)*tanh(d1)+ln(d2)-log(10)"},
        // an assignment's left side is not part of the tree
        {"width = 3*2", "3*2"},
        // what the pattern schedules keep: counts, spacings and angles
        {"3", "3"},
        {"360/count", "360/count"},
        {"(len - 2*margin) / (cols-1)", "(len-2*margin)/(cols-1)"},
        {"floor(d4/20)+1", "floor(d4/20)+1"},
        // a name the table does not know keeps its text
        {"foo(2)+1", "foo(2)+1"},
    };
    ParamFixture f;
    // names of parameters not made here are kept as names
    const FwExpr::KeepUnknownNames keep;
    for (const RoundTrip& t : kTrips) {
        SCOPED_TRACE(t.in);
        FwExpr::state().errState = 0;
        TsFwExprTree* tree = FwExpr::parseExpression(t.in, false, nullptr);
        EXPECT_EQ(FwExpr::state().errState, 0);
        ASSERT_NE(tree, nullptr);
        EXPECT_EQ(tree->text(), t.out);
        tree->release();
    }
    FwExpr::state().errState = 0;
    // the routine names the first table entry it belongs to; none without one
    for (const char* name : {"cos", "sin", "tan", "acos", "asin", "atan", "sqrt", "floor", "ceil", "exp", "ln", "log",
                             "cosh", "sinh", "tanh", "mod"}) {
        const TsFwExprFunction* fn = lookupExprFunction(name);
        ASSERT_NE(fn, nullptr) << name;
        EXPECT_STREQ(TsFwExprTree::functionName(fn->fn), name);
    }
    EXPECT_EQ(TsFwExprTree::functionName(nullptr), nullptr);
}

TEST(Expression, TextsFromOutsideCannotExhaustTheParser)
{
    ParamFixture f;
    const std::string deep = std::string(300, '(') + "1" + std::string(300, ')');
    const std::string signs = std::string(300, '-') + "1";
    std::string longSum = "1";
    for (int i = 1; i < 2000; ++i)
        longSum += "+1";
    const std::pair<std::string, const char*> refused[] = {{deep, "nested too deeply"},
                                                           {signs, "nested too deeply"},
                                                           {longSum + std::string(100, ' ') + "+1", "too long"}};
    double v = 0;
    for (const auto& [text, message] : refused) {
        TsRnOutput::instance().clear();
        EXPECT_EQ(TsFwParam::evaluate(v, text, f.global()), 5005);
        EXPECT_TRUE(fwtest::contains(TsRnOutput::instance().text(), message));
    }
    EXPECT_EQ(TsFwParam::evaluate(v, std::string(150, '(') + "2" + std::string(150, ')'), f.global()), 0);
    EXPECT_DOUBLE_EQ(v, 2.0);
    EXPECT_EQ(TsFwParam::evaluate(v, longSum, f.global()), 0);
    EXPECT_DOUBLE_EQ(v, 2000.0);
}

TEST(Expression, OnlyTheFirstErrorIsPrinted)
{
    ParamFixture f;
    TsRnOutput::instance().clear();
    double v = 0;
    EXPECT_EQ(TsFwParam::evaluate(v, "1/0 + sqrt(-1)", f.global()), 5004);
    const std::string out = TsRnOutput::instance().text();
    EXPECT_TRUE(fwtest::contains(out, "Division by 0"));
    EXPECT_TRUE(fwtest::lacks(out, "sqrt()"));
    // The error state is cleared afterwards: the next evaluation reports again.
    TsRnOutput::instance().clear();
    EXPECT_EQ(TsFwParam::evaluate(v, "2/0", f.global()), 5004);
    EXPECT_TRUE(fwtest::contains(TsRnOutput::instance().text(), "Division by 0"));
}

TEST(Expression, ParametersHideConstantsAndResolveInAnyCase)
{
    ParamFixture f;
    ASSERT_EQ(f.make("pi", "3"), 0);
    ASSERT_EQ(f.make("Width", "10"), 0);
    double v = 0;
    EXPECT_EQ(TsFwParam::evaluate(v, "PI*WIDTH + width", f.global()), 0);
    EXPECT_DOUBLE_EQ(v, 40.0);
}

TEST(Expression, RewritesPrintTheTreeBack)
{
    ParamFixture f;
    ASSERT_EQ(f.make("d1", "1"), 0);
    ASSERT_EQ(f.make("d2", "4"), 0);
    ASSERT_EQ(f.make("p", "d1 * (d2 + 3)"), 0);
    ASSERT_EQ(f.make("q", "mod(d2,d1)"), 0);
    ASSERT_EQ(f.make("r", "D2"), 0);
    ASSERT_EQ(f.make("s", "sin((d2+d1))+45d 30'"), 0);
    ASSERT_EQ(f.rename("d2", "len"), 0);
    EXPECT_EQ(f.text("p"), "d1*(len+3)");
    EXPECT_EQ(f.text("q"), "mod(len,d1)");
    EXPECT_EQ(f.text("r"), "len");
    EXPECT_EQ(f.text("s"), "sin(len+d1)+45d+30'");
    // The users now depend on the renamed parameter and follow its edits.
    ASSERT_EQ(f.setText("len", "7"), 0);
    f.recompute("len");
    EXPECT_DOUBLE_EQ(f.value("p"), 10.0);
    EXPECT_DOUBLE_EQ(f.value("r"), 7.0);
}

TEST(Expression, ReplacingAParameterByItsExpression)
{
    ParamFixture f;
    ASSERT_EQ(f.make("t", "3"), 0);
    ASSERT_EQ(f.make("w", "2*t+1"), 0);
    ASSERT_EQ(f.make("h", "w/4"), 0);
    ASSERT_EQ(f.make("k", "w"), 0);
    for (const char* user : {"h", "k"}) {
        TsMeWriteAccess access(f.id(user));
        auto* p = TsFwParam::cast(access.object());
        ASSERT_NE(p, nullptr);
        EXPECT_EQ(p->replaceParamWithExpression(DbRef<TsFwParam>(f.id("w"))), 0);
    }
    EXPECT_EQ(f.text("h"), "(2*t+1)/4");
    EXPECT_EQ(f.text("k"), "(2*t+1)");
}

} // namespace
