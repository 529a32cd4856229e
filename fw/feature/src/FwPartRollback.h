#pragma once
// Rolling the part that owns a feature id back for an edit: the owner feature's
// part goes back to just before it.
#include "depmgr/FwStatus.h"
#include "feature/TsFwFeature.h"

#include <functional>

class TsFwDepMgr;
class TsFwDepMgrState;
class TsFwFeatureId;

namespace FwFeatureRollback {
// The part of the feature back to just before it (TsFwPart::rollback); 5000
// when the feature has no part that opens.
Fw::Status rollPartBackBefore(const DbRef__TsFwFeature& feature, int suppress);
// The part of the id's owner feature back to just before the owner.
Fw::Status rollPartBackBefore(const TsFwFeatureId& id, int suppress);

// The roll-back of an edit that works on the body before a feature (the shell, the
// split faces and the surface cut edits): the dependency manager of `edited` enters the
// state `makeState` makes for it (deleted when refused), the part of `before` goes back
// to just before it, `shownPart` shows its body again and `edited` is marked edited.
// Features are reached through write access: an edit holds its feature open for write.
// The first failing step's status.
using StateMaker = std::function<TsFwDepMgrState*(const DbRef<TsFwDepMgr>& mgr)>;
Fw::Status rollBackForEdit(const TsDbObjectId& edited, const DbRef__TsFwFeature& before, const StateMaker& makeState,
                           const TsDbObjectId& shownPart);
} // namespace FwFeatureRollback
