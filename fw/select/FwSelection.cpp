/*
 * Turns raw toolkit picks into selections of a part, feature or sketch item, each tied to the part
 * instance it was picked through. verifyCB resolves the picked object and applies the active-part,
 * profile and duplicate filters, counting each refusal on the set. When features are wanted from a
 * part, pickFaces and pickFacesFromEdge have the set look them up, and addFeatSelsToSelSet adds
 * one new selection per feature found. Highlighting and comparison then work on the stored feature
 * and instance, falling back to the base class without them.
 */
#include "select/FwSelection.h"

#include "select/FwSelectionSet.h"

#include "app/TsFwAppl.h"
#include "app/TsFwDocInfo.h"
#include "feature/FwSketchItemPick.h"
#include "feature/TsFwFeature.h"
#include "feature/TsFwFeatureDisplay.h"
#include "part/TsFwPart.h"
#include "select/FwHighlight.h"
#include "select/FwTopologyPick.h"

#include <gkr/entity_list.h>
#include <tsdb/entities/TsDbSubentId.h>
#include <tsme/TsMeDoc.h>
#include <tsme/TsMeService.h>
#include <vmekcom/FwCustomFilters.h>
#include <vmekcom/FwEntityTypes.h>

#include <algorithm>
#include <cmath>

namespace {

TsFwPartInstance activeInstance() { return FwSelect::activePartInstance(); }

// An instance of the part reached through the path (picked object first,
// then its block references innermost first): the part stands in the path's
// first place.
TsFwPartInstance instanceOf(const TsDbObjectId& part, std::vector<TsDbObjectId> path)
{
    // The path is taken by value because its first place is overwritten: {display, r1, r2} for
    // part P becomes {P, r1, r2}. A path of one object has no block references, so the instance is
    // built from the part alone. A null part gives an empty instance.
    if (part.isNull())
        return TsFwPartInstance();
    if (path.size() <= 1)
        return TsFwPartInstance(DbRef<TsFwPart>(part));
    path.front() = part;
    return TsFwPartInstance(DbRef<TsFwPart>(part), path);
}

std::string featureName(const DbRef<TsFwFeature>& feature)
{
    const TsFwFeature* f = TsFwFeature::cast(tsmePeekObject(feature.id()));
    return f != nullptr ? f->name() : std::string();
}

bool isWorkFeatureType(int type)
{
    return type == FW_WORK_PLANE || type == FW_WORK_AXIS || type == FW_WORK_POINT || type == FW_DATUM_POINT;
}

bool isSketchGeometryType(int type)
{
    return type == FW_SKETCH_LINE || type == FW_SKETCH_ARC || type == FW_SKETCH_CIRCLE || type == FW_SKETCH_SPLINE ||
           type == FW_SKETCH_ELLIPSE;
}

} // namespace

// The cast to CI_Selection* comes before the conversion to void*, since a void* can only be turned
// back into the pointer type it was made from.
void* FwSelection::make(TsDbEntity*) { return static_cast<CI_Selection*>(new FwSelection); }

int FwSelection::partInstance(TsFwPartInstance& out) const
{
    // Visibility is ignored, so a hidden instance still counts. out stays untouched when the
    // instance is not valid.
    if (mInstance.isValidIgnoreVisibility() == 0)
        return 0;
    out = mInstance;
    return 1;
}

int FwSelection::feature(DbRef<TsFwFeature>& out) const
{
    out = mFeature;
    return mFeature.isNull() ? 0 : 1;
}

// An empty instance does not pass, even when there is no active part and the two compare equal. A
// null set only skips the counting.
int FwSelection::isOnActivePart(const TsFwPartInstance& instance, ComSelectionSet* set)
{
    if (instance == activeInstance() && !instance.part().isNull())
        return 1;
    if (set != nullptr)
        set->countFiltered(ComSelectionSet::kNotOnActivePart);
    return 0;
}

// Returns 1 when the feature may be added. Features are compared by id alone, so the same feature
// picked through another instance is still a duplicate. A null feature passes, and selection mode
// 2 turns the test off.
int FwSelection::passesDuplicateFeatureFilter(const CI_SelectionSet* set, const DbRef<TsFwFeature>& feature)
{
    if (set == nullptr)
        return 0;
    if (feature.isNull() || set->selectionMode() == 2)
        return 1;
    for (const auto& held : set->currentSelections()) {
        const auto* fw = dynamic_cast<const FwSelection*>(held.get());
        if (fw != nullptr && !fw->mFeature.isNull() && fw->mFeature.id() == feature.id())
            return 0;
    }
    return 1;
}

