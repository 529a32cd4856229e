/*
 * Keeps the list of features to pattern and the one set of schedule traits that places their
 * instances, and turns the two into preview images or hands them to the pattern feature. Additions
 * go through one validity check, which keeps the list free of duplicates and of features that a
 * listed pattern already includes. Changing the schedule type builds new traits out of the current
 * ones, so current traits must exist first. Every replacement of the schedule traits passes
 * through one setter that deletes the old object and binds the new one to this description.
 * Applying needs an existing pattern feature, which is opened for write.
 */
#include "feature/pattern/TsFwPatternTraits.h"

#include "feature/pattern/TsFwPatternFeat.h"
#include "feature/pattern/TsFwPolarInstSched.h"
#include "feature/pattern/TsFwPolarInstSchedTraits.h"
#include "feature/pattern/TsFwRectangularInstSched.h"
#include "feature/pattern/TsFwRectangularInstSchedTraits.h"
#include "feature/TsImPattnFeature.h"

#include <tsme/TsMeWriteAccess.h>

#include <new>

FW_DEFINE_CONSTRUCTIBLE(TsFwPatternTraits, TsFwFeatureTraits)

namespace {
bool listed(const TsFwConstructionFeatTsMeDbRefArray& list, const TsDbObjectId& id)
{
    for (int i = 0; i < list.length(); ++i)
        if (list[i].id() == id)
            return true;
    return false;
}

// A pattern exactly (not a kind derived from it) and the features it includes,
// nested patterns flattened.
bool includedFeatures(const TsDbObjectId& id, TsFwConstructionFeatTsMeDbRefArray& out)
{
    DbRef<TsFwPatternFeat> pattern(id, TsDb::kForRead);
    if (!pattern.isOpen() || pattern->isA() != TsFwPatternFeat::desc())
        return false;
    pattern->getInstancedFeatures(out, true);
    return true;
}
} // namespace

// If the nothrow allocation fails, the schedule pointer stays null, the same state as with
// noDefaultSchedule true. Methods that need a schedule test for null and return an error.
TsFwPatternTraits::TsFwPatternTraits(const DbRef__TsFwPart& part, int mode, bool noDefaultSchedule)
    : TsFwFeatureTraits(part, mode)
{
    if (!noDefaultSchedule)
        mpScheduleTraits = new (std::nothrow) TsFwRectangularInstSchedTraits(this);
}

TsFwPatternTraits::~TsFwPatternTraits() { delete mpScheduleTraits; }

bool TsFwPatternTraits::isValidFeature(const DbRef<TsFwConstructionFeat>& feature) const
{
    Fw::Status st = Fw::eOk;
    {
        // The read open ends with this block, before the listed patterns are opened below.
        DbRef<TsFwFeature> f(feature.id(), TsDb::kForRead);
        if (!f.isOpen() || !TsFwPatternFeat::isFeaturePatternable(f.get(), st))
            return false;
    }
    if (listed(mFeatures, feature.id()))
        return false;
    // The direct listing was ruled out above, so this looks one level further. If pattern P is
    // listed and includes hole H, adding H is refused, since P already brings it.
    for (int i = 0; i < mFeatures.length(); ++i) {
        TsFwConstructionFeatTsMeDbRefArray included;
        if (includedFeatures(mFeatures[i].id(), included) && listed(included, feature.id()))
            return false;
    }
    return true;
}

Fw::Status TsFwPatternTraits::addFeature(const DbRef<TsFwConstructionFeat>& feature)
{
    if (!isValidFeature(feature))
        return Fw::eGenericError;
    setTraitsIsDirty(true);
    mFeatures.append(feature.id());
    TsFwConstructionFeatTsMeDbRefArray included;
    // With H1, H2 and X listed, adding a pattern that includes H1 and H2 leaves X and the pattern.
    // For a feature that is not exactly a pattern, nothing is removed.
    if (includedFeatures(feature.id(), included))
        for (int i = 0; i < included.length(); ++i)
            for (int j = mFeatures.length() - 1; j >= 0; --j)
                if (mFeatures[j].id() == included[i].id())
                    mFeatures.removeAt(j);
    return Fw::eOk;
}

Fw::Status TsFwPatternTraits::removeFeature(const DbRef<TsFwConstructionFeat>& feature)
{
    for (int i = 0; i < mFeatures.length(); ++i)
        if (mFeatures[i].id() == feature.id()) {
            // The dirty flag is set only when an entry really goes; a feature that is not listed
            // leaves the traits untouched and gives an error.
            mFeatures.removeAt(i);
            setTraitsIsDirty(true);
            return Fw::eOk;
        }
    return Fw::eGenericError;
}

Fw::Status TsFwPatternTraits::removeFeatures()
{
    setTraitsIsDirty(true);
    mFeatures.removeAll();
    return Fw::eOk;
}

bool TsFwPatternTraits::isValidForRemoval(const DbRef<TsFwConstructionFeat>& feature) const
{
    return listed(mFeatures, feature.id());
}

Fw::Status TsFwPatternTraits::getFeatures(TsFwConstructionFeatTsMeDbRefArray& out) const
{
    out = mFeatures;
    return mFeatures.length() == 0 ? Fw::eGenericError : Fw::eOk;
}

void TsFwPatternTraits::setScheduleTraits(TsFwInstanceScheduleTraits* traits)
{
    // Passing the pointer already held must not delete it, because it is stored and rebound just
    // below.
    if (traits != mpScheduleTraits)
        delete mpScheduleTraits;
    mpScheduleTraits = traits;
    if (traits != nullptr)
        traits->setPatternTraits(this);
}

