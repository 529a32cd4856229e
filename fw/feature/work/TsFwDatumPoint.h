#pragma once
// A work point; its kinds (by what places it) derive from it.
#include "feature/work/TsFwDatumFeat.h"

class position;

class TsFwDatumPoint : public TsFwDatumFeat {
    FW_DECLARE_MEMBERS(TsFwDatumPoint);

    TsFwDatumPoint() = default;
    TsFwDatumPoint(const DbRef__TsFwPart& part, int userCreated, bool install)
        : TsFwDatumFeat(part, userCreated, install)
    {
    }
    ~TsFwDatumPoint() override = default;

    // The point's position; false for a kind that has no placement of its own yet.
    virtual bool getPoint(position& out) const;
};
