#pragma once
// The part of a feature, read in place when the feature is open already (an
// update holds it while it computes) and through a read opening otherwise; null
// when the feature cannot be read.
#include "feature/TsFwFeature.h"

#include <tsme/TsMeDGrNode.h>

inline TsDbObjectId featurePartId(const TsDbObjectId& featureId)
{
    if (const auto* f = TsFwFeature::cast(tsmePeekObject(featureId)))
        return f->partId();
    DbRef<TsFwFeature> f(featureId, TsDb::kForRead);
    return f.isOpen() ? f->partId() : TsDbObjectId();
}
