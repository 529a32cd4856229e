// Profile argument files and the registration of the host add-ons.
#include "ActionSupport.h"
#include "ConfigFile.h"
#include "KlvCustom.h"
#include "RegistryKey.h"

#include <win/WinFile.h>
#include <win/WinProcess.h>
#include <win/WinUser.h>

using namespace KlvCustom;

namespace {

// Registers the tools of the first host edition under release whose key name holds one
// of ids (tested in their order); true when such an edition was found.
bool registerInRelease(const char* release, std::initializer_list<const char*> ids)
{
    // Walks the subkeys of release in the order the registry lists them and stops at the first
    // whose name holds any of ids. That listing order decides which edition wins, not the order of
    // ids: with "103" and "105", a key holding "105" that is listed first is taken.
    RegistryKey root;
    if (!root.open(HKEY_LOCAL_MACHINE, release))
        return false;
    std::string name;
    // Ends when enumSubKey fails, which is also how the end of the list shows.
    for (DWORD i = 0; root.enumSubKey(i, name); ++i) {
        bool match = false;
        for (const char* want : ids)
            match = match || name.find(want) != std::string::npos;
        if (!match)
            continue;
        RegistryKey product;
        if (product.open(HKEY_LOCAL_MACHINE, std::string(release) + "\\" + name)) {
            const std::string location = product.queryString("TsrnLocation");
            if (!location.empty())
                RunRegistrationTools(location, true);
        }
        // A matching name counts as found even when its key cannot be opened or "TsrnLocation" is
        // empty; VmekVBADisable then does not try the older release.
        return true;
    }
    return false;
}

} // namespace

std::string DoubleBackslashes(const std::string& text)
{
    std::string out;
    out.reserve(text.size() * 2);
    for (const char c : text) {
        out += c;
        if (c == '\\')
            out += c;
    }
    return out;
}

// Loads the file whole, fills the lines in memory and replaces the file once, so a failed read or
// write leaves it unchanged. Entries are paired by index, and those beyond the shorter list are
// ignored.
bool SubstituteInFile(const std::string& file, const std::vector<std::string>& placeholders,
                      const std::vector<std::string>& values)
{
    std::vector<std::string> lines;
    if (!ConfigFile::readLines(file, lines)) {
        MessageBoxA(nullptr, "Can't open input file", file.c_str(), MB_OK);
        return false;
    }
    for (std::string& line : lines)
        for (size_t i = 0; i < placeholders.size() && i < values.size(); ++i)
            line = ReplaceAll(line, placeholders[i], values[i]);
    if (!ConfigFile::replace(file, lines)) {
        MessageBoxA(nullptr, "Can't open output file", file.c_str(), MB_OK);
        return false;
    }
    return true;
}

void RunRegistrationTools(const std::string& folder, bool registering)
{
    for (const char* tool : {"tsrnm\\symbbautoreg.exe", "vmekautoreg.exe"}) {
        // The path is rebuilt from folder for each tool because AppendPathPart changes it in
        // place.
        std::string path = folder;
        AppendPathPart(path, tool);
        if (!FileExists(path))
            continue;
        // The tool is named as the program to run, so no character of the folder can
        // make another program start or change the tool's arguments; it is not waited for.
        std::string commandLine = QuotedCommand(path, registering ? "" : "/u");
        STARTUPINFOA startup;
        startup.dwFlags = STARTF_USESHOWWINDOW;
        // wShowWindow counts only because STARTF_USESHOWWINDOW is set above.
        startup.wShowWindow = SW_HIDE;
        PROCESS_INFORMATION process;
        if (CreateProcessA(path.c_str(), commandLine.data(), nullptr, nullptr, FALSE, 0, nullptr, nullptr, &startup,
                           &process))
            CloseHandle(process.hProcess);
    }
}

KLV_ACTION VmekArgHandler(MSIHANDLE install)
{
    // The order here must match the order in which values is filled below: the four looped
    // properties, then INSTALLDIR, then NorvaneShared. A new placeholder needs its value at the
    // same index.
    const std::vector<std::string> placeholders = {"%TSRNVERSION%", "%PRODUCTID%",  "%LOCALEID%",
                                                   "%VMEKVERSION%", "%INSTALLDIR%", "%NRVNCOMMONSHARED%"};
    RememberInstallHandle(install);
    std::vector<std::string> values;
    for (const char* property : {"TSRNVERSION", "TSRNPRODUCTID", "TSRNLOCALEID", "VMEKVERSION"})
        values.push_back(GetMsiProperty(property, 512));
    const std::string installDir = GetMsiProperty("INSTALLDIR", 512);
    // Only the text put into the files gets doubled backslashes; installDir itself stays plain
    // because the file paths below are built from it.
    values.push_back(DoubleBackslashes(installDir));
    values.push_back(DoubleBackslashes(GetMsiProperty("NorvaneShared", 512)));

    std::vector<const char*> files = {"vanilla.arg", "tsrnm\\tsrnmpp.arg"};
    if (IsFullProduct()) {
        files.push_back("Kelvora\\klvpp.arg");
        files.push_back("Kelvora\\klv.arg");
    }
    for (const char* name : files) {
        std::string path = installDir;
        AppendPathPart(path, name);
        // The result is not used: a file that fails shows its message, and the remaining files are
        // still filled.
        SubstituteInFile(path, placeholders, values);
    }
    return ERROR_SUCCESS;
}

KLV_ACTION VmekVBAEnable(MSIHANDLE install)
{
    RememberInstallHandle(install);
    RunRegistrationTools(GetMsiProperty("INSTALLDIR", 260), true);
    return ERROR_SUCCESS;
}

KLV_ACTION VmekVBADisable(MSIHANDLE install)
{
    // The handle must be remembered before GetMsiProperty and IsFullProduct, which read from the
    // current one.
    RememberInstallHandle(install);
    RunRegistrationTools(GetMsiProperty("INSTALLDIR", 260), false);
    const bool full = IsFullProduct();
    // After this product's tools are unregistered, those of another installed edition are
    // registered again. The full product, whose id contains "203", looks for "205", and any other
    // looks for "203"; R15.0 is searched only when R16.0 has no match.
    if (!registerInRelease("Software\\Norvane\\Tessaron\\R16.0", {full ? "205" : "203"}))
        registerInRelease("Software\\Norvane\\Tessaron\\R15.0", {"103", "105", "6", "7"});
    return ERROR_SUCCESS;
}
