// KVTABLE: links a workbook as the design table of the global parameters, makes
// a new one from them, lists and activates its versions, reads it again and
// unlinks it, through the modeller's parameters command.
#include "fwui_kvtable.h"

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

void report(const char* what, std::int32_t status)
{
    if (status == 0)
        return;
    tsutPrintf("\n%s failed (status %d).\n", what, static_cast<int>(status));
    TsRnCommandRunner::fail(std::string("KVTABLE: ") + what + " failed with status " + std::to_string(status));
}

void cmdKvTable()
{
    tsedInitGet(0, "List Link Create Activate Update Unlink");
    char kw[133] = {};
    const int rc = tsedGetKword("\nDesign table [List/Link/Create/Activate/Update/Unlink] <List>: ", kw);
    if (rc != TSRT_NORM && rc != TSRT_KWORD && rc != TSRT_NONE)
        return;
    const std::string option = rc == TSRT_NONE ? "List" : kw;
    std::string a;
    if (option == "List") {
        report("List", kvTableList());
    } else if (option == "Link" || option == "Create") {
        if (ask("\nWorkbook file: ", a))
            report(option.c_str(), option == "Link" ? kvTableLink(a.c_str()) : kvTableCreate(a.c_str()));
    } else if (option == "Activate") {
        if (ask("\nVersion to activate: ", a))
            report("Activate", kvTableActivate(a.c_str()));
    } else if (option == "Update") {
        report("Update", kvTableUpdate());
    } else if (option == "Unlink") {
        report("Unlink", kvTableUnlink());
    }
}

} // namespace

void registerKvTable(TsEdCommandStack* stack, const char* group)
{
    stack->addCommand(group, "KVTABLE", "KVTABLE", TsRx::kModal, &cmdKvTable);
}
