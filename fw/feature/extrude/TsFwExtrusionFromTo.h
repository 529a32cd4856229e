#pragma once
// An extrusion from one termination to another (kind 5), each a work plane or a
// face of the part. The tool body is swept both ways from the sketch plane far
// enough to reach both; two planes cut it back to the slab between them, two faces
// leave it to the framework's selective boolean.
#include "feature/extrude/TsFwBasicExtrusion.h"

class plane;
class unit_vector;
class TsFwBoundInfo;

class TsFwExtrusionFromTo : public TsFwBasicExtrusion {
    FW_DECLARE_DATABASE_MEMBERS(TsFwExtrusionFromTo);
    unsigned long customFilter() const override { return FW_EXTR_MID_PLANE_CONSTR_FEAT; }

    explicit TsFwExtrusionFromTo(const DbRef<TsFwVolFeatWithTrim>& feature = DbRef<TsFwVolFeatWithTrim>())
        : TsFwBasicExtrusion(feature)
    {}
    int getTrimType() const override { return 5; }
    const char* uiName() const override;
    TsMeDBString userName() const override;
    // Both bounds leave the feature; the first failure is answered.
    Fw::Status unInstall() override;
    // 5026 for a plane bound parallel to the direction (5025 when the tool's centre
    // line lies in it); a plane beyond the tool only warns (messages 29, 30).
    Fw::Status testToolBody(TsFwVolTrimComputeData& data) override;
    // Two planes: the tool keeps the slab between them, the cap on the from plane
    // named surface 0, the other 1. Two faces: 0, the tool untouched. A plane with a
    // face: the tool divided at the plane by a marked disc (surface 0) for the
    // selective boolean, which keeps the side that meets the face; 5000 when the
    // face is met on both sides of the plane or on neither.
    Fw::Status trimToolBody(TsFwVolTrimComputeData& data) override;

private:
    Fw::Status trimAtPlaneAndFace(TsFwVolTrimComputeData& data, int planeBound, const plane& pl,
                                  const TsFwBoundInfo& faceBound, const unit_vector& d);
};
