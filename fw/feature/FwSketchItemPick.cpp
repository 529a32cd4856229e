#include "feature/FwSketchItemPick.h"

namespace FwSketchItemPick {

namespace {
ProfilePick gProfilePick = nullptr;
} // namespace

void installProfilePick(ProfilePick pick) { gProfilePick = pick; }

ProfilePick profilePick() { return gProfilePick; }

} // namespace FwSketchItemPick
