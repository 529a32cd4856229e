// The equation assistant driven as the host drives it from "@dialog" lines: the
// parenthesis messages, the variables it may name, =, the history kept in the dialog
// data, the double click, the keys, the messages other modules send, and the engine
// transaction that Cancel (or a host abort) undoes.
#include "ValueHelpersFixture.h"

#include "app/TsFwAppl.h"
#include "params/CEQAssistant.h"
#include "part/TsFwPart.h"

#include <qit/InputField.h>

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {
// The tests compare against the application's own message table rather than literal wording, so a
// reworded message does not break them.
std::string msg(int id)
{
    std::string m = TsFwAppl::getMessage(static_cast<unsigned>(id));
    return m;
}

// The result field's text after the dialog's last act.
std::string resultShown(CEQAssistant& d) { return d.GetDlgItem(CEQAssistant::kResult)->GetWindowText(); }

using Lines = std::vector<std::string>;
} // namespace

// Checks the static parenthesis count first, then the dialog run on one of the same texts, so a
// failure shows whether the counting or its display is wrong.
TEST(EquationAssistant, UnbalancedParenthesesAreNamedAndNotEvaluated)
{
    struct Case {
        const char* text;
        int message;
    };
    // The message depends on how many parentheses are left over: "(2+3" lacks one closing and
    // "((2+3" two, while balanced or empty text gives 0, meaning no message.
    for (const Case& c : {Case{"(2+3", CEQAssistant::kOneClosingMissing}, Case{"((2+3", CEQAssistant::kTwoClosingMissing},
                          Case{"2+3)", CEQAssistant::kOneOpeningMissing}, Case{"2+3))", CEQAssistant::kTwoOpeningMissing},
                          Case{"(2+3)", 0}, Case{"", 0}}) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(CEQAssistant::parenthesisMessage(c.text), c.message);
    }
    ValueHelpersFixture f;
    // The lines must be queued before DoModal, which consumes them in order. The show line prints
    // the state of the = button while the unbalanced text is still in the edit.
    f.queue({"type 4363 (2+3", "show 4355", "cancel"});
    CEQAssistant d(ALLOW_VARS_NONE, "", nullptr);
    EXPECT_EQ(d.DoModal(), IDCANCEL);
    // The controls can still be read after DoModal has returned, which this and many later checks
    // depend on.
    EXPECT_EQ(resultShown(d), msg(CEQAssistant::kOneClosingMissing));
    EXPECT_NE(f.printed().find("[dialog] 4355 \"\" disabled"), std::string::npos) << f.printed();
}

// Runs one dialog for each row and checks two things that must agree: the result field and whether
// = is enabled.
TEST(EquationAssistant, NamesAreLookedUpWhereTheVariablesAllow)
{
    ValueHelpersFixture f;
    struct Case {
        const char* name;
        CI_Bitfield allowed;
        std::string text;
        const char* shown; // empty: the evaluation fails
    };
    // With len = 12 and g1 = 7 from the fixture, len*2 gives 24 and g1+len gives 19. Results show
    // four decimals, except that 1e300 switches to exponent form.
    for (const Case& c : {
             Case{"local", ALLOW_VARS_LOCAL, "len*2", "24.0000"},
             Case{"local reaches the global ones", ALLOW_VARS_LOCAL, "g1+len", "19.0000"},
             Case{"global only", ALLOW_VARS_GLOBAL, "len*2", ""},
             Case{"global", ALLOW_VARS_GLOBAL, "g1+1", "8.0000"},
             Case{"none", ALLOW_VARS_NONE, "g1", ""},
             Case{"none, a number", ALLOW_VARS_NONE, "2^3", "8.0000"},
             Case{"empty", ALLOW_VARS_LOCAL, "", ""},
             Case{"no such name", ALLOW_VARS_LOCAL, "nosuch*2", ""},
             Case{"overflow", ALLOW_VARS_NONE, "1e308*10", ""},
             Case{"too long for decimals", ALLOW_VARS_NONE, "1e300", "1.0000E+300"},
             Case{"no real root", ALLOW_VARS_NONE, "sqrt(-1)", ""},
             Case{"a very long text", ALLOW_VARS_NONE, std::string(5000, '1').append("+").append(4994, '1'), ""},
         }) {
        SCOPED_TRACE(c.name);
        // The very long row adds a number of 5000 digits to one of 4994. Both are far beyond the
        // range of a double, so the expected outcome is the ordinary failure message.
        f.queue({"type 4363 " + c.text, "cancel"});
        CEQAssistant d(c.allowed, "", nullptr);
        d.DoModal();
        // An empty expected text stands for failure, so the row with no equation also expects the
        // failure message and not a blank result.
        const std::string want = *c.shown != '\0' ? std::string(c.shown) : msg(CEQAssistant::kEvaluationFailed);
        EXPECT_EQ(resultShown(d), want);
        // = may be pressed only for an equation that evaluated. Otherwise it would have no value
        // to put in the edit.
        EXPECT_EQ(d.GetDlgItem(CEQAssistant::kEquate)->IsWindowEnabled(), *c.shown != '\0' ? TRUE : FALSE);
    }
}

