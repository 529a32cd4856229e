#pragma once
// Growable array of 32-bit integers with the engine library's value-array
// behaviour and filing (a 32-bit count, then the values). Reading refuses a count
// that is negative or larger than what the filer still holds, and then leaves the
// array as it was.
#include <tsdb/TsrnErrorStatus.h>

#include <cstdint>
#include <vector>

class TsDbDwgFiler;

class Int32TsMeValArray {
public:
    int length() const { return static_cast<int>(mItems.size()); }
    bool isEmpty() const { return mItems.empty(); }
    std::int32_t& operator[](int i) { return mItems.at(static_cast<std::size_t>(i)); }
    std::int32_t operator[](int i) const { return mItems.at(static_cast<std::size_t>(i)); }
    int append(std::int32_t v)
    {
        mItems.push_back(v);
        return length() - 1;
    }
    // Index of the first element equal to v, or -1.
    int find(std::int32_t v) const;
    bool contains(std::int32_t v) const { return find(v) >= 0; }
    void removeAll() { mItems.clear(); }
    bool operator==(const Int32TsMeValArray& o) const { return mItems == o.mItems; }

    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const;
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer);

private:
    std::vector<std::int32_t> mItems;
};
