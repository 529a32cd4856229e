// Undo commands of the host: UNDO, U, REDO.
#include "src/HostCommon.h"

#include <tsrn/TsEdCommandStack.h>
#include <tsrn/TsEdInput.h>
#include <tsrn/TsRnHost.h>
#include <tsrn/TsRnOutput.h>
#include <tsrn/TsRnSysVars.h>
#include <tsrn/TsRnUndoNames.h>

#include <functional>

#include <tsdb/TsDbDatabase.h>
#include <win/WinFile.h>

namespace HostCmd {
namespace {

// Undoes (or redoes) through op and says which commands were taken back.
void undoSteps(TsDbDatabase* db, bool redo, const std::function<Tsrn::ErrorStatus()>& op)
{
    // Taken before op runs, because the change in the count tells how many names to report.
    const int before = db->numUndoSteps();
    const Tsrn::ErrorStatus es = op();
    if (es == Tsrn::eNothingToUndo) {
        TsRnOutput::instance().write("Everything has been undone\n");
        return;
    }
    if (es == Tsrn::eNothingToRedo) {
        TsRnOutput::instance().write("Nothing to redo\n");
        return;
    }
    if (es != Tsrn::eOk) {
        fail(std::string(redo ? "redo" : "undo") + " failed: " + Tsrn::errorStatusText(es));
        return;
    }
    // The difference counts the steps really taken, not those asked for: asking for 5 with 2
    // recorded goes from 2 to 0 and names 2 commands. Redo raises the count, so its subtraction is
    // reversed.
    const int after = db->numUndoSteps();
    const std::vector<std::string> names = redo ? TsRnUndoNames::redone(db, after - before)
                                                : TsRnUndoNames::undone(db, before - after);
    std::string line = redo ? "Redo:" : "Undo:";
    for (const std::string& n : names)
        line += " " + n;
    TsRnOutput::instance().write(line + "\n");
}

// Bit 1 of UNDOCTL means undo is on: the values 5 and 3 that control sets have it, 0 does not.
bool undoEnabled() { return (TsRnSysVars::instance().getInt("UNDOCTL", 5) & 1) != 0; }

// Recording in the database and UNDOCTL are changed together; undoEnabled reads only the variable,
// so changing one alone would let the commands disagree with the database.
void control(TsDbDatabase* db)
{
    std::string k;
    if (!askOption("All None One", "Enter an UNDO control option [All/None/One] <All>: ", "ALL", k))
        return;
    TsRnSysVars& v = TsRnSysVars::instance();
    if (k == "NONE") {
        db->setUndoRecording(false);
        db->clearUndo();
        // The command names are kept apart from the undo steps and must go with them, or later
        // reports could name commands whose steps are gone.
        TsRnUndoNames::forget(db);
        v.setInternal("UNDOCTL", TsRnVarValue::ofShort(0));
    } else if (k == "ONE") {
        db->setUndoRecording(true);
        v.setInternal("UNDOCTL", TsRnVarValue::ofShort(3));
    } else {
        db->setUndoRecording(true);
        v.setInternal("UNDOCTL", TsRnVarValue::ofShort(5));
    }
}

void cmdUndo()
{
    TsDbDatabase* db = requireDatabase();
    if (db == nullptr)
        return;
    // With undo off, UNDO leads straight to the control options, which is how it is switched on
    // again.
    if (!undoEnabled()) {
        control(db);
        return;
    }
    // Zero and negative counts are refused at the prompt, so undo gets at least 1.
    tsedInitGet(TSRSG_NOZERO | TSRSG_NONEG, "Control Mark Back");
    int n = 1;
    const int rc = tsedGetInt("Enter the number of operations to undo or [Control/Mark/Back] <1>: ", &n);
    if (rc == TSRT_CANCEL || rc == TSRT_ERROR)
        return;
    // A keyword answer leaves n unset; the word itself is fetched separately and compared in
    // capitals.
    if (rc == TSRT_KWORD) {
        char kw[512];
        tsedGetInput(kw);
        const std::string k = winUpper(kw);
        if (k == "CONTROL")
            control(db);
        else if (k == "MARK")
            db->setUndoMark();
        else
            undoSteps(db, false, [db] { return db->undoToMark(); });
        return;
    }
    // Enter alone means one step.
    if (rc == TSRT_NONE)
        n = 1;
    undoSteps(db, false, [db, n] { return db->undo(n); });
}

void cmdU()
{
    TsDbDatabase* db = requireDatabase();
    if (db == nullptr)
        return;
    // Unlike UNDO, this refuses instead of offering the control options.
    if (!undoEnabled()) {
        fail("undo is switched off (UNDO Control None)");
        return;
    }
    undoSteps(db, false, [db] { return db->undo(1); });
}

// Redoes one step at a time; undoSteps prints the message when none is left.
void cmdRedo()
{
    TsDbDatabase* db = requireDatabase();
    if (db == nullptr)
        return;
    undoSteps(db, true, [db] { return db->redo(1); });
}

} // namespace

void registerUndoCommands()
{
    TsEdCommandStack* s = tsedRegCmds();
    // Without this flag, running one of these commands could itself become a step in the history
    // it walks.
    const int f = TsRx::kNoUndoMarker;
    s->addCommand(TSRN_HOST_COMMAND_GROUP, "UNDO", "UNDO", f, cmdUndo);
    s->addCommand(TSRN_HOST_COMMAND_GROUP, "U", "U", f, cmdU);
    s->addCommand(TSRN_HOST_COMMAND_GROUP, "REDO", "REDO", f, cmdRedo);
}

} // namespace HostCmd
