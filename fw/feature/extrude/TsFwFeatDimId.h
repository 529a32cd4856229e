#pragma once
// The client dimension of a feature's own parameter in a drawing view: the
// depth of a blind or midplane extrusion, the angle of an angle or midplane
// revolution. Building it places a host dimension on the part's vertices
// (FwFeatureViewDims) and hangs it on references to them.
#include "sketch/TsFwClientDimId.h"

#include <tsge/TsGeVector3d.h>

#include <cstdint>

class TsFwFeatDimId : public TsFwClientDimId {
public:
    TsFwFeatDimId(const TsGeVector3d& viewDirection, const TsDbObjectId& part, const TsDbObjectId& parameter,
                  const TsDbObjectId& feature, FwCombineChain instancePath, int kind = 0);

    const TsGeVector3d& viewDirection() const { return mViewDirection; }
    const TsDbObjectId& feature() const { return source(); }
    int kind() const { return mKind; }
    // The host dimension of the last build; null before one succeeds.
    const TsDbObjectId& dimension() const { return mDimension; }
    // Set on ids collected through a combine whose tool part the body protocol marks.
    std::uint8_t flags() const { return mFlags; }
    void setFlags(std::uint8_t flags) { mFlags = flags; }

    // Null when the feature is gone or offers no such dimension, or when the
    // dimension or one of its references cannot be made (the dimension made
    // for it is erased again).
    TsKdClientDimDef* buildDimDefinition(TsDbDatabase* database) override;

private:
    TsGeVector3d mViewDirection;
    int mKind = 0;
    std::uint8_t mFlags = 0;
    TsDbObjectId mDimension;
};
