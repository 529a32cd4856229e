#pragma once
// Load and unload steps that create or release objects specified by later
// parts of the module. Each function is the single place where its part hooks
// in; until that part exists it does what can be done without it (usually
// nothing) and says so in its comment.
class FormwellComApi;
class TsFwService;
class TsImInternalApi;
class TsMeEditorReactor;
class TsMeDocManagerReactor;

namespace FwLoadSteps {

// Common programming interface object (stored in FormwellComApi::mpFwComApi).
FormwellComApi* createCommonApi();

// Holders of the 22 protocol extensions and of the 7 data-provider extensions;
// their destruction detaches the extensions in reverse order.
void* registerClassProtocolExtensions();
void unregisterClassProtocolExtensions(void* holder);
void* registerDataProviderExtensions();
void deleteDataProviderExtensions(void* holder);

// Class filters of the host's long-transaction manager for the seven classes
// that may be edited in place.
void registerLongTransactionClassFilters();

// Service object members: the internal programming interface, the transaction
// reactor, the drawing manager's view-filter and section factories and its
// model-is-stable function; the per-database and per-document information
// factories.
TsImInternalApi* createInternalApi();
void deleteInternalApi(TsImInternalApi* api);
void registerServiceReactorsAndFactories(TsFwService* service);
void unregisterServiceReactorsAndFactories(TsFwService* service);
void registerAppInfo(TsFwService* service);
void unregisterAppInfo(TsFwService* service);

// Editor reactor and document-manager reactor handed to the service registry.
TsMeEditorReactor* createEditorReactor();
TsMeDocManagerReactor* createDocManagerReactor();
void deleteEditorReactor(TsMeEditorReactor* reactor);
void deleteDocManagerReactor(TsMeDocManagerReactor* reactor);

// Selection entity types of the command-input toolkit for the module's 13
// pickable classes.
void registerSelectionEntityTypes();
// Removes the types whose selections this module makes (at unload).
void unregisterSelectionEntityTypes();

// Double-click edit handler of hole notes, attached to the object-type record
// of the object service (1: load, 2: unload).
void registerHoleNoteService(int step);

} // namespace FwLoadSteps
