#include "app/TrxApi.h"

#include <tsme/TsMeModUtil.h>

namespace Klvx::Fw {

namespace {
TrxApi* gApi = nullptr;
// The product's user-interface module, among the engine's sibling modules.
constexpr int kUserInterfaceModule = 13;
} // namespace

void TrxApi::set(TrxApi* api) { gApi = api; }

TrxApi* TrxApi::get()
{
    if (!gApi)
        TsMeModUtil::loadModule(kUserInterfaceModule);
    return gApi;
}

} // namespace Klvx::Fw
