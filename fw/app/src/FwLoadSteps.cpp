#include "FwLoadSteps.h"
#include "FwComApi.h"
#include "app/TsFwDbInfo.h"
#include "select/FwSelection.h"
#include "app/TsFwDocInfo.h"
#include "app/TsFwDocReactor.h"
#include "app/TsFwEditorReactor.h"
#include "app/TsFwInternalApi.h"
#include "app/TsFwService.h"
#include "app/TsFwTransactionReactor.h"
#include "app/FwHoleNoteMove.h"
#include "app/FwProtocolExtensions.h"

#include <kd/TsKdService.h>
#include <qit/CI_SelectionSet.h>

#include <vector>
#include <tsdb/TsRxDictionary.h>
#include <tsme/TsMeDoc.h>
#include <tsme/TsMeTransactionMgr.h>
#include <tsrn/TsApLongTransactionManager.h>
#include <vmekcom/FwEntityTypes.h>

namespace FwLoadSteps {

FormwellComApi* createCommonApi() { return new FwComApi; }

// The two protocol-extension holders; their tables are in FwProtocolExtensions.
void* registerClassProtocolExtensions()
{
    return FwProtocolExtensions::makeHolder(FwProtocolExtensions::Table::kProtocol);
}
void unregisterClassProtocolExtensions(void* holder)
{
    FwProtocolExtensions::destroyHolder(static_cast<FwProtocolExtensions::Holder*>(holder));
}
void* registerDataProviderExtensions()
{
    return FwProtocolExtensions::makeHolder(FwProtocolExtensions::Table::kDataProvider);
}
void deleteDataProviderExtensions(void* holder)
{
    FwProtocolExtensions::destroyHolder(static_cast<FwProtocolExtensions::Holder*>(holder));
}

// Classes of the module that take part in editing a reference in place; each
// is filtered once its class is registered.
void registerLongTransactionClassFilters()
{
    static const char* const kClasses[] = {"TsFwPart",    "TsFwFeatureDisplay", "TsFwLine",  "TsFwArc",
                                           "TsFwEllipse", "TsFwCircle",         "TsFwSpline"};
    for (const char* name : kClasses)
        if (TsRxClass* cls = tsrxClassByName(name))
            TsApLongTransactionManager::instance().addClassFilter(cls);
}

// The service object owns the one internal programming interface.
TsImInternalApi* createInternalApi() { return new TsFwInternalApi; }
void deleteInternalApi(TsImInternalApi* api) { delete api; }

// The transaction reactor and the drawing manager's model-is-stable function;
// the drawing manager's factories come with the drawing-view support.
void registerServiceReactorsAndFactories(TsFwService* service)
{
    service->setTransactionReactor(new TsFwTransactionReactor);
    TsMeTransactionMgr::addReactor(service->transactionReactor());
    TsKdService::service()->registerModelIsStableFunction(&TsFwService::modelIsStable);
}

void unregisterServiceReactorsAndFactories(TsFwService* service)
{
    // The drawing manager must not call into an unloaded module.
    if (TsKdService::service()->modelIsStableFunction() == &TsFwService::modelIsStable)
        TsKdService::service()->registerModelIsStableFunction(nullptr);
    if (TsMeTransactionReactor* reactor = service->transactionReactor()) {
        TsMeTransactionMgr::removeReactor(reactor);
        service->setTransactionReactor(nullptr);
        delete reactor;
    }
}

void registerAppInfo(TsFwService*)
{
    TsFwDbInfo::setInfoId(TsMeDoc::registerAppInfo(&TsFwDocInfo::constructDocInfo, &TsFwDbInfo::constructDbInfo));
}

void unregisterAppInfo(TsFwService*)
{
    if (const unsigned long id = TsFwDbInfo::infoId()) {
        TsFwDbInfo::setInfoId(0);
        TsMeDoc::unregisterAppInfo(id);
    }
}

// The editor reactor comes with the deep-clone handling.
TsMeEditorReactor* createEditorReactor() { return new TsFwEditorReactor; }
TsMeDocManagerReactor* createDocManagerReactor() { return new TsFwDocReactor; }
void deleteEditorReactor(TsMeEditorReactor* reactor) { delete reactor; }
void deleteDocManagerReactor(TsMeDocManagerReactor* reactor) { delete reactor; }

// The selection objects' factory: the modeller's selections.
CI_SelectionSet::SelectionFactory selectionFactory() { return &FwSelection::make; }

// Registers the types whose class is registered, once there is a factory.
void registerSelectionEntityTypes()
{
    static const struct {
        int type;
        const char* className;
    } kTypes[] = {
        {FW_FORMWELL_PART, "TsFwPart"},
        {FW_WORK_POINT, "TsFwWorkPointDisplay"},
        {FW_DATUM_POINT, "TsFwDatumPointDisplay"},
        {FW_WORK_PLANE, "TsFwDatumPlaneDisplay"},
        {FW_WORK_AXIS, "TsFwDatumAxisDisplay"},
        {FW_RADIUS_DISPLAY, "TsFwRadiusDisplay"},
        {FW_3DPATH_FEAT, "TsFwPath3dDisplay"},
        {FW_SKETCH_LINE, "TsFwLine"},
        {FW_SKETCH_ARC, "TsFwArc"},
        {FW_SKETCH_CIRCLE, "TsFwCircle"},
        {FW_SKETCH_SPLINE, "TsFwSpline"},
        {FW_SKETCH_ELLIPSE, "TsFwEllipse"},
        {FW_FEATURE_DISPLAY, "TsImFeatureDisplay"},
        {CI_DIMENSION, "TsDbDimension"},
    };
    CI_SelectionSet::SelectionFactory factory = selectionFactory();
    if (!factory)
        return;
    for (const auto& t : kTypes)
        if (TsRxClass* cls = tsrxClassByName(t.className))
            CI_SelectionSet::registerEntityType(t.type, cls, factory);
}

void unregisterSelectionEntityTypes()
{
    std::vector<int> ours;
    for (const CI_SelectionSet::EntityType& t : CI_SelectionSet::entityTypes())
        if (t.factory == selectionFactory())
            ours.push_back(t.type);
    for (int type : ours)
        CI_SelectionSet::unregisterEntityType(type);
}

// The hole notes' double-click edit handler, registered with the host at load and
// removed at unload (the hole notes' code supplies it).
void registerHoleNoteService(int step) { runHoleNoteServiceStep(step); }

} // namespace FwLoadSteps
