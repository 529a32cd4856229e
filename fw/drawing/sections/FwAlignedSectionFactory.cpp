/*
 * Makes aligned sections from a cut line of two straight legs, either from entities handed in or
 * from the cut line a base view was turned by, and checks beforehand whether a cut line will do.
 * Both ways end in alignedSection, which tests the legs before anything is added to the drawing.
 * The factory remembers the part occurrence last resolved, and a picked cut line with its
 * direction. setBaseViewPick has to come before makeBaseViewOrientation, which uses the pick up.
 */
#include "drawing/sections/FwAlignedSectionFactory.h"

#include "drawing/sections/FwSectionFactories.h"
#include "drawing/sections/FwSectionPicks.h"
#include "profile/TsFwAlignedSection.h"
#include "profile/FwSectionUses.h"
#include "profile/TsFwCutLine.h"

#include <gkr/api.h>
#include <kd/TsKdDwgView.h>
#include <tsme/DbRef.h>
#include <tsrn/TsUtil.h>

#include <algorithm>
#include <cmath>
#include <memory>

namespace {

// The aligned section of the view along the cut line, added to the view's drawing
// with the cut line taken; only a cut line of two straight legs meeting at a bend.
TsDbObjectId alignedSection(const TsDbObjectId& view, const TsDbObjectId& cut, int flag,
                            const TsFwPartInstance& instance)
{
    auto* section = new TsFwAlignedSection(view, TsDbObjectId(), flag, instance);
    // The profile has to be set before getLegs, which works out the legs from it.
    section->setProfile(cut);
    TsFwAlignedSection::Legs legs;
    // The section has not been added to a drawing yet, so it is still owned here and is simply
    // deleted.
    if (!section->getLegs(legs) || !legs.straight[0] || !legs.straight[1]) {
        delete section;
        return TsDbObjectId();
    }
    const TsDbObjectId id = FwSections::addSectionToView(view, section);
    // The cut line is taken only once the section is in the drawing; a failed add leaves it as it
    // was.
    if (!id.isNull())
        FwSections::takeSectionProfile(cut);
    return id;
}

} // namespace

TsDbObjectId TsFwAlignedSectionFactory::makeSection(const TsDbObjectId& view,
                                                    const std::vector<TsDbObjectId>& cuttingEnts, int flag,
                                                    const std::vector<TsDbObjectId>* path, bool refuse)
{
    if (cuttingEnts.size() != 1 || refuse)
        return TsDbObjectId();
    const TsDbObjectId cut = cuttingEnts.front();
    // The temporary closes again at the end of the condition, so the cut line is not held open
    // while the section is made from it.
    if (!DbRef<TsFwCutLine>(cut, TsDb::kForRead).isOpen())
        return TsDbObjectId();
    if (!FwSections::sectionInstance(cut, path, mInstance)) {
        mInstance.clear();
        return TsDbObjectId();
    }
    return alignedSection(view, cut, flag, mInstance);
}

TsDbObjectId TsFwAlignedSectionFactory::makeSectionInteractively(const TsDbObjectId& view, int flag, bool paperSpace)
{
    bool base = false;
    {
        DbRef<TsKdDwgView> v(view, TsDb::kForRead);
        base = v.isOpen() && TsKdBaseView::cast(v.get()) != nullptr;
        if (!v.isOpen() || (!base && TsKdAuxView::cast(v.get()) == nullptr && TsKdOrthoView::cast(v.get()) == nullptr)) {
            tsutPrintf("\n%s", FwSections::pickMessage(2312));
            return TsDbObjectId();
        }
    }
    // Auxiliary and orthographic views pass the test above without a message, yet they make
    // nothing here, and neither does a base view in paper space.
    if (!base || paperSpace)
        return TsDbObjectId();
    // A base view made from a cut line is cut along it, with no question asked.
    TsFwPartInstance instance = mInstance;
    // Works on a copy of the occurrence, so that mInstance stays as it was whatever the call
    // finds.
    const TsDbObjectId cut = FwSections::baseViewProfile(view, instance);
    if (!DbRef<TsFwCutLine>(cut, TsDb::kForRead).isOpen())
        return TsDbObjectId();
    return alignedSection(view, cut, flag, instance);
}

