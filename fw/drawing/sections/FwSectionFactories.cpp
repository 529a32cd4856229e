/*
 * Turns picked cut lines and break lines into sections stored in the view's own database, and into
 * the orientations that base views are made from. A request checks that the picked entity opens as
 * the right type, finds the part occurrence it belongs to, builds the section, adds it, and marks
 * the profile as used only after the add has succeeded. The factories carry state from one call to
 * the next: the last occurrence, the depth plane, the sweep direction and a pick that is used
 * once. An interactive breakout therefore depends on earlier calls having set the plane and
 * direction.
 */
#include "drawing/sections/FwSectionFactories.h"

#include "drawing/sections/FwAlignedSectionFactory.h"
#include "drawing/sections/FwAlignedSymbol.h"
#include "drawing/sections/FwOffsetSymbol.h"
#include "drawing/sections/FwPSCutlineSection.h"
#include "drawing/sections/FwRadialSectionFactory.h"
#include "drawing/sections/FwSectionPicks.h"
#include "drawing/sections/TsFwBaseViewOr.h"
#include "part/TsFwBase.h"
#include "part/TsFwPart.h"
#include "profile/FwSectionUses.h"
#include "profile/TsFwBreakline.h"
#include "profile/TsFwBreakoutSection.h"
#include "profile/TsFwCutLine.h"
#include "profile/PSCutlineValidator.h"
#include "profile/TsFwOffsetSection.h"
#include "profile/TsFwPSCutline.h"

#include <kd/TsKdDwgView.h>
#include <tsdb/TsDbDatabase.h>
#include <tsme/DbRef.h>
#include <tsrn/TsUtil.h>

#include <cmath>
#include <memory>

namespace {

// Ownership of the section passes in here. On success it is closed and on failure deleted, so
// callers finish setting the profile and depth beforehand and use only the returned id afterwards.
TsDbObjectId addToViewDatabase(const TsDbObjectId& view, TsKdSection* section)
{
    TsDbDatabase* db = view.database();
    TsDbObjectId id;
    if (db == nullptr || db->addTsDbObject(id, section) != Tsrn::eOk) {
        delete section;
        return TsDbObjectId();
    }
    section->close();
    return id;
}

// The view's kind as the factories tell them apart.
enum class ViewKind { kBase, kAux, kOrtho, kOther, kNone };
// The casts are tried in order and the first match wins. kNone means the view did not open, while
// kOther means it opened but is none of the three kinds, and the callers refuse both.
ViewKind kindOf(const TsDbObjectId& view)
{
    DbRef<TsKdDwgView> v(view, TsDb::kForRead);
    if (!v.isOpen())
        return ViewKind::kNone;
    if (TsKdBaseView::cast(v.get()) != nullptr)
        return ViewKind::kBase;
    if (TsKdAuxView::cast(v.get()) != nullptr)
        return ViewKind::kAux;
    if (TsKdOrthoView::cast(v.get()) != nullptr)
        return ViewKind::kOrtho;
    return ViewKind::kOther;
}

// Only cut lines and break lines count references, hence the casts; another kind of profile just
// gets the flag and is consumed. The flag is what checkCutLine and checkBreakLine later read to
// refuse a profile that is already in use.
void takeProfile(const TsDbObjectId& profile)
{
    DbRef<TsFwProfile2d> p(profile, TsDb::kForWrite);
    if (!p.isOpen())
        return;
    if (auto* cut = TsFwCutLine::cast(p.get()))
        cut->addReference();
    else if (auto* brk = TsFwBreakline::cast(p.get()))
        brk->addReference();
    p->setFlagBitOn(FwProfile::kUsedBySection);
    p->consume();
}

// An offset section of the view along the cut line, which takes one more use.
TsDbObjectId offsetSectionAlong(const TsDbObjectId& view, const TsDbObjectId& cut, int flag,
                                const TsFwPartInstance& instance)
{
    // The profile is set while the section is still ours to change, because the add closes it. The
    // cut line is marked only when the returned id is not null, so a failed add leaves it free for
    // another try.
    auto* section = new TsFwOffsetSection(view, TsDbObjectId(), flag, instance);
    section->setProfile(cut);
    const TsDbObjectId id = addToViewDatabase(view, section);
    if (!id.isNull())
        takeProfile(cut);
    return id;
}

} // namespace

