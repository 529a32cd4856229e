#pragma once
// A work point; its kinds (by what places it) derive from it.
#include "feature/work/TsFwDatumFeat.h"

class TsFwDatumPoint : public TsFwDatumFeat {
    FW_DECLARE_MEMBERS(TsFwDatumPoint);

    TsFwDatumPoint() = default;
    TsFwDatumPoint(const DbRef__TsFwPart& part, int userCreated, bool install)
        : TsFwDatumFeat(part, userCreated, install)
    {
    }
    ~TsFwDatumPoint() override = default;
};
