// Undo commands of the host: UNDO, U, REDO.
#include "HostCommon.h"

#include <tsrn/TsEdCommandStack.h>
#include <tsrn/TsEdInput.h>
#include <tsrn/TsRnHost.h>
#include <tsrn/TsRnOutput.h>
#include <tsrn/TsRnSysVars.h>

#include <tsdb/TsDbDatabase.h>

namespace HostCmd {
namespace {

void report(Tsrn::ErrorStatus es, const char* what)
{
    if (es == Tsrn::eOk)
        TsRnOutput::instance().write(std::string(what) + "\n");
    else if (es == Tsrn::eNothingToUndo)
        TsRnOutput::instance().write("Everything has been undone\n");
    else if (es == Tsrn::eNothingToRedo)
        TsRnOutput::instance().write("Nothing to redo\n");
    else
        fail(std::string("undo failed: ") + Tsrn::errorStatusText(es));
}

bool undoEnabled() { return (TsRnSysVars::instance().getInt("UNDOCTL", 5) & 1) != 0; }

void control(TsDbDatabase* db)
{
    tsedInitGet(0, "All None One");
    char kw[512];
    const int rc = tsedGetKword("Enter an UNDO control option [All/None/One] <All>: ", kw);
    if (rc == TSRT_CANCEL || rc == TSRT_ERROR)
        return;
    const std::string k = rc == TSRT_NONE ? "ALL" : upper(kw);
    TsRnSysVars& v = TsRnSysVars::instance();
    if (k == "NONE") {
        db->setUndoRecording(false);
        db->clearUndo();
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
    if (!undoEnabled()) {
        control(db);
        return;
    }
    tsedInitGet(TSRSG_NOZERO | TSRSG_NONEG, "Control Mark Back");
    int n = 1;
    const int rc = tsedGetInt("Enter the number of operations to undo or [Control/Mark/Back] <1>: ", &n);
    if (rc == TSRT_CANCEL || rc == TSRT_ERROR)
        return;
    if (rc == TSRT_KWORD) {
        char kw[512];
        tsedGetInput(kw);
        const std::string k = upper(kw);
        if (k == "CONTROL")
            control(db);
        else if (k == "MARK")
            db->setUndoMark();
        else
            report(db->undoToMark(), "Mark encountered");
        return;
    }
    if (rc == TSRT_NONE)
        n = 1;
    report(db->undo(n), n == 1 ? "Undone 1 operation" : ("Undone " + std::to_string(n) + " operations").c_str());
}

void cmdU()
{
    TsDbDatabase* db = requireDatabase();
    if (db == nullptr)
        return;
    if (!undoEnabled()) {
        fail("undo is switched off (UNDO Control None)");
        return;
    }
    report(db->undo(1), "Undone 1 operation");
}

void cmdRedo()
{
    TsDbDatabase* db = requireDatabase();
    if (db == nullptr)
        return;
    report(db->redo(1), "Redone 1 operation");
}

} // namespace

void registerUndoCommands()
{
    TsEdCommandStack* s = tsedRegCmds();
    const int f = TsRx::kNoUndoMarker;
    s->addCommand(TSRN_HOST_COMMAND_GROUP, "UNDO", "UNDO", f, cmdUndo);
    s->addCommand(TSRN_HOST_COMMAND_GROUP, "U", "U", f, cmdU);
    s->addCommand(TSRN_HOST_COMMAND_GROUP, "REDO", "REDO", f, cmdRedo);
}

} // namespace HostCmd
