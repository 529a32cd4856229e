/*
 * Converts a toolkit selection into a one-record pick list and keeps the per-prompt state of a
 * selection set for part features. Entering the field empties the pick caches, then widens the
 * part type's filter to faces and stores the resulting bits, which passesFeatureFilter later tests
 * features against. Refused picks are tallied beside the base's statistics until resetFilterStats
 * zeroes the tallies, and getFilterMessages turns them into text.
 */
#include "select/FwSelectionSet.h"

#include "select/FwTopologyPick.h"

#include "app/TsFwAppl.h"
#include "feature/TsFwFeature.h"

#include <vmekcom/FwEntityTypes.h>

void convCISel2TsFwPickList(const CI_Selection& selection, TsFwPickList& picks)
{
    TsFwPickInfo record;
    record.entity = selection.entity;
    // A hit on the picked entity itself counts as no sub-entity, and its path stays empty.
    // Otherwise the path starts at the hit and takes the containers in reverse of their stored
    // order.
    record.subEntity = selection.subEntity == selection.entity ? TsDbObjectId() : selection.subEntity;
    if (!record.subEntity.isNull()) {
        record.path.push_back(selection.subEntity);
        record.path.insert(record.path.end(), selection.containers.rbegin(), selection.containers.rend());
    }
    record.marker = selection.marker;
    record.point = TsGePoint3d(selection.pickPoint[0], selection.pickPoint[1], selection.pickPoint[2]);
    picks = TsFwPickList();
    picks.pickPoint = record.point;
    picks.pickRay = TsGeVector3d(selection.pickVector[0], selection.pickVector[1], selection.pickVector[2]);
    // The point and ray are already set by now, so a pick refused here still carries them, with an
    // empty record list.
    if (!record.entity.isNull() && !isMarkerlessPartPick(record))
        picks.records.push_back(record);
}

FwSelectionSet::~FwSelectionSet() { clearDynamicSelData(); }

CI_Selection* FwSelectionSet::newSelection(const EntityType*) { return new FwSelection; }

int FwSelectionSet::enterFieldCB()
{
    prePromptInitialization();
    return 1;
}

void FwSelectionSet::prePromptInitialization()
{
    clearDynamicSelData();
    initPartSelCustomFilters();
}

void FwSelectionSet::initPartSelCustomFilters()
{
    if ((allowTypes().bits() & static_cast<unsigned>(FW_FORMWELL_PART)) == 0)
        return;
    const CI_CustomFilter* found = entityFilter(FW_FORMWELL_PART);
    if (found == nullptr || (found->positive.bits() & static_cast<unsigned>(FW_FEATURES)) == 0)
        return;
    CI_CustomFilter filter = *found;
    // The found filter is const, so a copy is changed and takes effect only through
    // setEntityFilter. Setting the face bit again on a later prompt changes nothing.
    filter.positive = filter.positive | CI_FACE_SUBENT;
    mFeatureFilter = filter.positive;
    mExcluded = filter.negative;
    setEntityFilter(FW_FORMWELL_PART, filter);
}

void FwSelectionSet::clearDynamicSelData()
{
    mPacket.clear();
    mMarkers.clear();
    mFaces.clear();
}

void FwSelectionSet::resetFilterStats()
{
    ComSelectionSet::resetFilterStats();
    mFeaturesNotFound = 0;
    mInvalidBase = 0;
    mInvalidHoleTerm = 0;
}

namespace {
// The first text of the pair for one (or for a single pick), the second with
// the count for several; nothing for none.
void addCounted(std::vector<std::string>& messages, int n, int single, unsigned one, unsigned several)
{
    if (n <= 0)
        return;
    // With n = 3 the plural text is filled with "3", but a non-zero single gives the singular text
    // whatever the count.
    if (n == 1 || single != 0)
        messages.push_back(TsFwAppl::getMessage(one));
    else
        messages.push_back(TsFwAppl::fillMessage(TsFwAppl::getMessage(several), {std::to_string(n)}));
}

} // namespace

void FwSelectionSet::getFilterMessages(std::vector<std::string>& messages, int single)
{
    ComSelectionSet::getFilterMessages(messages, single);
    addCounted(messages, mInvalidHoleTerm, single, 1107, 1108);
    addCounted(messages, mInvalidBase, single, 1105, 1106);
    addCounted(messages, mFeaturesNotFound, single, 1103, 1104);
}

void FwSelectionSet::failedFeatureFilterCB(const DbRef<TsFwFeature>&) { countFiltered(kFailedFeatureFilter); }

DbRef<TsFwFeature> FwSelectionSet::getFeatureFromId(const TsFwFeatureId& id)
{
    return DbRef<TsFwFeature>(id.ownerFeature().id());
}

int FwSelectionSet::passesFeatureFilter(const DbRef<TsFwFeature>& feature) const
{
    const TsFwFeature* f = TsFwFeature::cast(tsmePeekObject(feature.id()));
    // An id that leads to no feature is refused before any bits are compared, even when the set
    // takes every kind.
    if (f == nullptr)
        return 0;
    // FW_FEATURES stands for every kind; a set may also name kinds by their bits.
    if (mFeatureFilter.has(CI_Bitfield(FW_FEATURES)))
        return 1;
    return (f->customFilter() & mFeatureFilter.bits()) != 0 ? 1 : 0;
}
