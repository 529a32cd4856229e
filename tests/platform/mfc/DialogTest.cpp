// The dialog stand-in driven by "@dialog" lines: the verbs on controls named by id,
// the refusals (no such control, a disabled one, an index or position out of range),
// message boxes answered from the script, the edit's one-step undo, and the data kept
// per dialog.
#include <mfc/DialogCommon.h>
#include <mfc/MfcDialog.h>
#include <mfc/MfcTabDialog.h>

#include <tsrn/TsRnInput.h>
#include <tsrn/TsRnOutput.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
// Input and output are shared by the whole process, so both are cleared first. Lines left by an
// earlier dialog would otherwise drive the next one, and printed would return old text as well.
void queue(const std::vector<std::string>& lines)
{
    TsRnInput::instance().clear();
    TsRnOutput::instance().clear();
    for (const std::string& l : lines)
        EXPECT_TRUE(TsRnInput::instance().runDirective("dialog " + l)) << l;
}

std::string printed() { return TsRnOutput::instance().text(); }

// Edit 10, combo 20 (three items), a disabled button 30, tab control 40; a click on
// button 50 opens a message box whose answer is kept. Changes are counted.
class TestDialog : public CDialog {
public:
    // The controls are attached and filled before DoModal runs, so the first script line already
    // finds them. Button 30 is disabled here to give the script a control that exists but must
    // refuse a click.
    TestDialog() : CDialog(100)
    {
        edit.SubclassDlgItem(10, this);
        combo.SubclassDlgItem(20, this);
        off.SubclassDlgItem(30, this);
        off.EnableWindow(FALSE);
        tabs.SubclassDlgItem(40, this);
        box.SubclassDlgItem(50, this);
        for (const char* t : {"a", "b", "c"})
            combo.AddString(t);
        tabs.InsertItem(0, "One");
        tabs.InsertItem(1, "Two");
    }
    std::string dialogName() const override { return "test_dialog"; }
    // Runs while DoModal is working through the script. The message box opened here therefore
    // takes its answer from the same queue that drives the dialog.
    void OnCommand(int id, int code) override
    {
        if (id == 10 && code == EN_CHANGE)
            ++changes;
        if (id == 50 && code == BN_CLICKED)
            boxAnswer = MessageBox("Really?");
    }
    CEdit edit;
    CComboBox combo;
    CButton off, box;
    CTabCtrl tabs;
    int changes = 0;
    int boxAnswer = 0;
};
} // namespace

TEST(DialogStandIn, VerbsActOnControlsByTheirId)
{
    // Each show follows the verb it checks, so the output records the state after that step. The
    // final ok closes the dialog with IDOK.
    queue({"type 10 d0/(2+2)", "show 10", "select 20 2", "show 20", "select 40 1", "show 40", "dblclick 10 1", "ok"});
    TestDialog d;
    EXPECT_EQ(d.DoModal(), IDOK);
    const std::string out = printed();
    EXPECT_NE(out.find("[dialog] test_dialog opened"), std::string::npos);
    EXPECT_NE(out.find("[dialog] 10 \"d0/(2+2)\" enabled"), std::string::npos) << out;
    EXPECT_NE(out.find("[dialog] 20 \"c\" enabled\n  0: \"a\"\n  1: \"b\"\n  2: \"c\""), std::string::npos) << out;
    EXPECT_NE(out.find("[dialog] 40 \"Two\" enabled"), std::string::npos) << out;
    EXPECT_NE(out.find("[dialog] test_dialog closed OK"), std::string::npos);
    // Typing the whole text counts as one change, not one for each character.
    EXPECT_EQ(d.changes, 1);
    int s = 0, e = 0;
    // Position 1 lies inside d0 in "d0/(2+2)", so the double click selects from 0 to 2 and stops
    // before the slash.
    d.edit.GetSel(s, e);
    EXPECT_EQ(s, 0) << "the edit's own double click takes the word";
    EXPECT_EQ(e, 2);
}

