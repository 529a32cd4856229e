#pragma once
// The display of a text profile. It adds nothing to the feature display: it starts
// without a feature and files nothing of its own. It draws the text's outline, which
// its feature gives (drawDisplay), and an OOPS does not bring it back.
#include "feature/TsFwFeatureDisplay.h"

class KlvxTextDisplay : public TsFwFeatureDisplay {
    FW_DECLARE_DATABASE_MEMBERS(KlvxTextDisplay);

    KlvxTextDisplay() = default;
    explicit KlvxTextDisplay(const DbRef__TsFwFeature& textProfile) : TsFwFeatureDisplay(textProfile, 1) {}

    bool worldDraw(TsGiWorldDraw* wd) const override;

protected:
    Tsrn::ErrorStatus subErase(bool erasing) override;
};
