#pragma once
// The factory of aligned sections (type 4), registered with the drawing-view library
// at load (FwSections::installFactories).
#include "part/TsFwPartInstance.h"
#include "profile/TsFwAlignedSection.h"

#include <kd/TsKdSectionFactory.h>

class TsFwAlignedSectionFactory : public TsKdSectionFactory {
public:
    TsFwAlignedSectionFactory() : TsKdSectionFactory(4) {}
    int sectionType() const override { return 4; }
    // One cut line (a TsFwCutLine) of two legs: the aligned section of the part
    // occurrence `path` leads to (the active part's without one). Null for refuse
    // set, none or two entities, an entity that is no cut line or not two legs, or a
    // path to no valid occurrence (the factory's occurrence is then cleared).
    TsDbObjectId makeSection(const TsDbObjectId& view, const std::vector<TsDbObjectId>& cuttingEnts, int flag,
                             const std::vector<TsDbObjectId>* path, bool refuse) override;
    // A view that is no base, auxiliary or orthographic view makes nothing (message
    // 2312); the picks themselves are the front end's. A base view turned by a cut
    // line of two legs (its orientation's profile) is cut along it.
    TsDbObjectId makeSectionInteractively(const TsDbObjectId& view, int flag, bool paperSpace) override;
    const TsFwPartInstance& instance() const { return mInstance; }

    // What the front end picked for a base view: the cut line of two legs and the
    // direction (model space, toward the viewer) it is seen from; used once.
    void setBaseViewPick(const TsDbObjectId& cutLine, const TsGeVector3d& direction);
    // A TsFwBaseViewOrientOffset of the picked cut line and direction (as the offset
    // factory's): 5100, -5002 nothing picked, -5001 no cut line or no direction.
    int makeBaseViewOrientation(const TsDbObjectId& filter, TsDbObjectId& orientation) override;

private:
    TsFwPartInstance mInstance;
    TsDbObjectId mPickedCut;
    TsGeVector3d mPickedDirection;
};

namespace FwSections {

// A cut line for an aligned section of a parent view looking along
// `parentDirection` whose part fills the box lo..hi (model space): 2321 no cut line,
// 2319 not valid, 2320 used by a section already, 2325 its sketch not facing the
// parent view, 2334 not two legs meeting at a bend, 2335 a leg not straight, 2336
// legs along one line (either way), 2339 a bend off the part seen from the parent
// view. `legs` is filled when it is accepted (0).
unsigned checkAlignedCutLine(const TsDbObjectId& cutLine, const TsFwPartInstance& instance,
                             const TsGeVector3d& parentDirection, const TsGePoint3d& lo, const TsGePoint3d& hi,
                             TsFwAlignedSection::Legs& legs);

} // namespace FwSections
