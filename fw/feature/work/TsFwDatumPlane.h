#pragma once
// A work plane; its kinds (by what places it) derive from it.
#include "feature/work/TsFwDatumFeat.h"

class plane;

class TsFwDatumPlane : public TsFwDatumFeat {
    FW_DECLARE_MEMBERS(TsFwDatumPlane);

    TsFwDatumPlane() = default;
    TsFwDatumPlane(const DbRef__TsFwPart& part, int userCreated, bool install)
        : TsFwDatumFeat(part, userCreated, install)
    {
    }
    ~TsFwDatumPlane() override = default;

    // The plane as a kernel plane (root point, normal); false for a kind that has
    // no placement of its own yet.
    virtual bool getPlane(plane& out) const;
};
