#pragma once
// Extrusions through the whole part: one way (kind 2) or both ways from the sketch
// plane (midplane through, kind 6). They have no depth of their own: the tool body
// is swept far enough to leave the part's box (see getToolBodyDepth), and the test only
// warns when the part still reaches beyond the tool.
#include "feature/extrude/TsFwBasicExtrusion.h"

class FACE;
class sweep_options;
class unit_vector;
class TsFwComputeContext;
class TsFwExtrusionTraits;

class TsFwThruExtrusion : public TsFwBasicExtrusion {
    FW_DECLARE_DATABASE_MEMBERS(TsFwThruExtrusion);
    unsigned long customFilter() const override { return FW_EXTR_THRU_FEAT; }

    explicit TsFwThruExtrusion(const DbRef<TsFwVolFeatWithTrim>& feature = DbRef<TsFwVolFeatWithTrim>())
        : TsFwBasicExtrusion(feature)
    {}
    int getTrimType() const override { return 2; }
    const char* uiName() const override;
    TsMeDBString userName() const override;
    // Prints a warning when the part's body reaches farther along the direction than
    // the tool; always 0 (the compute goes on).
    Fw::Status testToolBody(TsFwVolTrimComputeData& data) override;

    // The sweep depth that takes the profile through the part: without draft four
    // times the diagonal of the part's blank box joined with the start face's box;
    // with a draft the searched depth of the profile's wire (FwToolBodyDepth), 5001
    // when no trial sweep succeeds. Failures of the wire pass through.
    static Fw::Status getToolBodyDepth(const TsFwExtrusionTraits& traits, const TsFwComputeContext& context,
                                       const sweep_options& options, const unit_vector& dir, FACE* startFace,
                                       double& depth);
    // The same for features of drawings before release 5: the profile's own wire,
    // moved for array instances, and the older search.
    static Fw::Status getToolBodyDepthPre50(const TsFwExtrusionTraits& traits, const TsFwComputeContext& context,
                                            const sweep_options& options, const unit_vector& dir, FACE* startFace,
                                            double& depth);
};

class TsFwMidplaneThruExtrusion : public TsFwBasicExtrusion {
    FW_DECLARE_DATABASE_MEMBERS(TsFwMidplaneThruExtrusion);
    unsigned long customFilter() const override { return FW_REVO_MID_PLANE_FEAT; }

    explicit TsFwMidplaneThruExtrusion(const DbRef<TsFwVolFeatWithTrim>& feature = DbRef<TsFwVolFeatWithTrim>())
        : TsFwBasicExtrusion(feature)
    {}
    int getTrimType() const override { return 6; }
    const char* uiName() const override;
    TsMeDBString userName() const override;
    // Clears the name of the draft dimension handed over; 0.
    Fw::Status unInstall() override;
};