// Opens the dialog with the same permission bits twice, with and without an active part, so the
// difference comes from the part and not from the bits.
TEST(EquationAssistant, LocalPageOnlyWithAnActivePart)
{
    ValueHelpersFixture f;
    {
        f.queue({"show 4359", "cancel"});
        CEQAssistant d(ALLOW_VARS_LOCAL | ALLOW_VARS_GLOBAL, "", nullptr);
        d.DoModal();
        EXPECT_EQ(d.partId(), f.part);
        ASSERT_NE(d.localPage(), nullptr);
        EXPECT_EQ(d.tabControl().GetItemCount(), 2);
        // The local page comes first when it exists, so tab indexes shift once there is no active
        // part.
        EXPECT_EQ(d.tabControl().itemText(0), msg(CEQAssistant::kLocalCaption));
    }
    // The first dialog has gone out of scope by now. The second reads the active part afresh and
    // must find none.
    f.setActive(false);
    f.queue({"type 4363 len", "cancel"});
    CEQAssistant d(ALLOW_VARS_LOCAL | ALLOW_VARS_GLOBAL, "", nullptr);
    d.DoModal();
    EXPECT_TRUE(d.partId().isNull());
    EXPECT_EQ(d.localPage(), nullptr);
    EXPECT_EQ(d.tabControl().GetItemCount(), 1) << "the global tab stays";
    EXPECT_EQ(resultShown(d), msg(CEQAssistant::kEvaluationFailed)) << "no active part: local names fail";
}

TEST(EquationAssistant, EqualsMovesTheExpressionToTheHistoryTopOnce)
{
    ValueHelpersFixture f;
    // The first = replaces len/4 by its value, 12/4 = 3.0000, and the show line catches the button
    // disabled. Typing len/4 again makes = available for the second press, which would file a
    // duplicate if the history did not look for one.
    f.queue({"type 4363 len/4", "click 4355", "show 4355", "type 4363 len/4", "click 4355", "ok"});
    CEQAssistant d(ALLOW_VARS_LOCAL, "", nullptr);
    ASSERT_EQ(d.DoModal(), IDOK);
    EXPECT_NE(f.printed().find("[dialog] 4355 \"\" disabled"), std::string::npos) << "= disables itself";
    // After = the edit holds the value, so the equation returned by OK is the number and no longer
    // len/4.
    EXPECT_EQ(d.equation(), "3.0000");
    EXPECT_EQ(d.edit().GetWindowText(), "3.0000");
    // Newest first: OK added the result text; len/4 stands once.
    ASSERT_EQ(d.combo().GetCount(), 2);
    EXPECT_EQ(d.combo().GetLBText(0), "3.0000");
    EXPECT_EQ(d.combo().GetLBText(1), "len/4");
    int count = 0;
    // The count is read back from the dialog data, not from the combo, to prove that OK stored the
    // history.
    EXPECT_TRUE(ValueHelpersFixture::dialogData("COMBO_COUNT", count));
    EXPECT_EQ(count, 2);
}

TEST(EquationAssistant, TenEntriesAreKeptNewestFirstAcrossReopening)
{
    ValueHelpersFixture f;
    // Each run ends with OK because Cancel stores nothing. Twelve runs file 1+0 to 1+11, and with
    // ten places the two oldest, 1+0 and 1+1, drop out.
    for (int i = 0; i < 12; ++i) {
        f.queue({"type 4363 1+" + std::to_string(i), "ok"});
        CEQAssistant d(ALLOW_VARS_NONE, "", nullptr);
        ASSERT_EQ(d.DoModal(), IDOK) << i;
    }
    f.queue({"cancel"});
    // A new dialog that is only cancelled shows what was loaded from the dialog data, with nothing
    // added by this run.
    CEQAssistant d(ALLOW_VARS_NONE, "", nullptr);
    d.DoModal();
    ASSERT_EQ(d.combo().GetCount(), 10);
    EXPECT_EQ(d.combo().GetLBText(0), "1+11");
    EXPECT_EQ(d.combo().GetLBText(9), "1+2");
}

