#pragma once
// Base of the displays of work features; it files nothing of its own.
#include "feature/TsFwFeatureDisplay.h"

class TsFwDatumDisplay : public TsFwFeatureDisplay {
    FW_DECLARE_MEMBERS(TsFwDatumDisplay);

    TsFwDatumDisplay() = default;
    TsFwDatumDisplay(const DbRef__TsFwFeature& feature, int visible) : TsFwFeatureDisplay(feature, visible) {}

    // The entity's lines, then its work feature's.
    void list() const override;
};
