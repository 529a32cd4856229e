/*
 * Keeps the registered services in one process-wide list and ties each to the host: its editor's
 * reactors, its service dictionary and the documents already open. registerService stores the
 * entry first, then connects the reactor, fills the dictionary, runs init and announces the open
 * documents. removeService takes the entry out and undoes the connections before it runs clear.
 * The lookups scan the list in order, by name or by service pointer.
 */
#include "TsMeServiceRegistry.h"
#include "TsMeEditorReactor.h"
#include "TsMeHostBridge.h"
#include "src/TsMeServiceDictionary.h"

#include <tsrn/TsEditorReactor.h>

#include <algorithm>

namespace {

// Built on first use, so the list exists however early a module registers.
std::vector<TsMeServiceRegistry::Entry>& services()
{
    static std::vector<TsMeServiceRegistry::Entry> list;
    return list;
}

bool& enginePublished()
{
    static bool published = false;
    return published;
}

} // namespace

bool TsMeServiceRegistry::registerService(const char* name, TsImService* service, int type, const char* appName,
                                          const char* version, TsMeEditorReactor* editorReactor,
                                          TsMeDocManagerReactor* docManagerReactor, ServiceFn init, ServiceFn clear,
                                          AuditFn audit, QueryFn query)
{
    if (!name || !*name || !service)
        return false;
    TsMeHostBridge::install();
    Entry e;
    e.name = name;
    e.service = service;
    e.type = type;
    e.appName = appName ? appName : "";
    e.version = version ? version : "";
    e.editorReactor = editorReactor;
    e.docManagerReactor = docManagerReactor;
    e.init = init;
    e.clear = clear;
    e.audit = audit;
    e.query = query;
    auto& list = services();
    auto it = std::find_if(list.begin(), list.end(), [&](const Entry& x) { return x.name == e.name; });
    // A name already in use keeps its place in the list but gets a wholly new entry, with no
    // dependencies recorded.
    if (it != list.end())
        *it = e;
    else
        list.push_back(e);
    // The service's editor reactor hears the host editor's notifications for
    // as long as the service is registered.
    if (editorReactor && !tsedEditor()->hasReactor(editorReactor))
        tsedEditor()->addReactor(editorReactor);
    tsmeServiceDictionaryPut(name, service);
    // The entry and the dictionary record are in place by now, so init can look its own service up
    // by name.
    if (init)
        init(service);
    // The documents already open are announced to the new service as created,
    // so it sets each of them up as it does a new one.
    if (docManagerReactor)
        TsMeHostBridge::announceOpenDocuments(docManagerReactor);
    return true;
}

bool TsMeServiceRegistry::registerDependency(TsImService* service, int moduleId)
{
    // The service must be registered first, otherwise the answer is false. Recording the same
    // module twice leaves one number.
    for (Entry& e : services())
        if (e.service == service) {
            if (std::find(e.dependencies.begin(), e.dependencies.end(), moduleId) == e.dependencies.end())
                e.dependencies.push_back(moduleId);
            return true;
        }
    return false;
}

bool TsMeServiceRegistry::removeService(TsImService* service)
{
    auto& list = services();
    auto it = std::find_if(list.begin(), list.end(), [&](const Entry& x) { return x.service == service; });
    if (it == list.end())
        return false;
    // Copied because the erase destroys the list's entry while its reactor, name and clear
    // function are still needed.
    Entry e = *it;
    list.erase(it);
    if (e.editorReactor)
        tsedEditor()->removeReactor(e.editorReactor);
    tsmeServiceDictionaryRemove(e.name.c_str(), service);
    // Runs last, with the entry and its reactor already gone.
    if (e.clear)
        e.clear(service);
    return true;
}

// The pointer leads into the list's own storage, so do not keep it across a later registerService
// or removeService.
const TsMeServiceRegistry::Entry* TsMeServiceRegistry::entry(const char* name)
{
    if (!name)
        return nullptr;
    for (const Entry& e : services())
        if (e.name == name)
            return &e;
    return nullptr;
}

const TsMeServiceRegistry::Entry* TsMeServiceRegistry::entry(const TsImService* service)
{
    for (const Entry& e : services())
        if (e.service == service)
            return &e;
    return nullptr;
}

TsImService* TsMeServiceRegistry::service(const char* name)
{
    const Entry* e = entry(name);
    return e ? e->service : nullptr;
}

TsMeEditorReactor* TsMeServiceRegistry::editorReactor(const TsImService* service)
{
    const Entry* e = entry(service);
    return e ? e->editorReactor : nullptr;
}

TsMeDocManagerReactor* TsMeServiceRegistry::docManagerReactor(const TsImService* service)
{
    const Entry* e = entry(service);
    return e ? e->docManagerReactor : nullptr;
}

std::vector<std::string> TsMeServiceRegistry::serviceNames()
{
    std::vector<std::string> names;
    for (const Entry& e : services())
        names.push_back(e.name);
    return names;
}

void TsMeServiceRegistry::publishEngineServiceEntry(bool present)
{
    enginePublished() = present;
    tsmeServiceDictionaryPublishEngine(present);
}

bool TsMeServiceRegistry::engineServiceEntryPublished() { return enginePublished(); }
