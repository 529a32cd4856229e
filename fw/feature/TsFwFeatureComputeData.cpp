/*
 * Holds the tool body, auxiliary body and wire bodies belonging to one feature's compute. The
 * getters answer only for the feature id given at construction. With mOwnsBodies set, a setter
 * deletes the body it replaces and the destructor deletes what is left.
 */
#include "feature/TsFwFeatureComputeData.h"

#include <gkr/api.h>

namespace {
const Fw::Status kDataNotThere = Fw::Status(5121);

// A failed query counts as no lumps, so deleteBody then leaves the body alone.
bool hasLump(BODY* body)
{
    ENTITY_LIST lumps;
    return api_get_lumps(body, lumps).ok() && lumps.count() > 0;
}
} // namespace

TsFwFeatureComputeData::TsFwFeatureComputeData(const TsDbObjectId& feature) : mFeatureId(feature) {}

TsFwFeatureComputeData::TsFwFeatureComputeData(BODY* toolBody, const ENTITY_LIST& wireBodies,
                                               const TsDbObjectId& feature)
    : mpToolBody(toolBody), mWireBodies(wireBodies), mFeatureId(feature)
{
}

TsFwFeatureComputeData::~TsFwFeatureComputeData()
{
    if (!mOwnsBodies)
        return;
    deleteBody(mpToolBody);
    deleteBody(mpAuxiliary);
    for (int i = 0; i < mWireBodies.count(); ++i)
        if (mWireBodies[i] != nullptr)
            api_del_entity(mWireBodies[i]);
    mWireBodies.clear();
}

void TsFwFeatureComputeData::deleteBody(BODY*& body)
{
    // A body without lumps was consumed by a boolean and belongs to nobody here.
    if (body != nullptr && hasLump(body))
        api_del_entity(body);
    // Clears the caller's own pointer, so the same body is not deleted twice.
    body = nullptr;
}

void TsFwFeatureComputeData::setToDefault()
{
    mpToolBody = nullptr;
    mpAuxiliary = nullptr;
    mWireBodies.clear();
}

Fw::Status TsFwFeatureComputeData::convertBREPEntities(const DbRef<TsFwPart>&, int) { return Fw::Status(0); }

void TsFwFeatureComputeData::setToolBody(BODY* body)
{
    // Setting the current body again must not delete it.
    if (body != mpToolBody && mOwnsBodies)
        deleteBody(mpToolBody);
    mpToolBody = body;
}

void TsFwFeatureComputeData::setAuxiliary(BODY* body)
{
    if (body != mpAuxiliary && mOwnsBodies)
        deleteBody(mpAuxiliary);
    mpAuxiliary = body;
}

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
    // Points at the list inside this object: the caller's changes act on it directly, and it lives
    // no longer than the object.
    wireBodies = &mWireBodies;
    return Fw::Status(0);
}