Fw::Status TsFwPatternTraits::setInstanceScheduleType(int type)
{
    if (mpScheduleTraits == nullptr)
        return Fw::eGenericError;
    TsRxClass* wanted = type == kRectangular ? TsFwRectangularInstSched::desc()
                        : type == kPolar     ? TsFwPolarInstSched::desc()
                        : type == kAxial     ? TsFwAxialInstSched::desc()
                                             : nullptr;
    if (wanted == nullptr)
        return Fw::eGenericError;
    // Returns before anything is allocated or marked dirty, so choosing the same type again keeps
    // the current settings.
    if (mpScheduleTraits->featureDesc() == wanted)
        return Fw::eOk;
    TsFwInstanceScheduleTraits* next = nullptr;
    // The new traits are constructed from the current ones, which must stay alive until
    // setScheduleTraits deletes them. A failed allocation therefore leaves the old schedule in
    // place.
    if (type == kRectangular)
        next = new (std::nothrow) TsFwRectangularInstSchedTraits(mpScheduleTraits);
    else if (type == kPolar)
        next = new (std::nothrow) TsFwPolarInstSchedTraits(mpScheduleTraits);
    else
        next = new (std::nothrow) TsFwAxialInstSchedTraits(mpScheduleTraits);
    if (next == nullptr)
        return Fw::eGenericError;
    setTraitsIsDirty(true);
    setScheduleTraits(next);
    return Fw::eOk;
}

Fw::Status TsFwPatternTraits::convertBREPEntities(int flag)
{
    return mpScheduleTraits != nullptr ? mpScheduleTraits->convertBREPEntities(flag) : Fw::eOk;
}

Fw::Status TsFwPatternTraits::makeCopy(TsFwFeatureTraits& target) const
{
    auto* to = dynamic_cast<TsFwPatternTraits*>(&target);
    if (to == nullptr)
        return Fw::eGenericError;
    if (Fw::Status st = TsFwFeatureTraits::makeCopy(target); st != Fw::eOk)
        return st;
    to->mFeatures = mFeatures;
    TsFwInstanceScheduleTraits* clone = nullptr;
    if (mpScheduleTraits != nullptr) {
        // The clone is created through its runtime class, so it has the same kind as the source
        // without naming the kinds here.
        clone = static_cast<TsFwInstanceScheduleTraits*>(mpScheduleTraits->isA()->create());
        if (clone == nullptr)
            return Fw::eGenericError;
        clone->setPatternTraits(to);
        // Until setScheduleTraits takes it, the clone belongs to this method and must be deleted
        // on failure. The target then keeps its former schedule but already has the copied
        // features.
        if (Fw::Status st = mpScheduleTraits->makeCopy(clone); st != Fw::eOk) {
            delete clone;
            return st;
        }
    }
    // A null clone is passed on as well, so a source without a schedule clears the target's.
    to->setScheduleTraits(clone);
    return Fw::eOk;
}

void TsFwPatternTraits::reset()
{
    mFeatures.removeAll();
    // Passing null deletes the owned traits; a new schedule must be set before the type can be
    // changed or images made.
    setScheduleTraits(nullptr);
}

Fw::Status TsFwPatternTraits::apply() const
{
    DbRef__TsFwFeature feature;
    getFeature(feature);
    if (feature.isNull())
        return Fw::eGenericError;
    TsMeWriteAccess access(feature.id());
    auto* pattern = TsFwPatternFeat::cast(access.object());
    if (pattern == nullptr)
        return Fw::eGenericError;
    return pattern->applyTraits(const_cast<TsFwPatternTraits&>(*this), false);
}

Fw::Status TsFwPatternTraits::getDisplay(std::vector<std::unique_ptr<TsImPattnFeature>>& images, bool includeSuppressed,
                                         const TsGeMatrix3d& transform, bool approximate) const
{
    images.clear();
    if (mpScheduleTraits == nullptr)
        return Fw::eGenericError;
    std::vector<std::uint32_t> ids;
    std::vector<TsGeMatrix3d> transforms;
    if (Fw::Status st = mpScheduleTraits->getInstIdsAndTransf(ids, transforms, includeSuppressed); st != Fw::eOk)
        return st;
    TsFwFeatureTsMeDbRefArray shown;
    for (int i = 0; i < mFeatures.length(); ++i) {
        shown.append(mFeatures[i].id());
        const auto* nested = TsFwPatternFeat::cast(tsmePeekObject(mFeatures[i].id()));
        if (nested == nullptr || nested->isA() != TsFwPatternFeat::desc())
            continue;
        TsFwConstructionFeatTsMeDbRefArray included;
        if (nested->getInstancedFeatures(included, true) == Fw::eOk)
            for (int k = 0; k < included.length(); ++k)
                shown.append(included[k].id());
    }
    TsImPattnFeature image(TsFwFeatureTsMeDbRefArray(), 0, mpScheduleTraits, approximate);
    // The prototype is built once, and each instance copies it with its own id. When it cannot be
    // built the call still succeeds, with the list left empty.
    if (!image.setFeatures(shown))
        return Fw::eOk;
    for (std::size_t i = 0; i < ids.size() && i < transforms.size(); ++i) {
        auto instance = std::make_unique<TsImPattnFeature>(image, ids[i]);
        // The instance's own transform acts first and the caller's transform second; swapping the
        // factors would place the images differently.
        instance->transformBy(transform * transforms[i]);
        images.push_back(std::move(instance));
    }
    return Fw::eOk;
}
