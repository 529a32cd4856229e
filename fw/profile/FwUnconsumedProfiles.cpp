#include "profile/FwUnconsumedProfiles.h"

#include "part/TsFwPart.h"
#include "profile/KlvxOpenProfile.h"
#include "profile/TsFwClosedProfile2d.h"

#include <tsme/TsMeObject.h>

Fw::Status getUnconsumedProfiles(const DbRef<TsFwPart>& part, TsFwFeatureTsMeDbRefArray* out, const TsRxClass* kind,
                                 bool)
{
    if (out == nullptr)
        return Fw::eBadInput;
    if (kind != nullptr)
        return Fw::eNotImplemented;
    DbRef<TsFwPart> p(part.id(), TsDb::kForRead);
    if (!p.isOpen())
        return Fw::eBadInput;
    const TsFwFeatureTsMeDbRefArray& features = p->getAllFeatures();
    int found = 0;
    for (int i = 0; i < features.length(); ++i) {
        const auto* profile = TsFwClosedProfile2d::cast(tsmePeekObject(features[i].id()));
        if (profile == nullptr || KlvxOpenProfile::cast(profile) != nullptr || profile->isConsumed() ||
            profile->isErased())
            continue;
        out->append(features[i].id());
        ++found;
    }
    return found > 0 ? Fw::eOk : Fw::eGenericError;
}
