#pragma once
// The display of a sketched work point: a host entity in the block that owns
// the part, pointing back to its work point. The work point draws it (the
// feature's drawDisplay) and decides its visibility; picking it picks the work point.
#include "feature/TsFwFeatureDisplay.h"

class TsFwWorkPointDisplay : public TsFwFeatureDisplay {
    FW_DECLARE_DATABASE_MEMBERS(TsFwWorkPointDisplay);

    TsFwWorkPointDisplay() = default;
    TsFwWorkPointDisplay(const DbRef__TsFwFeature& workPoint, int visible) : TsFwFeatureDisplay(workPoint, visible) {}

    bool worldDraw(TsGiWorldDraw* wd) const override;
};
