// KVPARAM: lists, makes, edits, renames, comments and deletes parameters, and
// exports, imports, links and unlinks parameter files, through the modeller's parameters command,
// called through its public header.
#include "fwui_kvparam.h"
#include "fwui_input.h"
#include "fwui_value_help.h"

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
    // The answer lands in a fixed buffer of 1024 bytes whose size goes along with the call, so a
    // name, expression, comment or file path is limited to what fits there.
    char buf[1024] = {};
    const int rc = tsedGetStringB(crOnly ? 1 : 0, prompt, buf, sizeof buf);
    // On any other return code out keeps its old content, and the callers drop the option without
    // running or reporting anything.
    if (rc != TSRT_NORM)
        return false;
    // An empty answer is passed on as it is; judging it is left to the parameter operation.
    out = buf;
    return true;
}

// Global (default) or Part; -1 when the user gave up.
int askScope()
{
    // Sets the words the next prompt accepts, so it stays directly before the tsedGetKword call.
    tsedInitGet(0, "Global Part");
    char kw[133] = {};
    const int rc = tsedGetKword("\nScope [Global/Part] <Global>: ", kw);
    // Enter is settled before kw is looked at, because no keyword has been chosen then.
    if (rc == TSRT_NONE)
        return 0;
    if (rc != TSRT_NORM && rc != TSRT_KWORD)
        return -1;
    // The result goes straight to the kvParam calls as their local argument: 1 for Part, 0 for
    // Global. The comparison is exact, so "Part" must be spelled as in the keyword list.
    return std::string(kw) == "Part" ? 1 : 0;
}

void report(const char* what, std::int32_t status) { fwui::reportParamStatus("KVPARAM", what, status); }

void cmdKvParam()
{
    tsedInitGet(0, "List New Edit Rename Comment Delete Export Import Link Unlink");
    char kw[133] = {};
    const int rc =
        tsedGetKword("\nParameters [List/New/Edit/Rename/Comment/Delete/Export/Import/Link/Unlink] <List>: ", kw);
    if (rc != TSRT_NORM && rc != TSRT_KWORD && rc != TSRT_NONE)
        return;
    // The chosen word both picks the branch below and, for the file options, names the operation
    // in a refusal.
    const std::string option = rc == TSRT_NONE ? "List" : kw;
    std::string a, b;
    if (option == "Unlink") {
        report("Unlink", kvParamUnlink());
        return;
    }
    // The file options and Unlink return before askScope, so they take no scope and are not held
    // back by a missing part.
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
    // Without an active part there is no part scope: refused once the answers are read.
    const bool noPart = local != 0 && fwui::activePart().isNull();
    // The operation comes in as a lambda so that it is not called when the part is missing. Delete
    // in Part scope without an active part still asks for the name, then reports "KVPARAM: Delete
    // refused: no active part".
    auto run = [&](const char* what, auto&& operation) { report(what, noPart ? 5033 : operation()); };
    if (option == "List") {
        run("List", [&] { return kvParamList(local); });
    } else if (option == "New") {
        // The && chain stops at the first question given up, so nothing is created from half the
        // answers.
        if (ask("\nName of the new parameter: ", a) && fwui::askExpression("\nExpression: ", b))
            run("New", [&] { return kvParamNew(a.c_str(), b.c_str(), "", local); });
    } else if (option == "Edit") {
        if (ask("\nParameter to edit: ", a) && fwui::askExpression("\nNew expression: ", b)) {
            // Edit does not use run because it needs the status itself: on 5007 the same name and
            // expression go to kvParamCycle to learn which parameters form the loop.
            const std::int32_t st = noPart ? 5033 : kvParamEdit(a.c_str(), b.c_str(), local);
            // A cycle is named by the parameters it runs through.
            const std::string cycle = st == 5007 ? kvParamCycle(a.c_str(), b.c_str(), local) : std::string();
            // An empty cycle text passes empty words, which makes reportParamStatus fall back on
            // the general sentence for 5007.
            fwui::reportParamStatus("KVPARAM", "Edit", st, cycle.empty() ? "" : "this would make a cycle: " + cycle);
        }
    } else if (option == "Rename") {
        if (ask("\nParameter to rename: ", a) && ask("\nNew name: ", b))
            run("Rename", [&] { return kvParamRename(a.c_str(), b.c_str(), local); });
    } else if (option == "Comment") {
        if (ask("\nParameter: ", a) && ask("\nComment: ", b, true))
            run("Comment", [&] { return kvParamComment(a.c_str(), b.c_str(), local); });
    } else if (option == "Delete") {
        if (ask("\nParameter to delete: ", a))
            run("Delete", [&] { return kvParamDelete(a.c_str(), local); });
    }
}

} // namespace

namespace fwui {

// The phrases have no capital and no full stop because reportParamStatus sets them into the middle
// of its own sentence.
std::string paramStatusWords(std::int32_t status)
{
    switch (status) {
    case 5003:
        return "a parameter of that name exists already";
    case 5004:
        return "the expression gives no value";
    case 5005:
        return "the expression cannot be read or names no parameter";
    case 5006:
        return "no parameter of that name exists";
    case 5007:
        return "this would make a cycle of parameters";
    case 5033:
        return "no active part";
    case 5055:
        return "the name is not valid (letters, digits and _; not c or d and a digit)";
    case 5081:
        return "the global parameters are driven by a design table";
    case 5083:
        return "no design table is linked";
    case 5092:
        return "the workbook cannot be found";
    case 5094:
        return "the parameter is driven by a design table";
    case 5095:
        return "the table has no section to add to";
    case 5096:
        return "not possible in this state of the table";
    default:
        // A status without a phrase still shows its number, so it can be traced.
        return "the operation failed (status " + std::to_string(status) + ")";
    }
}

void reportParamStatus(const char* command, const char* what, std::int32_t status, const std::string& words)
{
    if (status == 0)
        return;
    // Words given by the caller win over the table. With "KVPARAM", "New", 5003 and no words the
    // text is "KVPARAM: New refused: a parameter of that name exists already".
    const std::string text =
        std::string(command) + ": " + what + " refused: " + (words.empty() ? paramStatusWords(status) : words);
    tsutPrintf("\n%s.\n", text.c_str());
    TsRnCommandRunner::fail(text);
}

} // namespace fwui

void registerKvParam(TsEdCommandStack* stack, const char* group)
{
    stack->addCommand(group, "KVPARAM", "KVPARAM", TsRx::kModal, &cmdKvParam);
}
