/*
 * Answers a pattern's instance count and its feature type to annotation formulas, reading the
 * count from the schedule on each request, so it follows later changes of the pattern.
 */
#include "drawing/providers/TsFwPatternDataProvider.h"

#include "feature/pattern/TsFwInstanceSchedule.h"
#include "feature/pattern/TsFwPatternFeat.h"

#include <tsme/DbRef.h>

#include <utility>

using FwDataProviders::sameKey;

// The base is constructed before mCountKey, so name() can already be asked here. A pattern named
// "P1" gets the key "P1:COUNT".
TsFwPatternDataProvider::TsFwPatternDataProvider(const TsDbObjectId& pattern, const std::vector<TsDbObjectId>& path)
    : TsFwFeatDataProvider(pattern, path), mCountKey(name() + ":COUNT")
{
}

bool TsFwPatternDataProvider::hasAttribute(const std::string& key) const
{
    // Without the name test a nameless pattern would answer to the bare key ":COUNT"; getData
    // makes the same test.
    return (!name().empty() && sameKey(key, mCountKey)) || isTypeKey(key);
}

std::string TsFwPatternDataProvider::getData(const std::string& key) const
{
    // The schedule is read from the pattern open for read.
    DbRef<TsFwPatternFeat> pattern(dataId(), TsDb::kForRead);
    if (dataId().isNull() || !pattern.isOpen())
        return std::string();
    if (!name().empty() && sameKey(key, mCountKey)) {
        const TsFwInstanceSchedule* schedule = std::as_const(*pattern.get()).schedule();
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
