#pragma once
// How the feature picker finds sketch items (profiles) under a pick: the
// profile kinds install the search when their classes load, so the picker
// names none of them. Without it no pick lands on a profile.
#include "depmgr/FwStatus.h"
#include "feature/TsFwFeature.h"

class TsFwPickList;

namespace FwSketchItemPick {

// The profile of the part (of every part when null) whose sketch the pick
// lands on; 0 with the profile, 5034 when there is none.
using ProfilePick = Fw::Status (*)(const TsFwPickList& picks, const TsDbObjectId& part, DbRef__TsFwFeature& profile);

void installProfilePick(ProfilePick pick);
ProfilePick profilePick();

} // namespace FwSketchItemPick
