#include "src/TsMeServiceDictionary.h"
#include "TsImService.h"
#include "TsMgObjService.h"

#include <tsdb/TsRxDictionary.h>

namespace {

// The engine's own service entry.
TsRxService& engineServiceEntry()
{
    static TsRxService* entry = new TsRxService; // lives as long as the process
    return *entry;
}

// The family's object service: its types and their handlers live as long as the
// process, as the modules holding them expect.
TsMgObjService& objectService()
{
    static TsMgObjService* service = new TsMgObjService;
    return *service;
}

constexpr const char* kEngineServices = "TsMeServices";

} // namespace

void tsmeServiceDictionaryPut(const char* name, TsImService* service)
{
    if (name && service)
        tsrxServiceDictionary()->atPut(name, service);
}

void tsmeServiceDictionaryRemove(const char* name, TsImService* service)
{
    if (name && tsrxServiceDictionary()->at(name) == service)
        tsrxServiceDictionary()->remove(name);
}

void tsmeServiceDictionaryPublishEngine(bool present)
{
    TsRxDictionary* services = tsrxServiceDictionary();
    if (present) {
        services->atPut(kEngineServices, &engineServiceEntry());
        services->atPut(TSMG_OBJ_SERVICE, &objectService());
        return;
    }
    if (services->at(kEngineServices) == &engineServiceEntry())
        services->remove(kEngineServices);
    if (services->at(TSMG_OBJ_SERVICE) == &objectService())
        services->remove(TSMG_OBJ_SERVICE);
}
