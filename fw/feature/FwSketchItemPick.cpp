/*
 * Holds two function pointers that the sketch side installs and the picker fetches; both start
 * null, so a caller tests before calling.
 */
#include "feature/FwSketchItemPick.h"

namespace FwSketchItemPick {

namespace {
ProfilePick gProfilePick = nullptr;
WorkPointPosition gWorkPointPosition = nullptr;
} // namespace

void installProfilePick(ProfilePick pick) { gProfilePick = pick; }

ProfilePick profilePick() { return gProfilePick; }

void installWorkPointPosition(WorkPointPosition position) { gWorkPointPosition = position; }

WorkPointPosition workPointPosition() { return gWorkPointPosition; }

} // namespace FwSketchItemPick
