// Drafting-standard features and the standards section of the drafting database
// configuration "Database.cfg".
#include "ActionSupport.h"
#include "ConfigFile.h"
#include "KlvCustom.h"

#include <win/WinUser.h>

#include <cstdio>

using namespace KlvCustom;

namespace {

const char* const kEnablerOrder[] = {"AFNOR", "ANSI", "AS",  "BSI", "CNS", "CSN", "DIN", "GB",  "GOST",
                                     "IS",    "ISO",  "JIS", "KS",  "PN",  "SFS", "STN", "UNI", "SS"};
const char* const kDatabaseOrder[] = {"AFNOR", "ANSI", "AS",  "BSI", "CNS", "CSN", "DIN", "GB",  "GOST",
                                      "IS",    "ISO",  "JIS", "KS",  "PN",  "SFS", "SS",  "STN", "UNI"};

std::string featureOf(const char* standard) { return std::string("STD_") + standard; }

// The install state a choice asks for: the first of the digits "0" (absent), "1" (local),
// "2" (from source) and "3" (advertised) that the value holds anywhere decides, so "10"
// is absent and "21" local; a value without any leaves the feature as the installer has it.
INSTALLSTATE stateOfChoice(const std::string& value)
{
    static const INSTALLSTATE kStates[] = {INSTALLSTATE_ABSENT, INSTALLSTATE_LOCAL, INSTALLSTATE_SOURCE,
                                           INSTALLSTATE_ADVERTISED};
    for (char digit = '0'; digit <= '3'; ++digit)
        if (value.find(digit) != std::string::npos)
            return kStates[digit - '0'];
    return INSTALLSTATE_UNKNOWN;
}

// 1 when the standard's feature is (or stays) installed locally.
int installedFlag(MSIHANDLE install, const char* standard)
{
    INSTALLSTATE installed = INSTALLSTATE_UNKNOWN, action = INSTALLSTATE_UNKNOWN;
    if (MsiGetFeatureStateA(install, featureOf(standard).c_str(), &installed, &action) != ERROR_SUCCESS)
        return 0;
    return (installed == INSTALLSTATE_LOCAL && action != INSTALLSTATE_ABSENT) || action == INSTALLSTATE_LOCAL;
}

void errorBox(const char* text) { MessageBoxA(nullptr, text, "Error", MB_OK); }

} // namespace

KLV_ACTION StandardsEnabler(MSIHANDLE install)
{
    RememberInstallHandle(install);
    for (const char* name : kEnablerOrder) {
        const INSTALLSTATE state = stateOfChoice(GetMsiProperty(name, 260));
        if (state != INSTALLSTATE_UNKNOWN)
            MsiSetFeatureStateA(install, featureOf(name).c_str(), state);
    }
    return ERROR_SUCCESS;
}

KLV_ACTION UpdateDatabaseCFG(MSIHANDLE install)
{
    RememberInstallHandle(install);
    const std::string installDir = GetMsiProperty("INSTALLDIR", 260);
    if (GetMsiProperty("STANDARDNETINSTALLDIR", 512) != "o")
        return ERROR_SUCCESS; // the standards live in a network folder
    std::string file = installDir + "tsrnm\\gef\\gdb";
    AppendPathPart(file, "Database.cfg");
    if (!FileExists(file)) {
        errorBox("Can't open Database.cfg file");
        return ERROR_SUCCESS;
    }
    std::vector<std::string> in, out;
    if (!ConfigFile::readLines(file, in)) {
        errorBox("Can't open input file");
        return ERROR_SUCCESS;
    }
    for (size_t i = 0; i < in.size(); ++i) {
        out.push_back(in[i]);
        if (in[i].find("standards") == std::string::npos)
            continue;
        // The section runs to the next "[]" line; without one there is no section and the
        // rest of the file is kept as it is.
        size_t end = i + 1;
        while (end < in.size() && in[end].find("[]") == std::string::npos)
            ++end;
        if (end == in.size())
            continue;
        for (const char* name : kDatabaseOrder) {
            char line[64];
            std::snprintf(line, sizeof line, "   %s [Bool]= %d d E", name, installedFlag(install, name));
            out.push_back(line);
        }
        out.push_back(in[end]);
        i = end;
    }
    if (!ConfigFile::replace(file, out))
        errorBox("Can't open output file");
    return ERROR_SUCCESS;
}
