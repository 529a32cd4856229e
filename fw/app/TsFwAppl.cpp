#include "TsFwAppl.h"
#include "msgfile/ResourceStringCache.h"

#include <qit/CResUtil.h>
#include <win/WinRes.h>

#include <vector>

namespace {

HINSTANCE gResource = nullptr;

std::string loadResourceString(unsigned id)
{
    if (!gResource)
        return std::string();
    std::vector<char> buffer(4096, '\0');
    const int n = LoadStringA(gResource, id, buffer.data(), static_cast<int>(buffer.size()));
    return n > 0 ? std::string(buffer.data(), static_cast<std::size_t>(n)) : std::string();
}

} // namespace

bool TsFwAppl::loadResource()
{
    if (gResource)
        freeResource();
    gResource = CResUtil::loadResourceDLL("fwRes.dll");
    if (gResource)
        ResourceStringCache::setLoader(&loadResourceString);
    return gResource != nullptr;
}

void TsFwAppl::freeResource()
{
    if (!gResource)
        return;
    CResUtil::freeResourceDLL(gResource);
    gResource = nullptr;
}

HINSTANCE TsFwAppl::resourceHandle() { return gResource; }

const std::string& TsFwAppl::getMessage(unsigned id) { return ResourceStringCache::get(id); }
