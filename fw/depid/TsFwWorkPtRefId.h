#pragma once
// The origin of a sketch point tied to a sketched work point.
#include "depid/FwFeatureOriginId.h"

class TsFwWorkPtRefId : public FwFeatureOriginId {
    FW_DECLARE_MEMBERS(TsFwWorkPtRefId);

    TsFwWorkPtRefId() = default;
    explicit TsFwWorkPtRefId(const DbRef__TsFwFeature& workPoint) : FwFeatureOriginId(workPoint) {}
    TsFwWorkPtRefId(const TsFwWorkPtRefId& other) = default;
    TsFwWorkPtRefId& operator=(const TsFwWorkPtRefId& other) = default;
};
