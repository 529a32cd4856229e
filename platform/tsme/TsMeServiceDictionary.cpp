#include "TsMeServiceDictionary.h"

// Filled in against the host's system registry.
void tsmeServiceDictionaryPut(const char*, TsImService*) {}
void tsmeServiceDictionaryRemove(const char*, TsImService*) {}
void tsmeServiceDictionaryPublishEngine(bool) {}
