#pragma once
// What the model states ask of a combine feature (a parametric boolean) about
// the part whose body it combines, as a hook the combine feature's class sets.
// Unset, no node is a combine: no tool body can be opened for editing.
#include "part/TsFwPartInstance.h"

namespace FwCombineLinks {
// The tool-body instance of the combine (rebuild 1: its transform taken again
// from its path); false when the node is no combine.
inline bool (*toolBodyInst)(const TsDbObjectId& boolean, int rebuild, TsFwPartInstance& out) = nullptr;
} // namespace FwCombineLinks
