// Activating a part passes the activation on to its sketches, which then show
// in the owner's space placed by the transform.
#include "TsFwPart.h"

#include "feature/TsFwFeatureDisplay.h"

#include <tsme/DbRef.h>
#include <tsme/TsMeWriteAccess.h>

namespace {

bool isOfClass(const TsDbObject* obj, const char* className)
{
    const TsRxClass* cls = tsrxClassByName(className);
    return obj != nullptr && cls != nullptr && obj->isA()->isDerivedFrom(cls);
}

// A sketched work point whose display entity is hidden stays hidden.
bool hasHiddenDisplay(TsFwFeature& feature)
{
    DbRefTsMeValSet<TsDbEntity> shown;
    feature.collectDisplayEntities(shown);
    for (int i = 0; i < shown.length(); ++i) {
        DbRef<TsDbEntity> e(shown[i].id(), TsDb::kForRead);
        if (e.isOpen() && TsFwFeatureDisplay::cast(e.get()) != nullptr && e->visibility() == TsDb::kInvisible)
            return true;
    }
    return false;
}

} // namespace

Fw::Status TsFwPart::makeActive(const TsGeMatrix3d& transform, const TsDbObjectId& owner, int showFlag, int flag2)
{
    const TsFwFeatureTsMeDbRefArray features = getAllFeatures();
    for (int i = 0; i < features.length(); ++i) {
        if (!isOfClass(tsmePeekObject(features[i].id()), "TsFwConstrainedSketch"))
            continue;
        TsMeWriteAccess access(features[i].id());
        auto* sketch = TsFwFeature::cast(access.object());
        if (sketch == nullptr)
            continue;
        int flag = showFlag;
        if (isOfClass(sketch, "TsFwWorkPointSketch") && hasHiddenDisplay(*sketch))
            flag = 0;
        sketch->makeActive(transform, owner, flag, flag2);
    }
    return Fw::eOk;
}
