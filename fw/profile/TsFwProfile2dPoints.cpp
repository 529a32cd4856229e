// A profile's point nodes looked up by position, in sketch or world coordinates, and
// the host entities of its geometry.
#include "profile/TsFwProfile2d.h"

#include "sketch/TsFwConstrainedCircle.h"
#include "sketch/TsFwConstrainedPoint.h"
#include "sketch/TsFwConstraintGroup.h"
#include "sketch/TsFwConstraintMgr.h"
#include "sketch/TsFwVirtualGeometry.h"

#include <tsdb/entities/TsDbEntity.h>
#include <tsme/TsMeDGrNode.h>

namespace {
// Sketch coordinates to world: the part instance after the sketch plane.
bool sketchToWorld(const DbRef<TsFwConstraintGroup>& groupRef, TsGeMatrix3d& m)
{
    DbRef<TsFwConstraintGroup> group(groupRef.id(), TsDb::kForRead);
    if (!group.isOpen())
        return false;
    m = group->matPartInstanceTrans() * group->matLocalToWorldTrans();
    return true;
}
} // namespace

bool TsFwProfile2d::getConstrainedPoint(const TsGePoint3d& p, DbRef<TsFwConstrainedPoint>& out,
                                        bool worldCoordinates) const
{
    out = DbRef<TsFwConstrainedPoint>();
    TsGeMatrix3d m;
    // The matrix is fetched even for sketch coordinates, because a failure also tells that the
    // group cannot be opened.
    if (!sketchToWorld(refConstraintGroup(), m))
        return false;
    TsGePoint3d local = p;
    // The nodes hold sketch coordinates, so the one query point is converted instead of each node.
    // If m shifts by (10,0,0), the world point (12,3,0) is looked up as (2,3,0).
    if (worldCoordinates)
        local.transformBy(m.inverse());
    TsFwConstrainedGeometryTsMeDbRefArray nodes;
    {
        // The scope closes the group before its nodes are opened one by one.
        DbRef<TsFwConstraintGroup> group(refConstraintGroup().id(), TsDb::kForRead);
        group->getGeometryNodes(nodes);
    }
    for (int i = 0; i < nodes.length(); ++i) {
        DbRef<TsFwConstrainedGeometry> n(nodes[i].id(), TsDb::kForRead);
        const auto* point = n.isOpen() ? TsFwConstrainedPoint::cast(n.get()) : nullptr;
        if (point != nullptr && point->thePoint().isEqualTo(local)) {
            out = DbRef<TsFwConstrainedPoint>(nodes[i].id());
            return true;
        }
    }
    return false;
}

bool TsFwProfile2d::getConstrainedPointCoords(const DbRef<TsFwConstrainedPoint>& point, TsGePoint3d& out) const
{
    TsGeMatrix3d m;
    sketchToWorld(refConstraintGroup(), m);
    DbRef<TsFwConstrainedPoint> p(point.id(), TsDb::kForRead);
    // A point that cannot be opened gives the sketch origin, placed in the world. When the group
    // cannot be opened, m is still the identity and the result stays in sketch coordinates.
    out = p.isOpen() ? p->thePoint() : TsGePoint3d();
    out.transformBy(m);
    return true;
}

bool TsFwProfile2d::getMatchingConstrainedPoint(const DbRef<TsFwProfile2d>&, const TsGePoint3d& p,
                                                DbRef<TsFwConstrainedPoint>& out) const
{
    // The search result is dropped, so a caller learns of a miss from a null out. The other
    // profile plays no part.
    getConstrainedPoint(p, out, false);
    return true;
}

// Appends to ids without clearing it, and does not look for entities already there.
int TsFwProfile2d::getAllSketchEntity(std::vector<TsDbObjectId>& ids) const
{
    TsFwConstrainedGeometryTsMeDbRefArray nodes;
    {
        DbRef<TsFwConstraintGroup> group(refConstraintGroup().id(), TsDb::kForRead);
        if (!group.isOpen())
            return 0;
        group->getGeometryNodes(nodes);
    }
    int added = 0;
    for (int i = 0; i < nodes.length(); ++i) {
        TsDbObjectId record;
        {
            // The node is closed again before its record is opened for write. A node that does not
            // open leaves the id null, and the entry is skipped below.
            DbRef<TsFwConstrainedGeometry> n(nodes[i].id(), TsDb::kForRead);
            if (n.isOpen())
                record = n->refTsFwVirtualGeometry().id();
        }
        // Asking a record for its entity may bind it: opened for write.
        DbRef<TsFwVirtualGeometry> vg(record, TsDb::kForWrite);
        DbRef<TsDbEntity> entity;
        // Control geometry is ruled out before the entity is asked for, so its record is not bound
        // for nothing.
        if (!vg.isOpen() || vg->isControlGeometry() != 0 || vg->sketchEntity(entity) != Fw::eOk || entity.isNull())
            continue;
        ids.push_back(entity.id());
        ++added;
    }
    return added;
}

bool TsFwProfile2d::firstCircleCentre(DbRef<TsFwConstrainedPoint>& out) const
{
    out = DbRef<TsFwConstrainedPoint>();
    TsFwConstrainedGeometryTsMeDbRefArray nodes;
    {
        DbRef<TsFwConstraintGroup> group(refConstraintGroup().id(), TsDb::kForRead);
        if (!group.isOpen())
            return false;
        group->getGeometryNodes(nodes);
    }
    for (int i = 0; i < nodes.length(); ++i) {
        // The type is tested without holding a DbRef on the node, so this loop does not keep it
        // open while ensureCenterPoint works on it.
        if (TsFwConstrainedCircle::cast(tsmePeekObject(nodes[i].id())) == nullptr)
            continue;
        // The centre is found, or made with its centre constraint.
        if (!TsFwConstraintMgr::ensureCenterPoint(DbRef<TsFwConstrainedGeometry>(nodes[i].id()),
                                                 refConstraintGroup(), out))
            out = DbRef<TsFwConstrainedPoint>();
        // Only the first circle is tried. True means that a circle exists; out is null when its
        // centre could not be had, so callers must test it.
        return true;
    }
    return false;
}
