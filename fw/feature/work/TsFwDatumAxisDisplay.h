#pragma once
// The display of a work axis: a host entity in the block that owns the part,
// pointing back to its work axis, which draws it (the feature's drawDisplay).
// Picking it picks the work axis.
#include "feature/work/TsFwDatumDisplay.h"

class TsFwDatumAxisDisplay : public TsFwDatumDisplay {
    FW_DECLARE_DATABASE_MEMBERS(TsFwDatumAxisDisplay);

    TsFwDatumAxisDisplay() = default;
    TsFwDatumAxisDisplay(const DbRef__TsFwFeature& axis, int visible) : TsFwDatumDisplay(axis, visible) {}

    bool worldDraw(TsGiWorldDraw* wd) const override;
};
