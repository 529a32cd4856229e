#include "FwLoadSteps.h"
#include "FwComApi.h"

#include <qit/CI_SelectionSet.h>
#include <tsdb/TsRxDictionary.h>
#include <vmekcom/FwEntityTypes.h>

namespace FwLoadSteps {

FormwellComApi* createCommonApi() { return new FwComApi; }

// Protocol extensions and data providers: none are built yet, so no holder.
void* registerClassProtocolExtensions() { return nullptr; }
void unregisterClassProtocolExtensions(void*) {}
void* registerDataProviderExtensions() { return nullptr; }
void deleteDataProviderExtensions(void*) {}

// The seven classes do not exist yet; nothing to filter.
void registerLongTransactionClassFilters() {}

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

// Registers the types whose class is registered; the selection factory comes
// with the selection helpers, so until then no type can be registered.
void registerSelectionEntityTypes() {}

// The hole-note edit handler is not built yet; without it nothing is attached
// (and the object service is not asked for its record).
void registerHoleNoteService(int) {}

} // namespace FwLoadSteps
