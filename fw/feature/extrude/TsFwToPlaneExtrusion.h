#pragma once
// An extrusion up to a work plane (kind 1): the tool body is swept a little past the
// plane (1.1 times the depth at which the drafted profile meets it) and cut back to it. The test warns when the tool
// may not reach the plane; a plane parallel to the direction cannot be reached and fails the trim.
#include "feature/extrude/TsFwBasicExtrusion.h"

class BODY;
class FACE;
class plane;
class sweep_options;
class unit_vector;
class TsFwExtrusionTraits;
class TsFwBoundInfo;
class TsFwComputeContext;
class vector;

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

    // The work plane of a plane bound; false for any other bound.
    static bool planeOfBound(const TsFwBoundInfo& bound, plane& out);
    // Cuts away the tool's part on the plane's `out` side; the new cap is named
    // surfaceId for the feature (and given in `cap`, its first face when the cut
    // made several). 5001 when the cut fails (the tool unchanged).
    static Fw::Status cutAwayBeyondPlane(BODY* tool, const plane& pl, const unit_vector& out,
                                         const DbRef__TsFwFeature& feature, long surfaceId, FACE** cap = nullptr);
    // The sweep depth of a sheet up to the termination plane: 1.1 times the geometric
    // depth (TsFwBasicExtrusion::NullToolBToPlaneExt), confirmed by a trial sweep of
    // the profile's wire. When either fails, a feature of a drawing before release 5
    // on a part with a body falls back to the older through search; any other
    // answers the failed step's status (5001 for the trial sweep).
    static Fw::Status getToolBodyDepth(const DbRef__TsFwFeature& feature, const TsFwExtrusionTraits& traits,
                                       const TsFwComputeContext& context, const sweep_options& options, BODY* sheet,
                                       const unit_vector& dir, FACE* backFace, const vector& dirVector, double& depth);
    // What follows a geometric depth to planes (its status given): 1.1 times it when a
    // trial sweep of the profile's wire by that succeeds (a failing wire build answers
    // its status); else, for a feature of a drawing before release 5 on a part with a
    // body, the older through search; else the failed step's status (5001 for the
    // trial). Shared by the to-plane and the from-to depth between planes.
    static Fw::Status confirmPlaneDepth(const DbRef__TsFwFeature& feature, const TsFwExtrusionTraits& traits,
                                        const TsFwComputeContext& context, const sweep_options& options,
                                        const unit_vector& dir, FACE* backFace, Fw::Status geometric, double& depth);
    // Whether the feature was read from a drawing older than release 5.
    static bool isPre50Feature(const DbRef__TsFwFeature& feature);
};
