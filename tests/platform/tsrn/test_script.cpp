// Script functions: definition, codes, arguments, return values, queued expressions and
// the reader's errors.
#include "HostTestUtil.h"

#include <tsrn/TsRnScript.h>
#include <tsrn/TsUtil.h>

using Script = HostTest;

namespace {
// Sums its numeric arguments; a string argument makes it fail.
int sumFn()
{
    resbuf* args = tsedGetArgs();
    double sum = 0;
    // A string argument only records the failure. The loop still runs to its end, so the argument
    // list is released once, on the failing path as well as the good one.
    int rc = TSRT_NORM;
    for (resbuf* a = args; a; a = a->rbnext) {
        if (a->restype == TSRT_SHORT)
            sum += a->resval.rint;
        else if (a->restype == TSRT_REAL)
            sum += a->resval.rreal;
        else if (a->restype == TSRT_STR)
            rc = TSRT_ERROR;
    }
    tsutRelRb(args);
    // A value is returned only on success. On failure the code alone goes back, and the evaluator
    // turns it into "function fw_sum failed".
    if (rc == TSRT_NORM)
        tsedRetReal(sum);
    return rc;
}

// Holds the last call only: each echo overwrites it, which lets the queue test tell how far a run
// got.
std::string gSeen;
int echoFn()
{
    resbuf* args = tsedGetArgs();
    // The function code is read during the call because tsedGetFunCode answers TSRT_ERROR outside
    // one. With code 3, (echo 2) leaves "3:2".
    gSeen = std::to_string(tsedGetFunCode()) + ":" + TsRnScript::toText(args);
    tsutRelRb(args);
    tsedRetVoid();
    return TSRT_NORM;
}
} // namespace

TEST_F(Script, DefinedFunctionsGetTheirCodeArgumentsAndReturnValues)
{
    // Two steps join a name to a function: tsedDefun ties the name to a code, and tsedRegFunc ties
    // that code to the C++ function.
    ASSERT_EQ(tsedDefun("fw_sum", 1000), TSRT_NORM);
    ASSERT_EQ(tsedRegFunc(sumFn, 1000), TSRT_NORM);
    ASSERT_EQ(tsedDefun("echo", 3), TSRT_NORM);
    ASSERT_EQ(tsedRegFunc(echoFn, 3), TSRT_NORM);
    EXPECT_EQ(tsedSetFunHelp("FW_SUM", "help.chm", "FW_SUM", 0), TSRT_NORM);
    EXPECT_EQ(TsRnScript::help("fw_sum"), "FW_SUM");
    EXPECT_EQ(tsedSetFunHelp("undefined", "h", "t", 0), TSRT_ERROR);

    // The inner call returns 7 as a real, which the outer one adds to 1 and 2.5. The two spellings
    // show that case is ignored.
    EXPECT_EQ(eval("(FW_SUM 1 2.5 (fw_sum 3 4))"), "10.5");
    EXPECT_EQ(eval("(echo \"a \\\"q\\\"\" '(1 (2 3)) nil T -7)"), "");
    // The reader takes the escapes away and toText does not put them back, so the inner quotes
    // stand bare.
    EXPECT_EQ(gSeen, "3:\"a \"q\"\" (1 (2 3)) nil T -7");
    EXPECT_EQ(eval("(fw_sum \"x\")"), "error: function fw_sum failed");
    EXPECT_EQ(tsedGetFunCode(), TSRT_ERROR);   // outside a call

    EXPECT_EQ(tsedUndef("echo", 4), TSRT_ERROR);   // wrong code
    EXPECT_EQ(tsedUndef("echo", 3), TSRT_NORM);
    EXPECT_EQ(eval("(echo 1)"), "error: no function definition: echo");
}

