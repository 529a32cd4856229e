#pragma once
// A revolution up to a work plane (kind 1): the tool body is a full turn, cut back
// by a half-space beyond the plane as seen from the profile (the plane of the
// profile itself keeps the half turn along the revolution direction).
#include "feature/extrude/TsFwBasicRevolution.h"

class TsFwToPlaneRevolution : public TsFwBasicRevolution {
    FW_DECLARE_DATABASE_MEMBERS(TsFwToPlaneRevolution);
    unsigned long customFilter() const override { return FW_REVO_TO_PLANE_FEAT; }

    explicit TsFwToPlaneRevolution(const DbRef<TsFwVolFeatWithTrim>& feature = DbRef<TsFwVolFeatWithTrim>())
        : TsFwBasicRevolution(feature)
    {}
    int getTrimType() const override { return 1; }
    int closed() const override { return 1; }
    const char* uiName() const override;
    TsMeDBString userName() const override;
    Fw::Status unInstall() override;
    // The full turn cut at the plane (its new faces named surface 2); a warning
    // (message 39/25) when the tool does not reach the plane; 5000 without a
    // compute context or a work-plane termination, 5001 when the cut fails.
    Fw::Status trimToolBody(TsFwVolTrimComputeData& data) override;
};