namespace FwSections {

TsDbObjectId addSectionToView(const TsDbObjectId& view, TsKdSection* section)
{
    return addToViewDatabase(view, section);
}

void takeSectionProfile(const TsDbObjectId& profile) { takeProfile(profile); }

// Works in two ways. Without a path the active part's occurrence is taken as it is, and the
// profile is not even opened; with a path the occurrence is built from the profile's part and the
// path's ids. The instance means something only when the result is true.
bool sectionInstance(const TsDbObjectId& profile, const std::vector<TsDbObjectId>* path, TsFwPartInstance& instance)
{
    instance.clear();
    if (path == nullptr || path->empty())
        return TsFwBase::activePartInstance(instance) && instance.isValidIgnoreVisibility();
    DbRef<TsFwProfile2d> p(profile, TsDb::kForRead);
    if (!p.isOpen())
        return false;
    const TsDbObjectId part = p->partId();
    p.release();
    std::vector<TsDbObjectId> ids = *path;
    ids.insert(ids.begin(), part);
    instance.setPart(DbRef<TsFwPart>(part));
    instance.setIdArray(ids);
    instance.updateTransform();
    // The validity test comes after updateTransform, once part and ids are both in place. A
    // refused occurrence is cleared so that the caller is not left with a half-built one.
    if (!instance.isValidIgnoreVisibility()) {
        instance.clear();
        return false;
    }
    return true;
}

bool profileInstance(const TsDbObjectId& profile, TsFwPartInstance& instance)
{
    DbRef<TsFwProfile2d> p(profile, TsDb::kForRead);
    if (!p.isOpen())
        return false;
    const TsDbObjectId part = p->partId();
    p.release();
    // The active occurrence is accepted only if it is of the profile's own part. For example, with
    // a profile of part A while part B is active, sectionInstance may succeed with B, but the ids
    // differ and the code below falls back to A by itself.
    if (sectionInstance(profile, nullptr, instance) && instance.part().id() == part)
        return true;
    instance = TsFwPartInstance(DbRef<TsFwPart>(part));
    instance.updateTransform();
    return instance.isValidIgnoreVisibility();
}

// Takes over the orientation object the way addToViewDatabase takes a section: closed when added,
// deleted when not. The caller must not touch the pointer after the call in either case.
bool addOrientation(TsDbDatabase* db, TsKdBaseViewOr* o, TsDbObjectId& orientation)
{
    if (db == nullptr || db->addTsDbObject(orientation, o) != Tsrn::eOk) {
        delete o;
        orientation = TsDbObjectId();
        return false;
    }
    o->close();
    return true;
}

int cutLineOrientation(const TsDbObjectId& cut, const TsGeVector3d& d, TsFwPartInstance& instance,
                       TsDbObjectId& orientation)
{
    orientation = TsDbObjectId();
    if (cut.isNull())
        return -5002;
    // The finite tests are needed beside the length test, since an infinite component would give a
    // length above 1e-12 and pass as a direction.
    const bool vector = std::isfinite(d.x) && std::isfinite(d.y) && std::isfinite(d.z) && d.length() > 1e-12;
    if (!vector || !DbRef<TsFwCutLine>(cut, TsDb::kForRead).isOpen())
        return -5001;
    TsFwPartInstance at;
    if (!profileInstance(cut, at))
        return -5001;
    // The caller's instance is written only after the checks above have passed, so a refused cut
    // line or direction leaves it as it was. The factory passes its own mInstance here, which is
    // how the occurrence reaches a later interactive request.
    instance = at;
    return addOrientation(cut.database(), new TsFwBaseViewOrientOffset(cut, d), orientation) ? 5100 : -5001;
}

TsDbObjectId baseViewProfile(const TsDbObjectId& view, TsFwPartInstance& instance)
{
    // The inner block closes the view and its orientation before the profile is opened. A view
    // that does not open, or whose orientation is not a TsFwBaseViewOr, leaves the id null and
    // ends in the null return below.
    TsDbObjectId profile;
    {
        DbRef<TsKdDwgView> v(view, TsDb::kForRead);
        DbRef<TsFwBaseViewOr> o(v.isOpen() ? v->viewOrientation() : TsDbObjectId(), TsDb::kForRead);
        if (o.isOpen())
            profile = o->getProfileRef();
    }
    DbRef<TsFwProfile2d> p(profile, TsDb::kForRead);
    if (!p.isOpen())
        return TsDbObjectId();
    const TsDbObjectId part = p->partId();
    p.release();
    // An instance that already names the profile's part is kept, so the particular occurrence
    // chosen by the last request survives. Only a different part makes profileInstance work it out
    // anew.
    if (instance.part().id() != part && !profileInstance(profile, instance))
        return TsDbObjectId();
    return profile;
}

void installFactories()
{
    static TsFwOffsetSectionFactory offset;
    static TsFwBreakoutSectionFactory breakout;
    static TsFwAlignedSectionFactory aligned;
    // The initialiser of a function-local static runs once, so later calls do not register these
    // three factories again. The comma operator runs the steps from left to right: the factories
    // first, then the symbol hooks.
    static const bool installed = (offset.registerMe(), breakout.registerMe(), aligned.registerMe(),
                                   installSymbolHooks(), installAlignedSymbolHook(), true);
    (void)installed;
    installRadialFactory();
}

} // namespace FwSections

