// Command groups, the command runner (reactor order, CMDNAMES, undo steps, locks and
// vetoes) and nested commands.
#include "HostTestUtil.h"

#include <tsrn/TsEdCommandStack.h>
#include <tsrn/TsEdInput.h>
#include <tsrn/TsEditorReactor.h>
#include <tsrn/TsRnCommandRunner.h>
#include <tsrn/TsRnScript.h>
#include <tsrn/TsRnSysVars.h>

#include <tsdb/TsRxDictionary.h>

using Commands = HostTest;

namespace {
// Shared by the plain command functions, which have no object to write to. It outlives each test,
// so a test that reads it clears it first.
std::vector<std::string> gLog;

// Records CMDNAMES while the command is running, the only time the runner's setting can be seen
// from inside.
void cmdA() { gLog.push_back("A " + TsRnSysVars::instance().getString("CMDNAMES")); }
void cmdB() { gLog.push_back("B"); }
// Logs the number on a normal answer and the return code otherwise, so a cancelled prompt and a
// missing answer leave different lines.
void cmdAsk()
{
    int i;
    const int rc = tsedGetInt("Number: ", &i);
    gLog.push_back("ask " + std::to_string(rc == TSRT_NORM ? i : rc));
}
// Runs ASK with its own answer, 42, and reads CMDNAMES only afterwards: the log line shows that
// the outer command's name is back once the inner one has ended.
void cmdNested()
{
    std::string why;
    TsRnCommandRunner::runWith({"ASK", "42"}, &why);
    gLog.push_back("nested " + TsRnSysVars::instance().getString("CMDNAMES"));
}

// Notes the editor's notifications in the order they arrive. The tests create it on the stack, so
// they must remove it from the editor before it goes out of scope.
class EdWatch : public TsEditorReactor {
public:
    std::vector<std::string> events;
    void commandWillStart(const char* c) override { events.push_back(std::string("start ") + c); }
    void commandEnded(const char* c) override { events.push_back(std::string("end ") + c); }
    void commandCancelled(const char* c) override { events.push_back(std::string("cancel ") + c); }
    void commandFailed(const char* c) override { events.push_back(std::string("fail ") + c); }
    void commandRejected(const char* c) override { events.push_back(std::string("reject ") + c); }
    void unknownCommand(const char* c) override { events.push_back(std::string("unknown ") + c); }
};

class Vetoer : public TsApDocManagerReactor {
public:
    std::string veto;
    void documentLockModeChanged(TsApDocument*, TsAp::DocLockMode, TsAp::DocLockMode, TsAp::DocLockMode,
                                 const char* cmd) override
    {
        // The base class must be named here because the string member veto hides the inherited
        // function of the same name.
        if (veto == cmd)
            this->TsApDocManagerReactor::veto();
    }
};
} // namespace

