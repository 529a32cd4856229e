/*
 * Defines the static upgrade caches, both null, with length zero.
 */
#include "depmgr/TsFwDepMgr.h"

std::vector<TsFwFeatureId*>* TsFwDepMgr::mpCachedSurfIdResolver = nullptr;
std::vector<ATTRIB_STAG*>* TsFwDepMgr::mpCachedAttribPointer = nullptr;
int TsFwDepMgr::mLength = 0;
