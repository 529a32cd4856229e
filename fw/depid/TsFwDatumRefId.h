#pragma once
// The origin of sketch geometry bound to a work axis or work point.
#include "depid/FwFeatureOriginId.h"

class TsFwDatumRefId : public FwFeatureOriginId {
    FW_DECLARE_MEMBERS(TsFwDatumRefId);

    TsFwDatumRefId() = default;
    explicit TsFwDatumRefId(const DbRef__TsFwFeature& workFeature) : FwFeatureOriginId(workFeature) {}
    TsFwDatumRefId(const TsFwDatumRefId& other) = default;
    TsFwDatumRefId& operator=(const TsFwDatumRefId& other) = default;
};
