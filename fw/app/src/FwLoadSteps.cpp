#include "FwLoadSteps.h"
#include "FwComApi.h"

#include <qit/CI_SelectionSet.h>
#include <tsdb/TsRxDictionary.h>
#include <tsrn/TsApLongTransactionManager.h>
#include <vmekcom/FwEntityTypes.h>

namespace FwLoadSteps {

FormwellComApi* createCommonApi() { return new FwComApi; }

// Protocol extensions and data providers: none are built yet, so no holder.
void* registerClassProtocolExtensions() { return nullptr; }
void unregisterClassProtocolExtensions(void*) {}
void* registerDataProviderExtensions() { return nullptr; }
void deleteDataProviderExtensions(void*) {}

// Classes of the module that take part in editing a reference in place; each
// is filtered once its class is registered.
void registerLongTransactionClassFilters()
{
    static const char* const kClasses[] = {"TsFwPart",   "TsFwFeatureDisplay", "TsFwLine",  "TsFwArc",
                                           "TsFwEllipse", "TsFwCircle",         "TsFwSpline"};
    for (const char* name : kClasses)
        if (TsRxClass* cls = tsrxClassByName(name))
            TsApLongTransactionManager::instance().addClassFilter(cls);
}

// No internal API, transaction reactor, drawing-manager factories or
// per-document information exist yet.
TsImInternalApi* createInternalApi() { return nullptr; }
void deleteInternalApi(TsImInternalApi*) {}
void registerServiceReactorsAndFactories(TsFwService*) {}
void unregisterServiceReactorsAndFactories(TsFwService*) {}
void registerAppInfo(TsFwService*) {}
void unregisterAppInfo(TsFwService*) {}

// The module's editor and document-manager reactors are not built yet.
TsMeEditorReactor* createEditorReactor() { return nullptr; }
TsMeDocManagerReactor* createDocManagerReactor() { return nullptr; }
void deleteEditorReactor(TsMeEditorReactor*) {}
void deleteDocManagerReactor(TsMeDocManagerReactor*) {}

// The selection objects' factory of the selection helpers; none is built yet.
CI_SelectionSet::SelectionFactory selectionFactory() { return nullptr; }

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
    };
    CI_SelectionSet::SelectionFactory factory = selectionFactory();
    if (!factory)
        return;
    for (const auto& t : kTypes)
        if (TsRxClass* cls = tsrxClassByName(t.className))
            CI_SelectionSet::registerEntityType(t.type, cls, factory);
}

// The hole-note edit handler is not built yet; without it nothing is attached
// (and the object service is not asked for its record).
void registerHoleNoteService(int) {}

} // namespace FwLoadSteps
