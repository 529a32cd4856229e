#pragma once
// The host dimension or text a pick names, as the dimension commands take it.
#include "depmgr/FwStatus.h"
#include "part/FwPartPick.h"

#include <tsdb/TdsName.h>

// The first record whose entity is a host dimension or text; with
// activePartOnly, only one whose sketch-dimension data names the active
// part. 0 with its name, 5021 when no record qualifies (entity null).
// Radius displays are not among them: this build has no such entity.
Fw::Status getDimensionFromPick(const TsFwPickList& picks, TdsName& entity, int activePartOnly);
