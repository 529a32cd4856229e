// The general installation configuration "GenInst.cfg", the host profiles' first-start
// mark, and the merged command-alias files.
#include "ActionSupport.h"
#include "ConfigFile.h"
#include "KlvCustom.h"
#include "RegistryKey.h"
#include "WritableRegistryKey.h"

#include <win/WinUser.h>

using namespace KlvCustom;

namespace {

const char* const kHostRelease = "Software\\Norvane\\Tessaron\\R16.0";

void errorBox(const char* text) { MessageBoxA(nullptr, text, "Error", MB_OK); }

// Joins the inputs that exist and can be read into target; nothing is written when none can.
void mergeInto(const std::string& target, const std::string& first, const std::string& second)
{
    std::vector<std::string> merged, lines;
    bool any = false;
    for (const std::string* input : {&first, &second}) {
        if (!ConfigFile::readLines(*input, lines))
            continue;
        any = true;
        merged.insert(merged.end(), lines.begin(), lines.end());
    }
    if (any)
        ConfigFile::replace(target, merged);
}

} // namespace

void MarkProfilesNotStarted()
{
    const std::string productId = GetMsiProperty("TSRNPRODUCTID", 512);
    const std::string localeId = GetMsiProperty("TSRNLOCALEID", 512);
    // Both values become parts of one key name: a separator in them would reach another key.
    if (productId.find('\\') != std::string::npos || localeId.find('\\') != std::string::npos)
        return;
    for (const char* profile : {"<<VMEKPP>>", "<<TSRNMPP>>"}) {
        const std::string path =
            std::string(kHostRelease) + "\\TSRN-" + productId + ":" + localeId + "\\Profiles\\" + profile + "\\Tsrnm";
        RegistryKey existing;
        if (!existing.open(HKEY_CURRENT_USER, path))
            continue; // a profile that was never made is not created
        existing.close();
        WritableRegistryKey key;
        if (key.open(HKEY_CURRENT_USER, path))
            key.setDword("NotYetStarted", 1);
    }
}

KLV_ACTION UpdateGenInstCFG(MSIHANDLE install)
{
    RememberInstallHandle(install);
    const std::string language = GetMsiProperty("TSRNLANGABBREV", 260);
    const std::string installDir = GetMsiProperty("INSTALLDIR", 260);
    std::string file = installDir;
    AppendPathPart(file, "tsrnm\\GenInst.cfg");
    const std::string net = GetMsiProperty("STANDARDNETINSTALLDIR", 512);
    const std::string location = net == "o" ? installDir + "tsrnm\\gef\\gdb" : net;
    const std::string productType = IsFullProduct() ? "2" : "1";
    if (!FileExists(file))
        return ERROR_SUCCESS;
    std::vector<std::string> in, out;
    if (!ConfigFile::readLines(file, in)) {
        errorBox("Can't open input file");
        return ERROR_SUCCESS;
    }
    for (const std::string& line : in) {
        std::string filled = ReplaceAll(line, "%STANDARDLOCATION%", location);
        filled = ReplaceAll(filled, "%LANGABBR%", language);
        filled = ReplaceAll(filled, "%PRODUCTTYPE%", productType);
        // The file's reader takes ';' for a comment: a line holding one once filled is left out.
        if (filled.find(';') == std::string::npos)
            out.push_back(filled);
    }
    if (!ConfigFile::replace(file, out)) {
        errorBox("Can't open output file");
        return ERROR_SUCCESS;
    }
    MarkProfilesNotStarted();
    return ERROR_SUCCESS;
}

KLV_ACTION MergePGPFile(MSIHANDLE install)
{
    RememberInstallHandle(install);
    const std::string installDir = GetMsiProperty("INSTALLDIR", 260);
    auto under = [&](const char* part) {
        std::string p = installDir;
        AppendPathPart(p, part);
        return p;
    };
    const std::string host = under("UserDataCache\\Support\\tsrn.pgp");
    const std::string mechanical = under("Tsrnm\\tsrnm.pgp");
    if (FileExists(host) && FileExists(mechanical))
        mergeInto(under("Tsrnm\\tsrn.pgp"), host, mechanical);
    if (IsFullProduct()) {
        const std::string product = under("Kelvora\\Support\\Vmek.pgp");
        if (FileExists(host) && FileExists(product))
            mergeInto(under("Kelvora\\Support\\tsrn.pgp"), host, product);
    }
    return ERROR_SUCCESS;
}
