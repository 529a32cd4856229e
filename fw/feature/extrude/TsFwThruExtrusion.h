#pragma once
// Extrusions through the whole part: one way (kind 2) or both ways from the sketch
// plane (midplane through, kind 6). They have no depth of their own: the tool body
// is swept far enough to leave the part's box (see throughDepth), and the test only
// warns when the part still reaches beyond the tool.
#include "feature/extrude/TsFwBasicExtrusion.h"

class FACE;
class sweep_options;
class unit_vector;
class TsFwPart;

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

    // Without draft, four times the diagonal of the part body's box together with the
    // face's box: the sweep then leaves the part on every side. With a draft, the
    // farthest corner of the part's box from the face's plane (either way) plus
    // 0.0001, shortened by bisection (ten trial sweeps of a copy at most) where the
    // drafted walls would meet first; 5001 when no trial sweep succeeds. 5000 when
    // the part has no body.
    static Fw::Status throughDepth(const DbRef<TsFwPart>& part, FACE* face, const unit_vector& dir,
                                   const sweep_options& options, double& depth);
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