TEST_F(Commands, GroupsAddLookUpAndRemove)
{
    TsEdCommandStack* stack = tsedRegCmds();
    // The accessor and the system registry must lead to the same stack, or commands added through
    // one would be missing from the other.
    ASSERT_EQ(TsEdCommandStack::cast(tsrxSysRegistry()->at("TSRN_REGISTERED_COMMANDS")), stack);
    EXPECT_EQ(stack->addCommand("GRP1", "GCMD", "LCMD", 0, cmdA), Tsrn::eOk);
    // The same global name in another case counts as a duplicate within its group; GRP2 may still
    // take it below.
    EXPECT_EQ(stack->addCommand("GRP1", "gcmd", "x", 0, cmdA), Tsrn::eDuplicateKey);
    EXPECT_EQ(stack->addCommand("GRP1", "", "x", 0, cmdA), Tsrn::eInvalidInput);
    EXPECT_EQ(stack->addCommand("GRP1", "HAS SPACE", "x", 0, cmdA), Tsrn::eInvalidInput);
    EXPECT_EQ(stack->addCommand("GRP1", "NOFN", "x", 0, nullptr), Tsrn::eInvalidInput);
    TsEdCommand* out = nullptr;
    EXPECT_EQ(stack->addCommand("GRP2", "GCMD", "OTHER", 2, cmdB, nullptr, -1, nullptr, &out), Tsrn::eOk);
    ASSERT_NE(out, nullptr);
    EXPECT_STREQ(out->commandGroup(), "GRP2");
    // The newest group is on top: its GCMD wins until GRP1 is popped to the top.
    EXPECT_EQ(stack->lookupGlobalCmd("gcmd"), out);
    EXPECT_EQ(stack->popGroupToTop("GRP1"), Tsrn::eOk);
    EXPECT_STREQ(stack->lookupGlobalCmd("GCMD")->commandGroup(), "GRP1");
    EXPECT_STREQ(stack->lookupLocalCmd("lcmd")->globalName(), "GCMD");
    // Removing GRP1 uncovers the GCMD of GRP2 again, which is why the lookup after it answers out.
    EXPECT_EQ(stack->removeGroup("GRP1"), Tsrn::eOk);
    EXPECT_EQ(stack->removeGroup("GRP1"), Tsrn::eKeyNotFound);
    EXPECT_EQ(stack->lookupGlobalCmd("GCMD"), out);
    EXPECT_EQ(stack->removeCmd("GRP2", "GCMD"), Tsrn::eOk);
    EXPECT_FALSE(stack->hasGroup("GRP2"));   // an emptied group goes
    EXPECT_TRUE(stack->hasGroup(TSRN_HOST_COMMAND_GROUP));
}

TEST_F(Commands, RunnerNotifiesSetsCmdnamesAndClassifiesTheOutcome)
{
    gLog.clear();
    TsEdCommandStack* stack = tsedRegCmds();
    stack->addCommand("T", "CMDA", "CMDA", 0, cmdA);
    stack->addCommand("T", "ASK", "ASK", 0, cmdAsk);
    stack->addCommand("T", "NEST", "NEST", 0, cmdNested);
    EdWatch watch;
    TsEditor::instance().addReactor(&watch);
    // Feeds three runs of ASK: the first takes 5, the second takes ^C and logs -5002, and the
    // third finds nothing left and logs -5001.
    answers("5 ^C\n");
    // The prefix and the lower case are dropped before the lookup, so the log and the events both
    // carry CMDA.
    EXPECT_EQ(TsRnCommandRunner::run("_.cmda"), TsRnCommandRunner::kEnded);
    EXPECT_EQ(TsRnCommandRunner::run("ASK"), TsRnCommandRunner::kEnded);
    EXPECT_EQ(TsRnCommandRunner::run("ASK"), TsRnCommandRunner::kCancelled);
    std::string why;
    EXPECT_EQ(TsRnCommandRunner::run("ASK", &why), TsRnCommandRunner::kFailed);   // no answer left
    EXPECT_NE(why.find("no answer"), std::string::npos);
    EXPECT_EQ(TsRnCommandRunner::run("NOPE", &why), TsRnCommandRunner::kUnknown);
    EXPECT_EQ(why, "Unknown command \"NOPE\".");
    // The third ASK ran the input dry. The mark is cleared before NEST, whose inner command brings
    // its own answer and does not draw on the session's queue.
    TsRnInput::instance().setExhausted(false);
    EXPECT_EQ(TsRnCommandRunner::run("NEST"), TsRnCommandRunner::kEnded);
    TsEditor::instance().removeReactor(&watch);
    stack->removeGroup("T");
    EXPECT_EQ(gLog, (std::vector<std::string>{"A CMDA", "ask 5", "ask -5002", "ask -5001", "ask 42", "nested NEST"}));
    // Each command that starts has exactly one closing event. The unknown name has no start, and
    // the inner ASK pair lies wholly between the start and end of NEST.
    EXPECT_EQ(watch.events,
              (std::vector<std::string>{"start CMDA", "end CMDA", "start ASK", "end ASK", "start ASK", "cancel ASK",
                                        "start ASK", "fail ASK", "unknown NOPE", "start NEST", "start ASK", "end ASK",
                                        "end NEST"}));
    EXPECT_EQ(TsRnSysVars::instance().getString("CMDNAMES"), "");
}

