// KVDEBUGFEATURE: the debug data of a picked feature.
#include "FwCommandHandlers.h"

#include "app/FwCommandBracket.h"
#include "feature/TsFwPickOwnerFeature.h"

#include <tsrn/TsEdInput.h>

void onKvDebugFeature()
{
    if (!FwCommandBracket::begin())
        return;
    tsedInitGet(0, nullptr);
    TsFwPickOwnerFeature picker(1, 0, 1);
    if (picker.pickFeature(nullptr) != Fw::eOk) {
        FwCommandBracket::abort();
        return;
    }
    DbRef<TsFwFeature> feature(picker.pickedFeature().id(), TsDb::kForRead);
    if (!feature.isOpen()) {
        FwCommandBracket::abort();
        return;
    }
    feature->debugDepNode();
    feature.release();
    FwCommandBracket::end();
}
