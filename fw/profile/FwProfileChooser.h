#pragma once
// The sketch of a part that a profile command means: the sketch commands, which
// stand above the profiles, choose it (the only candidate without asking, else
// the one picked) and install their chooser here when they load.
#include "depmgr/FwStatus.h"

#include <tsdb/TsDbObjectId.h>
#include <tsme/DbRef.h>

class TsFwPart;

namespace FwProfile {

// The part's sketch of interest the user means, asked with the prompt when
// there are several. 0 with the sketch, or the chooser's failure.
using ProfileChooser = Fw::Status (*)(const DbRef<TsFwPart>& part, TsDbObjectId& profile, const char* prompt);

void installProfileChooser(ProfileChooser chooser);
// The installed chooser's answer; 5000 (nothing chosen) when none is installed.
Fw::Status chooseProfile(const DbRef<TsFwPart>& part, TsDbObjectId& profile, const char* prompt);

} // namespace FwProfile
