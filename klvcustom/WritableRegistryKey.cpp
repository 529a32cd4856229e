/*
 * Creates the key when absent, so callers wanting existing keys only, like MarkProfilesNotStarted,
 * probe with RegistryKey first.
 */
#include "WritableRegistryKey.h"

bool WritableRegistryKey::open(HKEY parent, const std::string& subKey)
{
    close();
    HKEY key = nullptr;
    if (RegCreateKeyExA(parent, subKey.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE,
                        KEY_READ | KEY_CREATE_SUB_KEY | KEY_SET_VALUE, nullptr, &key, nullptr) == ERROR_SUCCESS)
        m_key = key;
    return isOpen();
}
