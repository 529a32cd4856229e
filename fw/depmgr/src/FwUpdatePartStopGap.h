#pragma once
// Stop-gap until the part offers its roll-back and its tool-body links: what
// the update engine asks of them, as hooks the part model sets. An unset hook
// answers "no" (nothing rolled back, not a tool body), which is what a drawing
// without combined parts has.
#include "depmgr/FwStatus.h"

#include <tsdb/TsDbObjectId.h>

namespace FwUpdatePartStopGap {
// Rolls the part back to just before the feature: 0, 5014 when cancelled.
inline Fw::Status (*rollback)(const TsDbObjectId& part, const TsDbObjectId& feature) = nullptr;
// Whether the part is a tool body of another part, and its bridge node.
inline int (*usedAsToolBody)(const TsDbObjectId& part) = nullptr;
inline TsDbObjectId (*bridge)(const TsDbObjectId& part) = nullptr;
} // namespace FwUpdatePartStopGap
