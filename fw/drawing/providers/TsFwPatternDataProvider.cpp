#include "drawing/providers/TsFwPatternDataProvider.h"

#include "feature/pattern/TsFwInstanceSchedule.h"
#include "feature/pattern/TsFwPatternFeat.h"

using FwDataProviders::sameKey;

TsFwPatternDataProvider::TsFwPatternDataProvider(const TsDbObjectId& pattern, const std::vector<TsDbObjectId>& path)
    : TsFwFeatDataProvider(pattern, path), mCountKey(name() + ":COUNT")
{
}

bool TsFwPatternDataProvider::hasAttribute(const std::string& key) const
{
    return (!name().empty() && sameKey(key, mCountKey)) || isTypeKey(key);
}

std::string TsFwPatternDataProvider::getData(const std::string& key) const
{
    const auto* pattern = TsFwPatternFeat::cast(feature());
    if (pattern == nullptr)
        return std::string();
    if (!name().empty() && sameKey(key, mCountKey)) {
        const TsFwInstanceSchedule* schedule = pattern->schedule();
        return schedule != nullptr ? FwDataProviders::format("%d", schedule->numberOfInstances(false))
                                   : std::string();
    }
    return isTypeKey(key) ? "21" : std::string();
}

void TsFwPatternDataProvider::listAttributes(std::vector<std::string>& out) const
{
    if (TsFwPatternFeat::cast(feature()) != nullptr)
        out.push_back(mCountKey);
}
