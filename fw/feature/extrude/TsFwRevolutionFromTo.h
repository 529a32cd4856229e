#pragma once
// A revolution from one termination to another (kind 5), each a face of the part
// or a work plane. The tool is turned both ways from the profile, just short of
// a full turn in all; between two faces the framework's selective boolean keeps
// the cells from one face to the other.
#include "feature/extrude/TsFwBasicRevolution.h"

class TsFwRevolutionFromTo : public TsFwBasicRevolution {
    FW_DECLARE_DATABASE_MEMBERS(TsFwRevolutionFromTo);

    explicit TsFwRevolutionFromTo(const DbRef<TsFwVolFeatWithTrim>& feature = DbRef<TsFwVolFeatWithTrim>())
        : TsFwBasicRevolution(feature)
    {}
    int getTrimType() const override { return 5; }
    const char* uiName() const override;
    TsMeDBString userName() const override;
    // Both bounds leave the feature; the first failure is answered.
    Fw::Status unInstall() override;
    // Two faces: 0, the tool left to the selective boolean. A work-plane bound:
    // 5024 (told), the cut at a plane's loop is not offered yet.
    Fw::Status trimToolBody(TsFwVolTrimComputeData& data) override;
};
