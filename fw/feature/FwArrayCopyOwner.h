#pragma once
// Which feature array holds a copy of its sub-model. The arrays live above the
// core; they register the lookup when their module loads, so that the pickers
// can offer the array for a face its copies made.
#include <tsdb/TsDbObjectId.h>

namespace FwArrayCopy {
using Finder = TsDbObjectId (*)(const TsDbObjectId& copy);
void setFinder(Finder finder);
// The array whose sub-model holds the node; null when none does (or no
// finder is registered).
TsDbObjectId arrayOf(const TsDbObjectId& node);
} // namespace FwArrayCopy
