/*
 * Asks the user about a design table's conflict and carries out the repair. resolveNow() puts the
 * question or shows the message, and resolveConflict() then acts on the table the conflict refers
 * to. Each repair opens that table for write first and answers eGenericError when this gives no
 * design table.
 */
#include "params/TsFwTableConflict.h"
#include "params/TsFwDefServices.h"
#include "params/TsFwMetaTable.h"
#include "params/TsFwSpreadsheet.h"

#include "app/msgfile/MessageFile.h"

#include <qit/CI_Command.h>
#include <tsme/FileUtil.h>
#include <tsme/TsMeAlert.h>
#include <tsme/TsMeWriteAccess.h>
#include <tsme/UI_Msg.h>
#include <tsrn/TsEdInput.h>
#include <tsrn/TsRnSysVars.h>

FW_DEFINE_DATABASE(TsFwTableConflict, TsMeObject, "FWTABLECONFLICT")
FW_DEFINE_DATABASE(TsFwTableError, TsFwTableConflict, "FWTABLEERROR")
FW_DEFINE_DATABASE(TsFwInvalidCell, TsFwTableConflict, "FWINVALIDCELL")
FW_DEFINE_DATABASE(TsFwEmptyCell, TsFwInvalidCell, "FWEMPTYCELL")
FW_DEFINE_DATABASE(TsFwInvalidName, TsFwInvalidCell, "FWINVALIDNAME")
FW_DEFINE_DATABASE(TsFwInvalidEquation, TsFwInvalidCell, "FWINVALIDEXPR")
FW_DEFINE_DATABASE(TsFwMissingLink, TsFwTableConflict, "FWMISSINGLINK")
FW_DEFINE_DATABASE(TsFwUpdatePending, TsFwTableConflict, "FWTABLEUPDATE")

TsFwTableConflict::~TsFwTableConflict() = default;

// Answers 1 for yes and 0 for no. If CMDDIA cannot be read or is no short integer, the question
// goes to the box.
int TsFwTableConflict::ask(const std::string& question) const
{
    // CMDDIA 0 asks on the command line, any other value in a Yes/No box.
    resbuf rb{};
    if (tsedGetVar("CMDDIA", &rb) == TSRT_NORM && rb.restype == TSRT_SHORT && rb.resval.rint == 0) {
        CI_Command cmd("CMD", TsFwDefServices);
        CI_Logical field(question.c_str(), "LOGICAL", 2, 1);
        cmd.add(&field);
        // A cancelled prompt counts as no, whatever the field holds by then.
        return cmd.getUserInput() == 1 && field.value() ? 1 : 0;
    }
    using Klvx::UI_Msg;
    const int answer = UI_Msg::Display2(question.c_str(), nullptr, UI_Msg::kYesNo, UI_Msg::kAnswerYes);
    return answer == UI_Msg::kAnswerYes ? 1 : 0;
}

int TsFwTableConflict::resolveNow() const
{
    return ask(mMessage + messageOrDefault(" Resolve it now?", 225, 4));
}

Fw::Status TsFwTableConflict::resolveConflict() { return static_cast<Fw::Status>(5024); }

int TsFwTableError::resolveNow() const
{
    TsMe::vmekAlert(getMsg().c_str());
    return 0;
}

Fw::Status TsFwInvalidCell::editAtCell()
{
    // The access object keeps the table open for write until the method returns, so edit() runs
    // inside its scope. The cell is the one given to setCell(), or 0, 0 if none was.
    TsMeWriteAccess access(getTable().id());
    auto* table = TsFwMetaTable::cast(access.object());
    if (table == nullptr)
        return Fw::eGenericError;
    table->edit(mRow, mColumn);
    return Fw::eOk;
}

Fw::Status TsFwMissingLink::resolveConflict()
{
    if (getTable().isNull())
        return Fw::eGenericError;
    std::string chosen;
    // The old path gives only its file name as the proposal. Cancelling returns the conflict's own
    // status before anything is opened for write.
    if (!FileUtil::getUserFileSpec(messageOrDefault("The design table's spreadsheet file is missing.", 225, 1),
                                   messageOrDefault("Spreadsheet file", 225, 2), FileUtil::stripPathInformation(mPath),
                                   "xls", chosen))
        return getStatus();
    TsMeWriteAccess access(getTable().id());
    auto* table = TsFwMetaTable::cast(access.object());
    if (table == nullptr)
        return Fw::eGenericError;
    // The link is an object of its own and needs its own write access, while the table stays open
    // for the update below.
    TsMeWriteAccess link(table->spreadsheet().id());
    auto* sheet = TsFwSpreadsheet::cast(link.object());
    if (sheet == nullptr)
        return Fw::eGenericError;
    // The new path must be in the link before update(), which reads the table through that link.
    sheet->setFullPath(chosen);
    return table->update(0);
}

int TsFwUpdatePending::resolveNow() const
{
    return ask(getMsg() + messageOrDefault(" Update the design table now?", 225, 3));
}

Fw::Status TsFwUpdatePending::resolveConflict()
{
    TsMeWriteAccess access(getTable().id());
    auto* table = TsFwMetaTable::cast(access.object());
    if (table == nullptr)
        return Fw::eGenericError;
    table->update(0);
    return Fw::eOk;
}
