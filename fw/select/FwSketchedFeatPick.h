#pragma once
// A feature of the active part for a command: the one the browser chose for
// the command (with the parent features it was reached through), else the
// leaf feature the user picks on the model. And the plain feature picks: the
// owner feature of what was picked.
#include "depmgr/FwStatus.h"
#include "feature/TsFwFeatureId.h"
#include "feature/TsFwPickFeature.h"
#include "part/TsFwPartInstance.h"

namespace Klvx::Fw {
// The browser's choice is the command data "KVBROWSERACTION": object ids, the
// feature first, then its parents outermost first; it is taken (and
// forgotten) without asking, with the active part instance. Otherwise asks
// with the prompt for a work feature, sketch or solid feature of the active
// part (of the include classes, none of the exclude ones). 0, or the picker's
// status (5014 cancelled, 5021 no input).
::Fw::Status pickSketchedFeat(const char* prompt, const TsRxClassTsMePtrArray& include,
                              const TsRxClassTsMePtrArray& exclude, TsFwFeatureId& id, DbRef<TsFwFeature>& feature,
                              TsFwPartInstance& instance);
} // namespace Klvx::Fw

// The owner feature of a pick (the outermost feature containing the face, else
// the one that made it) with the part instance it was picked in; face and
// point, when given, receive the face hit and the point of the pick on the
// feature. workFeatures and sketches let work features and sketch items be
// picked; the feature must be of one of the include classes (when any) and of
// none of the exclude ones. 0 with the outputs set; any other status of the
// picker leaves them unchanged.
Fw::Status getFeatureFromPick(const TsFwPickList& picks, DbRef<TsFwFeature>& feature, TsFwPartInstance& instance,
                              FACE** face, TsGePoint3d* point, int workFeatures, int sketches,
                              TsRxClassTsMePtrArray* include, TsRxClassTsMePtrArray* exclude, int activeOnly);
// The same, asking with the prompt ("Select feature: " when null) until a
// feature is picked: 0, 5014 cancelled, 5021 no input.
Fw::Status pickFeature(DbRef<TsFwFeature>& feature, TsFwPartInstance& instance, const char* prompt, FACE** face,
                       TsGePoint3d* point, int workFeatures, int sketches, TsRxClassTsMePtrArray* include,
                       TsRxClassTsMePtrArray* exclude, int activeOnly);
