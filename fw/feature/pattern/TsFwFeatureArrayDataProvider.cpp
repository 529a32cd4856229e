/*
 * Answers formula variable lookups for one feature array by peeking at the object behind the
 * provider's data id on each call, so nothing is cached here. The list of names decides what
 * counts as a variable, and the value lookup accepts those same keys; a key added to one must be
 * added to the other.
 */
#include "feature/pattern/TsFwFeatureArrayDataProvider.h"

#include "feature/pattern/TsFwFeatureArray.h"

#include <algorithm>
#include <cstdio>

namespace {
constexpr const char* kTypeKey = "FEAT:TYPE";
constexpr const char* kArrayCountKey = "Array:COUNT";

// Gives null for a null id, for an object of another class and for an erased array, so callers
// need only one test.
const TsFwFeatureArray* peekArray(const TsDbObjectId& id)
{
    const auto* a = id.isNull() ? nullptr : TsFwFeatureArray::cast(tsmePeekObject(id));
    return a != nullptr && !a->isErased() ? a : nullptr;
}

// "<name>:COUNT" with every blank of the name made "_".
std::string namedCountKey(const TsFwFeatureArray& array)
{
    // A null name counts as empty and gives ":COUNT"; "Hole Array 1" gives "Hole_Array_1:COUNT".
    std::string name = array.name() != nullptr ? array.name() : "";
    std::replace(name.begin(), name.end(), ' ', '_');
    return name + ":COUNT";
}
} // namespace

void TsFwFeatureArrayDataProvider::variableNames(std::vector<std::string>& out) const
{
    const TsFwFeatureArray* array = peekArray(dataId());
    if (array == nullptr)
        return;
    out.push_back(kTypeKey);
    out.push_back(namedCountKey(*array));
    out.push_back(kArrayCountKey);
}

bool TsFwFeatureArrayDataProvider::isVariable(const std::string& key) const
{
    std::vector<std::string> names;
    variableNames(names);
    return std::find(names.begin(), names.end(), key) != names.end();
}

std::string TsFwFeatureArrayDataProvider::variableValue(const std::string& key) const
{
    const TsFwFeatureArray* array = peekArray(dataId());
    if (array == nullptr)
        return std::string();
    if (key == kTypeKey)
        return "20";
    if (key != kArrayCountKey && key != namedCountKey(*array))
        return std::string();
    char buf[32];
    std::snprintf(buf, sizeof buf, "%d", array->nNumInstances());
    return buf;
}
