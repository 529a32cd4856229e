/*
 * Holds what the feature providers share: a key-ready name, access to the feature and the parsing
 * of keys. The name is taken once at construction, while feature() looks the object up again on
 * each call, so a provider that outlives its feature gets null instead of a stale pointer.
 */
#include "drawing/providers/TsFwFeatDataProvider.h"

#include "feature/TsFwFeature.h"

#include <strings.h>

#include <algorithm>
#include <cstdio>

namespace FwDataProviders {
bool sameKey(const std::string& a, const std::string& b)
{
    // The sizes are compared first, so "DIST" does not equal "DIST1".
    return a.size() == b.size() && strncasecmp(a.c_str(), b.c_str(), a.size()) == 0;
}

std::string format(const char* fmt, double value)
{
    char buf[128];
    std::snprintf(buf, sizeof buf, fmt, value);
    return buf;
}

std::string format(const char* fmt, int value)
{
    char buf[32];
    std::snprintf(buf, sizeof buf, fmt, value);
    return buf;
}
} // namespace FwDataProviders

TsFwFeatDataProvider::TsFwFeatDataProvider(const TsDbObjectId& feature, const std::vector<TsDbObjectId>& path)
    : TsMeDataProvider(feature, path)
{
    if (const TsFwFeature* f = this->feature()) {
        mName = f->name() != nullptr ? f->name() : "";
        std::replace(mName.begin(), mName.end(), ' ', '_');
    }
}

const TsFwFeature* TsFwFeatDataProvider::feature() const
{
    const auto* f = dataId().isNull() ? nullptr : TsFwFeature::cast(tsmePeekObject(dataId()));
    return f != nullptr && !f->isErased() ? f : nullptr;
}

bool TsFwFeatDataProvider::splitKey(const std::string& key, bool exactPrefix, std::string& suffix) const
{
    // The split is at the first colon: "Hole1:DIA" gives "DIA", while "Hole1" and "Hole1:" are
    // refused.
    const std::size_t colon = key.find(':');
    if (colon == std::string::npos || colon + 1 >= key.size())
        return false;
    const std::string prefix = key.substr(0, colon);
    const auto matches = [&](const std::string& p) {
        return !p.empty() && (exactPrefix ? prefix == p : FwDataProviders::sameKey(prefix, p));
    };
    // An empty name matches nothing, so ":DIA" is not taken for a key of an unnamed feature.
    if (!matches(typeName()) && !matches(mName))
        return false;
    suffix = key.substr(colon + 1);
    return true;
}

bool TsFwFeatDataProvider::isTypeKey(const std::string& key) const
{
    return mAnswersType && FwDataProviders::sameKey(key, kTypeKey);
}
