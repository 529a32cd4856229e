#pragma once
// A feature of the active part for a command: the one the browser chose for
// the command (with the parent features it was reached through), else the
// leaf feature the user picks on the model.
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
