#pragma once
// The sketched work point command: a point of the active part made as a small
// sketch of its own, shown by a display entity, for features to stand on.
#include "depmgr/FwStatus.h"

#include <tsge/TsGePoint3d.h>
#include <tsme/DbRef.h>

class TsFwWorkPointSketch;

// A sketched work point at `at` (world coordinates) in the active part: a
// sketch plane parallel to the drawing's XY plane at the point's height, its
// constraint group holding the work point's own free point, and the display.
// 5033 without an active part; 5000 for a point that is not finite. A failure
// leaves nothing behind when the caller aborts its transaction.
Fw::Status makeSketchedWorkPoint(const TsGePoint3d& at, DbRef<TsFwWorkPointSketch>& out);
// KVWORKPT: asks for the location; 0 always (a failure is told and undone).
int onWorkPointTDS();
