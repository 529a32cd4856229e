#pragma once
// Base of the displays of work features; it files nothing of its own.
#include "feature/TsFwFeatureDisplay.h"

class TsFwDatumDisplay : public TsFwFeatureDisplay {
    FW_DECLARE_MEMBERS(TsFwDatumDisplay);

    TsFwDatumDisplay() = default;
    TsFwDatumDisplay(const DbRef__TsFwFeature& feature, int visible) : TsFwFeatureDisplay(feature, visible) {}

    // The entity's lines, then its work feature's.
    void list() const override;
    // Picked where its lines are drawn.
    Tsrn::ErrorStatus getOsnapPoints(TsDb::OsnapMode mode, std::intptr_t gsSelectionMark, const TsGePoint3d& pickPoint,
                                     const TsGePoint3d& lastPoint, const TsGeMatrix3d& viewXform,
                                     std::vector<TsGePoint3d>& snapPoints, std::vector<int>& geomIds) const override;
};
