// KVPARAM: lists, makes, edits, renames, comments and deletes parameters, and
// exports, imports, links and unlinks parameter files, through the modeller's parameters command,
// called through its public header.
#include "fwui_kvparam.h"

#include "params/FwParamCommands.h"

#include <tsrn/TsEdCommandStack.h>
#include <tsrn/TsEdInput.h>
#include <tsrn/TsRnCommandRunner.h>
#include <tsrn/TsUtil.h>

#include <cstdint>
#include <string>

namespace {

// One answer; false when the user gave up. crOnly: the answer may hold blanks.
bool ask(const char* prompt, std::string& out, bool crOnly = false)
{
    char buf[1024] = {};
    const int rc = tsedGetStringB(crOnly ? 1 : 0, prompt, buf, sizeof buf);
    if (rc != TSRT_NORM)
        return false;
    out = buf;
    return true;
}

// Global (default) or Part; -1 when the user gave up.
int askScope()
{
    tsedInitGet(0, "Global Part");
    char kw[133] = {};
    const int rc = tsedGetKword("\nScope [Global/Part] <Global>: ", kw);
    if (rc == TSRT_NONE)
        return 0;
    if (rc != TSRT_NORM && rc != TSRT_KWORD)
        return -1;
    return std::string(kw) == "Part" ? 1 : 0;
}

void report(const char* what, std::int32_t status)
{
    if (status == 0)
        return;
    tsutPrintf("\n%s failed (status %d).\n", what, static_cast<int>(status));
    TsRnCommandRunner::fail(std::string("KVPARAM: ") + what + " failed with status " + std::to_string(status));
}

void cmdKvParam()
{
    tsedInitGet(0, "List New Edit Rename Comment Delete Export Import Link Unlink");
    char kw[133] = {};
    const int rc =
        tsedGetKword("\nParameters [List/New/Edit/Rename/Comment/Delete/Export/Import/Link/Unlink] <List>: ", kw);
    if (rc != TSRT_NORM && rc != TSRT_KWORD && rc != TSRT_NONE)
        return;
    const std::string option = rc == TSRT_NONE ? "List" : kw;
    std::string a, b;
    if (option == "Unlink") {
        report("Unlink", kvParamUnlink());
        return;
    }
    if (option == "Export" || option == "Import" || option == "Link") {
        if (!ask("\nParameter file: ", a, true))
            return;
        report(option.c_str(), option == "Export"   ? kvParamExport(a.c_str())
                               : option == "Import" ? kvParamImport(a.c_str())
                                                    : kvParamLink(a.c_str()));
        return;
    }
    const int local = askScope();
    if (local < 0)
        return;
    if (option == "List") {
        report("List", kvParamList(local));
    } else if (option == "New") {
        if (ask("\nName of the new parameter: ", a) && ask("\nExpression: ", b, true))
            report("New", kvParamNew(a.c_str(), b.c_str(), "", local));
    } else if (option == "Edit") {
        if (ask("\nParameter to edit: ", a) && ask("\nNew expression: ", b, true))
            report("Edit", kvParamEdit(a.c_str(), b.c_str(), local));
    } else if (option == "Rename") {
        if (ask("\nParameter to rename: ", a) && ask("\nNew name: ", b))
            report("Rename", kvParamRename(a.c_str(), b.c_str(), local));
    } else if (option == "Comment") {
        if (ask("\nParameter: ", a) && ask("\nComment: ", b, true))
            report("Comment", kvParamComment(a.c_str(), b.c_str(), local));
    } else if (option == "Delete") {
        if (ask("\nParameter to delete: ", a))
            report("Delete", kvParamDelete(a.c_str(), local));
    }
}

} // namespace

void registerKvParam(TsEdCommandStack* stack, const char* group)
{
    stack->addCommand(group, "KVPARAM", "KVPARAM", TsRx::kModal, &cmdKvParam);
}