TsDbObjectId TsFwOffsetSectionFactory::makeSection(const TsDbObjectId& view,
                                                   const std::vector<TsDbObjectId>& cuttingEnts, int flag,
                                                   const std::vector<TsDbObjectId>* path, bool)
{
    if (cuttingEnts.size() != 1)
        return TsDbObjectId();
    const TsDbObjectId cut = cuttingEnts.front();
    if (!DbRef<TsFwCutLine>(cut, TsDb::kForRead).isOpen())
        return TsDbObjectId();
    TsFwPartInstance instance;
    if (!FwSections::sectionInstance(cut, path, instance))
        return TsDbObjectId();
    // The occurrence is remembered before the section is added, so makeSectionInteractively will
    // use it even if this add fails.
    mInstance = instance;
    return offsetSectionAlong(view, cut, flag, instance);
}

// There are three outcomes for an accepted view. In model space a base view is cut along its own
// profile and other views return null for the front end to act on; in paper space the user picks a
// polyline.
TsDbObjectId TsFwOffsetSectionFactory::makeSectionInteractively(const TsDbObjectId& view, int flag, bool paperSpace)
{
    const ViewKind kind = kindOf(view);
    if (kind != ViewKind::kBase && kind != ViewKind::kAux && kind != ViewKind::kOrtho) {
        // Such a view has no way to a cut line.
        tsutPrintf("\n%s", FwSections::pickMessage(2312));
        return TsDbObjectId();
    }
    if (!paperSpace) {
        if (kind != ViewKind::kBase)
            return TsDbObjectId(); // the front end picks the cut line (makeSection)
        // A base view made from a cut line is cut along it, with no question asked.
        TsFwPartInstance instance = mInstance;
        // The instance passed is a local copy, because baseViewProfile may replace it with another
        // part's occurrence and mInstance should keep what the last request left.
        const TsDbObjectId cut = FwSections::baseViewProfile(view, instance);
        if (!DbRef<TsFwCutLine>(cut, TsDb::kForRead).isOpen())
            return TsDbObjectId();
        return offsetSectionAlong(view, cut, flag, instance);
    }
    // A polyline drawn over the parent view, for the part the last request left.
    const TsFwPSCutline kindOfCutline;
    // The cutline object above exists only to supply the validator, which is owned here and used
    // by the lambda for each polyline offered. The section itself is built in the second lambda,
    // from the cutline id handed to it.
    const std::unique_ptr<PSCutlineValidator> validator(kindOfCutline.getValidator());
    TsDbObjectId polyline;
    if (FwSections::selectCutLineInView(
            [&](const TsDbObjectId& p) { return validator->validate(p, view, true); }, polyline) != 5100)
        return TsDbObjectId();
    const TsFwPartInstance instance = mInstance;
    return FwSections::makePSCutlineSection(view, new TsFwPSCutline(polyline), [&](const TsDbObjectId& ps) {
        return static_cast<TsKdSection*>(new TsFwOffsetSection(view, ps, flag, instance));
    });
}

