/*
 * Gathers the part's unconsumed 2D and 3D paths into two lists and settles the cases of none or
 * one without asking. Otherwise it loops over picks, trying each against the 2D sketches first and
 * then as a 3D path, until one leads to a member of those lists or the input ends.
 */
#include "profile/FwPathPick.h"

#include "app/msgfile/MessageFile.h"
#include "feature/FwFeatureFaces.h"
#include "feature/work/FwDatumPick.h"
#include "profile/FwProfilePick.h"
#include "profile/FwUnconsumedProfiles.h"
#include "profile/TsFwPath2d.h"
#include "select/FwTopologyPick.h"

#include <tsrn/TsRnCodes.h>
#include <tsrn/TsUtil.h>

namespace {
constexpr Fw::Status kNoPath = static_cast<Fw::Status>(5034);

bool holds(const TsFwFeatureTsMeDbRefArray& list, const TsDbObjectId& id)
{
    for (int i = 0; i < list.length(); ++i)
        if (list[i].id() == id)
            return true;
    return false;
}
} // namespace

Fw::Status getPathToConsume(const DbRef<TsFwPart>& part, DbRef__TsFwFeature& feature, const char* prompt,
                            int /*allowSketchedAxis*/)
{
    // Cleared first, so that a return without a path does not leave the caller's earlier feature
    // in place.
    feature = DbRef__TsFwFeature();
    TsFwFeatureTsMeDbRefArray paths2d, paths3d;
    if (part.isNull())
        return kNoPath;
    getUnconsumedProfiles(part, &paths2d, TsFwPath2d::desc(), false);
    FwFeature::getUnconsumedPath3dFeats(DbRef__TsFwPart(part.id()), paths3d);
    const int count = paths2d.length() + paths3d.length();
    if (count == 0)
        return kNoPath;
    if (count == 1) {
        // With a count of 1, a 2D list that does not hold the path means that the 3D list does.
        feature = paths2d.length() == 1 ? paths2d[0] : paths3d[0];
        return Fw::eOk;
    }
    for (;;) {
        TsFwPickList picks;
        const int rc =
            readEntityOrModelPick(prompt != nullptr ? prompt : messageOrDefault("\nSelect path: ", 153, 53), picks);
        if (rc != TSRT_NORM)
            return Fw::eNoInput;
        for (int i = 0; i < paths2d.length(); ++i) {
            const auto* path = TsFwPath2d::cast(tsmePeekObject(paths2d[i].id()));
            // A 2D path is recognised through its sketch's constraint group; one that does not
            // cast to a path is passed over.
            if (path != nullptr && FwProfilePick::isPickInSketch(path->refConstraintGroup(), picks, 0, 0) != 0) {
                feature = paths2d[i];
                return Fw::eOk;
            }
        }
        DbRef__TsFwFeature path3d;
        TsFwPartInstance instance;
        // The pick may resolve to a 3D path that is not a candidate, so it has to be in the
        // gathered list as well.
        if (getPath3dFeatFromPick(picks, path3d, instance, 0) == Fw::eOk && holds(paths3d, path3d.id())) {
            feature = path3d;
            return Fw::eOk;
        }
        tsutPrintf("%s", messageOrDefault(
                             "\nSelected object was not a sketched work axis on the active part or a path.", 153, 54));
    }
}
