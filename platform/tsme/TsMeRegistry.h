#pragma once
#include <string>
#include <vector>

// The engine library's view of the settings in the registry: one key, 32-bit
// integer and string values.
class TsMeRegistry {
public:
    enum Root {
        kCurrentUser, // the engine's settings for the current user
        kProduct,     // the product's settings
    };

    explicit TsMeRegistry(Root root = kCurrentUser);
    // The product's settings.
    static TsMeRegistry kelvora();
    // A section of the engine's configuration ("Assembly", ...).
    static TsMeRegistry config(const char* section);

    // True when the value exists as a 32-bit integer.
    bool get(const char* name, int& value) const;
    bool get(const char* name, std::string& value) const;
    // True when written.
    bool set(const char* name, int value);
    bool set(const char* name, const char* value);
    bool remove(const char* name);
    // The names of the key's values in the store's order; false when the key does not exist.
    bool valueNames(std::vector<std::string>& out) const;

    // Key path below HKEY_CURRENT_USER.
    const char* keyPath() const { return mKey.c_str(); }

private:
    explicit TsMeRegistry(std::string key) : mKey(std::move(key)) {}
    std::string mKey;
};
