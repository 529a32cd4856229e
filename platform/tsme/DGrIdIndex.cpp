/*
 * Maps object ids to non-negative integers with linear probing over a power-of-two slot table,
 * keyed by the id's stub pointer. A null key marks a free slot, and insert() grows the table
 * before it is more than half full, which is also what lets the open-ended probe loops end.
 */
#include "DGrIdIndex.h"

#include <cstdint>

namespace {
constexpr std::size_t kMinBits = 4;
} // namespace

DGrIdIndex::DGrIdIndex(std::size_t expected)
{
    // At most half full, so probe runs stay short.
    std::size_t bits = kMinBits;
    // For expected = 20 the loop needs 40 slots and stops at bits = 6, a table of 64.
    while ((std::size_t{1} << bits) < 2 * expected)
        ++bits;
    rehash(bits);
}

std::size_t DGrIdIndex::home(const TsDbStub* key) const
{
    // Stubs are aligned heap addresses: multiply to spread the high bits.
    const auto mixed = static_cast<std::uint64_t>(reinterpret_cast<std::uintptr_t>(key)) * 0x9E3779B97F4A7C15ull;
    // The top mBits bits of the product form the slot number; mBits must not be 0, as shifting a
    // 64-bit value by 64 is undefined.
    return static_cast<std::size_t>(mixed >> (64 - mBits));
}

int DGrIdIndex::find(const TsDbObjectId& id) const
{
    if (id.isNull())
        return -1;
    const std::size_t mask = mSlots.size() - 1;
    for (std::size_t i = home(id.stub());; i = (i + 1) & mask) {
        const Slot& s = mSlots[i];
        if (s.key == id.stub())
            return s.value;
        if (s.key == nullptr)
            return -1;
    }
}

bool DGrIdIndex::insert(const TsDbObjectId& id, int value)
{
    if (id.isNull() || value < 0)
        return false;
    // With 16 slots the ninth entry triggers growth, as 2 * 9 > 16.
    if (2 * (mSize + 1) > mSlots.size())
        rehash(mBits + 1);
    const std::size_t mask = mSlots.size() - 1;
    for (std::size_t i = home(id.stub());; i = (i + 1) & mask) {
        Slot& s = mSlots[i];
        if (s.key == id.stub())
            return false;
        if (s.key == nullptr) {
            s = Slot{id.stub(), value};
            ++mSize;
            return true;
        }
    }
}

void DGrIdIndex::rehash(std::size_t bits)
{
    std::vector<Slot> old(std::size_t{1} << bits);
    old.swap(mSlots);
    // home() reads mBits, so it must be updated before the old entries are placed again.
    mBits = bits;
    const std::size_t mask = mSlots.size() - 1;
    for (const Slot& s : old) {
        if (s.key == nullptr)
            continue;
        std::size_t i = home(s.key);
        while (mSlots[i].key != nullptr)
            i = (i + 1) & mask;
        mSlots[i] = s;
    }
}