void TsFwAlignedSectionFactory::setBaseViewPick(const TsDbObjectId& cutLine, const TsGeVector3d& direction)
{
    mPickedCut = cutLine;
    mPickedDirection = direction;
}

int TsFwAlignedSectionFactory::makeBaseViewOrientation(const TsDbObjectId&, TsDbObjectId& orientation)
{
    const TsDbObjectId cut = mPickedCut;
    // Cleared before the work, so the pick is used up even when it fails; a second call without a
    // new pick hands on a null cut line. The direction is left standing.
    mPickedCut = TsDbObjectId();
    return FwSections::cutLineOrientation(cut, mPickedDirection, mInstance, orientation);
}

namespace {

// Whether the line through `p` along `d` passes through the box.
bool lineMeetsBox(const TsGePoint3d& p, const TsGeVector3d& d, const TsGePoint3d& lo, const TsGePoint3d& hi)
{
    // The line is cut down to the stretch t0..t1 that lies between the box's planes, axis by axis.
    // From (0,5,5) along x through a box 2..8 on all axes, x leaves 2..8 and the line meets it.
    double t0 = -1e300, t1 = 1e300;
    const double ps[3] = {p.x, p.y, p.z}, ds[3] = {d.x, d.y, d.z}, l[3] = {lo.x, lo.y, lo.z}, h[3] = {hi.x, hi.y, hi.z};
    for (int i = 0; i < 3; ++i) {
        // A line that runs along this pair of planes cannot be divided by its zero component; it
        // is between them or misses the box. With y = 9 in the example above it misses.
        if (std::fabs(ds[i]) < 1e-12) {
            if (ps[i] < l[i] - 1e-9 || ps[i] > h[i] + 1e-9)
                return false;
            continue;
        }
        double a = (l[i] - ps[i]) / ds[i], b = (h[i] - ps[i]) / ds[i];
        // A negative component meets the high plane first, so the two are put in order.
        if (a > b)
            std::swap(a, b);
        t0 = std::max(t0, a), t1 = std::min(t1, b);
    }
    return t0 <= t1 + 1e-9;
}

} // namespace

namespace FwSections {

unsigned checkAlignedCutLine(const TsDbObjectId& cutLine, const TsFwPartInstance& instance,
                             const TsGeVector3d& parentDirection, const TsGePoint3d& lo, const TsGePoint3d& hi,
                             TsFwAlignedSection::Legs& legs)
{
    {
        DbRef<TsFwProfile2d> p(cutLine, TsDb::kForRead);
        const auto* cut = p.isOpen() ? TsFwCutLine::cast(p.get()) : nullptr;
        if (cut == nullptr)
            return 2321;
        if (!cut->bIsValidCutLine())
            return 2319;
        if (cut->isFlagBitOn(FwProfile::kUsedBySection))
            return 2320;
    }
    CutLineFrame frame;
    if (!cutLineFrame(cutLine, instance, frame))
        return 2321;
    // The absolute value accepts a sketch seen from either side. A tilt of one degree gives about
    // 0.99985 and is refused. A zero parent direction skips this test and the one for the bend.
    if (parentDirection.length() > 1e-12 && std::fabs(frame.normal.dotProduct(parentDirection.normal())) < 1 - 1e-9)
        return 2325;
    // The cut line's wire as a section of it would cut with.
    auto probe = std::make_unique<TsFwAlignedSection>(TsDbObjectId(), TsDbObjectId(), 0, instance);
    probe->setProfile(cutLine);
    if (!probe->getLegs(legs))
        return 2334;
    if (!legs.straight[0] || !legs.straight[1])
        return 2335;
    // Both legs are taken from the bend outward, so legs that run straight on, such as (-3,0,0)
    // and (4,0,0), are parallel and refused like legs folded onto each other.
    const TsGeVector3d a = legs.start - legs.bend, b = legs.end - legs.bend;
    if (a.isParallelTo(b))
        return 2336;
    // The line of sight through the bend has to hit the part's box. Looking along z at a box
    // 0..10, a bend at x = 12 gives 2339.
    if (parentDirection.length() > 1e-12 && !lineMeetsBox(legs.bend, parentDirection.normal(), lo, hi))
        return 2339;
    return 0;
}

} // namespace FwSections
