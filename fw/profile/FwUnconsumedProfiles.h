#pragma once
// The profiles of a part that no feature consumes yet, for inputs that offer
// them to the user (a sweep's cross-section, a path's profile).
#include "depmgr/FwStatus.h"
#include "feature/TsFwFeature.h"

class TsRxClass;

// Appends to `out` the part's closed-profile sketches (open profiles apart) that
// no feature consumes, in the part's feature order. `kind` (paths of a class)
// is not offered yet: 5024 with one. The flag is not read yet. 0 when some were
// found, 5000 when none, 5032 without a part or list.
Fw::Status getUnconsumedProfiles(const DbRef<TsFwPart>& part, TsFwFeatureTsMeDbRefArray* out, const TsRxClass* kind,
                                 bool flag);
