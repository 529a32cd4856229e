/*
 * Finds one model-space point that stands for a closed profile. getProfileCenter takes the box
 * centre of the profile's wire, or, when some geometry node carries a spline dependency id, a
 * point that needs no wire: the mean of the sketch's points, else the plane's root. Both the box
 * and the mean are worked out in sketch coordinates and then carried into model space. A step that
 * fails gives the origin, so the result alone does not tell failure from a centre that lies there.
 */
#include "profile/FwProfileMidpoint.h"

#include "acisutil/FwKernelBulletin.h"
#include "feature/work/TsFwDatumOrientedPlane.h"
#include "profile/FwProfileKernel.h"
#include "profile/TsFwClosedProfile2d.h"
#include "sketch/TsFwConstrainedPoint.h"
#include "sketch/TsFwConstraintGroup.h"
#include "sketch/TsFwVirtualSplineDepId.h"

#include <gkr/api.h>
#include <tsme/TsMeDGrNode.h>
#include <tsme/TsMeWriteAccess.h>

position profileMidpoint(const DbRef<TsFwClosedProfile2d>& profile)
{
    TsMeWriteAccess access(profile.id());   // the caller may hold the profile open
    auto* p = TsFwClosedProfile2d::cast(access.object());
    BODY* wire = nullptr;
    if (p == nullptr || p->getWire(wire, 1, nullptr, -1) != Fw::eOk || wire == nullptr)
        return position(0, 0, 0);
    TsGeMatrix3d t;
    {
        DbRef<TsFwDatumOrientedPlane> plane(p->sketchPlane(), TsDb::kForRead);
        if (plane.isOpen())
            t = plane->getTransform();
    }
    // The box is taken in the sketch plane, where it hugs the profile.
    TsGePoint3d mid(0, 0, 0);
    bool placed = false;
    {
        outcome result;
        FwAcisUtil::FwKernelBulletin block(result);
        // The inverse placement brings the wire into sketch axes. A wire spanning (2,3) to (6,5)
        // there gives the middle (4,4), which t then takes back to the model.
        result = FwProfile::placeBody(wire, t.inverse());
        if (result.ok()) {
            const box b = get_body_box(wire);
            mid = TsGePoint3d((b.low().x() + b.high().x()) / 2, (b.low().y() + b.high().y()) / 2,
                              (b.low().z() + b.high().z()) / 2);
            placed = true;
        }
    }
    // The wire belongs to this function, so it is deleted before `placed` is judged and goes on
    // both paths.
    api_del_entity(wire);
    if (!placed)
        return position(0, 0, 0);
    mid.transformBy(t);
    return position(mid.x, mid.y, mid.z);
}

TsFwConstrainedGeometryTsMeDbRefArray TsFwClosedProfile2d::geometryNodes() const
{
    TsFwConstrainedGeometryTsMeDbRefArray nodes;
    DbRef<TsFwConstraintGroup> group(refConstraintGroup().id(), TsDb::kForRead);
    if (group.isOpen())
        group->getGeometryNodes(nodes);
    return nodes;
}

bool TsFwClosedProfile2d::hasSplineDepId() const
{
    const TsFwConstrainedGeometryTsMeDbRefArray nodes = geometryNodes();
    for (int i = 0; i < nodes.length(); ++i) {
        DbRef<TsFwConstrainedGeometry> n(nodes[i].id(), TsDb::kForRead);
        if (n.isOpen() && TsFwVirtualSplineDepId::cast(tsmePeekObject(n->refTsFwVirtualGeometry().id())) != nullptr)
            return true;
    }
    return false;
}

bool TsFwClosedProfile2d::getAveragePoint(TsGePoint3d& out) const
{
    // Unweighted mean over the point nodes; curves do not count. Points (0,0), (4,0) and (5,3)
    // give (3,1). Without points `out` is left untouched.
    const TsFwConstrainedGeometryTsMeDbRefArray nodes = geometryNodes();
    TsGePoint3d sum(0, 0, 0);
    int points = 0;
    for (int i = 0; i < nodes.length(); ++i) {
        DbRef<TsFwConstrainedPoint> n(nodes[i].id(), TsDb::kForRead);
        // The array mixes all kinds of geometry, so the class is checked before thePoint is
        // called.
        if (!n.isOpen() || TsFwConstrainedPoint::cast(n.get()) == nullptr)
            continue;
        const TsGePoint3d at = n->thePoint();
        sum = TsGePoint3d(sum.x + at.x, sum.y + at.y, sum.z + at.z);
        ++points;
    }
    if (points == 0)
        return false;
    out = TsGePoint3d(sum.x / points, sum.y / points, sum.z / points);
    return true;
}

position TsFwClosedProfile2d::getAlternateProfilePoint() const
{
    // The points' mean in model space, or without points the sketch plane's root.
    TsGePoint3d mean;
    TsGeMatrix3d m;
    if (getAveragePoint(mean)) {
        // The mean is in sketch coordinates and means nothing to the caller without the placement.
        if (placement(m) != Fw::eOk)
            return position(0, 0, 0);
        mean.transformBy(m);
        return position(mean.x, mean.y, mean.z);
    }
    plane p;
    return getPlane(p) ? p.root_point : position(0, 0, 0);
}

position TsFwClosedProfile2d::getProfileCenter() const
{
    // The wire of a spline bound to model topology need not be at hand.
    return hasSplineDepId() ? getAlternateProfilePoint() : profileMidpoint(DbRef<TsFwClosedProfile2d>(objectId()));
}
