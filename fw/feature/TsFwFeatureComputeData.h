#pragma once
// What a feature's make step leaves for its compute: the tool body, the wire
// bodies and the feature they belong to. The dependency manager keeps one record
// for the feature being computed; other features are refused.
#include "depmgr/FwStatus.h"

#include <gkr/entity_list.h>
#include <tsdb/TsDbObjectId.h>

class BODY;

class TsFwFeatureComputeData {
public:
    TsFwFeatureComputeData() = default;
    TsFwFeatureComputeData(BODY* toolBody, const ENTITY_LIST& wireBodies, const TsDbObjectId& feature)
        : mpToolBody(toolBody), mWireBodies(wireBodies), mFeatureId(feature) {}

    // 5121 when the record belongs to another feature.
    Fw::Status getToolBody(const TsDbObjectId& feature, BODY*& toolBody) const;
    Fw::Status getWireBodies(const TsDbObjectId& feature, ENTITY_LIST*& wireBodies);

    void* auxiliary() const { return mpAuxiliary; }
    void setAuxiliary(void* p) { mpAuxiliary = p; }
    const TsDbObjectId& featureId() const { return mFeatureId; }

private:
    BODY* mpToolBody = nullptr; // not owned
    void* mpAuxiliary = nullptr;
    ENTITY_LIST mWireBodies;
    TsDbObjectId mFeatureId;
};