TEST(EquationAssistant, CancelSavesNothingAndUndoesTheGridsChanges)
{
    ValueHelpersFixture f;
    // Typing len=30 in the grid changes the parameter in the drawing while the dialog is still
    // open, so Cancel has to roll back the database and not just drop the dialog's own state.
    f.queue({"type 4363 2+2", "type 4361 len=30", "click 4360", "cancel"});
    {
        CEQAssistant d(ALLOW_VARS_LOCAL | ALLOW_VARS_GLOBAL, "", nullptr);
        EXPECT_EQ(d.DoModal(), IDCANCEL);
        EXPECT_FALSE(d.transactionOpen());
    }
    EXPECT_EQ(ValueHelpersFixture::textOf(f.len), "12");
    int v = 0;
    // The fixture cleared both keys, so finding either one here would mean that Cancel had written
    // it.
    EXPECT_FALSE(ValueHelpersFixture::dialogData("COMBO_COUNT", v));
    EXPECT_FALSE(ValueHelpersFixture::dialogData("SHOW_AUTO", v));
    // The same change kept by OK, with the page's show-automatic box.
    f.queue({"type 4361 len=30", "click 4360", "ok"});
    {
        CEQAssistant d(ALLOW_VARS_LOCAL | ALLOW_VARS_GLOBAL, "", nullptr);
        EXPECT_EQ(d.DoModal(), IDOK);
    }
    // The same edit as in the cancelled run now survives, which shows that the 12 above came from
    // the rollback and not from a grid line that had no effect.
    EXPECT_EQ(ValueHelpersFixture::textOf(f.len), "30");
    EXPECT_TRUE(ValueHelpersFixture::dialogData("SHOW_AUTO", v));
    EXPECT_EQ(v, 0);
}

// A field that refuses: OK keeps the dialog (and its transaction) open; the Cancel
// that follows, or the host's abort when no line is left, undoes the grid's change.
TEST(EquationAssistant, ARefusedOkKeepsTheTransactionForCancelOrAbort)
{
    ValueHelpersFixture f;
    // The tail decides how the dialog ends. With an empty tail the queue runs out after the second
    // ok and the host aborts. Both rounds share one fixture, so the second also relies on the
    // first having restored len to 12.
    for (const Lines& tail : {Lines{"cancel"}, Lines{}}) {
        CI_Distance field("Depth", 1, 100);
        // 500 is a valid number but outside the field's 1 to 100, so both ok lines are refused.
        // The second shows that a refusal leaves the dialog able to refuse again.
        Lines lines{"type 4361 len=50", "type 4363 500", "ok", "ok"};
        lines.insert(lines.end(), tail.begin(), tail.end());
        f.queue(lines);
        CEQAssistant d(&field, "", nullptr);
        EXPECT_EQ(d.DoModal(), IDCANCEL);
        EXPECT_NE(f.printed().find("[dialog] message: The value must be a number from 1 to 100."), std::string::npos)
            << f.printed();
        EXPECT_FALSE(d.transactionOpen());
        EXPECT_EQ(ValueHelpersFixture::textOf(f.len), "12") << (tail.empty() ? "abort" : "cancel");
    }
}

TEST(EquationAssistant, HistoryDataOutOfRangeIsReadSafely)
{
    ValueHelpersFixture f;
    struct Case {
        const char* name;
        int count;
        int items;
    };
    // A negative count loads nothing. With the huge count, two of the four stored entries are
    // expected. C_10 lies past the ten places, and because C_1 and C_2 do not exist, the reader
    // must go on past a gap to find a second entry.
    for (const Case& c : {Case{"negative count", -1, 0}, Case{"huge count", 1000000000, 2}}) {
        SCOPED_TRACE(c.name);
        // Clearing before each row keeps the entries of the previous one from being counted.
        ValueHelpersFixture::clearDialogData();
        ValueHelpersFixture::setDialogData("COMBO_COUNT", c.count);
        ValueHelpersFixture::setDialogData("C_0", std::string("1+1"));
        ValueHelpersFixture::setDialogData("C_3", std::string(100000, '9'));
        ValueHelpersFixture::setDialogData("C_9", std::string("2+2"));
        ValueHelpersFixture::setDialogData("C_10", std::string("3+3"));
        f.queue({"cancel"});
        CEQAssistant d(ALLOW_VARS_NONE, "", nullptr);
        d.DoModal();
        EXPECT_EQ(d.combo().GetCount(), c.items);
    }
}

