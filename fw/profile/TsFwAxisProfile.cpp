/*
 * Turns the open path of a constraint group into a profile descriptor and, when the profile
 * changes, queues a later construction feature of the same part. The two jobs share no state:
 * findAxisPath works only on the group and the list it is given, and queueDependentsForUpdate goes
 * by this profile's place in the part's feature list.
 */
#include "profile/TsFwAxisProfile.h"

#include "app/msgfile/MessageFile.h"
#include "feature/TsFwConstructionFeat.h"
#include "part/TsFwPart.h"
#include "sketch/TsFwConstraintGroup.h"

FW_DEFINE_DATABASE(TsFwAxisProfile, TsFwProfile2d, "FWAXISPROFILE")

namespace {
// Given when the group is not one open path: it holds a closed loop, does not have exactly two
// ends, or has no path between them.
constexpr Fw::Status kInvalidWorkAxis = static_cast<Fw::Status>(5009);
} // namespace

TsFwAxisProfile::TsFwAxisProfile(const DbRef__TsFwPart& part, const TsDbObjectId& plane,
                                 const DbRef<TsFwConstraintGroup>& group,
                                 const TsFwProfileDescriptorTsMePtrList& descriptors)
    : TsFwProfile2d(part, plane, group, descriptors)
{}

Fw::Status TsFwAxisProfile::findAxisPath(const DbRef<TsFwConstraintGroup>& group,
                                         TsFwProfileDescriptorTsMePtrList& out)
{
    DbRef<TsFwConstraintGroup> g(group.id(), TsDb::kForRead);
    if (!g.isOpen())
        return Fw::eGenericError;
    TsMeUGrNodeTsMeDbRefArrayTsMePtrArray loops;
    // The loops matter only by their presence, so they are deleted before the status is looked at
    // and no return can leak them.
    Fw::Status st = g->findProfiles(&loops, false);
    const bool anyLoop = !loops.empty();
    for (auto* l : loops)
        delete l;
    if (st != Fw::eOk)
        return st;
    TsMeUGrNodeTsMeDbRefArray ends;
    if ((st = g->findPathTerminalNodes(&ends)) != Fw::eOk)
        return st;
    if (anyLoop || ends.length() != 2)
        return kInvalidWorkAxis;
    TsMeUGrNodeTsMeDbRefArrayTsMePtrArray paths;
    st = g->findAllPaths(ends[0], ends[1], &paths);
    if (st == Fw::eOk && (paths.empty() || paths[0] == nullptr))
        st = kInvalidWorkAxis;
    if (st == Fw::eOk) {
        // The first path found is taken, with its first node repeated at the end: A, B, C becomes
        // A, B, C, A. `out` gains an entry only on success.
        TsMeUGrNodeTsMeDbRefArray path = *paths[0];
        path.append(path[0]);
        out.push_back(new TsFwProfileDescriptor(path));
    }
    for (auto* p : paths)
        delete p;
    return st;
}

TsMeDBString TsFwAxisProfile::userName() const { return messageOrDefault("Work Axis Profile", 11, 13); }

Fw::Status TsFwAxisProfile::queueDependentsForUpdate()
{
    DbRef<TsFwPart> p(part().id(), TsDb::kForRead);
    if (!p.isOpen())
        return Fw::eGenericError;
    const int at = p->featureIndex(objectId());
    if (at < 0)
        return Fw::eGenericError;
    // The list is taken before the part is released, and the part is released before a feature is
    // opened for write.
    const TsFwFeatureTsMeDbRefArray features = p->getAllFeatures();
    p.release();
    // Only the nearest construction feature after this one is queued: at index 3, with such
    // features at 5 and 8, only 5 is. The search ends there even if that feature cannot be opened,
    // and finding none is still a success.
    for (int i = at + 1; i < features.length(); ++i) {
        if (TsFwConstructionFeat::cast(tsmePeekObject(features[i].id())) == nullptr)
            continue;
        DbRef<TsFwFeature> f(features[i].id(), TsDb::kForWrite);
        if (f.isOpen())
            f->queueForUpdate();
        break;
    }
    return Fw::eOk;
}
