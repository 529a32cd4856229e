#pragma once
// The variables a parameter scope gives annotation formulas: "PART:<name>" for a
// part's scope, "GLOBAL:<name>" for the drawing's global scope (the prefix in
// any letter case, or left out), answered with the parameter's value.
#include <tsme/DbRef.h>
#include <tsme/TsMeDataProvider.h>

class TsFwParam;
class TsFwParamScope;

class TsFwPartDataProvider : public TsMeDataProvider {
public:
    // The prefix follows from whether the scope is its drawing's global scope.
    explicit TsFwPartDataProvider(const TsDbObjectId& scope, const std::vector<TsDbObjectId>& path = {});

    const std::string& prefix() const { return mPrefix; }
    bool hasAttribute(const std::string& key) const override;
    // The value printed with "%g"; empty when the key names no parameter or it has no value.
    std::string getData(const std::string& key) const override;
    // Prefix and name of every parameter of the scope.
    void listAttributes(std::vector<std::string>& out) const override;
    // Opens the provider's object in the mode given into `scope`; false (scope
    // not open) when it does not open or is no parameter scope.
    bool dataProviderGetParamScope(DbRef<TsFwParamScope>& scope, TsDb::OpenMode mode) const;

private:
    // The parameter the key names in the open scope, or null.
    const TsFwParam* find(const TsFwParamScope& scope, const std::string& key) const;

    std::string mPrefix;
};
