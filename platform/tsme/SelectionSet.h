#pragma once
// The engine's hold on a host selection set: its members by index, in the
// order they were selected. The set stays the host's (it is not freed here).
#include <tsdb/TdsName.h>

#include <cstdint>

class SelectionSet {
public:
    explicit SelectionSet(const TdsName ss);

    // Number of members; 0 for a set the host does not know.
    long length() const;
    // The name of member i; false (and a null name) outside the set.
    bool name(long i, TdsName out) const;

private:
    std::intptr_t mSs[2];
};
