#pragma once
// The radial section factory (type 6): sections that cut the part with the plane
// of a cut line or a work plane seen edge-on in the parent view and turn the cut
// about a centre point into the section view.
#include "part/TsFwPartInstance.h"

#include <kd/TsKdSectionFactory.h>
#include <tsge/TsGeMatrix3d.h>
#include <tsge/TsGePoint3d.h>
#include <tsge/TsGeVector3d.h>

#include <string>

class TsFwRadialSectionFactory : public TsKdSectionFactory {
public:
    TsFwRadialSectionFactory() : TsKdSectionFactory(6) {}
    int sectionType() const override { return 6; }
    // The centre the next sections turn about (null: the middle of the cut); false,
    // and nothing changed, for a point that is not finite.
    bool setCentre(const TsGePoint3d* centre);
    // Entity 0 a cut line (a TsFwRadialSectionCutLine, type 7) or a work plane of the
    // active part (a TsFwRadialSectionWorkplane, type 8), seen edge-on in the parent
    // view; its normal turned toward the view's viewer. Null otherwise, with the
    // reason in lastRefusal().
    TsDbObjectId makeSection(const TsDbObjectId& view, const std::vector<TsDbObjectId>& cuttingEnts, int flag,
                             const std::vector<TsDbObjectId>* path, bool refuse) override;
    // A projected view's picks are the front end's (makeSection). A base view turned
    // square to a work plane (its orientation's plane definition) asks the side it is
    // cut from (promptFlipDirection at the plane's point nearest the view's
    // reference): the work-plane section with that normal, the orientation turned to
    // look from that side. Null otherwise, or after a cancel.
    TsDbObjectId makeSectionInteractively(const TsDbObjectId& view, int flag, bool paperSpace) override;
    const std::string& lastRefusal() const { return mRefusal; }

    // The work plane the front end picked for a base view; used once.
    void setBaseViewPick(const TsDbObjectId& workPlane);
    // A TsKdBaseViewOr whose plane definition is the picked work plane of the active
    // part, looking square at it along its normal, its x axis the plane's first axis;
    // the person turns it a quarter at a time (axis direction 1, 2, 3, 0, ...) with
    // the UCS aligned to it until accepted (the UCS left so). 5100; -5002 nothing
    // picked or cancelled (the UCS restored, nothing left); -5001 no work plane of the
    // active part.
    int makeBaseViewOrientation(const TsDbObjectId& filter, TsDbObjectId& orientation) override;

private:
    TsFwPartInstance mInstance;
    TsDbObjectId mPickedPlane;
    bool mHasCentre = false;
    TsGePoint3d mCentre;
    std::string mRefusal;
};

namespace FwSections {
// Registers the radial factory once (it lives as long as the module) with the
// radial symbol.
void installRadialFactory();
// The plane of a cut line's first segment along the direction `along` (model
// space, the part occurrence's transform applied): a point of it and its unit
// normal; false for no wire, a first segment of no length or one along `along`.
bool cutLinePlane(const TsDbObjectId& cutLine, const TsFwPartInstance& instance, const TsGeVector3d& along,
                  TsGePoint3d& point, TsGeVector3d& normal);
// A base view's look square at a plane: z the normal, x the plane's first axis
// (`first`) turned `turns` quarters about it, about the world origin.
TsGeMatrix3d planeOrientation(const TsGeVector3d& normal, const TsGeVector3d& first, int turns);
} // namespace FwSections
