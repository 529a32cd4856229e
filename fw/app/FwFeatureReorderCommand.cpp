/*
 * Moves a feature to the place of another, with both taken from the command data or picked by the
 * user. A ReorderSelection turns a pick into its owner feature and asks FwReorder::verifyFeature,
 * which stores the id of an accepted one in the document's static data. The destination is judged
 * against the stored feature to move, so field 0 has to be filled before field 1. The command then
 * reads both ids back and passes them to bOnFeatureReorder.
 */
#include "app/FwFeatureReorderCommand.h"

#include "app/FwCommandBracket.h"
#include "app/FwResources.h"
#include "app/TsFwDocInfo.h"
#include "feature/FwFeatureReorder.h"
#include "feature/TsFwPickOwnerFeature.h"
#include "params/TsFwDefServices.h"
#include "part/TsFwStaticData.h"

#include <tsme/CommandData.h>
#include <tsme/TsMeService.h>
#include <vmekcom/FwEntityTypes.h>

namespace {

constexpr const char* kCommand = "KVREORDFEAT";

TsFwStaticData* staticData()
{
    TsFwDocInfo* info = TsFwDocInfo::getDocInfo(TsMeService::currentDoc());
    return info != nullptr ? &info->staticData() : nullptr;
}

// The feature a selection names: the owner feature of the face or work feature picked.
DbRef<TsFwFeature> featureOf(const CI_Selection& selection)
{
    TsFwPickList picks;
    convCISel2TsFwPickList(selection, picks);
    TsFwPickOwnerFeature picker(1, 0, 1);
    picker.setOutputMessages(0);
    // The picker's own messages are off; a failed pick becomes a null feature, which verifyFeature
    // refuses with message 1002.
    if (picker.getFeatureFromPick(picks) != Fw::eOk)
        return DbRef<TsFwFeature>();
    return picker.pickedFeature();
}

class ReorderSelection : public CI_Selection {
public:
    // Copies as the derived type, so a copied pick still runs verifyCB below.
    CI_Selection* copy() const override { return new ReorderSelection(*this); }
    int verifyCB(CI_SelectionSet* set, int& keep) override
    {
        auto* field = dynamic_cast<TsFwReorderSelectionSet*>(set);
        keep = field != nullptr ? FwReorder::verifyFeature(*field, *this, featureOf(*this)) : 0;
        return keep;
    }
};

} // namespace

int FwReorder::verifyFeature(TsFwReorderSelectionSet& field, CI_Selection&, const DbRef<TsFwFeature>& feature)
{
    TsFwStaticData* data = staticData();
    if (data == nullptr)
        return 0;
    bool ok = !feature.isNull();
    if (ok && field.index() == 0) {
        data->setFeatToReorder(feature.id());
    } else if (ok) {
        const DbRef<TsFwFeature> moved(data->featToReorder());
        // The tests run left to right, so picking the moved feature itself is refused before
        // bIsReorderPossible is asked. Only an exact 1 from it counts as possible.
        ok = !moved.isNull() && feature.id() != moved.id() && bIsReorderPossible(moved, feature) == 1;
        if (ok)
            data->setFeatDestination(feature.id());
    }
    if (!ok)
        field.addFilterMessage(fwResourceText(1002));
    return ok ? 1 : 0;
}

TsFwReorderSelectionSet::TsFwReorderSelectionSet(int index, const char* prompt, const char* name)
    : FwSelectionSet(prompt, name, 1, 1, CI_Bitfield(FW_FORMWELL_PART | FW_DATUM_FEAT), 2, 0), mIndex(index)
{
    addCustomFilter(FW_FORMWELL_PART, {CI_Bitfield(FW_FEATURES) | CI_FACE_SUBENT,
                                       CI_Bitfield(FW_ALL_PARTS) | CI_Bitfield(FW_BASE_FEAT), CI_BLOCKED_ENT});
    addCustomFilter(FW_DATUM_FEAT, {CI_Bitfield(), CI_Bitfield(FW_ALL_PARTS), CI_BLOCKED_ENT});
    activateDynFeatSelection(1);
}

int TsFwReorderSelectionSet::goingToNextCB()
{
    if (mIndex != 0)
        return 1;
    TsFwStaticData* data = staticData();
    if (data == nullptr)
        return 0;
    // The list restarts with the feature to move alone, so a second pass through this field does
    // not pile up nodes of an earlier choice.
    data->descendantNodes().clear();
    data->descendantNodes().push_back(data->featToReorder());
    TsMeDGrNodeTsMeDbRefArray start, ancestors;
    start.append(data->featToReorder());
    if (findReorderAncestors(start, ancestors) != TsMe::eOk)
        return 0;
    // Replaced only once the search has succeeded; the ids keep the order in which
    // findReorderAncestors gave them.
    data->ancestralNodesFIFO().clear();
    for (int i = 0; i < ancestors.length(); ++i)
        data->ancestralNodesFIFO().push_back(ancestors[i].id());
    return 1;
}

void TsFwReorderSelectionSet::resetFilterStats()
{
    FwSelectionSet::resetFilterStats();
    mExtraMessages.clear();
}

void TsFwReorderSelectionSet::getFilterMessages(std::vector<std::string>& messages, int single)
{
    FwSelectionSet::getFilterMessages(messages, single);
    messages.insert(messages.end(), mExtraMessages.begin(), mExtraMessages.end());
}

CI_Selection* TsFwReorderSelectionSet::newSelection(const EntityType*) { return new ReorderSelection; }

void onFeatureReorder()
{
    // After a successful begin, each way out must call abort or end.
    if (!FwCommandBracket::begin())
        return;
    TsFwStaticData* data = staticData();
    if (data == nullptr) {
        FwCommandBracket::abort();
        return;
    }
    CommandData& store = CommandData::cmdData();
    const std::vector<CommandData::Item> given = store.items(kCommand, CommandData::kObjectId);
    // Two ids, the feature to move first, take the place of the prompts and skip verifyFeature.
    // With a single id the user is asked for both features.
    if (given.size() >= 2) {
        data->setFeatToReorder(given[0].id);
        data->setFeatDestination(given[1].id);
        store.clear(kCommand);
    } else {
        // Ids left by an earlier run are wiped, so field 1 refuses every pick until field 0 has
        // stored one.
        data->setFeatToReorder(TsDbObjectId());
        data->setFeatDestination(TsDbObjectId());
        const std::string movePrompt = fwResourceText(1000);
        const std::string destPrompt = fwResourceText(1001);
        CI_Command command(kCommand, TsFwDefServices);
        TsFwReorderSelectionSet move(0, movePrompt.c_str(), "selReordFeat");
        TsFwReorderSelectionSet destination(1, destPrompt.c_str(), "selDestFeat");
        command.add(&move);
        command.add(&destination);
        const int complete = command.getUserInput();
        // Comes before the test so that the highlighting is taken off on cancel too.
        move.highlightSelections(0);
        if (complete == 0) {
            FwCommandBracket::abort();
            return;
        }
    }
    if (bOnFeatureReorder(DbRef<TsFwFeature>(data->featToReorder()), DbRef<TsFwFeature>(data->featDestination())) !=
        TsMe::eOk) {
        FwCommandBracket::abort();
        return;
    }
    FwCommandBracket::end();
}