TEST(DialogStandIn, LinesTheDialogCannotTakeAreRefused)
{
    // left is the number of lines still queued once the dialog has closed.
    struct Case {
        std::vector<std::string> lines;
        const char* why;
        std::size_t left;
    };
    for (const Case& c : {
             Case{{"click 30", "ok", "ok"}, "click 30 (control 30 is disabled)", 1},
             Case{{"click 99", "ok"}, "(no control 99)", 0},
             Case{{"show", "ok"}, "(no control named)", 0},
             Case{{"type x1 2", "ok"}, "(no control x1)", 0},
             Case{{"select 20 3", "ok"}, "(index 3 out of range (3 items))", 0},
             Case{{"select 20 -1", "ok"}, "(index -1 out of range (3 items))", 0},
             Case{{"select 20 1e9", "ok"}, "('1e9' is no whole number)", 0},
             Case{{"dblclick 10 99", "ok"}, "(position 99 is outside the text)", 0},
             Case{{"select 10 1", "ok"}, "(control 10 has nothing to select)", 0},
             Case{{"type 20 x", "ok"}, "(control 20 takes no text)", 0},
             Case{{"click 50 now", "ok"}, "(a click takes no value)", 0},
             Case{{"frob 10", "ok"}, "(unknown verb)", 0},
         }) {
        SCOPED_TRACE(c.why);
        queue(c.lines);
        TestDialog d;
        // A refused line ends the dialog as cancelled, although an ok follows it in the script.
        EXPECT_EQ(d.DoModal(), IDCANCEL);
        EXPECT_NE(printed().find("[dialog] refused: "), std::string::npos) << printed();
        EXPECT_NE(printed().find(c.why), std::string::npos) << printed();
        // The refused dialog takes the lines up to and including the next ok with it. In the first
        // case one ok is dropped and the second stays for a later dialog, so one line is left.
        EXPECT_EQ(TsRnInput::instance().dialogLines().size(), c.left) << "the lines up to its close are dropped";
    }
    TsRnInput::instance().clear();
}

TEST(DialogStandIn, AMessageBoxTakesTheNextOkOrCancel)
{
    struct Case {
        std::vector<std::string> lines;
        int answer, result;
    };
    // In the first case the box takes ok and the dialog then takes cancel; the second swaps them.
    // With nothing left in the queue both are cancelled. In the last case show is no answer, so
    // the box is cancelled and the ok still closes the dialog.
    for (const Case& c : {Case{{"click 50", "ok", "cancel"}, IDOK, IDCANCEL},
                          Case{{"click 50", "cancel", "ok"}, IDCANCEL, IDOK},
                          Case{{"click 50"}, IDCANCEL, IDCANCEL},
                          Case{{"click 50", "show 10", "ok"}, IDCANCEL, IDOK}}) {
        queue(c.lines);
        TestDialog d;
        EXPECT_EQ(d.DoModal(), c.result);
        EXPECT_EQ(d.boxAnswer, c.answer);
        EXPECT_NE(printed().find("[dialog] message: Really?"), std::string::npos);
    }
    TsRnInput::instance().clear();
}

TEST(DialogStandIn, TheEditUndoesOneStep)
{
    CEdit e;
    e.SetWindowText("2*3");
    EXPECT_FALSE(e.CanUndo()) << "setting the text is no undoable change";
    // Selects the 3 in "2*3". Replacing it leaves "2*(3+4)", seven characters long, with the caret
    // behind the inserted text at 7. The TRUE in the call makes the change undoable.
    e.SetSel(2, 3);
    e.ReplaceSel("(3+4)", TRUE);
    EXPECT_EQ(e.GetWindowText(), "2*(3+4)");
    int s = 0, end = 0;
    e.GetSel(s, end);
    EXPECT_EQ(s, 7);
    EXPECT_TRUE(e.Undo());
    EXPECT_EQ(e.GetWindowText(), "2*3");
    EXPECT_TRUE(e.Undo()) << "an undo undoes itself";
    EXPECT_EQ(e.GetWindowText(), "2*(3+4)");
    e.EmptyUndoBuffer();
    // Emptying the buffer drops the redo as well, so there is nothing left to swap back.
    EXPECT_FALSE(e.Undo());
    e.SetSel(5, 99);
    e.GetSel(s, end);
    EXPECT_EQ(end, 7) << "clamped to the text";
}

