/*
 * Obtains a feature for a command in one of two ways: from object ids left in the command data, or
 * from a picker object that resolves what the user selects. pickSketchedFeat tries the command
 * data first and falls back to the primitive-feature picker. The two plain functions share the
 * owner-feature picker and differ only in whether it is given a pick list or prompts for one. The
 * feature and instance outputs are written only once a pick has succeeded.
 */
#include "select/FwSketchedFeatPick.h"

#include "feature/TsFwParentFeatureId.h"
#include "feature/TsFwParentFeatureIdList.h"
#include "feature/TsFwPickOwnerFeature.h"
#include "feature/TsFwPickPrimitiveFeature.h"

#include "select/FwTopologyPick.h"

#include <tsme/CommandData.h>

namespace {
constexpr const char* kBrowserAction = "KVBROWSERACTION";
} // namespace

::Fw::Status Klvx::Fw::pickSketchedFeat(const char* prompt, const TsRxClassTsMePtrArray& include,
                                        const TsRxClassTsMePtrArray& exclude, TsFwFeatureId& id,
                                        DbRef<TsFwFeature>& feature, TsFwPartInstance& instance)
{
    CommandData& data = CommandData::cmdData();
    const std::vector<CommandData::Item> given = data.items(kBrowserAction, CommandData::kObjectId);
    // The items were copied out just before, so they outlive the clearing. It happens even when
    // the first id turns out null, so a choice serves one call at most and cannot answer a later
    // command.
    data.clear(kBrowserAction);
    if (!given.empty() && !given.front().id.isNull()) {
        feature = DbRef<TsFwFeature>(given.front().id);
        TsFwParentFeatureIdList parents;
        // Item 0 is the feature itself, so the parents start at 1: items F, A, B give the feature
        // F with the parents A and B, in that order.
        for (std::size_t i = 1; i < given.size(); ++i)
            parents.push(TsFwParentFeatureId(DbRef__TsFwFeature(given[i].id)));
        id = TsFwFeatureId(parents, DbRef__TsFwFeature(feature.id()), -1);
        instance = FwSelect::activePartInstance();
        return ::Fw::eOk;
    }
    TsFwPickPrimitiveFeature picker(1, 1, 1, &include, &exclude, nullptr, nullptr);
    const ::Fw::Status s = picker.pickFeature(prompt);
    // Cancelling or any other failure leaves here with the picker's status, before id, feature or
    // instance is touched.
    if (s != ::Fw::eOk)
        return s;
    id = picker.pickedFeature();
    feature = DbRef<TsFwFeature>(TsFwPickPrimitiveFeature::primitiveFeature(id).id());
    instance = picker.partInstance();
    return ::Fw::eOk;
}

namespace {
// The owner picker's outcome into the caller's outputs, on success only.
Fw::Status ownerFeatureOutcome(Fw::Status s, const TsFwPickOwnerFeature& picker, DbRef<TsFwFeature>& feature,
                               TsFwPartInstance& instance)
{
    if (s != Fw::eOk)
        return s;
    feature = DbRef<TsFwFeature>(picker.pickedFeature().id());
    instance = picker.partInstance();
    return Fw::eOk;
}
} // namespace

Fw::Status getFeatureFromPick(const TsFwPickList& picks, DbRef<TsFwFeature>& feature, TsFwPartInstance& instance,
                              FACE** face, TsGePoint3d* point, int workFeatures, int sketches,
                              TsRxClassTsMePtrArray* include, TsRxClassTsMePtrArray* exclude, int activeOnly)
{
    // The face and point pointers go straight to the picker, which fills them itself;
    // ownerFeatureOutcome passes on only the feature and the instance.
    TsFwPickOwnerFeature picker(workFeatures, sketches, activeOnly, include, exclude, face, point);
    return ownerFeatureOutcome(picker.getFeatureFromPick(picks), picker, feature, instance);
}

Fw::Status pickFeature(DbRef<TsFwFeature>& feature, TsFwPartInstance& instance, const char* prompt, FACE** face,
                       TsGePoint3d* point, int workFeatures, int sketches, TsRxClassTsMePtrArray* include,
                       TsRxClassTsMePtrArray* exclude, int activeOnly)
{
    TsFwPickOwnerFeature picker(workFeatures, sketches, activeOnly, include, exclude, face, point);
    return ownerFeatureOutcome(picker.pickFeature(prompt), picker, feature, instance);
}
