#pragma once
// A dimension a modelling module offers to a drawing view: its host
// dimension entity, its type (1 horizontal, 2 vertical, 3 parallel,
// 4 aligned, 5 radius, 6 diameter, 7 angular, 8 ellipse radius, 9 ordinate),
// an angle type, up to four geometric references it hangs on, and two flags.
// The definition owns its references.
#include "TsRfGeom.h"

#include <tsdb/TsDbObjectId.h>

#include <array>
#include <memory>

class TsKdClientDimDef {
public:
    TsKdClientDimDef(const TsDbObjectId& dimension, int type, int angleType,
                     std::array<std::unique_ptr<TsRfGeom>, 4> references, int flag1, int flag2);
    const TsDbObjectId& dimension() const { return mDimension; }
    int type() const { return mType; }
    int angleType() const { return mAngleType; }
    // Null where the dimension has fewer references.
    const TsRfGeom* reference(int i) const { return i >= 0 && i < 4 ? mRefs[i].get() : nullptr; }
    int flag1() const { return mFlag1; }
    int flag2() const { return mFlag2; }

private:
    TsDbObjectId mDimension;
    int mType, mAngleType;
    std::array<std::unique_ptr<TsRfGeom>, 4> mRefs;
    int mFlag1, mFlag2;
};