TEST(EquationAssistant, DoubleClickSelectsTheParenthesisedGroup)
{
    struct Case {
        const char* text;
        int caret;
        bool found;
        int from, to;
    };
    // The range is half open and leaves out the enclosing parentheses: in "2*(3+4)" it is 3 to 6,
    // the text "3+4". In "((1)+2)" the closed inner pair is skipped on the way back, giving 1 to
    // 6. In "(1)+(2)" the caret at 4 stands between two groups, so nothing encloses it.
    for (const Case& c : {Case{"2*(3+4)", 3, true, 3, 6}, Case{"2*(3+4)", 5, true, 3, 6},
                          Case{"((1)+2)", 5, true, 1, 6}, Case{"(1)+(2)", 4, false, 0, 0},
                          Case{"2*(3+4", 4, false, 0, 0}, Case{"2*3", 2, false, 0, 0}}) {
        SCOPED_TRACE(std::string(c.text) + " at " + std::to_string(c.caret));
        int from = -1, to = -1;
        EXPECT_EQ(CEQAEdit::groupAt(c.text, c.caret, from, to), c.found);
        // The bounds are compared only for a group that was found; otherwise their values are not
        // part of the contract tested here.
        if (c.found) {
            EXPECT_EQ(from, c.from);
            EXPECT_EQ(to, c.to);
        }
    }
    ValueHelpersFixture f;
    // The same text and caret as the first row, now through the edit's own double click, must
    // select the same range.
    f.queue({"dblclick 4363 3", "cancel"});
    CEQAssistant d(ALLOW_VARS_NONE, "2*(3+4)", nullptr);
    d.DoModal();
    int s = 0, e = 0;
    d.edit().GetSel(s, e);
    EXPECT_EQ(s, 3);
    EXPECT_EQ(e, 6);
    // No closing parenthesis after the caret: the edit's own double click takes the word.
    f.queue({"dblclick 4363 4", "cancel"});
    CEQAssistant open(ALLOW_VARS_NONE, "2*(34+5", nullptr);
    open.DoModal();
    open.edit().GetSel(s, e);
    // The word under the caret is "34", characters 3 to 5, although an unclosed parenthesis stands
    // before it.
    EXPECT_EQ(s, 3);
    EXPECT_EQ(e, 5);
}

TEST(EquationAssistant, KeysClearAndClearEntry)
{
    ValueHelpersFixture f;
    // The key clicks build 1+sqrt(2) before any typing. Then two edits are made and clear-entry is
    // pressed twice: the first press returns from 1+2+3 to 1+2, and the second must leave 1+2
    // alone because only one step is kept.
    f.queue({"click 4343", "click 4342", "click 4312", "click 4344", "click 4333", "show 4349", "type 4363 1+2",
             "type 4363 1+2+3", "click 4327", "show 4363", "click 4327", "show 4363", "click 4328", "show 4363",
             "cancel"});
    CEQAssistant d(ALLOW_VARS_NONE, "", nullptr);
    d.DoModal();
    const std::string out = f.printed();
    EXPECT_NE(out.find("[dialog] 4349 \"2.4142\""), std::string::npos) << "1+sqrt(2): " << out;
    // Searching again from behind the first match separates the two show lines, which print the
    // same text.
    const std::size_t first = out.find("[dialog] 4363 \"1+2\"");
    EXPECT_NE(first, std::string::npos) << "clear-entry undoes the last change";
    EXPECT_NE(out.find("[dialog] 4363 \"1+2\"", first + 1), std::string::npos) << "and only that one";
    EXPECT_NE(out.find("[dialog] 4363 \"\""), std::string::npos) << "clear empties the edit";
}

