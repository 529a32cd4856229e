// Scripted input: every prompt kind with its answers, cancel, keywords, Enter, bad
// answers and a queue that runs dry.
#include "HostTestUtil.h"

#include <numbers>
#include <tsrn/TsEdInput.h>
#include <tsrn/TsRnSysVars.h>

#include <cmath>
#include <cstring>

using Input = HostTest;

// Loads one script, drains the queue through next() and compares each item's kind and text in
// order, so an item too many or too few fails as surely as a wrong one.
TEST_F(Input, ScriptTokenizerKeepsEntersQuotesExpressionsAndDirectives)
{
    TsRnInput& in = TsRnInput::instance();
    ASSERT_TRUE(in.loadScript("LINE 0,0 1,1 ; comment\n\n; only a comment\n\"a b\" \"\"\n(foo 1\n 2)\n@answer YES\n"));
    std::vector<std::pair<int, std::string>> got;
    TsRnInputItem item;
    while (in.next(item))
        got.emplace_back(item.kind, item.text);
    // Just one empty answer stands between 1,1 and a b, although the script has both a blank line
    // and a comment-only line there. The comment after 1,1 adds nothing either. The quoted pair
    // gives the second empty answer, and the line break inside the brackets shrinks to a single
    // space.
    const std::vector<std::pair<int, std::string>> want = {{TsRnInputItem::kAnswer, "LINE"},
                                                           {TsRnInputItem::kAnswer, "0,0"},
                                                           {TsRnInputItem::kAnswer, "1,1"},
                                                           {TsRnInputItem::kAnswer, ""},
                                                           {TsRnInputItem::kAnswer, "a b"},
                                                           {TsRnInputItem::kAnswer, ""},
                                                           {TsRnInputItem::kExpression, "(foo 1 2)"},
                                                           {TsRnInputItem::kDirective, "answer YES"}};
    EXPECT_EQ(got, want);
    // The loop above has drained the queue, so empty() at the end proves that neither broken
    // script left a part of itself behind.
    std::string err;
    EXPECT_FALSE(in.loadScript("(foo 1\n", &err));
    EXPECT_NE(err.find("unbalanced"), std::string::npos);
    EXPECT_FALSE(in.loadScript("\"open\n", &err));
    EXPECT_TRUE(in.empty());   // a failed load adds nothing
}