void TsFwOffsetSectionFactory::setBaseViewPick(const TsDbObjectId& cutLine, const TsGeVector3d& direction)
{
    mPickedCut = cutLine;
    mPickedDirection = direction;
}

// The pick is cleared before it is tried, so a failed attempt uses it up too and a second call
// without a new pick gives -5002.
int TsFwOffsetSectionFactory::makeBaseViewOrientation(const TsDbObjectId&, TsDbObjectId& orientation)
{
    const TsDbObjectId cut = mPickedCut;
    mPickedCut = TsDbObjectId();
    return FwSections::cutLineOrientation(cut, mPickedDirection, mInstance, orientation);
}

// The normal is stored at unit length so that later dot products with it are cosines. A point or
// normal that is not finite, or a normal of no length, drops any earlier plane, and breakouts are
// refused until a good one is set.
void TsFwBreakoutSectionFactory::setDepthPlane(const TsGePoint3d& point, const TsGeVector3d& normal)
{
    const bool finite = std::isfinite(point.x) && std::isfinite(point.y) && std::isfinite(point.z) &&
                        std::isfinite(normal.x) && std::isfinite(normal.y) && std::isfinite(normal.z);
    mHasPlane = finite && normal.length() > 1e-12;
    mPlanePoint = mHasPlane ? point : TsGePoint3d();
    mPlaneNormal = mHasPlane ? normal.normal() : TsGeVector3d();
}

TsDbObjectId TsFwBreakoutSectionFactory::makeSection(const TsDbObjectId& view,
                                                     const std::vector<TsDbObjectId>& cuttingEnts, int flag,
                                                     const std::vector<TsDbObjectId>* path, bool)
{
    if (cuttingEnts.empty() || !mHasPlane)
        return TsDbObjectId();
    const TsDbObjectId brk = cuttingEnts.front();
    if (!DbRef<TsFwBreakline>(brk, TsDb::kForRead).isOpen())
        return TsDbObjectId();
    TsGeVector3d z;
    {
        DbRef<TsKdDwgView> v(view, TsDb::kForRead);
        if (!v.isOpen())
            return TsDbObjectId();
        // The unit view direction makes the next test a cosine, and fabs accepts a plane facing
        // either way. The limit 1 - 1e-6 is about 0.08 degrees: a plane tilted by 0.1 degrees
        // gives about 1 - 1.5e-6 and is refused.
        z = v->getZDirection().normal();
    }
    // The plane must face the view.
    if (std::fabs(z.dotProduct(mPlaneNormal)) < 1 - 1e-6)
        return TsDbObjectId();
    TsFwPartInstance instance;
    if (!FwSections::sectionInstance(brk, path, instance))
        return TsDbObjectId();
    mInstance = instance;
    // Kept for a later interactive breakout as well as for this section. chooseDirection
    // overwrites the same field, so whichever ran last decides the direction.
    mDirection = z;
    auto* section = new TsFwBreakoutSection(view, TsDbObjectId(), flag, instance);
    section->setProfile(brk);
    section->setDepth(mPlanePoint, mPlaneNormal, mDirection);
    const TsDbObjectId id = addToViewDatabase(view, section);
    if (!id.isNull())
        takeProfile(brk);
    return id;
}

