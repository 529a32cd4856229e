/*
 * Finds the work planes of a part that suit a drawing view and makes a plane reference for those
 * that pass. A recursive walk goes through the part's features and descends into the parts
 * combined into it, calling back for the usable planes; the two collectors supply the callback
 * that tests the normal and appends the result. The combine path is one vector shared by
 * reference: the walk changes it while descending, and the callback reads it for the placement and
 * the reference, so a callback must leave it as it is.
 */
#include "drawing/FwDatumPlanes.h"

#include "app/TsFwGrefModulePrototype.h"
#include "depmgr/TsFwDepNode.h"
#include "feature/FwCombineQueries.h"
#include "feature/work/TsFwDatumPlane.h"
#include "part/TsFwPart.h"
#include "part/TsFwPartInstance.h"
#include "sketch/TsFwVirtualContainer.h"

#include <gkr/geometry.h>
#include <kd/TsRfGeom.h>
#include <tsdb/TsDbDatabase.h>
#include <tsge/TsGeMatrix3d.h>
#include <tsge/TsGeTol.h>
#include <tsme/DbRef.h>

#include <algorithm>
#include <functional>

namespace FwDrawing {
namespace {
// The kernel's vector tests of datum planes.
const TsGeTol kPlaneTol(1e-4, 1e-4);
// The kernel's normal tolerance.
const TsGeTol kNormalTol(1e-10, 1e-10);

// Calls `take` for each user-made, live work plane of the part and of the parts
// combined into it, with the combine path leading to it.
void walkWorkPlanes(const TsDbObjectId& part, std::vector<TsDbObjectId>& path,
                    const std::function<void(const DbRef<TsFwDatumPlane>&, const DbRef<TsFwPart>&)>& take)
{
    // A part that does not open ends this branch of the walk without an error, so planes found in
    // other branches are still returned.
    DbRef<TsFwPart> p(part, TsDb::kForRead);
    if (!p.isOpen())
        return;
    const TsFwFeatureTsMeDbRefArray features = p->getAllFeatures();
    for (int i = 0; i < features.length(); ++i) {
        const TsDbObjectId id = features[i].id();
        if (id.isNull())
            continue;
        TsFwPartInstance tool;
        if (FwCombineQueries::toolBodyInst(id, tool)) {
            DbRef<TsFwFeature> combine(id, TsDb::kForRead);
            // Skipping here happens before the descent, so an excluded combine drops its whole
            // tool part, nested combines included.
            if (!combine.isOpen() || combine->isFlagBitOn(TsFwDepNode::kExcluded) || tool.part().id().isNull())
                continue;
            combine.release();
            // The id must be on the path before the descent, because the callback reads the path
            // to place the tool's planes. With an empty path at the start, a plane inside combine
            // B of a tool brought in by combine A is reported with the path [A, B].
            path.push_back(id);
            walkWorkPlanes(tool.part().id(), path, take);
            path.erase(std::find(path.begin(), path.end(), id));
            continue;
        }
        DbRef<TsFwDatumPlane> wp(id, TsDb::kForRead);
        if (!wp.isOpen() || wp->isFlagBitOn(TsFwDepNode::kExcluded) || wp->isUserCreated() == 0)
            continue;
        // The part passed on is the one that holds the plane, so for a combined plane it is the
        // tool part and not the part the walk began with.
        take(wp, p);
    }
}

bool normalOf(const DbRef<TsFwDatumPlane>& wp, TsGeVector3d& n)
{
    plane pl;
    if (!wp->getPlane(pl))
        return false;
    n = TsGeVector3d(pl.normal.x(), pl.normal.y(), pl.normal.z());
    return true;
}

// A new plane reference of the work plane from the drawing's reference module; null
// when it cannot be made.
std::unique_ptr<TsRfPlane> planeRef(const DbRef<TsFwDatumPlane>& wp, const DbRef<TsFwPart>& part,
                                    const TsGeMatrix3d& frame, const std::vector<TsDbObjectId>& path)
{
    auto ref = std::make_unique<TsRfPlane>();
    if (makePlaneRefFromGrefModule(wp->database(), wp, part, frame, path, ref.get()) != 0)
        return nullptr;
    return ref;
}
} // namespace

void collectDatumPlanes(const TsDbObjectId& part, const TsGeVector3d& first, const TsGeVector3d& second, int flags,
                        const TsGeMatrix3d& transform, std::vector<TsDbObjectId>& path, TsRfPlanePtrArray& planes,
                        std::vector<std::string>& names)
{
    const TsGeVector3d u1 = first.normal(), u2 = second.normal();
    const TsGeMatrix3d frame = fwNormalToMatrix3d(u1, 0);
    walkWorkPlanes(part, path, [&](const DbRef<TsFwDatumPlane>& wp, const DbRef<TsFwPart>& owner) {
        TsGeVector3d n;
        TsGeMatrix3d combined;
        if (!normalOf(wp, n))
            return;
        FwCombineQueries::chainTransform(path, combined);
        // The combines' placement acts on the normal first and the caller's transform second;
        // swapping the factors would turn the normal wrongly as soon as both contain a rotation.
        n = (transform * combined) * n;
        // Flags 1 and 2 are alternatives and flag 4 only narrows them, so 0 or 4 alone accepts
        // nothing. With first (0,0,2) and second (1,0,0), a normal of (1,0,0) passes with flags 2
        // but fails with flags 6, as it is not square to second.
        const bool accepted = ((flags & 1) != 0 && n.isParallelTo(u1, kPlaneTol)) ||
                              ((flags & 2) != 0 && n.isPerpendicularTo(u1, kPlaneTol));
        if (!accepted || ((flags & 4) != 0 && !n.isPerpendicularTo(u2, kPlaneTol)))
            return;
        // Reference and name are appended together or not at all, which keeps equal indexes in the
        // two arrays on the same plane.
        if (std::unique_ptr<TsRfPlane> ref = planeRef(wp, owner, frame, path)) {
            planes.push_back(std::move(ref));
            names.emplace_back(wp->name());
        }
    });
}

void collectRadialDatumPlanes(const TsDbObjectId& part, const TsGeVector3d& first, const TsGeVector3d& second,
                              std::vector<TsDbObjectId>& path, TsRfPlanePtrArray& planes)
{
    const TsGeVector3d u2 = second.normal();
    const TsGeMatrix3d frame = fwNormalToMatrix3d(first.normal(), 0);
    walkWorkPlanes(part, path, [&](const DbRef<TsFwDatumPlane>& wp, const DbRef<TsFwPart>& owner) {
        TsGeVector3d n;
        // The normal stays in its own part's space here, and the tolerance is 1e-10 where the
        // other collector allows 1e-4.
        if (!normalOf(wp, n) || !n.isPerpendicularTo(u2, kNormalTol))
            return;
        if (std::unique_ptr<TsRfPlane> ref = planeRef(wp, owner, frame, path))
            planes.push_back(std::move(ref));
    });
}
} // namespace FwDrawing
