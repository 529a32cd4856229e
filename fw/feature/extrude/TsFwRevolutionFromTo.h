#pragma once
// A revolution from one termination to another (kind 5), each a face of the part
// or a work plane. The tool is turned both ways from the profile, just short of
// a full turn in all; between two faces the framework's selective boolean keeps
// the cells from one face to the other.
#include "feature/extrude/TsFwBasicRevolution.h"

class TsFwRevolutionFromTo : public TsFwBasicRevolution {
    FW_DECLARE_DATABASE_MEMBERS(TsFwRevolutionFromTo);
    unsigned long customFilter() const override { return FW_REVO_MID_PLANE_CONSTR_FEAT; }

    explicit TsFwRevolutionFromTo(const DbRef<TsFwVolFeatWithTrim>& feature = DbRef<TsFwVolFeatWithTrim>())
        : TsFwBasicRevolution(feature)
    {}
    int getTrimType() const override { return 5; }
    const char* uiName() const override;
    TsMeDBString userName() const override;
    // Both bounds leave the feature; the first failure is answered.
    Fw::Status unInstall() override;
    // Two faces: 0, the tool left to the selective boolean. Two work planes: each
    // plane's loop in the tool (of several, the one chosen before or asked at the
    // command line and kept by the bound) is covered and set into the tool, which
    // keeps the cell between the two (new faces named surface 2); the start plane
    // missing the tool leaves it whole, the end plane missing it or no single cell
    // between them 5000, a cancelled choice 5014. A plane with a face: the plane's
    // loop, covered (surface 0), divides the tool for the selective boolean, which
    // keeps the side that meets the face (met on both sides or neither: 5000).
    Fw::Status trimToolBody(TsFwVolTrimComputeData& data) override;
};
