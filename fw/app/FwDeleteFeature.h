#pragma once
// Deleting a feature with everything that cannot exist without it, after
// showing the user what goes and asking; and, after an update that left
// failed features, deleting those. Exported for the product's user-interface
// module and the internal programming interface.
#include "depmgr/FwStatus.h"
#include "depmgr/TsFwDepMgrState.h"

#include <tsme/DbRef.h>
#include <tsme/TsMeDGrNode.h>

class TsFwFeature;

// The interactive command: asks for the feature (or takes it from the command
// data "KVDELFEAT").
void onDeleteFeat();
// Deletes the feature (asks for one when null). Interactive: checks that the
// command may run, highlights what goes and asks. Failures abort the command.
void onDeleteFeat(DbRef<TsFwFeature> feature, int interactive);
// The failed nodes of the current drawing (without ids that have external
// dependents) and what goes with them; the part set is not used. 0 or the
// status of the search.
Fw::Status collectFailedNodes(TsMeDGrNodeTsMeDbRefArray& deleteSet, TsFwPartTsMeDbRefSet& parts, int pass);
// Widens the delete set by the delete groups of its features: 0, or the
// status of the search.
int addDeleteGroups(TsMeDGrNodeTsMeDbRefArray& deleteSet);

namespace FwDeleteFeature {
// What feature kinds above the core add to the command, installed by their
// folders at load. Any member may be null.
struct Hooks {
    // Appends to the selection the owners (feature arrays) of features of the
    // delete set that must go with them; true when some were appended.
    bool (*addOwners)(const DbRef<TsFwPart>& part, const TsMeDGrNodeTsMeDbRefArray& deleteSet,
                      TsMeDGrNodeTsMeDbRefArray& selection) = nullptr;
    // Shows the chosen feature before asking when it is hidden; true when it
    // did (hide is then called if the user declines), with skipHighlight set
    // when the delete set is not to be highlighted.
    bool (*show)(const DbRef<TsFwFeature>& feature, bool& skipHighlight) = nullptr;
    void (*hide)(const DbRef<TsFwFeature>& feature) = nullptr;
    // Takes a node's own highlighting away before the delete set is shown.
    void (*unhighlight)(const TsDbObjectId& node) = nullptr;
};
void addHooks(const Hooks& hooks);
void removeHooks(const Hooks& hooks);
} // namespace FwDeleteFeature
