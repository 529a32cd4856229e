#pragma once
// The variables a feature array gives annotation formulas: "FEAT:TYPE" (20, the
// array kind) and its instance count under "<name>:COUNT" (the array's name
// with every blank made "_") and "Array:COUNT".
#include <tsme/TsMeDataProvider.h>

class TsFwFeatureArrayDataProvider : public TsMeDataProvider {
public:
    explicit TsFwFeatureArrayDataProvider(const TsDbObjectId& array) : TsMeDataProvider(array) {}

    std::string genericName() const override { return "Array"; }
    bool isVariable(const std::string& key) const override;
    // "20" for the type; the count of instances besides the base, "%d"; empty
    // for any other key or when the object is no feature array.
    std::string variableValue(const std::string& key) const override;
    void variableNames(std::vector<std::string>& out) const override;
};
