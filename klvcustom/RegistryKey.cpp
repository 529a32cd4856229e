/*
 * Holds at most one registry handle, which open acquires and close releases. The reading and
 * writing methods test isOpen first, so on a closed key they return false or empty text without
 * calling the registry.
 */
#include "RegistryKey.h"

#include <vector>

bool RegistryKey::open(HKEY parent, const std::string& subKey)
{
    close();
    HKEY key = nullptr;
    if (RegOpenKeyExA(parent, subKey.c_str(), 0, KEY_READ, &key) == ERROR_SUCCESS)
        m_key = key;
    return isOpen();
}

void RegistryKey::close()
{
    if (m_key)
        RegCloseKey(m_key);
    // Clearing the handle makes close repeatable, which the destructors rely on:
    // WritableRegistryKey closes in its own and the base closes again.
    m_key = nullptr;
}

bool RegistryKey::queryValueSize(const std::string& name, DWORD& size) const
{
    DWORD type = 0;
    size = 0;
    return isOpen() && RegQueryValueExA(m_key, name.c_str(), nullptr, &type, nullptr, &size) == ERROR_SUCCESS;
}

std::string RegistryKey::queryString(const std::string& name) const
{
    DWORD size = 0, type = 0;
    if (!queryValueSize(name, size) || size > (1u << 20))
        return std::string();
    // The extra zero byte ends the text even when the stored data has no terminator. The result
    // stops at the first zero, and REG_EXPAND_SZ text keeps its variables unexpanded.
    std::vector<char> buf(size + 1, '\0');
    if (RegQueryValueExA(m_key, name.c_str(), nullptr, &type, reinterpret_cast<LPBYTE>(buf.data()), &size) !=
            ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ))
        return std::string();
    return std::string(buf.data());
}

bool RegistryKey::enumSubKey(DWORD index, std::string& name) const
{
    char buf[1024];
    // Goes in as the buffer size and comes back as the name's length without the terminator.
    DWORD len = sizeof buf;
    if (!isOpen() || RegEnumKeyExA(m_key, index, buf, &len, nullptr, nullptr, nullptr, nullptr) != ERROR_SUCCESS)
        return false;
    name.assign(buf, len);
    return true;
}

// Needs a handle with KEY_SET_VALUE, as WritableRegistryKey opens it; the KEY_READ handle from the
// base open lacks that right.
bool RegistryKey::setDword(const std::string& name, DWORD value)
{
    return isOpen() && RegSetValueExA(m_key, name.c_str(), 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value),
                                      sizeof value) == ERROR_SUCCESS;
}