TEST_F(Commands, VetoedLockRejectsTheCommandAndNestedRunKeepsOuterQueue)
{
    gLog.clear();
    tsedRegCmds()->addCommand("T", "CMDB", "CMDB", 0, cmdB);
    tsedRegCmds()->addCommand("T", "ASK", "ASK", 0, cmdAsk);
    Vetoer vetoer;
    vetoer.veto = "CMDB";
    TsApDocManager::instance().addReactor(&vetoer);
    EdWatch watch;
    TsEditor::instance().addReactor(&watch);
    // The veto comes before the command starts: the function never runs, and the watcher sees a
    // reject with no start or end.
    EXPECT_EQ(TsRnCommandRunner::run("CMDB"), TsRnCommandRunner::kRejected);
    EXPECT_TRUE(gLog.empty());
    EXPECT_EQ(watch.events, (std::vector<std::string>{"reject CMDB"}));
    EXPECT_TRUE(TsApDocManager::instance().curDocument()->isQuiescent());   // lock put back
    TsApDocManager::instance().removeReactor(&vetoer);
    TsEditor::instance().removeReactor(&watch);

    // A nested command sees only its own answers and leaves the outer ones.
    answers("outer\n");
    // ASK is given no answers of its own. It must fail rather than take "outer" from the waiting
    // queue, which still holds that one item afterwards.
    EXPECT_EQ(TsRnCommandRunner::runWith({"ASK"}), TsRnCommandRunner::kFailed);
    EXPECT_EQ(TsRnInput::instance().size(), 1u);
    tsedRegCmds()->removeGroup("T");
}

#include <tsrn/TsEdDisplay.h>
#include <tsrn/TsEdMisc.h>

#include <tsdb/TdsName.h>
#include <tsdb/entities/TsDbLine.h>
#include <tsrn/TsEdSelection.h>

TEST_F(Commands, CommandsFromCodeAndWindowMessageHooks)
{
    const double center[3] = {1, 2, 0};
    // Arguments go in pairs of a type code and a value, closed by a single 0. Each value must have
    // the C type its code stands for, since a variadic call cannot check it.
    EXPECT_EQ(tsedCommand(TSRT_STR, "_.CIRCLE", TSRT_3DPOINT, center, TSRT_REAL, 2.5, 0), TSRT_NORM);
    tds_name last;
    EXPECT_EQ(tsdbEntLast(last), TSRT_NORM);
    EXPECT_EQ(tsedCommand(TSRT_STR, "CIRCLE", 0), TSRT_ERROR);   // its answers are missing
    EXPECT_EQ(tsedCommand(TSRT_STR, "NOSUCHCOMMAND", 0), TSRT_ERROR);
    EXPECT_EQ(tsedCommand(TSRT_STR, "_.REGENALL", 0), TSRT_NORM);
    EXPECT_EQ(TsEdDisplay::instance().count("regenall"), 1);
    EXPECT_FALSE(TsRnInput::instance().exhausted());             // the outer session is unharmed

    // Static so that the lambda below can reach it without a capture. It keeps its contents
    // between runs of the test, hence the clear.
    static std::vector<UINT> seen;
    seen.clear();
    auto watch = [](const MSG* m) { seen.push_back(m->message); };
    auto eatKeys = [](MSG* m) { return m->message == WM_KEYDOWN; };
    EXPECT_TRUE(tsedRegisterWatchWinMsg(watch));
    EXPECT_FALSE(tsedRegisterWatchWinMsg(watch));
    EXPECT_TRUE(tsedRegisterFilterWinMsg(eatKeys));
    MSG key, move;
    key.message = WM_KEYDOWN;
    move.message = WM_MOUSEMOVE;
    // The filter answers true for the key, so dispatching reports it as taken and the watcher
    // never sees it. The mouse move passes the filter and is the only message recorded.
    EXPECT_TRUE(tsrnDispatchWinMsg(key));
    EXPECT_FALSE(tsrnDispatchWinMsg(move));
    EXPECT_EQ(seen, (std::vector<UINT>{WM_MOUSEMOVE}));
    // The same from a script.
    EXPECT_TRUE(TsRnInput::instance().runDirective("message WM_LBUTTONDOWN 10 20"));
    EXPECT_TRUE(TsRnInput::instance().runDirective("message 0x100"));   // a key: the filter takes it
    std::string err;
    EXPECT_FALSE(TsRnInput::instance().runDirective("message WM_BOGUS", &err));
    EXPECT_EQ(seen, (std::vector<UINT>{WM_MOUSEMOVE, WM_LBUTTONDOWN}));
    EXPECT_TRUE(tsedRemoveWatchWinMsg(watch));
    EXPECT_TRUE(tsedRemoveFilterWinMsg(eatKeys));
    EXPECT_FALSE(tsedRemoveFilterWinMsg(eatKeys));
    EXPECT_NE(tdsw_tsrnMainWnd(), tdsw_tsrnDocWnd());
}

