#pragma once
#include <string>

// A naming scope inside a database (parameters and other named engine objects
// live in one). The default scope is the database's global one, named "".
class TsMeScope {
public:
    TsMeScope() = default;
    explicit TsMeScope(std::string name) : mName(std::move(name)) {}
    const std::string& name() const { return mName; }
    bool isDefault() const { return mName.empty(); }

    // The global scope shared by every database.
    static TsMeScope* defaultScope();

private:
    std::string mName;
};
