#pragma once
// A work axis; its kinds (by what places it) derive from it.
#include "feature/work/TsFwDatumFeat.h"

class straight;

class TsFwDatumAxis : public TsFwDatumFeat {
    FW_DECLARE_MEMBERS(TsFwDatumAxis);

    TsFwDatumAxis() = default;
    TsFwDatumAxis(const DbRef__TsFwPart& part, int userCreated, bool install)
        : TsFwDatumFeat(part, userCreated, install)
    {
    }
    ~TsFwDatumAxis() override = default;

    // The axis as a kernel straight (root point, unit direction); false for a kind
    // that has no placement of its own yet.
    virtual bool getAxis(straight& axis) const;
};