// Sets keep and returns the same value. The base check runs first; then the entity type decides
// how the feature and instance are found, and the filters run on that result. mInstance and
// mFeature are written only after the active-part and profile tests have passed.
int FwSelection::verifyCB(CI_SelectionSet* set, int& keep)
{
    keep = 0;
    auto* comSet = dynamic_cast<ComSelectionSet*>(set);
    if (comSet == nullptr)
        return 0;
    auto* fwSet = dynamic_cast<FwSelectionSet*>(set);
    if (ComSelection::verifyCB(set, keep) == 0)
        return 0;
    // No filter entry matched this object: it is kept only if the set filters nothing at all.
    if (entityType == 0 || !hasFilter) {
        if (set->allowTypes().bits() == CI_NO_FILTERING.bits())
            return keep = 1;
        if (fwSet != nullptr)
            fwSet->countNotOfType();
        return keep = 0;
    }
    int result = 1;
    tooltip.clear();
    // A selection that already carries its feature, as those built by addFeatSelsToSelSet do,
    // needs only its tooltip; resolving and the duplicate test are skipped.
    if (!mFeature.isNull()) {
        tooltip = featureName(mFeature);
    } else {
        const bool activeOnly = customFilter.negative.has(CI_Bitfield(FW_ALL_PARTS));
        // The picked object first, then its block references innermost first.
        std::vector<TsDbObjectId> path{subEntity.isNull() ? entity : subEntity};
        // containers runs from the outermost reference in, so it is appended reversed.
        path.insert(path.end(), containers.rbegin(), containers.rend());
        bool resolved = false;
        DbRef<TsFwFeature> found;
        TsFwPartInstance instance;
        if (entityType == FW_FORMWELL_PART) {
            instance = instanceOf(path.front(), path);
            resolved = true;
        } else if (isWorkFeatureType(entityType) || entityType == FW_3DPATH_FEAT) {
            // The picked object is only the display of a work feature; the feature behind it
            // supplies the part that takes the path's first place.
            const auto* display = TsFwFeatureDisplay::cast(tsmePeekObject(path.front()));
            const TsFwFeature* f =
                display != nullptr ? TsFwFeature::cast(tsmePeekObject(display->feature().id())) : nullptr;
            if (f != nullptr) {
                found = DbRef<TsFwFeature>(display->feature().id());
                instance = instanceOf(f->partId(), path);
                resolved = true;
            }
        } else if (isSketchGeometryType(entityType)) {
            const bool sketchWanted = customFilter.positive.has(CI_Bitfield(FW_SKETCHS));
            const FwSketchItemPick::ProfilePick pick = FwSketchItemPick::profilePick();
            // The profile is looked up only if the active part or sketches are asked for.
            // Otherwise sketch geometry is kept as plain geometry, with neither instance nor
            // feature.
            if (activeOnly || sketchWanted) {
                TsFwPickList picks;
                convCISel2TsFwPickList(*this, picks);
                DbRef__TsFwFeature profile;
                // An uninstalled profile lookup is treated like geometry outside a profile.
                if (pick == nullptr || pick(picks, TsDbObjectId(), profile) != Fw::eOk || profile.isNull()) {
                    comSet->countFiltered(ComSelectionSet::kNotInProfile);
                    return keep = 0;
                }
                const TsFwFeature* f = TsFwFeature::cast(tsmePeekObject(profile.id()));
                // When sketches are wanted, the feature owning the profile must share at least one
                // bit with the positive filter.
                if (sketchWanted && (f == nullptr || (f->customFilter() & customFilter.positive.bits()) == 0)) {
                    comSet->countFiltered(ComSelectionSet::kFailedFeatureFilter);
                    return keep = 0;
                }
                // Geometry picked directly, without block references, is taken to be on the active
                // part; otherwise the profile's part is placed in the path.
                instance =
                    path.size() == 1 ? activeInstance() : instanceOf(f != nullptr ? f->partId() : TsDbObjectId(), path);
                // The profile becomes the selected feature only when sketches are wanted;
                // otherwise it has served just to find the instance.
                if (sketchWanted)
                    found = DbRef<TsFwFeature>(profile.id());
                resolved = true;
            }
        }
        if (resolved) {
            if (activeOnly && isOnActivePart(instance, comSet) == 0)
                return keep = 0;
            mInstance = instance;
            if (!found.isNull())
                mFeature = found;
        }
        if (!mFeature.isNull()) {
            // Runs after mFeature is stored, so a refused duplicate still holds its feature, but
            // its tooltip stays empty.
            if (passesDuplicateFeatureFilter(set, mFeature) != 0) {
                tooltip = featureName(mFeature);
            } else {
                comSet->countFiltered(ComSelectionSet::kDuplicateFeature);
                result = 0;
            }
        }
    }
    // An accepted real pick makes the hover data obsolete; a dynamic one must leave it alone.
    if (result == 1 && !dynamic && fwSet != nullptr)
        fwSet->clearDynamicSelData();
    keep = result;
    return result;
}