TEST_F(Input, EveryPromptKindWithNormalEnterCancelAndKeywordAnswers)
{
    // One answer for each of the four integer prompts below: a number, an Enter, a cancel and a
    // keyword. The order must match the order of the calls.
    answers("7 \"\" ^C Yes\n");
    int i = 0;
    EXPECT_EQ(tsedGetInt("Int: ", &i), TSRT_NORM);
    EXPECT_EQ(i, 7);
    EXPECT_EQ(tsedGetInt("Int: ", &i), TSRT_NONE);
    EXPECT_EQ(tsedGetInt("Int: ", &i), TSRT_CANCEL);
    // The keyword list has to be set before the prompt it serves. The integer prompt then reports
    // TSRT_KWORD instead of a number, and the word itself is fetched with tsedGetInput.
    tsedInitGet(0, "Yes No");
    EXPECT_EQ(tsedGetInt("Int or [Yes/No]: ", &i), TSRT_KWORD);
    char kw[512];
    tsedGetInput(kw);
    EXPECT_STREQ(kw, "Yes");

    // Nine answers for nine prompts. The fraction 3/4 reads as 0.75, 1'6" as 12 + 6 = 18 inches,
    // 45 as degrees, and 100g as a quarter of the 400 grads in a circle.
    answers("2.5 3/4 1'6\" 45 100g 3,4 @1,1,1 @2<90 x\n");
    double r;
    EXPECT_EQ(tsedGetReal("Real: ", &r), TSRT_NORM);
    EXPECT_DOUBLE_EQ(r, 2.5);
    EXPECT_EQ(tsedGetDist(nullptr, "Dist: ", &r), TSRT_NORM);
    EXPECT_DOUBLE_EQ(r, 0.75);
    EXPECT_EQ(tsedGetDist(nullptr, "Dist: ", &r), TSRT_NORM);
    EXPECT_DOUBLE_EQ(r, 18.0);
    EXPECT_EQ(tsedGetAngle(nullptr, "Angle: ", &r), TSRT_NORM);
    EXPECT_NEAR(r, std::numbers::pi / 4, 1e-12);
    EXPECT_EQ(tsedGetAngle(nullptr, "Angle: ", &r), TSRT_NORM);   // grads
    EXPECT_NEAR(r, std::numbers::pi / 2, 1e-12);
    double p[3];
    EXPECT_EQ(tsedGetPoint(nullptr, "Point: ", p), TSRT_NORM);
    EXPECT_EQ(p[0], 3);
    EXPECT_EQ(p[1], 4);
    // The point before, 3,4 with z 0, is the base here, so @1,1,1 gives 4,5,1. That result is in
    // turn the base of the next answer.
    EXPECT_EQ(tsedGetPoint(nullptr, "Point: ", p), TSRT_NORM);   // relative to LASTPOINT
    EXPECT_EQ(p[0], 4);
    EXPECT_EQ(p[1], 5);
    EXPECT_EQ(p[2], 1);
    // Two units at 90 degrees from 4,5 give 4,7. The angle goes through floating point, hence the
    // tolerance.
    EXPECT_EQ(tsedGetPoint(nullptr, "Point: ", p), TSRT_NORM);   // polar
    EXPECT_NEAR(p[0], 4, 1e-12);
    EXPECT_NEAR(p[1], 7, 1e-12);
    tsedInitGet(0, "eXit Undo");
    // The answer x comes back as the full word eXit. A keyword prompt reports its match as
    // TSRT_NORM, unlike the integer prompt above, which reports TSRT_KWORD.
    EXPECT_EQ(tsedGetKword("Option [eXit/Undo]: ", kw), TSRT_NORM);   // capitals abbreviate
    EXPECT_STREQ(kw, "eXit");

    answers("\"hello world\" hello world\n");
    char s[133];
    // The quotes make one answer of the two words. The unquoted pair is two answers, so the next
    // prompt takes hello and leaves world in the queue.
    EXPECT_EQ(tsedGetString(1, "Text: ", s), TSRT_NORM);
    EXPECT_STREQ(s, "hello world");
    EXPECT_EQ(tsedGetString(0, "Word: ", s), TSRT_NORM);
    EXPECT_STREQ(s, "hello");
    // The output holds the prompt followed directly by the answer it took.
    EXPECT_TRUE(output().find("Int or [Yes/No]: Yes") != std::string::npos);
}

TEST_F(Input, APromptAfterTextThatDidNotEndItsLineStartsANewLine)
{
    answers("a b c\n");
    char s[133];
    tsutPrintf("Done.");
    EXPECT_EQ(tsedGetString(0, "First: ", s), TSRT_NORM);
    tsutPrintf("Done.\n");
    EXPECT_EQ(tsedGetString(0, "Second: ", s), TSRT_NORM);
    tsutPrintf("Done.");
    EXPECT_EQ(tsedGetString(0, "\nThird: ", s), TSRT_NORM); // the prompt starts its own line
    // A line break is added only where the text before left its line open: First gets one, Second
    // needs none, and Third brings its own without causing a blank line.
    EXPECT_EQ(output(), "Done.\nFirst: a\nDone.\nSecond: b\nDone.\nThird: c\n");
}

