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
        result = FwProfile::placeBody(wire, t.inverse());
        if (result.ok()) {
            const box b = get_body_box(wire);
            mid = TsGePoint3d((b.low().x() + b.high().x()) / 2, (b.low().y() + b.high().y()) / 2,
                              (b.low().z() + b.high().z()) / 2);
            placed = true;
        }
    }
    api_del_entity(wire);
    if (!placed)
        return position(0, 0, 0);
    mid.transformBy(t);
    return position(mid.x, mid.y, mid.z);
}

position TsFwClosedProfile2d::getProfileCenter() const
{
    TsFwConstrainedGeometryTsMeDbRefArray nodes;
    {
        DbRef<TsFwConstraintGroup> group(refConstraintGroup().id(), TsDb::kForRead);
        if (group.isOpen())
            group->getGeometryNodes(nodes);
    }
    bool modelSpline = false;
    TsGePoint3d sum(0, 0, 0);
    int points = 0;
    for (int i = 0; i < nodes.length(); ++i) {
        DbRef<TsFwConstrainedGeometry> n(nodes[i].id(), TsDb::kForRead);
        if (!n.isOpen())
            continue;
        if (const auto* point = TsFwConstrainedPoint::cast(n.get())) {
            const TsGePoint3d at = point->thePoint();
            sum = TsGePoint3d(sum.x + at.x, sum.y + at.y, sum.z + at.z);
            ++points;
        }
        modelSpline = modelSpline || TsFwVirtualSplineDepId::cast(tsmePeekObject(n->refTsFwVirtualGeometry().id())) != nullptr;
    }
    if (!modelSpline)
        return profileMidpoint(DbRef<TsFwClosedProfile2d>(objectId()));
    // The wire of a spline bound to model topology need not be at hand: the
    // points' mean, or without points the sketch plane's root.
    if (points == 0) {
        plane p;
        return getPlane(p) ? p.root_point : position(0, 0, 0);
    }
    TsGeMatrix3d m;
    if (placement(m) != Fw::eOk)
        return position(0, 0, 0);
    TsGePoint3d mean(sum.x / points, sum.y / points, sum.z / points);
    mean.transformBy(m);
    return position(mean.x, mean.y, mean.z);
}
