// KVTABLE: links a workbook as the design table of the global parameters or of
// the active part, makes a new one from them, lists and activates its versions,
// reads it again and unlinks it, through the modeller's parameters command.
#include "fwui_kvtable.h"
#include "fwui_kvparam.h"

#include "params/FwParamCommands.h"

#include <tsrn/TsEdCommandStack.h>
#include <tsrn/TsEdInput.h>
#include <tsrn/TsRnCommandRunner.h>
#include <tsrn/TsUtil.h>

#include <cstdint>
#include <string>

namespace {

bool ask(const char* prompt, std::string& out)
{
    char buf[1024] = {};
    if (tsedGetStringB(1, prompt, buf, sizeof buf) != TSRT_NORM)
        return false;
    out = buf;
    return true;
}

void report(const char* what, std::int32_t status) { fwui::reportParamStatus("KVTABLE", what, status); }

// Whose table: the global parameters' or the active part's; for a new part
// table also what it drives (1 parameters, 2 features, 3 both).
bool askTarget(bool forNewTable, int& local, int& content)
{
    const char* keys = forNewTable ? "Global Part Features Both" : "Global Part";
    const char* prompt = forNewTable ? "\nTable of [Global/Part/Features/Both] <Global>: "
                                     : "\nTable of [Global/Part] <Global>: ";
    tsedInitGet(0, keys);
    char kw[133] = {};
    const int rc = tsedGetKword(prompt, kw);
    if (rc != TSRT_NORM && rc != TSRT_KWORD && rc != TSRT_NONE)
        return false;
    const std::string k = rc == TSRT_NONE ? "Global" : kw;
    local = k == "Global" ? 0 : 1;
    content = k == "Features" ? 2 : k == "Both" ? 3 : 1;
    return true;
}

void cmdKvTable()
{
    tsedInitGet(0, "List Link Create Activate Update Unlink Append");
    char kw[133] = {};
    const int rc = tsedGetKword("\nDesign table [List/Link/Create/Activate/Update/Unlink/Append] <List>: ", kw);
    if (rc != TSRT_NORM && rc != TSRT_KWORD && rc != TSRT_NONE)
        return;
    const std::string option = rc == TSRT_NONE ? "List" : kw;
    if (option == "Append") {
        // Always the active part's table: the global one holds parameters only.
        report("Append", kvTableAppend());
        return;
    }
    int local = 0, content = 1;
    if (!askTarget(option == "Link" || option == "Create", local, content))
        return;
    std::string a;
    if (option == "List") {
        report("List", kvTableList(local));
    } else if (option == "Link" || option == "Create") {
        if (ask("\nWorkbook file: ", a))
            report(option.c_str(), option == "Link" ? kvTableLink(a.c_str(), local, content)
                                                    : kvTableCreate(a.c_str(), local, content));
    } else if (option == "Activate") {
        if (ask("\nVersion to activate: ", a))
            report("Activate", kvTableActivate(a.c_str(), local));
    } else if (option == "Update") {
        report("Update", kvTableUpdate(local));
    } else if (option == "Unlink") {
        report("Unlink", kvTableUnlink(local));
    }
}

} // namespace

void registerKvTable(TsEdCommandStack* stack, const char* group)
{
    stack->addCommand(group, "KVTABLE", "KVTABLE", TsRx::kModal, &cmdKvTable);
}
