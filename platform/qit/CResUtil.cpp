/*
 * Loads and frees resource libraries, passing over null arguments; each successful load needs its
 * own free.
 */
#include "CResUtil.h"

#include <win/WinRes.h>

HINSTANCE CResUtil::loadResourceDLL(const char* fileName)
{
    if (!fileName || !*fileName)
        return nullptr;
    return LoadLibraryA(fileName);
}

void CResUtil::freeResourceDLL(HINSTANCE instance)
{
    if (instance)
        FreeLibrary(instance);
}
