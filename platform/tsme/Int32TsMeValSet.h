#pragma once
// Set of 32-bit integers with the engine library's value-set behaviour (add and
// remove answer -1 when nothing changes) and its own filing: a 32-bit count,
// then the values in ascending order. Reading refuses a count that is negative
// or larger than what the filer still holds, and values out of order or
// repeated; the set then stays as it was.
#include <tsdb/TsrnErrorStatus.h>

#include <cstdint>
#include <vector>

class TsDbDwgFiler;

class Int32TsMeValSet {
public:
    // The size argument reserves room, as the engine's sets grow by it.
    explicit Int32TsMeValSet(int initialSize = 0);

    int length() const { return static_cast<int>(mItems.size()); }
    bool isEmpty() const { return mItems.empty(); }
    // The values in ascending order.
    std::int32_t at(int i) const { return mItems.at(static_cast<std::size_t>(i)); }
    bool contains(std::int32_t v) const;
    // The index the value takes, or -1 when the set holds it already.
    int add(std::int32_t v);
    // The index the value had, or -1 when the set did not hold it.
    int remove(std::int32_t v);
    void removeAll() { mItems.clear(); }
    bool operator==(const Int32TsMeValSet& o) const { return mItems == o.mItems; }
    const std::vector<std::int32_t>& values() const { return mItems; }

    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const;
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer);

private:
    std::vector<std::int32_t> mItems;
};
