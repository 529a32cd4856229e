#pragma once
// One owned registry key, opened for reading; closed when the object ends.
#include <win/WinReg.h>

#include <string>

class RegistryKey {
public:
    RegistryKey() = default;
    virtual ~RegistryKey() { close(); }
    RegistryKey(const RegistryKey&) = delete;
    RegistryKey& operator=(const RegistryKey&) = delete;

    // Closes first, then opens the existing subkey; returns isOpen().
    virtual bool open(HKEY parent, const std::string& subKey);
    virtual void close();
    bool isOpen() const { return m_key != nullptr; }
    bool queryValueSize(const std::string& name, DWORD& size) const;
    // The value's text; empty when absent or unreadable.
    std::string queryString(const std::string& name) const;
    bool enumSubKey(DWORD index, std::string& name) const;
    bool setDword(const std::string& name, DWORD value);

protected:
    HKEY m_key = nullptr;
};
