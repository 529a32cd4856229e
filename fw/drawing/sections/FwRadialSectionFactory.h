#pragma once
// The radial section factory (type 6): sections that cut the part with the plane
// of a cut line or a work plane seen edge-on in the parent view and turn the cut
// about a centre point into the section view.
#include "part/TsFwPartInstance.h"

#include <kd/TsKdSectionFactory.h>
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
    // The picks are the front end's: a base view's orientation is not offered, and a
    // view that is not a projected view makes nothing.
    TsDbObjectId makeSectionInteractively(const TsDbObjectId& view, int flag, bool paperSpace) override;
    const std::string& lastRefusal() const { return mRefusal; }

private:
    TsFwPartInstance mInstance;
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
} // namespace FwSections