TEST_F(Commands, SendStringToExecuteRunsBeforeTheRestOfTheScript)
{
    gLog.clear();
    tsedRegCmds()->addCommand("T", "ASK", "ASK", 0, cmdAsk);
    answers("ASK 1\n");
    TsApDocument* doc = TsApDocManager::instance().curDocument();
    // The sent text goes in front of the waiting script, so its ASK gets 2 before the script's ASK
    // gets 1.
    EXPECT_EQ(TsApDocManager::instance().sendStringToExecute(doc, "ASK 2\n"), Tsrn::eOk);
    // Refused text must add nothing to the queue; otherwise the loop below would run it too.
    EXPECT_EQ(TsApDocManager::instance().sendStringToExecute(doc, "(unbalanced\n"), Tsrn::eInvalidInput);
    TsRnInputItem item;
    // Each turn takes only the command name. ASK then pulls its own answer from the same queue, so
    // the next turn starts at the next command.
    while (TsRnInput::instance().next(item))
        TsRnCommandRunner::run(item.text);
    EXPECT_EQ(gLog, (std::vector<std::string>{"ask 2", "ask 1"}));
    tsedRegCmds()->removeGroup("T");
}

TEST_F(Commands, UndoControlThroughTheCommandCallWithGlobalKeywords)
{
    // The underscore marks the command and its keywords as global names; the second call turns
    // undo back on, so the setting does not stay at 0.
    EXPECT_EQ(tsedCommand(TSRT_STR, "_.UNDO", TSRT_STR, "_CONTROL", TSRT_STR, "_NONE", 0), TSRT_NORM);
    EXPECT_EQ(TsRnSysVars::instance().getInt("UNDOCTL"), 0);
    EXPECT_EQ(tsedCommand(TSRT_STR, "_.UNDO", TSRT_STR, "_ALL", 0), TSRT_NORM);
    EXPECT_EQ(TsRnSysVars::instance().getInt("UNDOCTL"), 5);
}

TEST_F(Commands, ScriptValuesAnswerAsTypedPointsAndFullNumbers)
{
    // A list of numbers is a point; numbers keep every digit.
    EXPECT_EQ(eval("(command \"_.LINE\" (list 1 2) (list 0.12345678901234 4 0) nil)"), "nil");
    tds_name last;
    ASSERT_EQ(tsdbEntLast(last), TSRT_NORM);
    TsDbObjectId id;
    tsdbGetObjectId(id, last);
    TsDbLine* line = nullptr;
    ASSERT_EQ(tsdbOpenObject(line, id, TsDb::kForRead), Tsrn::eOk);
    EXPECT_NEAR(line->startPoint().y, 2, 1e-12);
    EXPECT_NEAR(line->endPoint().x, 0.12345678901234, 1e-15);
    line->close();
    // Searching backwards from position 0 can match only at the start, so this tests for the error
    // prefix.
    EXPECT_EQ(eval("(command \"_.LINE\" (list 1 \"a\") nil)").rfind("error: ", 0), 0u);

    answers("(progn 0.12345678901234)\n");
    double v = 0;
    ASSERT_EQ(tsedGetReal("Value: ", &v), TSRT_NORM);
    // The tolerance is tight enough to catch a value that passed through rounded text: 0.123457
    // would be off by about 2e-7.
    EXPECT_NEAR(v, 0.12345678901234, 1e-15);
}

