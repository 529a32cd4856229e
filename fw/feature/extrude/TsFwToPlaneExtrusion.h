#pragma once
// An extrusion up to a work plane (kind 1): the tool body is swept a little past the
// plane (the farthest corner of the profile's box, measured to it along the
// direction, times 1.1) and cut back to it. The test warns when the tool may not
// reach the plane; a plane parallel to the direction cannot be reached and fails the
// trim.
#include "feature/extrude/TsFwBasicExtrusion.h"

class BODY;
class FACE;
class plane;
class sweep_options;
class unit_vector;
class TsFwExtrusionTraits;
class TsFwBoundInfo;

class TsFwToPlaneExtrusion : public TsFwBasicExtrusion {
    FW_DECLARE_DATABASE_MEMBERS(TsFwToPlaneExtrusion);
    unsigned long customFilter() const override { return FW_EXTR_TO_PLANE_FEAT; }

    explicit TsFwToPlaneExtrusion(const DbRef<TsFwVolFeatWithTrim>& feature = DbRef<TsFwVolFeatWithTrim>())
        : TsFwBasicExtrusion(feature)
    {}
    int getTrimType() const override { return 1; }
    const char* uiName() const override;
    TsMeDBString userName() const override;
    Fw::Status unInstall() override;
    // Message 17 when the plane lies beyond the tool along the direction; 5026 for a
    // plane parallel to it; else 0.
    Fw::Status testToolBody(TsFwVolTrimComputeData& data) override;
    // The tool body cut back to the plane (its new face named surface 2); message 18
    // and 5000 for a parallel plane, 5001 when the cut fails (the tool unchanged).
    Fw::Status trimToolBody(TsFwVolTrimComputeData& data) override;

    // The termination plane of the traits (bound 0, else bound 1): 5000 without one,
    // 5024 when it is not a work plane.
    static Fw::Status terminationPlane(const TsFwExtrusionTraits& traits, plane& out);
    // The sweep depth reaching past the plane from the face (see above); with a draft,
    // shortened by bisection of trial sweeps where the walls would meet. 5026 for a
    // plane parallel to the direction, 5001 when no trial sweep succeeds.
    // The work plane of a plane bound; false for any other bound.
    static bool planeOfBound(const TsFwBoundInfo& bound, plane& out);
    // Cuts away the tool's part on the plane's `out` side; the new cap is named
    // surfaceId for the feature (and given in `cap`, its first face when the cut
    // made several). 5001 when the cut fails (the tool unchanged).
    static Fw::Status cutAwayBeyondPlane(BODY* tool, const plane& pl, const unit_vector& out,
                                         const DbRef__TsFwFeature& feature, long surfaceId, FACE** cap = nullptr);
    static Fw::Status getToolBodyDepth(const plane& termination, FACE* face, const unit_vector& dir,
                                       const sweep_options& options, double& depth);
};
