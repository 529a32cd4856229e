#pragma once
// Which feature array holds a copy of its sub-model. The arrays live above the
// core; they register the lookup when their module loads, so that the pickers
// can offer the array for a face its copies made.
#include <tsdb/TsDbObjectId.h>

#include <vector>

namespace FwArrayCopy {
using Finder = TsDbObjectId (*)(const TsDbObjectId& copy);
void setFinder(Finder finder);
// The array whose sub-model holds the node; null when none does (or no
// finder is registered).
TsDbObjectId arrayOf(const TsDbObjectId& node);

// One feature array of a part: its base feature and the first node of its
// sub-model of a given class (null when none is).
struct ArrayedCopy {
    TsDbObjectId array;
    TsDbObjectId base;
    TsDbObjectId copy;
};
using CopyLister = void (*)(const TsDbObjectId& part, const char* className, std::vector<ArrayedCopy>& out);
void setCopyLister(CopyLister lister);
// Every feature array of the part, in the part's order; empty when no lister
// is registered.
std::vector<ArrayedCopy> arrayedCopies(const TsDbObjectId& part, const char* className);
} // namespace FwArrayCopy
