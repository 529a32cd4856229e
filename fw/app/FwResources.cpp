#include "FwResources.h"
#include "msgfile/ResourceStringCache.h"

std::string fwResourceText(unsigned id) { return ResourceStringCache::get(id); }
