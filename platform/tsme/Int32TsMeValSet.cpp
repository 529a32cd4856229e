/*
 * Keeps the integers in one ascending vector without repeats, so that lookup, insertion and
 * removal all find their place by binary search. Filing writes that order as it stands, and
 * reading checks it before the set takes the values over.
 */
#include "Int32TsMeValSet.h"

#include "Int32TsMeValFiling.h"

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
    // Inserting at the lower bound keeps the order: adding 5 to {2, 9} answers 1 and moves 9 to
    // index 2.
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
    return TsMeInt32Filing::writeValues(filer, mItems);
}

Tsrn::ErrorStatus Int32TsMeValSet::dwgInFields(TsDbDwgFiler* filer)
{
    // Read into a local vector, because the binary searches would miss values if unsorted ones
    // ever reached mItems.
    std::vector<std::int32_t> items;
    const Tsrn::ErrorStatus es = TsMeInt32Filing::readValues(filer, items);
    if (es != Tsrn::eOk)
        return es;
    // The values are kept in order: one out of order or repeated is damage.
    if (std::adjacent_find(items.begin(), items.end(), [](std::int32_t a, std::int32_t b) { return b <= a; }) !=
        items.end()) {
        filer->setFilerStatus(Tsrn::eDwgObjectCorrupt);
        return Tsrn::eDwgObjectCorrupt;
    }
    mItems.swap(items);
    return filer->filerStatus();
}
