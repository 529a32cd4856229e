/*
 * Serves a feature array's instance count and type number to formulas. Both count keys are put
 * together once at construction and compared whole, so splitKey is not used here. The count itself
 * is read from the array at each call.
 */
#include "drawing/providers/TsFwFeatureArrayDataProvider.h"

#include "feature/pattern/TsFwFeatureArray.h"

using FwDataProviders::sameKey;

TsFwFeatureArrayDataProvider::TsFwFeatureArrayDataProvider(const TsDbObjectId& array,
                                                           const std::vector<TsDbObjectId>& path)
    : TsFwFeatDataProvider(array, path), mNameKey(name() + ":COUNT"), mTypeKey(typeName() + ":COUNT")
{
}

bool TsFwFeatureArrayDataProvider::hasAttribute(const std::string& key) const
{
    // For an unnamed array the name key is just ":COUNT", which must not match.
    return (!name().empty() && sameKey(key, mNameKey)) || sameKey(key, mTypeKey) || isTypeKey(key);
}

std::string TsFwFeatureArrayDataProvider::getData(const std::string& key) const
{
    const auto* array = TsFwFeatureArray::cast(feature());
    if (array == nullptr)
        return std::string();
    if ((!name().empty() && sameKey(key, mNameKey)) || sameKey(key, mTypeKey))
        return FwDataProviders::format("%d", array->nNumInstances());
    return isTypeKey(key) ? "20" : std::string();
}

void TsFwFeatureArrayDataProvider::listAttributes(std::vector<std::string>& out) const
{
    if (TsFwFeatureArray::cast(feature()) != nullptr)
        out.push_back(answersType() ? mTypeKey : mNameKey);
}
