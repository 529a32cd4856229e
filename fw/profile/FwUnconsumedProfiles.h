#pragma once
// The sketches of a part (or of the drawing) that no feature consumes yet, for
// commands that offer them to the user or build on the newest one.
#include "depmgr/FwStatus.h"
#include "feature/TsFwFeature.h"

class TsRxClass;

// Appends to `out` (never cleared) the unconsumed sketches of the class (null:
// every sketch), newest first: the part's features from the last to the first;
// without a part and with allParts, those of every part instance's part in
// instance order; without a part and allParts clear, the nodes of the drawing's
// dependency graph from the last to the first. 0, or 5000 without a list.
Fw::Status getUnconsumedProfiles(const DbRef<TsFwPart>& part, TsFwFeatureTsMeDbRefArray* out, const TsRxClass* kind,
                                 bool allParts);
// 1 when the active part has an unconsumed sketch of the class (null: any), else 0.
int unconsumedProfileExists(const TsRxClass* kind);