TEST_F(Script, BuiltinsAndReaderErrors)
{
    EXPECT_EQ(eval("(setvar \"PICKBOX\" 7)"), "7");
    EXPECT_EQ(eval("(getvar \"pickbox\")"), "7");
    EXPECT_EQ(eval("(getvar \"nosuch\")"), "nil");
    // rfind with position 0 matches at the start only, so the text must begin with the error.
    EXPECT_EQ(eval("(setvar \"PICKBOX\" \"x\")").rfind("error: setvar", 0), 0u);
    EXPECT_EQ(eval("(list 1 \"two\" (list 3.5))"), "(1 \"two\" (3.5))");
    EXPECT_EQ(eval("(princ \"hi\")"), "\"hi\"");
    EXPECT_NE(output().find("hi"), std::string::npos);
    for (const char* bad : {"(", "(foo", "(1 2)", ")", "(getvar \"x\") extra", "(\"str\")", "(getvar \"unterminated)"})
        EXPECT_EQ(eval(bad).rfind("error: ", 0), 0u) << bad;
    // Each quote mark nests the expression one level deeper. The reader has to refuse by depth, as
    // recursing 100000 levels could exhaust the stack.
    const std::string deep = "(list " + std::string(100000, '\'') + "1)";
    EXPECT_EQ(eval(deep), "error: malformed expression: expression nested too deep");
}

TEST_F(Script, QueuedExpressionsRunInOrderSkipUndefinedFunctionsAndStopAtOtherFailures)
{
    tsedDefun("echo", 3);
    tsedRegFunc(echoFn, 3);
    tds_queueexpr("(echo 1)");
    tds_queueexpr("(nosuch)"); // reported, and the queue goes on
    tds_queueexpr("(echo 2)");
    tds_queueexpr("(setvar)");
    tds_queueexpr("(echo 3)");
    EXPECT_TRUE(TsRnScript::hasQueued());
    std::string why;
    // The run passes over the undefined function, reaches (echo 2) and stops at (setvar), so gSeen
    // is "3:2" and (echo 3) is still queued.
    EXPECT_FALSE(TsRnScript::runQueued(&why));
    EXPECT_EQ(gSeen, "3:2");
    EXPECT_NE(output().find("; error: no function definition: nosuch"), std::string::npos) << output();
    EXPECT_NE(why.find("(setvar)"), std::string::npos);
    // The failed (setvar) has left the queue; otherwise this run would stop at it again.
    EXPECT_TRUE(TsRnScript::runQueued());   // the rest runs next time
    EXPECT_EQ(gSeen, "3:3");
    tds_queueexpr("");
    EXPECT_FALSE(TsRnScript::hasQueued());
}

#include <random>

TEST_F(Script, MutatedExpressionsAndScriptsNeverCrash)
{
    tsedDefun("echo", 3);
    tsedRegFunc(echoFn, 3);
    const std::vector<std::string> seeds = {"(echo 1 \"two\" '(3 (4.5)) nil T)", "(setvar \"PICKBOX\" (getvar \"PICKBOX\"))",
                                            "(list (list (list 1)))", "LINE 0,0 \"a b\" ; x\n(echo 1\n 2)\n@answer OK\n"};
    const std::string alphabet = "()'\";\\ \n\t.-+eE0123456789abcXYZ@<,_^";
    // The fixed seed gives the same edits on every run, so a failure can be repeated.
    std::mt19937 rng(12345);
    for (int n = 0; n < 3000; ++n) {
        std::string s = seeds[rng() % seeds.size()];
        const int edits = 1 + static_cast<int>(rng() % 6);
        // Erasing can empty the string. The loop must end then, since a remainder by a size of
        // zero is undefined.
        for (int e = 0; e < edits && !s.empty(); ++e) {
            const size_t pos = rng() % s.size();
            switch (rng() % 3) {
            case 0: s.erase(pos, 1); break;
            case 1: s.insert(pos, 1, alphabet[rng() % alphabet.size()]); break;
            default: s[pos] = alphabet[rng() % alphabet.size()]; break;
            }
        }
        TsRnScript::Result r = TsRnScript::evaluate(s);
        tsutRelRb(r.value);
        // The same text also goes through the script loader, and is cleared at once so that inputs
        // do not pile up from one round to the next.
        TsRnInput::instance().loadScript(s);
        TsRnInput::instance().clear();
    }
    SUCCEED();
}
