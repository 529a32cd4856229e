#pragma once
// Rolling the part that owns a feature id back for an edit: the owner feature's
// part goes back to just before it.
#include "depmgr/FwStatus.h"
#include "feature/FwEditRollback.h"
#include "feature/TsFwFeature.h"

class TsFwFeatureId;

namespace FwFeatureRollback {
// The part of the feature back to just before it (TsFwPart::rollback); 5000
// when the feature has no part that opens.
Fw::Status rollPartBackBefore(const DbRef__TsFwFeature& feature, int suppress);
// The part of the id's owner feature back to just before the owner.
Fw::Status rollPartBackBefore(const TsFwFeatureId& id, int suppress);

} // namespace FwFeatureRollback
