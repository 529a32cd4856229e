#pragma once
// How the feature picker finds sketch items (profiles) under a pick and where a
// sketched work point stands: the sketch and profile kinds install these when
// their classes load, so the picker names none of them. Without the search no
// pick lands on a profile; without the position a work point's pick point is
// the pick point itself.
#include "depmgr/FwStatus.h"
#include "feature/TsFwFeature.h"

#include <tsge/TsGePoint3d.h>

class TsFwPickList;

namespace FwSketchItemPick {

// The profile of the part (of every part when null) whose sketch the pick
// lands on; 0 with the profile, 5034 when there is none.
using ProfilePick = Fw::Status (*)(const TsFwPickList& picks, const TsDbObjectId& part, DbRef__TsFwFeature& profile);

void installProfilePick(ProfilePick pick);
ProfilePick profilePick();

// The sketched work point's position in its part; false when it has none.
using WorkPointPosition = bool (*)(const TsDbObjectId& workPoint, TsGePoint3d& out);

void installWorkPointPosition(WorkPointPosition position);
WorkPointPosition workPointPosition();

} // namespace FwSketchItemPick
