#pragma once
// An extrusion from one termination to another (kind 5), each a work plane or a
// face of the part. The tool body is swept both ways from the sketch plane far
// enough to reach both; two planes cut it back to the slab between them, two faces
// leave it to the framework's selective boolean.
#include "feature/extrude/TsFwBasicExtrusion.h"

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
    // A plane bound beyond the tool's reach only warns (messages 29, 30); one
    // along the direction answers 5026 (5025 when the tool's centre line lies in
    // it).
    Fw::Status testToolBody(TsFwVolTrimComputeData& data) override;
    // Two faces: 0, the tool untouched. Otherwise the side of the first plane
    // (bound 1's, else bound 0's) that leads to the other bound stays; when that
    // bound lies before the plane, the start cap is renamed 1 and the selective
    // boolean told the order is reversed. Two planes: the tool keeps the slab
    // between them, the cap on bound 1's plane named 0 (start slot), the other 1
    // (end slot). A plane with a face: a disc on the plane, sized by the traits,
    // marked for the selective boolean, divides the tool. 5000 when the other
    // bound is met on both sides of the plane or on neither, and (messages 31,
    // 32) for a plane along the direction.
    Fw::Status trimToolBody(TsFwVolTrimComputeData& data) override;
};
