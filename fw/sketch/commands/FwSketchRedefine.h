#pragma once
// Selecting curves of an existing sketch for a new one re-defines that
// sketch: a new constraint group is made from the whole selection on the
// sketch's plane and the sketch hands its constraints, dimensions and loop
// numbers over to it, so the features built on it keep working.
#include "depmgr/FwStatus.h"

#include <tsme/DbRef.h>

#include <vector>

class TsFwClosedProfile2d;

// The closed-profile sketch of the active part, not consumed by a feature,
// whose group uses one of the curves (null when none); 5000 with a message
// when the curves belong to more than one such sketch, to one that takes
// no curves (canAppend false), or to a sketch a feature uses (named by that
// feature).
Fw::Status getExistingSketch(const std::vector<TsDbObjectId>& curves, DbRef<TsFwClosedProfile2d>& sketch);
// Re-defines the sketch from the curves: 0; 5035 without a usable curve;
// 5000 when the curves close no loop or lie in more than one plane; 5014 when the user kept dimensions that
// could not be attached. On failure the caller aborts its command.
Fw::Status redefineSketchFromCurves(const DbRef<TsFwClosedProfile2d>& sketch, const std::vector<TsDbObjectId>& curves);
