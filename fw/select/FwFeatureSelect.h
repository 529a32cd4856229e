#pragma once
// Asking for one feature of the active part through a modeller selection
// set: a face or edge pick offers the features that made it, one by one; a
// work feature's display names its feature. Refused picks are told through
// the set's filter messages and asked again.
#include "depmgr/FwStatus.h"
#include "feature/TsFwFeatureId.h"
#include "part/TsFwPartInstance.h"

#include <tsge/TsGePoint3d.h>
#include <tsme/DbRef.h>

class TsFwFeature;

class FACE;

struct FwPickedFeature {
    DbRef<TsFwFeature> feature;
    TsFwPartInstance instance;
    TsFwFeatureId id;
    TsGePoint3d point;
    // The face of the shown body the feature was found through (null for a
    // work feature or a sketch); the point then lies where the view ray
    // through the pick meets it.
    FACE* face = nullptr;
};

// 0 with the feature chosen; 5021 Enter; 5014 cancelled, out of answers or
// no candidate accepted. With sketches, a curve of a sketch of the active
// part names that sketch.
Fw::Status pickFeatureFromSet(const char* prompt, FwPickedFeature& out, bool sketches = false);