TsDbObjectId TsFwBreakoutSectionFactory::makeSectionInteractively(const TsDbObjectId& view, int flag, bool)
{
    const ViewKind kind = kindOf(view);
    if (kind != ViewKind::kBase && kind != ViewKind::kOrtho) {
        tsutPrintf("\nA breakout is made in a base or projected view.");
        return TsDbObjectId();
    }
    if (kind != ViewKind::kBase)
        return TsDbObjectId(); // the front end picks the break line (makeSection)
    // A base view turned by a break line is broken out along it, down to the plane and
    // along the direction the last request left.
    TsFwPartInstance instance = mInstance;
    const TsDbObjectId brk = FwSections::baseViewProfile(view, instance);
    // The length is tested before normal() is called on the direction, and the negated comparison
    // also refuses a NaN length. The plane is compared with the stored direction here, not with
    // the view's.
    if (!DbRef<TsFwBreakline>(brk, TsDb::kForRead).isOpen() || !mHasPlane || !(mDirection.length() > 1e-12) ||
        std::fabs(mDirection.normal().dotProduct(mPlaneNormal)) < 1 - 1e-6)
        return TsDbObjectId();
    auto* section = new TsFwBreakoutSection(view, TsDbObjectId(), flag, instance);
    section->setProfile(brk);
    section->setDepth(mPlanePoint, mPlaneNormal, mDirection.normal());
    const TsDbObjectId id = addToViewDatabase(view, section);
    if (!id.isNull())
        takeProfile(brk);
    return id;
}

void TsFwBreakoutSectionFactory::setBaseViewPick(const TsDbObjectId& breakLine) { mPickedBreak = breakLine; }

// A cancel and a failure both return -5001; mDirectionCancelled tells them apart, so it is reset
// at the start of each call.
int TsFwBreakoutSectionFactory::chooseDirection(const TsDbObjectId& breakLine, bool& flipped)
{
    flipped = false;
    mDirectionCancelled = false;
    if (!mHasPlane)
        return -5001;
    TsFwPartInstance instance;
    TsGePoint3d c;
    TsGeVector3d m;
    if (!FwSections::profileInstance(breakLine, instance) || !FwSections::profileCentroid(breakLine, instance, c, m))
        return -5001;
    // The centroid is moved along the unit normal m by its distance from the plane. With c = (2,
    // 3, 10), plane point (0, 0, 4) and m = (0, 0, 1) the distance is 6 and the arrow stands at
    // (2, 3, 4).
    mDirection = m;
    // The arrow stands where the breakout starts: the centroid laid on the depth plane.
    const TsGePoint3d at = c - m * (c - mPlanePoint).dotProduct(m);
    if (FwSections::promptFlipDirection(at, mDirection, flipped) != 0) {
        mDirectionCancelled = true;
        return -5001;
    }
    return 5100;
}

int TsFwBreakoutSectionFactory::makeBaseViewOrientation(const TsDbObjectId&, TsDbObjectId& orientation)
{
    orientation = TsDbObjectId();
    const TsDbObjectId brk = mPickedBreak;
    mPickedBreak = TsDbObjectId();
    if (brk.isNull())
        return -5002;
    TsFwPartInstance instance;
    if (!DbRef<TsFwBreakline>(brk, TsDb::kForRead).isOpen() || !FwSections::profileInstance(brk, instance))
        return -5001;
    bool flipped = false;
    // The question comes before the facing test because it sets the mDirection that test reads. A
    // cancel is reported as -5002, the same as nothing picked, so the caller can treat both as the
    // user backing out.
    if (chooseDirection(brk, flipped) != 5100)
        return mDirectionCancelled ? -5002 : -5001;
    if (std::fabs(mDirection.dotProduct(mPlaneNormal)) < 1 - 1e-6)
        return -5001;
    mInstance = instance;
    // The view looks square at the break line from the side the breakout opens to.
    return FwSections::addOrientation(brk.database(), new TsFwBaseViewOr(brk, mDirection), orientation) ? 5100
                                                                                                    : -5001;
}
