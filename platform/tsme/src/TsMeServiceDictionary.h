#pragma once
// Entries the engine keeps in the host's service dictionary ("ServiceDictionary"
// of the host's system registry).
class TsImService;

void tsmeServiceDictionaryPut(const char* name, TsImService* service);
void tsmeServiceDictionaryRemove(const char* name, TsImService* service);
// The engine's own entry "TsMeServices" and the family's object service "TsMgObjService".
void tsmeServiceDictionaryPublishEngine(bool present);
