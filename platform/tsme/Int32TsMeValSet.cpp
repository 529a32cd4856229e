#include "Int32TsMeValSet.h"

#include <tsdb/TsDbDwgFiler.h>

#include <algorithm>

Int32TsMeValSet::Int32TsMeValSet(int initialSize)
{
    if (initialSize > 0)
        mItems.reserve(static_cast<std::size_t>(initialSize));
}

bool Int32TsMeValSet::contains(std::int32_t v) const { return std::binary_search(mItems.begin(), mItems.end(), v); }

int Int32TsMeValSet::add(std::int32_t v)
{
    auto it = std::lower_bound(mItems.begin(), mItems.end(), v);
    if (it != mItems.end() && *it == v)
        return -1;
    return static_cast<int>(mItems.insert(it, v) - mItems.begin());
}

int Int32TsMeValSet::remove(std::int32_t v)
{
    auto it = std::lower_bound(mItems.begin(), mItems.end(), v);
    if (it == mItems.end() || *it != v)
        return -1;
    const int index = static_cast<int>(it - mItems.begin());
    mItems.erase(it);
    return index;
}

Tsrn::ErrorStatus Int32TsMeValSet::dwgOutFields(TsDbDwgFiler* filer) const
{
    filer->writeInt32(static_cast<std::int32_t>(mItems.size()));
    for (std::int32_t v : mItems)
        filer->writeInt32(v);
    return filer->filerStatus();
}

Tsrn::ErrorStatus Int32TsMeValSet::dwgInFields(TsDbDwgFiler* filer)
{
    std::int32_t n = 0;
    Tsrn::ErrorStatus es = filer->readInt32(&n);
    if (es != Tsrn::eOk)
        return es;
    // Each value takes four bytes: a count the rest of the record cannot hold is damage.
    const std::int64_t left = static_cast<std::int64_t>(filer->size()) - filer->tell();
    if (n < 0 || static_cast<std::int64_t>(n) * 4 > left) {
        filer->setFilerStatus(Tsrn::eDwgObjectCorrupt);
        return Tsrn::eDwgObjectCorrupt;
    }
    std::vector<std::int32_t> items(static_cast<std::size_t>(n));
    for (std::size_t i = 0; i < items.size(); ++i) {
        if ((es = filer->readInt32(&items[i])) != Tsrn::eOk)
            return es;
        if (i > 0 && items[i] <= items[i - 1]) {
            filer->setFilerStatus(Tsrn::eDwgObjectCorrupt);
            return Tsrn::eDwgObjectCorrupt;
        }
    }
    mItems.swap(items);
    return filer->filerStatus();
}