TEST(DialogStandIn, ComboItemsAndExactSearch)
{
    CComboBox c;
    for (const char* t : {"x", "y", "x"})
        c.AddString(t);
    // The search starts behind the given index, so -1 covers the whole list and 0 skips the first
    // "x" to find the one at 2.
    EXPECT_EQ(c.FindStringExact(-1, "x"), 0);
    EXPECT_EQ(c.FindStringExact(0, "x"), 2);
    EXPECT_EQ(c.FindStringExact(-1, "X"), -1) << "exact, case included";
    // With three items, index 7 is outside the list. The insertion is refused with -1 and the list
    // stays as it was.
    EXPECT_EQ(c.InsertString(7, "z"), -1);
    int data = 5;
    EXPECT_EQ(c.SetItemDataPtr(1, &data), 0);
    // The new first item pushes "y" from index 1 to 2, and its data pointer is looked up there.
    EXPECT_EQ(c.InsertString(0, "w"), 0);
    EXPECT_EQ(c.GetItemDataPtr(2), &data) << "item data moves with its item";
    EXPECT_EQ(c.GetItemDataPtr(9), nullptr);
}

TEST(DialogStandIn, DialogDataIsKeptUnderTheNameOnlyWithPersistency)
{
    DialogCommon d;
    d.setDialogName("TEST_DialogStandIn");
    int v = 0;
    EXPECT_FALSE(d.setData("K", 3)) << "persistency off";
    d.setPersistency(true);
    // The data outlives the object that stored it, so an entry left by an earlier run is removed
    // before the test relies on K being absent.
    d.removeData("K");
    EXPECT_FALSE(d.getData("K", v));
    EXPECT_TRUE(d.setData("K", 3));
    EXPECT_TRUE(d.setData("S", std::string("text")));
    // A second object with the same name finds the data, so it is kept under the dialog's name and
    // not in the first object.
    DialogCommon again;
    again.setDialogName("TEST_DialogStandIn");
    again.setPersistency(true);
    std::string s;
    EXPECT_TRUE(again.getData("K", v));
    EXPECT_EQ(v, 3);
    EXPECT_TRUE(again.getData("S", s));
    EXPECT_EQ(s, "text");
    EXPECT_FALSE(again.getData("S", v)) << "a text is no number";
    // The more/less button keeps its state there.
    queue({"click 7", "ok"});
    {
        CDialog dialog(1);
        CTabCtrl tabs;
        tabs.SubclassDlgItem(8, &dialog);
        CMoreBtn more;
        more.SubclassDlgItem(7, &dialog);
        // With no stored state the button starts expanded, which the check after Init needs.
        again.removeData("MORE_BTN");
        more.Init(&dialog, &again, 8, 9);
        EXPECT_TRUE(more.isExpanded());
        // The queued click on 7 collapses the dialog and hides the tab control 8 that was named in
        // Init. The state is stored under the dialog's name only with the save below.
        dialog.DoModal();
        EXPECT_FALSE(more.isExpanded());
        EXPECT_FALSE(tabs.IsWindowVisible());
        more.save();
    }
    CDialog dialog(1);
    CMoreBtn more;
    // A fresh button on another dialog starts collapsed, because Init reads the state saved
    // through the same dialog data.
    more.Init(&dialog, &again, 8, 9);
    EXPECT_FALSE(more.isExpanded());
    // Removes what the test has stored, since it would otherwise remain under the dialog's name.
    again.removeData("K");
    again.removeData("S");
    again.removeData("MORE_BTN");
    TsRnInput::instance().clear();
}
