#pragma once
// The display of a work plane: a host entity in the block that owns the part,
// pointing back to its work plane, which draws it (the feature's drawDisplay).
// Picking it picks the work plane.
#include "feature/work/TsFwDatumDisplay.h"

class TsFwDatumPlaneDisplay : public TsFwDatumDisplay {
    FW_DECLARE_DATABASE_MEMBERS(TsFwDatumPlaneDisplay);

    TsFwDatumPlaneDisplay() = default;
    TsFwDatumPlaneDisplay(const DbRef__TsFwFeature& plane, int visible) : TsFwDatumDisplay(plane, visible) {}

    bool worldDraw(TsGiWorldDraw* wd) const override;
};
