#pragma once
// Base of the features that change an existing body locally at chosen edges or
// faces (fillets and chamfers). It adds no data and no operations of its own:
// it lets selection and queries tell local modifications from other features.
#include "feature/TsFwConstructionFeat.h"

class TsFwLocalModFeat : public TsFwConstructionFeat {
    FW_DECLARE_MEMBERS(TsFwLocalModFeat);

    TsFwLocalModFeat() = default;
    TsFwLocalModFeat(const DbRef__TsFwPart& part, bool install) : TsFwConstructionFeat(part, install) {}
    ~TsFwLocalModFeat() override = default;
};
