/*
 * Supplies a formula evaluator with the data providers of a part or of a dependency id. Objects
 * are reached by id: withObject opens one for read, extensionOf finds the extension of its class,
 * and that extension appends its own providers, so a part needs no knowledge of its features'
 * classes. The evaluator is the state the steps share, and the order of the offers counts: the
 * part looks into it for its features before adding them. The two reactor methods stand apart and
 * keep a count per drawing.
 */
#include "drawing/providers/TsFwPartDataProviderExt.h"
#include "drawing/providers/TsFwPartPropsDataProvider.h"

#include "app/TsFwService.h"
#include "depid/TsFwDepId.h"
#include "feature/TsFwFeature.h"
#include "params/TsFwParamScope.h"
#include "params/TsFwPartDataProvider.h"
#include "part/TsFwPart.h"

#include <tsdb/TsDbObject.h>
#include <tsdb/TsRxClass.h>
#include <tsme/TsMeFormulaEvaluator.h>

namespace FwDataProviders {

const KlvxDataProviderExt* extensionOf(const TsDbObject* object)
{
    return object == nullptr ? nullptr
                             : KlvxDataProviderExt::cast(object->isA()->queryX(KlvxDataProviderExt::desc()));
}

bool withObject(const TsDbObjectId& id, const std::function<void(TsDbObject*)>& work)
{
    TsDbObject* object = nullptr;
    // A null id is turned away before the open is tried, so callers may pass ids without checking
    // them.
    if (id.isNull() || tsdbOpenObject(object, id, TsDb::kForRead) != Tsrn::eOk)
        return false;
    // The pointer is good only during this call, since the object is closed right after it; work
    // must not keep it.
    work(object);
    object->close();
    return true;
}

bool offer(TsMeDataProvider* provider, TsMeFormulaEvaluator& evaluator)
{
    // After a true result the provider is no longer the caller's to delete; after a false one it
    // is already gone. Either way the caller must not use its pointer again.
    if (evaluator.appendProvider(provider))
        return true;
    delete provider;
    return false;
}

} // namespace FwDataProviders

using FwDataProviders::extensionOf;
using FwDataProviders::offer;
using FwDataProviders::withObject;

namespace {


// The object's own extension appends its providers (nothing for a class without one).
void appendThrough(const TsDbObjectId& id, const TsDbObjectId& attached, const std::vector<TsDbObjectId>& path,
                   TsMeFormulaEvaluator& evaluator)
{
    // The result is dropped on purpose: an id that does not open adds no providers and does not
    // stop the caller's loop.
    withObject(id, [&](TsDbObject* o) {
        if (const KlvxDataProviderExt* ext = extensionOf(o))
            ext->appendProviders(o, attached, path, evaluator);
    });
}

} // namespace

void TsFwPartDataProviderExt::appendProviders(TsDbObject* object, const TsDbObjectId& attached,
                                              const std::vector<TsDbObjectId>& path,
                                              TsMeFormulaEvaluator& evaluator) const
{
    const TsFwPart* part = object != nullptr ? TsFwPart::cast(object) : nullptr;
    if (part == nullptr)
        return;
    if (!offer(new TsFwPartPropsDataProvider(part->objectId(), path), evaluator))
        return;
    // A refusal here or just above ends the whole list, so tool bodies and features are then not
    // offered either.
    if (!offer(new TsFwPartDataProvider(part->paramScope().id(), path), evaluator))
        return;
    DbRefTsMeValArray<TsFwPart> tools;
    part->getToolBodies(tools);
    for (int i = 0; i < tools.length(); ++i) {
        TsDbObjectId scope;
        {
            // The block closes the tool body again before a provider for its scope is offered;
            // just the scope's id is carried out.
            DbRef<TsFwPart> tool(tools[i].id(), TsDb::kForRead);
            if (!tool.isOpen())
                continue;
            scope = tool->paramScope().id();
        }
        // The result is not looked at: a refused tool scope is deleted and the loop goes on with
        // the next tool, then the features.
        offer(new TsFwPartDataProvider(scope, path), evaluator);
    }
    // The features come in through the part only when none of them is there yet.
    const TsFwFeatureTsMeDbRefArray& features = part->getAllFeatures();
    // One hit is enough to leave all features out. With features A, B and C and a provider for B
    // present, neither A nor C is added.
    for (int i = 0; i < features.length(); ++i)
        if (evaluator.existProvider(features[i].id()))
            return;
    // The ids are copied out first, so the loop that opens the features does not walk the part's
    // own array while it runs.
    std::vector<TsDbObjectId> ids;
    for (int i = 0; i < features.length(); ++i)
        ids.push_back(features[i].id());
    for (const TsDbObjectId& id : ids)
        appendThrough(id, attached, path, evaluator);
}

bool TsFwPartDataProviderExt::initReactor(TsDbObject* object) const
{
    // An object without a database has no drawing to count for; it is passed over and the call
    // still reports success.
    if (object != nullptr && object->database() != nullptr)
        TsFwService::attachAppReactorCounted(object->database());
    return true;
}

bool TsFwPartDataProviderExt::releaseReactor(TsDbObject* object) const
{
    // Uses the same test as initReactor, so that attach and detach stay paired for an object whose
    // database does not change between them.
    if (object != nullptr && object->database() != nullptr)
        TsFwService::detachAppReactorCounted(object->database());
    return true;
}

namespace {
// The features of the id's feature set, in the set's order.
std::vector<TsDbObjectId> featuresOf(const TsFwDepId& id)
{
    TsFwFeatureTsMeDbRefSet set;
    id.getReferencedFeatures(set, nullptr);
    std::vector<TsDbObjectId> out;
    for (int i = 0; i < set.length(); ++i)
        out.push_back(set[i].id());
    return out;
}
} // namespace

void TsFwDepIdDataProviderExt::appendProviders(TsDbObject* object, const TsDbObjectId& attached,
                                               const std::vector<TsDbObjectId>& path,
                                               TsMeFormulaEvaluator& evaluator) const
{
    const TsFwDepId* id = object != nullptr ? TsFwDepId::cast(object) : nullptr;
    if (id == nullptr)
        return;
    const TsDbObjectId part = id->part().id();
    // The features go before the part. The part's extension then finds one of its features present
    // and leaves its feature list out; the other way round it would bring in all of them first.
    for (const TsDbObjectId& f : featuresOf(*id))
        appendThrough(f, attached, path, evaluator);
    appendThrough(part, attached, path, evaluator);
}

void TsFwDepIdDataProviderExt::defaultData(TsDbObject* object, const TsDbObjectId& attached,
                                           std::vector<std::string>& texts) const
{
    const TsFwDepId* id = object != nullptr ? TsFwDepId::cast(object) : nullptr;
    if (id == nullptr)
        return;
    for (const TsDbObjectId& f : featuresOf(*id))
        withObject(f, [&](TsDbObject* o) {
            // Ids in the set that open as something other than a feature are passed over; the rest
            // add to the same texts in the set's order.
            if (TsFwFeature::cast(o) == nullptr)
                return;
            if (const KlvxDataProviderExt* ext = extensionOf(o))
                ext->defaultData(o, attached, texts);
        });
}