TEST(EquationAssistant, MessagesFromOtherModules)
{
    ValueHelpersFixture f;
    f.queue({"cancel"});
    CEQAssistant d(ALLOW_VARS_NONE, "", nullptr);
    d.DoModal();
    // The permission bits travel in the first message argument and the text in the second. The
    // answer comes back as a character array that the caller must free, hence the array form of
    // unique_ptr.
    auto answer = [&](CI_Bitfield bits, const char* text) {
        std::unique_ptr<char[]> block(reinterpret_cast<char*>(
            d.SendMessage(CEQAssistant::kEvaluateText, bits.bits(), reinterpret_cast<LPARAM>(text))));
        return std::string(block.get());
    };
    EXPECT_EQ(answer(ALLOW_VARS_LOCAL, "len+1"), "13.0000") << "the bits given, not the dialog's";
    EXPECT_EQ(answer(ALLOW_VARS_NONE, "len+1"), msg(CEQAssistant::kEvaluationFailed));
    EXPECT_EQ(answer(ALLOW_VARS_NONE, "(1"), msg(CEQAssistant::kOneClosingMissing));
    EXPECT_EQ(d.SendMessage(CEQAssistant::kCanModify), 1);
    {
        // The inner scope ends the write reference before the dialog is asked about the part.
        DbRef<TsFwPart> p(f.part, TsDb::kForWrite);
        p->setTableDriven(true);
    }
    EXPECT_EQ(d.SendMessage(CEQAssistant::kCanModify), 0) << "a table-driven part";
    f.setActive(false);
    EXPECT_EQ(d.SendMessage(CEQAssistant::kCanModify), 0) << "no active part";
    // The edit was empty, so the variable's name becomes the whole equation.
    d.SendMessage(CEQAssistant::kAddVariable, 0, reinterpret_cast<LPARAM>("g1"));
    EXPECT_EQ(d.edit().GetWindowText(), "g1");
}

TEST(EquationAssistant, APickedValueIsInsertedAndEvaluateClosesOnSuccess)
{
    ValueHelpersFixture f;
    // A value picked before the dialog opened joins the initial equation.
    f.queue({"show 4349", "type 4363 len*", "click 4348", "show 4349", "type 4363 len+1", "click 4348"});
    CEQAssistant d(ALLOW_VARS_LOCAL, "2*", nullptr);
    // The value must be set before DoModal, since it is joined to the equation as the dialog
    // opens.
    d.menuObject().setValue("len");
    EXPECT_EQ(d.DoModal(), IDOK) << "Evaluate closes as OK once the equation evaluates";
    EXPECT_TRUE(d.menuObject().value().empty()) << "the pending value is taken once";
    const std::string out = f.printed();
    EXPECT_NE(out.find("[dialog] 4349 \"24.0000\""), std::string::npos) << out;
    EXPECT_NE(out.find("[dialog] 4349 \"" + msg(CEQAssistant::kEvaluationFailed) + "\""), std::string::npos);
    // Closing through Evaluate keeps the expression as the equation and its value as the result,
    // unlike = followed by OK, where the equation becomes the number.
    EXPECT_EQ(d.equation(), "len+1");
    EXPECT_EQ(d.result(), "13.0000");
}

TEST(EquationAssistant, MoreAndLessNarrowsTheHistoryAndIsKept)
{
    ValueHelpersFixture f;
    int width = 0;
    // The dialog is collapsed and closed with OK so that the state is stored for the next one.
    f.queue({"show 4361", "click 4358", "ok"});
    {
        CEQAssistant d(ALLOW_VARS_GLOBAL, "", nullptr);
        d.DoModal();
        width = d.combo().width();
        // The list shows g1 alone because the fixture marked it as made by the user.
        EXPECT_NE(f.printed().find("[dialog] 4361 \"1 parameters\" enabled\n  g1 = 7"), std::string::npos)
            << f.printed();
    }
    // Opened collapsed: narrowed once, the grid behind the hidden tabs out of reach.
    f.queue({"show 4361", "cancel"});
    CEQAssistant d(ALLOW_VARS_GLOBAL, "", nullptr);
    d.DoModal();
    // Equal widths prove that a dialog opened collapsed is not narrowed a second time.
    EXPECT_EQ(d.combo().width(), width);
    EXPECT_NE(f.printed().find("refused: show 4361 (no control 4361)"), std::string::npos) << f.printed();
}
