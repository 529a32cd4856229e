#pragma once
// Suppressing and unsuppressing features and other nodes of the dependency
// graph, and suppressing what an update could not compute. Exported for the
// product's user-interface module and the pattern feature.
#include "depmgr/FwStatus.h"
#include "depmgr/TsFwDepMgrState.h"

#include <tsme/TsMeDGrNode.h>

class TsFwDepNode;

// Suppresses the nodes and everything that depends on them (after highlighting
// them and asking, when confirm is set); queues them for update when update or
// queue is set, and updates the model when update is set. 0, or 5014 when the user
// declined (nothing changed), the update failed or the suppression after it failed.
Fw::Status onSuppressFeat(TsMeDGrNodeTsMeDbRefArray& nodes, TsFwPartTsMeDbRefSet& parts, int confirm, int update,
                          int queue);
// Brings the nodes back (with the nodes that come back with them when
// withAffected is set), names those that cannot come back, and updates the model
// when update is set. The caller's list loses the nodes that cannot come back.
// 0, 5014 when the update failed, 5000 when the suppression after it failed.
Fw::Status onUnsuppressFeat(TsMeDGrNodeTsMeDbRefArray& nodes, int withAffected, int update);
// After an update that failed: suppresses what depends on the failed nodes
// (other than parameters and nodes with external dependents) and updates again.
// 0 when the model did not fail or nothing is to be suppressed, else the status of
// the second update (5001 when update is 0). Suppressed nodes are appended to
// `suppressed` when given.
Fw::Status exclusionEventPostUpdate(int update, TsMeDGrNodeTsMeDbRefArray* suppressed);
// The suppression kind given to a dependant: 1 (same part, or behind a node
// suppressed in its own part) or 2 (because of another part).
int suppressionKind(const DbRef<TsFwPart>& singlePart, const DbRef<TsMeDGrNode>& node);
