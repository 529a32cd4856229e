#pragma once
// Picks of work features through their display entities: the first pick
// record whose entity (or the entity hit inside a picked block reference) is
// the display of a work feature of the kind gives the feature and the part
// instance it was picked in. With activeOnly a feature seen in another
// instance than the active part instance does not count. 0 or 5000.
#include "depmgr/FwStatus.h"
#include "feature/TsFwFeature.h"
#include "part/FwPartPick.h"
#include "part/TsFwPartInstance.h"

Fw::Status getDatumPlaneFromPick(const TsFwPickList& picks, DbRef__TsFwFeature& feature, TsFwPartInstance& instance,
                                 int activeOnly);
Fw::Status getDatumAxisFromPick(const TsFwPickList& picks, DbRef__TsFwFeature& feature, TsFwPartInstance& instance,
                                int activeOnly);
Fw::Status getDatumPointFromPick(const TsFwPickList& picks, DbRef__TsFwFeature& feature, TsFwPartInstance& instance,
                                 int activeOnly);
// Work coordinate systems: their display is a TsFwDatumSystemDisplay.
Fw::Status getDatumSystemFromPick(const TsFwPickList& picks, DbRef__TsFwFeature& feature, TsFwPartInstance& instance,
                                  int activeOnly);
// Sketched work points: their display is a TsFwWorkPointDisplay.
Fw::Status getWorkPointFromPick(const TsFwPickList& picks, DbRef__TsFwFeature& feature, TsFwPartInstance& instance,
                                int activeOnly);
// 3D paths: their display is a TsFwPath3dDisplay, registered by the 3D-path
// kinds; while none is registered nothing is found.
Fw::Status getPath3dFeatFromPick(const TsFwPickList& picks, DbRef__TsFwFeature& feature, TsFwPartInstance& instance,
                                 int activeOnly);
