#pragma once
// Map from node ids to small integers for the graph walks: open addressing in
// one block of memory, grown by doubling, so that a walk over n nodes allocates
// O(log n) times rather than once per node.
#include <tsdb/TsDbObjectId.h>

#include <cstddef>
#include <vector>

class DGrIdIndex {
public:
    explicit DGrIdIndex(std::size_t expected = 0);

    // The value kept for `id`, or -1 when it has none.
    int find(const TsDbObjectId& id) const;
    bool contains(const TsDbObjectId& id) const { return find(id) >= 0; }
    // Keeps `value` (not negative) for `id`; false, changing nothing, when the
    // id already has one or is null.
    bool insert(const TsDbObjectId& id, int value);
    std::size_t size() const { return mSize; }

private:
    struct Slot {
        TsDbStub* key = nullptr;
        int value = -1;
    };
    std::size_t home(const TsDbStub* key) const;
    void rehash(std::size_t bits);

    std::vector<Slot> mSlots;
    std::size_t mBits = 0;
    std::size_t mSize = 0;
};
