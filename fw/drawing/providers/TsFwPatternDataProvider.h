#pragma once
// The key a pattern gives annotation formulas: its instance count under
// "<name>:COUNT" (compared without regard to letter case); "FEAT:TYPE" (21)
// when it answers the type.
#include "drawing/providers/TsFwFeatDataProvider.h"

class TsFwPatternDataProvider : public TsFwFeatDataProvider {
public:
    TsFwPatternDataProvider(const TsDbObjectId& pattern, const std::vector<TsDbObjectId>& path);

    std::string typeName() const override { return "Pattern"; }
    bool hasAttribute(const std::string& key) const override;
    // The schedule's number of instances, "%d"; empty without a schedule.
    std::string getData(const std::string& key) const override;
    void listAttributes(std::vector<std::string>& out) const override;

private:
    std::string mCountKey;
};
