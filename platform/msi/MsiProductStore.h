#pragma once
// Products known to the installer stand-in, kept in the registry stand-in under
// HKEY_LOCAL_MACHINE "Software\InstallerStandIn\Products\<product code>".
#include <msi/Msi.h>

#include <map>
#include <string>

struct MsiProduct {
    std::string code;
    std::string name;
    std::string version;
    std::string language;
    INSTALLSTATE state = INSTALLSTATE_UNKNOWN;
    std::string patches;                          // ';'-separated patch codes
    std::map<std::string, INSTALLSTATE> features; // feature -> installed state
};

class MsiProductStore {
public:
    // A product code is a GUID in braces: 8-4-4-4-12 hexadecimal digits.
    static bool isProductCode(const std::string& code);
    static bool load(const std::string& code, MsiProduct& out);
    static bool save(const MsiProduct& product);
};
