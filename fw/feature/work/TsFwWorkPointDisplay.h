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
    // Picked where its lines are drawn.
    Tsrn::ErrorStatus getOsnapPoints(TsDb::OsnapMode mode, std::intptr_t gsSelectionMark, const TsGePoint3d& pickPoint,
                                     const TsGePoint3d& lastPoint, const TsGeMatrix3d& viewXform,
                                     std::vector<TsGePoint3d>& snapPoints, std::vector<int>& geomIds) const override;
};
