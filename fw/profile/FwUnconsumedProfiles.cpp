/*
 * Collects the sketches that are still free by handing one or more part ids to
 * FwProfilePick::getProfiles, and returns them as a list or, for the active part, as a plain yes
 * or no.
 */
#include "profile/FwUnconsumedProfiles.h"

#include "app/TsFwAppl.h"
#include "part/TsFwPart.h"
#include "part/TsFwPartInstance.h"
#include "profile/FwProfilePick.h"
#include "sketch/TsFwConstrainedSketch.h"

#include <tsme/TsMeObject.h>
#include <tsrn/TsApDocManager.h>

namespace {
void append(const std::vector<TsDbObjectId>& ids, TsFwFeatureTsMeDbRefArray& out)
{
    for (const TsDbObjectId& id : ids)
        out.append(id);
}

DbRef<TsFwPart> activePart()
{
    DbRef<TsFwAppl> appl = TsFwAppl::getAppl(tsrnCurrentDatabase());
    // When the application object does not open, the empty reference makes unconsumedProfileExists
    // answer 0.
    if (appl.open(TsDb::kForRead) != Tsrn::eOk)
        return DbRef<TsFwPart>();
    return DbRef<TsFwPart>(appl->activePart().id());
}
} // namespace

Fw::Status getUnconsumedProfiles(const DbRef<TsFwPart>& part, TsFwFeatureTsMeDbRefArray* out, const TsRxClass* kind,
                                 bool allParts)
{
    if (out == nullptr)
        return static_cast<Fw::Status>(5000);
    std::vector<TsDbObjectId> found;
    // A given part takes precedence over allParts, and instances whose part reference is null are
    // skipped.
    if (part.isNull() && allParts) {
        std::vector<TsFwPartInstance> instances;
        getAllPartInsts(instances);
        for (const TsFwPartInstance& inst : instances)
            if (!inst.part().isNull())
                FwProfilePick::getProfiles(inst.part().id(), kind, false, found);
    } else {
        FwProfilePick::getProfiles(part.id(), kind, false, found);
    }
    append(found, *out);
    return Fw::eOk;
}

int unconsumedProfileExists(const TsRxClass* kind)
{
    const DbRef<TsFwPart> part = activePart();
    // Without this return a null id would reach getProfiles, which widens the search from one part
    // to the drawing.
    if (part.isNull())
        return 0;
    std::vector<TsDbObjectId> found;
    FwProfilePick::getProfiles(part.id(), kind, false, found);
    return found.empty() ? 0 : 1;
}
