#pragma once
// Rolling a feature's part back to the state just before the feature, for the
// feature code that edits or moves features. One place, so that the feature
// code follows the part's own roll-back.
#include "depmgr/FwStatus.h"
#include "feature/TsFwFeature.h"

namespace FwFeatureRollback {
// Moves the part's history stream to the state of the nearest construction
// feature in front of the feature that is not excluded, or to its start when
// there is none (pruning what follows when asked). 5000 when the part has no
// stream, the feature is not in its part or the state cannot be reached.
Fw::Status rollPartBackBefore(const DbRef__TsFwFeature& feature, int prune);
} // namespace FwFeatureRollback
