#pragma once
// The middle of a closed profile, for commands that place things at a profile.
#include <gkr/position.h>
#include <tsme/DbRef.h>

class TsFwClosedProfile2d;

// The centre of the box of the profile's wire in its sketch plane, in model space;
// the origin when the wire cannot be made.
position profileMidpoint(const DbRef<TsFwClosedProfile2d>& profile);
