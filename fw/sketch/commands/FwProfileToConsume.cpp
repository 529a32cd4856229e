#include "sketch/commands/FwProfileToConsume.h"

#include "app/msgfile/MessageFile.h"
#include "part/TsFwPart.h"
#include "profile/FwProfilePick.h"
#include "select/FwTopologyPick.h"
#include "sketch/TsFwConstrainedSketch.h"
#include "sketch/commands/FwDimCommandSteps.h"

#include <tsrn/TsUtil.h>

Fw::Status getProfileToConsume(const DbRef<TsFwPart>& part, TsDbObjectId& profile, const char* prompt,
                               const TsRxClass* cls, int)
{
    profile = TsDbObjectId();
    std::vector<TsDbObjectId> all, candidates;
    getSketchesOfInterest(part, all);
    for (const TsDbObjectId& id : all) {
        DbRef<TsDbObject> o(id, TsDb::kForRead);
        if (o.isOpen() && (cls == nullptr || o->isKindOf(cls)))
            candidates.push_back(id);
    }
    if (candidates.empty())
        return static_cast<Fw::Status>(5034);
    if (candidates.size() == 1) {
        profile = candidates.front();
        return Fw::eOk;
    }
    const std::string ask = prompt != nullptr ? prompt : messageOrDefault("\nSelect profile: ", 153, 1);
    for (;;) {
        TsFwPickList picks;
        const int rc = readEntityOrModelPick(ask.c_str(), picks);
        if (rc == TSRT_NONE || rc == TSRT_CANCEL)
            return Fw::eNoInput;
        for (const TsDbObjectId& id : candidates) {
            TsDbObjectId group;
            {
                DbRef<TsFwConstrainedSketch> s(id, TsDb::kForRead);
                if (s.isOpen())
                    group = s->refConstraintGroup().id();
            }
            if (rc == TSRT_NORM && !group.isNull() &&
                FwProfilePick::isPickInSketch(DbRef<TsFwConstraintGroup>(group), picks, 0, 0)) {
                profile = id;
                return Fw::eOk;
            }
        }
        tsutPrintf("%s", messageOrDefault("\nSelected object is not in a sketch.", 153, 52));
    }
}
