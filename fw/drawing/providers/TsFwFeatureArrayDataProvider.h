#pragma once
// The keys a feature array gives annotation formulas: its instance count under
// "<name>:COUNT" (the name with every blank made "_") and "Array:COUNT", whole
// keys compared without regard to letter case; "FEAT:TYPE" (20) when it
// answers the type.
#include "drawing/providers/TsFwFeatDataProvider.h"

class TsFwFeatureArrayDataProvider : public TsFwFeatDataProvider {
public:
    explicit TsFwFeatureArrayDataProvider(const TsDbObjectId& array, const std::vector<TsDbObjectId>& path = {});

    std::string typeName() const override { return "Array"; }
    bool hasAttribute(const std::string& key) const override;
    // The count of instances besides the base, "%d"; empty for any other key or
    // when the object is no feature array.
    std::string getData(const std::string& key) const override;
    void listAttributes(std::vector<std::string>& out) const override;

private:
    std::string mNameKey, mTypeKey;
};
