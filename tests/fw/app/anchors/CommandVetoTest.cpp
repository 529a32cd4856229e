// Host commands refused while the document's lock changes for them.
#include "AnchorsTestSupport.h"

#include "app/TsFwDocReactor.h"

#include <tsme/TsMeDoc.h>
#include <tsrn/TsRnCommandRunner.h>
#include <tsrn/TsRnHost.h>

namespace {

// One row of the rule table: the input, then the expected verdict. The rows fill the five flags by
// position, so their order here must match the rows.
struct VetoCase {
    const char* name;
    TsFwDocReactor::VetoInput in;
    bool veto, migrationBox, layoutText, stateBox, refEditBox;
};

// Fields other than the command and the state keep the defaults of VetoInput, so a row names only
// what matters to it.
TsFwDocReactor::VetoInput input(const char* cmd, int state = 0)
{
    TsFwDocReactor::VetoInput in;
    in.command = cmd;
    in.modelState = state;
    return in;
}

// Takes and returns the input by value, so calls can be nested to change several flags: the
// DRAGENTER row sets docXrefEdit to true and isCurrentDoc to false.
TsFwDocReactor::VetoInput with(TsFwDocReactor::VetoInput in, bool TsFwDocReactor::VetoInput::*flag, bool value = true)
{
    in.*flag = value;
    return in;
}

} // namespace

TEST(CommandVeto, RulesByCommandAndModelState)
{
    using In = TsFwDocReactor::VetoInput;
    // Many rows differ from a neighbour in one input, which pins down where a rule starts. COPY
    // passes in state 21 but is refused in state 17, while COPYCLIP is refused in state 21 yet
    // passes during a reference edit that stops COPY.
    const VetoCase cases[] = {
        {"migration-locked WBLOCK", with(input("WBLOCK"), &In::migrationLock), true, true, false, false, false},
        {"one leading dash is dropped", with(input("-WBLOCK"), &In::migrationLock), true, true, false, false, false},
        {"lower case is another command", with(input("wblock"), &In::migrationLock), false, false, false, false, false},
        {"WBLOCK without the lock", input("WBLOCK"), false, false, false, false, false},
        {"# commands are never vetoed", with(input("#WBLOCK"), &In::migrationLock), false, false, false, false, false},
        {"LAYOUT_CONTROL in state 5", input("LAYOUT_CONTROL", 5), false, false, false, false, false},
        {"LAYOUT_CONTROL in state 21: text only", input("LAYOUT_CONTROL", 21), true, false, true, false, false},
        {"COPYCLIP in state 21", input("COPYCLIP", 21), true, false, false, true, false},
        {"PASTESPEC in state 21", input("PASTESPEC", 21), true, false, false, true, false},
        {"COPY in state 21", input("COPY", 21), false, false, false, false, false},
        {"COPY in state 17", input("COPY", 17), true, false, false, true, false},
        {"COPY during a reference edit", with(input("COPY"), &In::currentXrefEdit), true, false, false, true, false},
        {"COPYCLIP during a reference edit", with(input("COPYCLIP"), &In::currentXrefEdit), false, false, false, false,
         false},
        {"DRAGENTER into another editing document",
         with(with(input("DRAGENTER"), &In::docXrefEdit), &In::isCurrentDoc, false), true, false, false, true, false},
        {"DRAGENTER into the current document", with(input("DRAGENTER"), &In::docXrefEdit), false, false, false, false,
         false},
        {"KVNEW while a reference is edited in place", with(input("KVNEW"), &In::refEditName), true, false, false, false,
         true},
        {"KVNEW otherwise", input("KVNEW"), false, false, false, false, false},
    };
    for (const VetoCase& c : cases) {
        // Adds the row's name to a failure message, since all rows share the same checks.
        SCOPED_TRACE(c.name);
        const TsFwDocReactor::VetoVerdict v = TsFwDocReactor::decideVeto(c.in);
        EXPECT_EQ(v.veto, c.veto);
        // Checked apart from veto because refusals differ in what they show: LAYOUT_CONTROL in
        // state 21 is refused with the layout text and no box.
        EXPECT_EQ(v.migrationBox, c.migrationBox);
        EXPECT_EQ(v.layoutText, c.layoutText);
        EXPECT_EQ(v.stateBox, c.stateBox);
        EXPECT_EQ(v.refEditBox, c.refEditBox);
    }
}

// Takes the rule through the host's command runner, where a refusal must stop the command before
// it has any effect.
TEST_F(AnchorsFixture, HostRefusesWblockOfAMigrationLockedDrawing)
{
    tsrnInitialize(); // the host's own commands
    TsApDocument* doc = TsApDocManager::instance().newDocument();
    ASSERT_NE(doc, nullptr);
    // Counted before the command so that the refused run can be shown to have added or removed no
    // objects.
    const std::size_t objects = doc->database()->objectIds().size();
    TsMeDoc::setMigrationLock(doc, true);
    // Emptied first, so the text searched for below can only come from this command.
    TsRnOutput::instance().clear();
    std::string message;
    EXPECT_EQ(TsRnCommandRunner::runWith({"WBLOCK", file("out.dwg")}, &message), TsRnCommandRunner::kRejected)
        << message;
    EXPECT_NE(TsRnOutput::instance().text().find("cannot be inserted"), std::string::npos)
        << TsRnOutput::instance().text();
    EXPECT_FALSE(std::filesystem::exists(file("out.dwg")));
    EXPECT_EQ(doc->database()->objectIds().size(), objects);

    // Without the lock the command runs.
    TsMeDoc::setMigrationLock(doc, false);
    // Same command and document with only the lock changed. The check asks just that the command
    // is not rejected and leaves open how it finishes.
    EXPECT_NE(TsRnCommandRunner::runWith({"WBLOCK", file("out.dwg")}, &message), TsRnCommandRunner::kRejected);
}
