#pragma once
#include <cstddef>
#include <string>
#include <utility>
#include <vector>
#include <tsdb/TsDbObjectId.h>

// One change to a member list of a container (block record, symbol table, dictionary),
// kept for undo in place of a copy of the whole container: undo puts back or takes out
// the one member, so that a step costs the same however large the container is.
// The change says what undo does; applying it answers the change that redoes it.
struct TsDbListChange {
    enum Kind : unsigned char { kInsert, kRemove };
    Kind kind = kInsert;
    int list = 0;           // which list of the container
    std::size_t index = 0;  // position of the member in the list
    TsDbObjectId member;
    std::string key;        // the member's key, for keyed lists

    TsDbListChange inverse() const
    {
        TsDbListChange c = *this;
        c.kind = kind == kInsert ? kRemove : kInsert;
        return c;
    }
    // Puts the member back at its place, or takes it out (found by id when the list moved).
    void applyTo(std::vector<TsDbObjectId>& ids) const;
    void applyTo(std::vector<std::pair<std::string, TsDbObjectId>>& entries) const;
};
