#pragma once
// Moving a feature of the active part to the other side of a target feature:
// in front of it when the target is earlier in the part's list, behind it when
// later. The moved feature takes along what must stay on its side (its inputs
// when it moves up, what depends on it when it moves down); a target on the
// other side of such a dependency refuses the move unless a shell can drop the
// dependency. A refused or failed reorder leaves the list and the graph as
// they were.
#include "depmgr/FwStatus.h"
#include "feature/TsFwFeature.h"

#include <tsme/TsMeDGrNode.h>
#include <tsme/TsMeStatus.h>

// 1 when the reorder command may offer the target for the feature, else 0; a
// failing search of the features depending on the feature answers its status.
int bIsReorderPossible(const DbRef__TsFwFeature& feature, const DbRef__TsFwFeature& target);
// 0 done; 1000 when either feature is not in the active part or a shell cannot
// drop its dependency; 5000 when the part's shells and those of its tool bodies
// conflict; else the status of the failing search or update. On any failure the
// part's list and the graph are as they were.
TsMe::Status bOnFeatureReorder(DbRef__TsFwFeature feature, DbRef__TsFwFeature target);
// The start nodes and every node they depend on, in dependency order.
TsMe::Status findReorderAncestors(TsMeDGrNodeTsMeDbRefArray& start, TsMeDGrNodeTsMeDbRefArray& out);
// The start nodes and every node that depends on them, in dependency order.
TsMe::Status findReorderDescendants(const TsMeDGrNodeTsMeDbRefArray& start, TsMeDGrNodeTsMeDbRefArray& out);

namespace FwFeatureReorder {
// What a shell offers the reorder, installed by the shell feature: whether it can
// drop its dependency on a predecessor (breakable 1), and dropping it. Without
// them no shell dependency is breakable.
using BreakableFcn = Fw::Status (*)(const TsDbObjectId& shell, const TsDbObjectId& predecessor, int& breakable);
using BreakFcn = Fw::Status (*)(const TsDbObjectId& shell, const TsDbObjectId& predecessor);
void setShellOperations(BreakableFcn breakable, BreakFcn breakDependency);
} // namespace FwFeatureReorder
