#pragma once
// Stop-gap until the part entity lands: what the update engine asks of a part,
// as hooks the part model sets. An unset hook answers "no" (no body, not a
// tool body, no features), which is what a drawing without parts has.
#include "depmgr/FwStatus.h"

#include <tsdb/TsDbObjectId.h>

#include <vector>

class BODY;

namespace FwUpdatePartStopGap {
// The part's current body.
inline BODY* (*partBody)(const TsDbObjectId& part) = nullptr;
// Rolls the part back to just before the feature: 0, 5014 when cancelled.
inline Fw::Status (*rollback)(const TsDbObjectId& part, const TsDbObjectId& feature) = nullptr;
// Whether the part is a tool body of another part, and its bridge node.
inline int (*usedAsToolBody)(const TsDbObjectId& part) = nullptr;
inline TsDbObjectId (*bridge)(const TsDbObjectId& part) = nullptr;
// The part's feature list, in part order, when its body lets features be
// arrayed (empty otherwise).
inline std::vector<TsDbObjectId> (*arrayableFeatures)(const TsDbObjectId& part) = nullptr;
} // namespace FwUpdatePartStopGap
