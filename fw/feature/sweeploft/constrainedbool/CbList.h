#pragma once
// The growable arrays of the constrained boolean: positions, entity pointers,
// lateral values and used flags. Reading past the end with at() grows the list
// (the walks write by index); get() reads without growing.
#include <cstdint>
#include <cstring>
#include <vector>

template <typename T>
class CbList {
public:
    explicit CbList(int capacity = 32, bool zeroFill = false)
        : mCapacity(capacity > 0 ? capacity : 0), mZeroFill(zeroFill)
    {
    }

    int count() const { return mCount; }
    int capacity() const { return mCapacity; }
    bool empty() const { return mCount == 0; }

    void clear(bool freeStorage = false)
    {
        mCount = 0;
        if (freeStorage) {
            mItems.clear();
            mItems.shrink_to_fit();
            mCapacity = 0;
        }
    }

    void append(T item) { at(mCount) = item; }

    // Item i, growing the list when i lies beyond the count: the capacity becomes
    // 32 when it was 0 and is doubled until it exceeds i; new slots hold zero only
    // with the zero-fill flag (otherwise whatever an earlier use left there).
    T& at(int i)
    {
        if (i >= mCapacity) {
            int cap = mCapacity == 0 ? 32 : mCapacity;
            while (cap <= i)
                cap *= 2;
            mCapacity = cap;
        }
        if (static_cast<int>(mItems.size()) < mCapacity)
            mItems.resize(mCapacity, T{});
        if (i >= mCount) {
            if (mZeroFill)
                for (int k = mCount; k <= i; ++k)
                    mItems[k] = T{};
            mCount = i + 1;
        }
        return mItems[i];
    }

    // Bounds-safe read: zero (null) outside the count.
    T get(int i) const { return i >= 0 && i < mCount ? mItems[i] : T{}; }

    // First position holding the item, -1 when absent.
    int indexOf(T item) const
    {
        for (int i = 0; i < mCount; ++i)
            if (mItems[i] == item)
                return i;
        return -1;
    }
    bool contains(T item) const { return indexOf(item) >= 0; }

    void removeAt(int i)
    {
        if (i < 0 || i >= mCount)
            return;
        for (int k = i; k + 1 < mCount; ++k)
            mItems[k] = mItems[k + 1];
        --mCount;
    }

    CbList& assign(const CbList& other)
    {
        clear();
        for (int i = 0; i < other.count(); ++i)
            append(other.get(i));
        return *this;
    }

private:
    std::vector<T> mItems;
    int mCapacity = 0;
    int mCount = 0;
    bool mZeroFill = false;
};

using CbList32 = CbList<std::int32_t>;
using CbListReal = CbList<double>;
using CbListFlags = CbList<std::int16_t>;

// What the boolean keeps, by position, so a choice made on one intersection
// graph applies to another of the same two bodies.
struct LoopSelection {
    CbList32 keptWires;
    CbList32 startKeptLoops;
    CbList32 startKeptBranchLoops;
    CbList32 startDroppedBranchLoops;
    CbList32 termKeptLoops;
    CbList32 termKeptBranchLoops;
    CbList32 termDroppedBranchLoops;
};