void FwSelection::highlightCB(int on, CI_SelectionSet* set)
{
    TsFwFeature* f = nullptr;
    // The feature draws itself only if it can be opened and its instance is valid; in all other
    // cases the base highlights the picked entity.
    if (!mFeature.isNull() && mInstance.isValidIgnoreVisibility() != 0) {
        DbRef<TsFwFeature> open(mFeature.id(), TsDb::kForRead);
        if (open.isOpen() && (f = TsFwFeature::cast(open.get())) != nullptr) {
            TsFwPartInstance instance = mInstance;
            if (on != 0)
                f->highlight(instance);
            else
                f->unhighlight(instance);
            return;
        }
    }
    ComSelection::highlightCB(on, set);
}

// Without a live feature on either side the base comparison decides; with one on just one side the
// two differ. With both, feature id, instance and array instance must all match, so two members of
// one array are different selections.
int FwSelection::isEqual(const CI_Selection* other) const
{
    if (other == nullptr)
        return 0;
    const auto* fw = dynamic_cast<const FwSelection*>(other);
    if (fw == nullptr)
        return CI_Selection::isEqual(other);
    const bool a = mFeature.isNull() || TsFwFeature::cast(tsmePeekObject(mFeature.id())) == nullptr;
    const bool b = fw->mFeature.isNull() || TsFwFeature::cast(tsmePeekObject(fw->mFeature.id())) == nullptr;
    if (a || b || mFeature.id() != fw->mFeature.id() || mInstance != fw->mInstance)
        return a && b ? CI_Selection::isEqual(other) : 0;
    return mFeatureId.arrayInstance() == fw->mFeatureId.arrayInstance() ? 1 : 0;
}

// Returning 1 with no paths means the pick has been dealt with here, whether or not a feature was
// added; 0 leaves it as a face pick.
int FwSelection::pickFaces(CI_SelectionSet* set, const double point[3], std::vector<TsDbFullSubentPath>& paths)
{
    paths.clear();
    if (!hasFilter)
        return 1;
    if (entityType != FW_FORMWELL_PART)
        return CI_Selection::pickFaces(set, point, paths);
    auto* fwSet = dynamic_cast<FwSelectionSet*>(set);
    if (fwSet == nullptr || !customFilter.positive.has(CI_Bitfield(FW_FEATURES)))
        return 0; // a plain face pick: the selection itself stands for the part
    const int activeOnly = customFilter.negative.has(CI_Bitfield(FW_ALL_PARTS)) ? 1 : 0;
    // No dynamic feature picks over every part: the ray tests would run for
    // each cursor move.
    if (dynamic && activeOnly == 0)
        return 1;
    const TsGePoint3d at(point[0], point[1], point[2]);
    DbRef<TsFwFeature> failed;
    FwSelPacket packet;
    const Fw::Status st = fwSet->getFeaturesFromFacePick(at, activeOnly, dynamic ? 0 : 1, failed, packet);
    // Stored before the selections are made, because each is copied from this one and takes over
    // its pick point.
    for (int i = 0; i < 3; ++i)
        pickPoint[i] = point[i];
    addFeatSelsToSelSet(st, fwSet, failed, packet);
    return 1;
}

