#pragma once
// The display of a text profile. It adds nothing to the feature display: it starts
// without a feature and files nothing of its own.
#include "feature/TsFwFeatureDisplay.h"

class KlvxTextDisplay : public TsFwFeatureDisplay {
    FW_DECLARE_DATABASE_MEMBERS(KlvxTextDisplay);

    KlvxTextDisplay() = default;
};
