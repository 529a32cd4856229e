// KVDEBUGFEATURE: the debug data of a picked feature.
#include "FwCommandHandlers.h"

#include "app/FwCommandBracket.h"
#include "select/FwSketchedFeatPick.h"

#include <tsrn/TsEdInput.h>

void onKvDebugFeature()
{
    if (!FwCommandBracket::begin())
        return;
    tsedInitGet(0, nullptr);
    DbRef<TsFwFeature> picked;
    TsFwPartInstance instance;
    if (pickFeature(picked, instance, nullptr, nullptr, nullptr, 1, 0, nullptr, nullptr, 1) != Fw::eOk) {
        FwCommandBracket::abort();
        return;
    }
    // Opens the picked feature by its id for reading. The pick can succeed and this open still
    // fail, which also aborts. The feature is released before end(), so it is not left open when
    // the command finishes.
    DbRef<TsFwFeature> feature(picked.id(), TsDb::kForRead);
    if (!feature.isOpen()) {
        FwCommandBracket::abort();
        return;
    }
    feature->debugDepNode();
    feature.release();
    FwCommandBracket::end();
}
