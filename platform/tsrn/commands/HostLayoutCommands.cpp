// LAYOUT: the layouts of the drawing (paper spaces): New makes one, Set makes one
// current, List prints them with the current one marked.
#include "src/HostCommon.h"

#include <tsrn/TsApDocManager.h>
#include <tsrn/TsEdCommandStack.h>
#include <tsrn/TsEdInput.h>
#include <tsrn/TsRnHost.h>
#include <tsrn/TsRnLayouts.h>
#include <tsrn/TsUtil.h>

#include <string>

namespace HostCmd {
namespace {

bool askName(const char* prompt, std::string& name)
{
    char buf[256];
    const int rc = tsedGetStringB(0, prompt, buf, sizeof buf);
    if (rc != TSRT_NORM || buf[0] == '\0')
        return false;
    name = buf;
    return true;
}

void cmdLayout()
{
    TsDbDatabase* db = requireDatabase();
    if (db == nullptr)
        return;
    std::string option;
    if (!askOption("New Set List", "\nLayout option [New/Set/List] <List>: ", "LIST", option))
        return;
    if (option == "LIST") {
        const std::string current = tsrnCurrentLayout(db);
        for (const std::string& name : tsrnLayoutNames(db))
            tsutPrintf("\n  %s%s", name.c_str(), name == current ? " (current)" : "");
        tsutPrintf("\n");
        return;
    }
    std::string name;
    if (!askName(option == "NEW" ? "\nNew layout name: " : "\nLayout to make current: ", name)) {
        fail("LAYOUT: no name given");
        return;
    }
    if (option == "NEW") {
        TsDbObjectId record;
        std::string why;
        if (!tsrnNewLayout(db, name, record, why)) {
            fail("LAYOUT: " + why);
            return;
        }
        tsrnSetCurrentLayout(db, name);
        tsutPrintf("\nLayout %s made and current.\n", name.c_str());
        return;
    }
    if (!tsrnSetCurrentLayout(db, name)) {
        fail("LAYOUT: no layout named " + name);
        return;
    }
    tsutPrintf("\nLayout %s is current.\n", tsrnCurrentLayout(db).c_str());
}

} // namespace

void registerLayoutCommands()
{
    tsedRegCmds()->addCommand(TSRN_HOST_COMMAND_GROUP, "LAYOUT", "LAYOUT", TsRx::kModal, cmdLayout);
}

} // namespace HostCmd
