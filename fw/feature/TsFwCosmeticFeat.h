#pragma once
// Base of cosmetic features (threads drawn on a face): construction features
// picked through their own selection filter bit.
#include "feature/TsFwConstructionFeat.h"

class TsFwCosmeticFeat : public TsFwConstructionFeat {
    FW_DECLARE_MEMBERS(TsFwCosmeticFeat);

    TsFwCosmeticFeat() = default;
    TsFwCosmeticFeat(const DbRef__TsFwPart& part, bool install) : TsFwConstructionFeat(part, install) {}
    ~TsFwCosmeticFeat() override = default;

    unsigned long customFilter() const override;

protected:
    Tsrn::ErrorStatus subErase(bool erasing) override;
};
