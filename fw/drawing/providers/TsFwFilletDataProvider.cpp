/*
 * Serves the sizes of a fillet or chamfer as equations that name the part's parameters, so a
 * formula follows the parameter and not a copied number. The fillet type, read once at
 * construction, selects a list of suffixes, and a suffix's place in that list is the index into
 * the fillet's size array. Asking whether a key exists, reading it and listing the keys all go
 * through that list.
 */
#include "drawing/providers/TsFwFilletDataProvider.h"

#include "feature/localmod/TsFwFillet.h"
#include "params/TsFwParam.h"

using FwDataProviders::sameKey;

TsFwFilletDataProvider::TsFwFilletDataProvider(const TsDbObjectId& fillet, const std::vector<TsDbObjectId>& path)
    : TsFwFeatDataProvider(fillet, path)
{
    // When the object is no fillet the type stays kNoFillet.
    if (const auto* f = TsFwFillet::cast(feature()))
        mFilletType = f->filletType();
}

std::string TsFwFilletDataProvider::typeName() const
{
    return TsFwFillet::isChamferKind(mFilletType) ? "CHAMFER" : "FILLET";
}

std::vector<std::string> TsFwFilletDataProvider::suffixes(int filletType)
{
    // The order is binding, as entryOf turns the position into the array index: for a chamfer by
    // distance and angle R1 is entry 1, for a constant fillet entry 0.
    switch (filletType) {
    case TsFwFillet::kConstant:
        return {"R1"};
    case TsFwFillet::kChamferEqual:
        return {"DIST1"};
    case TsFwFillet::kChamferTwoDistances:
        return {"DIST1", "DIST2"};
    case TsFwFillet::kChamferDistanceAngleLeft:
    case TsFwFillet::kChamferDistanceAngleRight:
        return {"DIST1", "R1"};
    default:
        return {};
    }
}

int TsFwFilletDataProvider::entryOf(const std::string& suffix) const
{
    const std::vector<std::string> list = suffixes(mFilletType);
    for (std::size_t i = 0; i < list.size(); ++i)
        if (sameKey(list[i], suffix))
            return static_cast<int>(i);
    return -1;
}

bool TsFwFilletDataProvider::hasAttribute(const std::string& key) const
{
    std::string suffix;
    if (splitKey(key, true, suffix) && entryOf(suffix) >= 0)
        return true;
    return isTypeKey(key);
}

std::string TsFwFilletDataProvider::getData(const std::string& key) const
{
    const auto* f = TsFwFillet::cast(feature());
    if (f == nullptr)
        return std::string();
    std::string suffix;
    if (splitKey(key, true, suffix)) {
        const int entry = entryOf(suffix);
        if (entry >= 0) {
            // A parameter that is unset or erased gives an empty text, although hasAttribute still
            // accepts the key.
            const DbRef<TsFwParam> ref = f->rRadiusValue(entry);
            const auto* p = ref.id().isNull() ? nullptr : TsFwParam::cast(tsmePeekObject(ref.id()));
            return p != nullptr && !p->isErased() ? "=PART:" + p->name() : std::string();
        }
    }
    // The type key yields 10 for a constant fillet, 11 for a chamfer and nothing for other kinds.
    if (isTypeKey(key))
        return mFilletType == TsFwFillet::kConstant ? "10"
               : TsFwFillet::isChamferKind(mFilletType) ? "11"
                                                        : std::string();
    return std::string();
}

void TsFwFilletDataProvider::listAttributes(std::vector<std::string>& out) const
{
    if (TsFwFillet::cast(feature()) == nullptr)
        return;
    for (const std::string& s : suffixes(mFilletType))
        out.push_back(listPrefix() + ":" + s);
}
