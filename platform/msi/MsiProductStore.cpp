/*
 * Keeps each product as a registry key with its strings and state as values, and its features as
 * numbers in a Features subkey. load and save both check the product code before they build a key
 * path from it, so no backslash can get into the path that way. Both close each key they open, and
 * their value names must stay in step or saved data will not be found again.
 */
#include "MsiProductStore.h"

#include <win/WinFile.h>
#include <win/WinReg.h>

#include <cctype>
#include <vector>

namespace {

// Upper-casing gives codes that differ only in case the same key.
std::string keyPath(const std::string& code) { return "Software\\InstallerStandIn\\Products\\" + winUpper(code); }

std::string readString(HKEY key, const char* name)
{
    DWORD type = 0, size = 0;
    // The first call asks for type and size alone. A value that is missing or not a string reads
    // as empty.
    if (RegQueryValueExA(key, name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_SZ)
        return std::string();
    // The extra zero byte ends the text even if the value was stored without its own NUL.
    std::vector<char> buf(size + 1, '\0');
    if (RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(buf.data()), &size) != ERROR_SUCCESS)
        return std::string();
    return std::string(buf.data());
}

bool readDword(HKEY key, const char* name, DWORD& value)
{
    DWORD type = 0, size = sizeof value;
    return RegQueryValueExA(key, name, nullptr, &type, reinterpret_cast<LPBYTE>(&value), &size) == ERROR_SUCCESS &&
           type == REG_DWORD;
}

bool writeString(HKEY key, const char* name, const std::string& value)
{
    // The size counts the closing NUL, as REG_SZ data should.
    return RegSetValueExA(key, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                          static_cast<DWORD>(value.size() + 1)) == ERROR_SUCCESS;
}

bool writeDword(HKEY key, const char* name, DWORD value)
{
    return RegSetValueExA(key, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value) ==
           ERROR_SUCCESS;
}

} // namespace

bool MsiProductStore::isProductCode(const std::string& code)
{
    static const int kGroups[] = {8, 4, 4, 4, 12};
    // 38 is 32 digits, 4 hyphens and 2 braces. Testing the length first keeps each index below
    // within the string.
    if (code.size() != 38 || code.front() != '{' || code.back() != '}')
        return false;
    // Runs through the string once: digits at 1 to 8, a hyphen at 9, digits again from 10, ending
    // on the closing brace at 37.
    size_t i = 1;
    for (int g = 0; g < 5; ++g) {
        for (int k = 0; k < kGroups[g]; ++k, ++i)
            if (!std::isxdigit(static_cast<unsigned char>(code[i])))
                return false;
        if (g < 4 && code[i++] != '-')
            return false;
    }
    return true;
}

bool MsiProductStore::load(const std::string& code, MsiProduct& out)
{
    HKEY key = nullptr;
    if (!isProductCode(code) || RegOpenKeyExA(HKEY_LOCAL_MACHINE, keyPath(code).c_str(), 0, KEY_READ, &key) != 0)
        return false;
    // Reached once the key is open, so a failed load leaves out as it was, while a successful one
    // carries over no old features.
    out = MsiProduct();
    out.code = code;
    out.name = readString(key, "ProductName");
    out.version = readString(key, "VersionString");
    out.language = readString(key, "Language");
    out.patches = readString(key, "Patches");
    DWORD state = 0;
    // A key without a readable State still loads, with the state unknown.
    out.state = readDword(key, "State", state) ? static_cast<INSTALLSTATE>(state) : INSTALLSTATE_UNKNOWN;
    RegCloseKey(key);
    // The Features subkey may be missing; the product then loads with no features.
    if (RegOpenKeyExA(HKEY_LOCAL_MACHINE, (keyPath(code) + "\\Features").c_str(), 0, KEY_READ, &key) == 0) {
        char name[1024];
        for (DWORD i = 0;; ++i) {
            // The call overwrites the lengths with what it returned, so they are set afresh for
            // each value.
            DWORD len = sizeof name, type = 0, value = 0, size = sizeof value;
            if (RegEnumValueA(key, i, name, &len, nullptr, &type, reinterpret_cast<LPBYTE>(&value), &size) != 0)
                break;
            if (type == REG_DWORD)
                out.features[name] = static_cast<INSTALLSTATE>(value);
        }
        RegCloseKey(key);
    }
    return true;
}

bool MsiProductStore::save(const MsiProduct& p)
{
    HKEY key = nullptr;
    if (!isProductCode(p.code) || RegCreateKeyExA(HKEY_LOCAL_MACHINE, keyPath(p.code).c_str(), 0, nullptr, 0,
                                                  KEY_ALL_ACCESS, nullptr, &key, nullptr) != 0)
        return false;
    // Stops at the first value that fails, yet the features below are still written and the result
    // stays false.
    bool ok = writeString(key, "ProductName", p.name) && writeString(key, "VersionString", p.version) &&
              writeString(key, "Language", p.language) && writeString(key, "Patches", p.patches) &&
              writeDword(key, "State", static_cast<DWORD>(p.state));
    RegCloseKey(key);
    if (RegCreateKeyExA(HKEY_LOCAL_MACHINE, (keyPath(p.code) + "\\Features").c_str(), 0, nullptr, 0, KEY_ALL_ACCESS,
                        nullptr, &key, nullptr) != 0)
        return false;
    // The write stands before ok, so one failure does not keep the remaining features from being
    // tried.
    for (const auto& [name, state] : p.features)
        ok = writeDword(key, name.c_str(), static_cast<DWORD>(state)) && ok;
    RegCloseKey(key);
    return ok;
}
