#include "feature/TsFwFeatureComputeData.h"

namespace {
const Fw::Status kDataNotThere = Fw::Status(5121);
} // namespace

Fw::Status TsFwFeatureComputeData::getToolBody(const TsDbObjectId& feature, BODY*& toolBody) const
{
    if (feature != mFeatureId)
        return kDataNotThere;
    toolBody = mpToolBody;
    return Fw::Status(0);
}

Fw::Status TsFwFeatureComputeData::getWireBodies(const TsDbObjectId& feature, ENTITY_LIST*& wireBodies)
{
    if (feature != mFeatureId)
        return kDataNotThere;
    wireBodies = &mWireBodies;
    return Fw::Status(0);
}
