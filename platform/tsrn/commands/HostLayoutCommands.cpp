// LAYOUT: the layouts of the drawing (paper spaces): New makes one, Set makes one
// current, Size sets the current one's sheet, List prints them with the current one
// marked and their sheets.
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

// Returns false for Enter, an empty text, a cancel and an input error alike, and leaves name
// untouched then. The caller therefore gives the same message for all of them.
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
    if (!askOption("New Set Size List", "\nLayout option [New/Set/Size/List] <List>: ", "LIST", option))
        return;
    if (option == "LIST") {
        const std::string current = tsrnCurrentLayout(db);
        for (const std::string& name : tsrnLayoutNames(db)) {
            TsDbObjectId record;
            tsrnLayoutRecord(db, name, record);
            // A3 is the default sheet and is left out of the line. A current layout "Plan" on A1
            // prints as "Plan (current) A1", on A3 as "Plan (current)".
            const std::string sheet = tsrnLayoutSheet(db, record).name;
            tsutPrintf("\n  %s%s%s", name.c_str(), name == current ? " (current)" : "",
                       sheet == "A3" ? "" : (" " + sheet).c_str());
        }
        tsutPrintf("\n");
        return;
    }
    if (option == "SIZE") {
        TsDbObjectId record;
        const std::string current = tsrnCurrentLayout(db);
        std::string size, why;
        // The size is asked only if the current layout has a record, since that record is what the
        // new sheet is stored on.
        if (!tsrnLayoutRecord(db, current, record) ||
            !askOption("A4 A3 A2 A1 A0", "\nSheet size [A4/A3/A2/A1/A0] <A3>: ", "A3", size))
            return;
        if (!tsrnSetLayoutSheet(db, record, size, why)) {
            fail("LAYOUT: " + why);
            return;
        }
        // The sheet is read back after being set, so the message shows the name and measures the
        // layout now has.
        const TsRnSheetSize s = tsrnLayoutSheet(db, record);
        tsutPrintf("\nLayout %s: sheet %s, %g x %g.\n", current.c_str(), s.name.c_str(), s.width, s.height);
        return;
    }
    std::string name;
    // List and Size have returned by now, so an option other than NEW means Set.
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
        // A new layout becomes current at once, but only after tsrnNewLayout succeeded; on failure
        // the current layout stays as it was.
        tsrnSetCurrentLayout(db, name);
        tsutPrintf("\nLayout %s made and current.\n", name.c_str());
        return;
    }
    if (!tsrnSetCurrentLayout(db, name)) {
        fail("LAYOUT: no layout named " + name);
        return;
    }
    // The name is asked from the drawing again instead of repeating what was typed.
    tsutPrintf("\nLayout %s is current.\n", tsrnCurrentLayout(db).c_str());
}

} // namespace

void registerLayoutCommands()
{
    tsedRegCmds()->addCommand(TSRN_HOST_COMMAND_GROUP, "LAYOUT", "LAYOUT", TsRx::kModal, cmdLayout);
}

} // namespace HostCmd
