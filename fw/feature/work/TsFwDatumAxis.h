#pragma once
// A work axis; its kinds (by what places it) derive from it.
#include "feature/work/TsFwDatumFeat.h"

class TsFwDatumAxis : public TsFwDatumFeat {
    FW_DECLARE_MEMBERS(TsFwDatumAxis);

    TsFwDatumAxis() = default;
    TsFwDatumAxis(const DbRef__TsFwPart& part, int userCreated, bool install)
        : TsFwDatumFeat(part, userCreated, install)
    {
    }
    ~TsFwDatumAxis() override = default;
};