// Edge counterpart of pickFaces. The picked part instance and its marker go to the set in matching
// places of two lists.
int FwSelection::pickFacesFromEdge(CI_SelectionSet* set, std::vector<TsDbFullSubentPath>& paths)
{
    paths.clear();
    auto* fwSet = dynamic_cast<FwSelectionSet*>(set);
    if (fwSet == nullptr || !hasFilter || entityType != FW_FORMWELL_PART ||
        !customFilter.positive.has(CI_Bitfield(FW_FEATURES)))
        return CI_Selection::pickFacesFromEdge(set, paths);
    const int activeOnly = customFilter.negative.has(CI_Bitfield(FW_ALL_PARTS)) ? 1 : 0;
    std::vector<TsDbObjectId> path{subEntity.isNull() ? entity : subEntity};
    path.insert(path.end(), containers.rbegin(), containers.rend());
    const TsFwPartInstance instance = instanceOf(path.front(), path);
    std::vector<TsFwPartInstance> instances;
    std::vector<int> markers;
    // With only the active part allowed, isOnActivePart counts the refusal and both lists stay
    // empty, which ends the pick below without a second count.
    if (activeOnly == 0 || isOnActivePart(instance, fwSet) != 0) {
        instances.push_back(instance);
        markers.push_back(marker);
    }
    DbRef<TsFwFeature> failed;
    FwSelPacket packet;
    const TsGePoint3d at(pickPoint[0], pickPoint[1], pickPoint[2]);
    Fw::Status st = FwSelectionSet::kNoFeature;
    if (!instances.empty())
        st = fwSet->getFeaturesFromEdgePick(instances, markers, at, activeOnly, dynamic ? 0 : 1, failed, packet);
    else if (activeOnly != 0)
        return 1; // counted as a pick off the active part
    addFeatSelsToSelSet(st, fwSet, failed, packet);
    return 1;
}

// Each failure status goes to its own counter or callback and adds nothing. On success the
// packet's lists run in parallel: index i gives the feature, its instance, id and marker.
void FwSelection::addFeatSelsToSelSet(int status, FwSelectionSet* set, const DbRef<TsFwFeature>& feature,
                                      const FwSelPacket& packet)
{
    if (set == nullptr)
        return;
    if (status == FwSelectionSet::kFilteredOut) {
        set->failedFeatureFilterCB(feature);
        return;
    }
    if (status == FwSelectionSet::kDuplicate) {
        set->countFiltered(ComSelectionSet::kDuplicateFeature);
        return;
    }
    if (status != 0) {
        set->countFeatureNotFound();
        return;
    }
    const bool excludeBase = customFilter.negative.has(CI_Bitfield(FW_BASE_FEAT));
    const bool baseOnly = customFilter.positive.has(CI_Bitfield(FW_BASE_FEAT));
    for (int i = 0; i < packet.length(); ++i) {
        const auto at = static_cast<std::size_t>(i);
        const DbRef<TsFwFeature>& f = packet.features[at];
        const TsFwPartInstance& instance = packet.instances[at];
        DbRef<TsFwPart> part(instance.part().id(), TsDb::kForRead);
        if (part.isOpen()) {
            // The base feature is the part's first volume feature. If that has index 2, a feature
            // at index 2 is refused when base features are excluded, and any other when only the
            // base is wanted. If the part cannot be opened, this test is passed over.
            const bool isBase = part->featureIndex(f.id()) == part->firstVolumeFeatureIndex();
            if ((excludeBase && isBase) || (baseOnly && !isBase)) {
                set->countInvalidBaseFeature();
                continue;
            }
        }
        // Copying this selection carries over the pick data and filter; only what the feature
        // determines is replaced.
        auto* made = new FwSelection(*this);
        made->mFeature = f;
        made->mInstance = instance;
        made->mFeatureId = packet.featureIds[at];
        made->mMarker = packet.markers[at];
        // idArray lists the part first and the outermost reference last. For {P, r1, r2}, entity
        // becomes r2, subEntity P and containers {r2, r1}, from which verifyCB can rebuild the
        // path {P, r1, r2}. With an empty array, the part is both entity and subEntity.
        made->entity = instance.idArray().empty() ? instance.part().id() : instance.idArray().back();
        made->subEntity = instance.part().id();
        made->containers.assign(instance.idArray().rbegin(), instance.idArray().rend());
        if (!made->containers.empty())
            made->containers.pop_back(); // the part itself is the hit, not a container
        made->tooltip = featureName(f);
        // The set takes ownership only when it accepts the selection; a refused one is freed here.
        if (!set->addSelection(made, dynamic ? 1 : 0))
            delete made;
    }
}