TEST_F(Input, BadAnswersAndAnEmptyQueueAreErrorsNotHangs)
{
    // The lambdas capture nothing, so they convert to plain function pointers and a row can hold
    // any kind of prompt.
    struct Case {
        const char* answer;
        int (*ask)();
    };
    // 70000 would fit the int variable and is still refused. The point rows have a missing
    // coordinate, one too many, and a distance that is no number. The last three rows are refused
    // only because of the flag each sets just before its prompt.
    const Case cases[] = {
        {"abc", [] { int i; return tsedGetInt("Int: ", &i); }},
        {"70000", [] { int i; return tsedGetInt("Int: ", &i); }},
        {"1.2.3", [] { double r; return tsedGetReal("Real: ", &r); }},
        {"1,", [] { double p[3]; return tsedGetPoint(nullptr, "Point: ", p); }},
        {"1,2,3,4", [] { double p[3]; return tsedGetPoint(nullptr, "Point: ", p); }},
        {"@x<5", [] { double p[3]; return tsedGetPoint(nullptr, "Point: ", p); }},
        {"maybe", [] { tsedInitGet(0, "Yes No"); char k[512]; return tsedGetKword("Y/N: ", k); }},
        {"-1", [] { tsedInitGet(TSRSG_NONEG, nullptr); double r; return tsedGetDist(nullptr, "D: ", &r); }},
        {"0", [] { tsedInitGet(TSRSG_NOZERO, nullptr); double r; return tsedGetReal("R: ", &r); }},
        {"\"\"", [] { tsedInitGet(TSRSG_NONULL, nullptr); int i; return tsedGetInt("I: ", &i); }},
    };
    for (const Case& c : cases) {
        // The flag is cleared for each row. Otherwise the error of an earlier row would satisfy
        // the check below.
        TsRnInput::instance().setInputError(false);
        answers(c.answer);
        EXPECT_EQ(c.ask(), TSRT_ERROR) << c.answer;
        EXPECT_TRUE(TsRnInput::instance().inputError()) << c.answer;
    }
    // Arbitrary input turns an unreadable answer into a keyword.
    answers("sometext");
    tsedInitGet(TSRSG_OTHER, nullptr);
    double p[3];
    EXPECT_EQ(tsedGetPoint(nullptr, "Point: ", p), TSRT_KWORD);
    char kw[512];
    tsedGetInput(kw);
    EXPECT_STREQ(kw, "sometext");

    // The queue is already empty here, but exhausted() turns true only once a prompt has asked and
    // found nothing.
    EXPECT_FALSE(TsRnInput::instance().exhausted());
    int i;
    EXPECT_EQ(tsedGetInt("Nothing left: ", &i), TSRT_ERROR);
    EXPECT_TRUE(TsRnInput::instance().exhausted());
    EXPECT_NE(output().find("No answer left"), std::string::npos);
    // A command that asks again (a loop retrying on errors) gets a cancel and ends.
    EXPECT_EQ(tsedGetInt("Again: ", &i), TSRT_CANCEL);
}

TEST_F(Input, AnswersMayBeExpressionsAndDirectivesRunOnTheWay)
{
    // The list serves as a point and the getvar result as an integer. The directive between them
    // is run, not taken as the answer to the integer prompt.
    answers("(list 1 2 3)\n@break\n(getvar \"PICKBOX\")\n");
    double p[3];
    EXPECT_EQ(tsedGetPoint(nullptr, "Point: ", p), TSRT_NORM);
    EXPECT_EQ(p[2], 3);
    int i;
    EXPECT_EQ(tsedGetInt("Int: ", &i), TSRT_NORM);
    EXPECT_EQ(i, 3);
    // The break waits until it is asked for, without disturbing the integer prompt, and asking
    // once uses it up.
    EXPECT_EQ(tsedUsrBrk(), 1);
    EXPECT_EQ(tsedUsrBrk(), 0);
}

TEST_F(Input, AlertsAndMessageBoxesAreRecordedAndAnswered)
{
    tsedAlert("Formwell cannot find \"fw.xmx\" in TSRN paths");
    ASSERT_EQ(TsRnOutput::instance().alerts().size(), 1u);
    EXPECT_EQ(std::string(tsrnMessageBox("Save?", "t", "YESNO", "NO")), "NO");   // default without an answer
    // No prompt runs in this test, so the loop below takes the directives from the queue and runs
    // them by hand. The message boxes use the stored answers in order: yes matches the YES button
    // despite its case, and bogus matches none, so the default is returned.
    answers("@answer yes\n@answer bogus\n");
    TsRnInputItem item;
    while (TsRnInput::instance().next(item))
        TsRnInput::instance().runDirective(item.text);
    EXPECT_EQ(std::string(tsrnMessageBox("Save?", "t", "YESNO", "NO")), "YES");
    EXPECT_EQ(std::string(tsrnMessageBox("Save?", "t", "OKCANCEL", "CANCEL")), "CANCEL");   // not a button
}
