#pragma once
#include <cstddef>
#include <vector>

// Hash set of pointers with caller-given hash and equality. Enumeration goes
// bucket by bucket, each bucket in insertion order; an entry's position in that
// order is its index.
class TsMePtrSetBase {
public:
    using HashFn = std::size_t (*)(const void* item, std::size_t buckets);
    using EqualFn = bool (*)(const void* a, const void* b);

    TsMePtrSetBase(std::size_t buckets, HashFn hash, EqualFn equal);

    // Adds the item unless an equal one is present; answers the item kept.
    void* add(void* item);
    void* find(const void* item) const;
    bool remove(const void* item);
    std::size_t size() const { return mSize; }
    bool empty() const { return mSize == 0; }

    // Item at an enumeration index, or null.
    void* at(std::size_t index) const;
    // Enumeration index of an item equal to `item`, or -1.
    long indexOf(const void* item) const;
    std::vector<void*> items() const;
    void clear();

    // String hash of the engine library.
    static std::size_t stringHash(const char* text);

private:
    std::vector<std::vector<void*>> mBuckets;
    HashFn mHash;
    EqualFn mEqual;
    std::size_t mSize = 0;
};