TEST_F(Commands, ObjectSnapsFindTheNearestSnapPointWithinTheAperture)
{
    const double from[3] = {0, 0, 0}, to[3] = {10, 0, 0};
    ASSERT_EQ(tsedCommand(TSRT_STR, "LINE", TSRT_3DPOINT, from, TSRT_3DPOINT, to, TSRT_NONE, 0), TSRT_NORM);
    double r[3];
    // This point lies about 0.071 units from the end at 10,0, inside an aperture of 10 / 600 x 10,
    // about 0.167 units.
    const double nearEnd[3] = {9.95, 0.05, 0};
    ASSERT_EQ(tsedOsnap(nearEnd, "_end", r), TSRT_NORM);
    EXPECT_NEAR(r[0], 10, 1e-9);
    const double nearMid[3] = {5.02, 0.01, 0};
    // Both modes are tried and the nearest point wins: the midpoint is about 0.022 away, the ends
    // almost 5.
    ASSERT_EQ(tsedOsnap(nearMid, "_mid,_end", r), TSRT_NORM);
    EXPECT_NEAR(r[0], 5, 1e-9);
    const double far[3] = {5, 3, 0};   // beyond the aperture (10 px of a 10-unit view on 600 px)
    EXPECT_EQ(tsedOsnap(far, "_end", r), TSRT_ERROR);
    EXPECT_EQ(tsedOsnap(nearEnd, "_bogus", r), TSRT_ERROR);
}

TEST_F(Commands, PointPromptsTakeObjectSnapOverrides)
{
    // Three LINE commands, the first two closed by an empty answer. The second snaps to the line
    // drawn by the first, with one override before each point; the third asks for a centre where
    // there are only lines.
    answers("LINE 0,0 10,0 \"\"\nLINE _end 9.9,0.1 mid 5.1,0 \"\"\nLINE cen 1,1\n");
    TsRnInputItem item;
    // Takes just the command name; LINE reads its points and overrides from the queue itself, so
    // the three runs must follow the script's order.
    TsRnInput::instance().next(item);
    ASSERT_EQ(TsRnCommandRunner::run(item.text), TsRnCommandRunner::kEnded);
    TsRnInput::instance().next(item);
    ASSERT_EQ(TsRnCommandRunner::run(item.text), TsRnCommandRunner::kEnded);
    EXPECT_NE(output().find("of 9.9,0.1"), std::string::npos);
    tds_name last;
    tsdbEntLast(last);
    TsDbObjectId id;
    tsdbGetObjectId(id, last);
    TsDbLine* line = nullptr;
    ASSERT_EQ(tsdbOpenObject(line, id, TsDb::kForRead), Tsrn::eOk);
    EXPECT_NEAR(line->startPoint().x, 10, 1e-9);   // snapped to the end
    EXPECT_NEAR(line->endPoint().x, 5, 1e-9);      // snapped to the midpoint
    EXPECT_NEAR(line->endPoint().y, 0, 1e-9);
    line->close();
    TsRnInput::instance().next(item);
    EXPECT_EQ(TsRnCommandRunner::run(item.text), TsRnCommandRunner::kFailed);   // no centre in reach
    EXPECT_NE(output().find("No cen snap point found there."), std::string::npos);
}

TEST_F(Commands, AFunctionRunsAsACommandOfAGivenName)
{
    gLog.clear();
    EdWatch watch;
    TsEditor::instance().addReactor(&watch);
    // KVUPDATE is not added to the command stack in this test, yet it gets the same events and
    // CMDNAMES as a registered command. The null function fails before any start is announced, so
    // NOTHING leaves no event.
    EXPECT_EQ(TsRnCommandRunner::invoke("KVUPDATE", cmdA), TsRnCommandRunner::kEnded);
    EXPECT_EQ(TsRnCommandRunner::invoke("NOTHING", nullptr), TsRnCommandRunner::kFailed);
    TsEditor::instance().removeReactor(&watch);
    EXPECT_EQ(gLog, (std::vector<std::string>{"A KVUPDATE"}));
    EXPECT_EQ(watch.events, (std::vector<std::string>{"start KVUPDATE", "end KVUPDATE"}));
}
