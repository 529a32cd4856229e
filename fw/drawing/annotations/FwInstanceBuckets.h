#pragma once
// Records of array instances kept in buckets by (key, instance), each bucket in
// the order the records were listed. An instance's record may also be one made
// for instance 0, so a search looks in both buckets and takes the earliest
// record that fits: the same answer as a walk of the whole list, without
// matching 10^4 instances of one array pairwise.
#include <cstddef>
#include <utility>
#include <vector>

namespace FwDrawing {

template <class T, class Buckets, class Key, class Fits>
T* firstFitOfInstance(const Buckets& buckets, const Key& key, long instance, Fits&& fits)
{
    const std::pair<std::size_t, T*>* first = nullptr;
    for (const long bucket : {instance, 0L})
        if (const auto b = buckets.find({key, bucket}); b != buckets.end())
            for (const auto& entry : b->second) {
                if (first != nullptr && entry.first > first->first)
                    break;
                if (fits(entry.second)) {
                    first = &entry;
                    break;
                }
            }
    return first == nullptr ? nullptr : first->second;
}

} // namespace FwDrawing
