#include "src/TsMeServiceDictionary.h"
#include "TsImService.h"

#include <tsdb/TsRxDictionary.h>

namespace {

// The engine's own service entry.
TsRxService& engineServiceEntry()
{
    static TsRxService* entry = new TsRxService; // lives as long as the process
    return *entry;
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
    if (present)
        tsrxServiceDictionary()->atPut(kEngineServices, &engineServiceEntry());
    else if (tsrxServiceDictionary()->at(kEngineServices) == &engineServiceEntry())
        tsrxServiceDictionary()->remove(kEngineServices);
}
