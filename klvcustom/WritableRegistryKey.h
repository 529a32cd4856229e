#pragma once
// A registry key created or opened for reading, creating subkeys and setting values.
#include "RegistryKey.h"

class WritableRegistryKey : public RegistryKey {
public:
    ~WritableRegistryKey() override { close(); }
    bool open(HKEY parent, const std::string& subKey) override;
};
