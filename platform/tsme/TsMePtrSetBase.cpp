/*
 * Spreads pointers over a fixed number of buckets by the caller's hash and compares them with the
 * caller's equality. The set does not free the items. What the hash reads in an item must not
 * change while it is in the set, or find and remove search the wrong bucket.
 */
#include "TsMePtrSetBase.h"

#include <algorithm>

// A count of 0 becomes 1, so the modulo has a divisor.
TsMePtrSetBase::TsMePtrSetBase(std::size_t buckets, HashFn hash, EqualFn equal)
    : mBuckets(buckets ? buckets : 1), mHash(hash), mEqual(equal)
{
}

void* TsMePtrSetBase::add(void* item)
{
    if (void* existing = find(item))
        return existing;
    // Reduced again here, so a hash that ignores the bucket count still lands in range.
    mBuckets[mHash(item, mBuckets.size()) % mBuckets.size()].push_back(item);
    ++mSize;
    return item;
}

void* TsMePtrSetBase::find(const void* item) const
{
    const auto& bucket = mBuckets[mHash(item, mBuckets.size()) % mBuckets.size()];
    for (void* candidate : bucket)
        if (mEqual(candidate, item))
            return candidate;
    return nullptr;
}

bool TsMePtrSetBase::remove(const void* item)
{
    auto& bucket = mBuckets[mHash(item, mBuckets.size()) % mBuckets.size()];
    auto it = std::find_if(bucket.begin(), bucket.end(), [&](void* c) { return mEqual(c, item); });
    if (it == bucket.end())
        return false;
    bucket.erase(it);
    --mSize;
    return true;
}

void* TsMePtrSetBase::at(std::size_t index) const
{
    for (const auto& bucket : mBuckets) {
        if (index < bucket.size())
            return bucket[index];
        // With buckets of 2, 0 and 3 items, index 3 drops to 1, passes the empty bucket and picks
        // the third bucket's second item.
        index -= bucket.size();
    }
    return nullptr;
}

long TsMePtrSetBase::indexOf(const void* item) const
{
    long index = 0;
    for (const auto& bucket : mBuckets)
        for (void* candidate : bucket) {
            if (mEqual(candidate, item))
                return index;
            ++index;
        }
    return -1;
}

std::vector<void*> TsMePtrSetBase::items() const
{
    std::vector<void*> out;
    out.reserve(mSize);
    for (const auto& bucket : mBuckets)
        out.insert(out.end(), bucket.begin(), bucket.end());
    return out;
}

void TsMePtrSetBase::clear()
{
    for (auto& bucket : mBuckets)
        bucket.clear();
    mSize = 0;
}

std::size_t TsMePtrSetBase::stringHash(const char* text)
{
    std::size_t h = 0;
    // "ab" gives 97 * 31 + 98 = 3105; null and empty text give 0.
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); p && *p; ++p)
        h = h * 31 + *p;
    return h;
}
