#pragma once
// The roll-back of an edit that works on the body before a feature, shared by the
// feature traits (shell and split-faces edits) and the surface cut's edit.
#include "depmgr/FwStatus.h"
#include "feature/TsFwFeature.h"

#include <functional>

class TsFwDepMgr;
class TsFwDepMgrState;

namespace FwFeatureRollback {
// The dependency manager of `edited` enters the state `makeState` makes for it (deleted
// when refused), the part of `before` goes back to just before it, `shownPart` shows its
// body again and `edited` is marked edited.
// Features are reached through write access: an edit holds its feature open for write.
// The first failing step's status.
using StateMaker = std::function<TsFwDepMgrState*(const DbRef<TsFwDepMgr>& mgr)>;
Fw::Status rollBackForEdit(const TsDbObjectId& edited, const DbRef__TsFwFeature& before, const StateMaker& makeState,
                           const TsDbObjectId& shownPart);
} // namespace FwFeatureRollback
