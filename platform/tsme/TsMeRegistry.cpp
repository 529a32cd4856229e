/*
 * Reads and writes the values of one registry key below HKEY_CURRENT_USER. An object holds only
 * the key's path: each operation opens the key, does its work and closes it through a scope guard,
 * so no handle or value is kept between calls. Reads open an existing key only, while set and
 * remove go through the creating open. Failures come back as false, and a failed get leaves the
 * caller's value untouched.
 */
#include "TsMeRegistry.h"

#include <win/WinReg.h>

#include <cstring>
#include <vector>

namespace {

class OpenKey {
public:
    // With create set, a missing key is made and opened with full access; without it, a missing
    // key is a failure and access is read-only.
    OpenKey(const std::string& path, bool create)
    {
        if (create) {
            DWORD disposition = 0;
            mOk = RegCreateKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_ALL_ACCESS,
                                  nullptr, &mKey, &disposition) == ERROR_SUCCESS;
        } else {
            mOk = RegOpenKeyExA(HKEY_CURRENT_USER, path.c_str(), 0, KEY_READ, &mKey) == ERROR_SUCCESS;
        }
    }
    ~OpenKey()
    {
        if (mOk)
            RegCloseKey(mKey);
    }
    // A copy would close the same handle a second time.
    OpenKey(const OpenKey&) = delete;
    OpenKey& operator=(const OpenKey&) = delete;
    bool ok() const { return mOk; }
    HKEY key() const { return mKey; }

private:
    HKEY mKey = nullptr;
    bool mOk = false;
};

} // namespace

TsMeRegistry::TsMeRegistry(Root root)
    : mKey(root == kProduct ? "Software\\Kelvora\\Formwell" : "Software\\Kelvora\\Engine")
{
}

TsMeRegistry TsMeRegistry::kelvora() { return TsMeRegistry(kProduct); }

TsMeRegistry TsMeRegistry::config(const char* section)
{
    return TsMeRegistry(std::string("Software\\Kelvora\\Engine\\Config\\") + (section ? section : ""));
}

bool TsMeRegistry::get(const char* name, int& value) const
{
    OpenKey key(mKey, false);
    if (!key.ok() || !name)
        return false;
    DWORD type = 0;
    DWORD data = 0;
    DWORD size = sizeof(data);
    if (RegQueryValueExA(key.key(), name, nullptr, &type, reinterpret_cast<LPBYTE>(&data), &size) != ERROR_SUCCESS)
        return false;
    // A short string or binary value can also fit in four bytes, so a successful query does not
    // yet prove an integer.
    if (type != REG_DWORD || size != sizeof(data))
        return false;
    // Negative numbers survive the round trip: set stores -1 as 0xFFFFFFFF, and this cast gives -1
    // back.
    value = static_cast<int>(data);
    return true;
}

bool TsMeRegistry::get(const char* name, std::string& value) const
{
    OpenKey key(mKey, false);
    if (!key.ok() || !name)
        return false;
    DWORD type = 0;
    DWORD size = 0;
    // Passing no buffer asks just for the type and the size in bytes, which sizes the buffer
    // below.
    if (RegQueryValueExA(key.key(), name, nullptr, &type, nullptr, &size) != ERROR_SUCCESS || type != REG_SZ)
        return false;
    // The extra zero byte ends the text even when the stored data has no terminator of its own.
    std::vector<char> buffer(size + 1, '\0');
    if (RegQueryValueExA(key.key(), name, nullptr, &type, reinterpret_cast<LPBYTE>(buffer.data()), &size) !=
        ERROR_SUCCESS)
        return false;
    // Copies up to the first zero: "abc" stored as 4 bytes gets a buffer of 5 and comes back as 3
    // characters.
    value.assign(buffer.data());
    return true;
}

bool TsMeRegistry::set(const char* name, int value)
{
    OpenKey key(mKey, true);
    if (!key.ok() || !name)
        return false;
    const DWORD data = static_cast<DWORD>(value);
    return RegSetValueExA(key.key(), name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data), sizeof(data)) ==
           ERROR_SUCCESS;
}

bool TsMeRegistry::set(const char* name, const char* value)
{
    OpenKey key(mKey, true);
    if (!key.ok() || !name || !value)
        return false;
    // The size of a string value counts its terminator, hence the added 1.
    return RegSetValueExA(key.key(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(value),
                          static_cast<DWORD>(std::strlen(value) + 1)) == ERROR_SUCCESS;
}

bool TsMeRegistry::remove(const char* name)
{
    OpenKey key(mKey, true);
    // The creating open is used because it carries the write access that deleting needs. A value
    // that does not exist answers false.
    return key.ok() && name && RegDeleteValueA(key.key(), name) == ERROR_SUCCESS;
}

bool TsMeRegistry::valueNames(std::vector<std::string>& out) const
{
    OpenKey key(mKey, false);
    if (!key.ok())
        return false;
    for (DWORD i = 0;; ++i) {
        std::vector<char> name(256, '\0');
        DWORD len = static_cast<DWORD>(name.size());
        LONG rc = RegEnumValueA(key.key(), i, name.data(), &len, nullptr, nullptr, nullptr, nullptr);
        if (rc == ERROR_MORE_DATA) {
            name.assign(len + 1, '\0');
            len = static_cast<DWORD>(name.size());
            rc = RegEnumValueA(key.key(), i, name.data(), &len, nullptr, nullptr, nullptr, nullptr);
        }
        // Running past the last value ends the loop here, so a key without values still answers
        // true.
        if (rc != ERROR_SUCCESS)
            break;
        // On success the length leaves out the terminator. Names are appended to whatever the
        // caller's list already holds.
        out.emplace_back(name.data(), len);
    }
    return true;
}
