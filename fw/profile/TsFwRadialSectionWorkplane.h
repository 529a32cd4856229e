#pragma once
// A radial section whose cutting plane is a work plane of the part, seen edge-on
// in the parent view. Its normal follows the work plane at each cut, turned toward
// the section view's viewer; its line is the work plane's trace across the parent
// view through the section view's reference point.
#include "profile/TsFwRadialSection.h"

class TsFwRadialSectionWorkplane : public TsFwRadialSection {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwRadialSectionWorkplane);

    TsFwRadialSectionWorkplane() = default;
    TsFwRadialSectionWorkplane(const TsDbObjectId& view, const TsDbObjectId& plane, std::int32_t flag,
                               const TsGeVector3d& normal, bool pointGiven, const TsGePoint3d& centre,
                               const TsFwPartInstance& instance)
        : TsFwRadialSection(view, flag, normal, pointGiven, centre, instance), mPlane(plane)
    {}

    TsDbObjectId workPlane() const { return mPlane; }
    // The work plane in model space (the part occurrence's transform applied);
    // false when it does not open or is no plane.
    bool planeNow(TsGePoint3d& point, TsGeVector3d& normal) const;

    int sectionType() const override { return kRadialWorkPlane; }
    // Stores the plane's normal turned toward the viewer (only on a section open
    // for write: the view's update reads it through currentNormal).
    void updateSectionNormal() override;
    TsGeVector3d normalFor(const TsGeVector3d& viewZ) const override;
    // Across the parent view's box through the reference point's foot on the plane;
    // in a base view 2 x 9999 long along the plane's first axis.
    BODY* getCutLineWireBody() const override;
    BODY* wireIn(const TsKdDwgView& view) const override;

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

protected:
    Tsrn::ErrorStatus cloneCutInto(TsFwRadialSection& clone, TsDbIdMapping& idMap) const override;
    TsDbObjectId cutReference() const override { return mPlane; }
    unsigned listMessage() const override { return 2377; }

private:
    TsDbObjectId mPlane;
};

namespace FwProfile {
// The line across a view's sheet box (lo, hi) through Q (sheet) at angle a: its
// ends Q + e (sin a, -cos a) and Q - e (sin a, -cos a), e the diagonal from Q to
// the box's farthest corner.
void radialLineInBox(const TsGePoint3d& q, double a, const TsGePoint3d& lo, const TsGePoint3d& hi, TsGePoint3d& s,
                     TsGePoint3d& e);
} // namespace FwProfile
