/*
 * Picks the point where a feature array's dimensions stand and runs the prompt that flips a
 * direction arrow. arrayAnchorPosition walks the base feature's terminals and, for a profile, asks
 * findArrayReferencePoint for a point in sketch coordinates, which it then carries to model space
 * through the profile's placement. The search goes by falling preference: drawn lines, circle
 * centres, then point nodes. toggle_direction stands apart from both and keeps no state between
 * calls.
 */
#include "feature/pattern/FwArrayAnchor.h"

#include "app/msgfile/MessageFile.h"
#include "feature/TsFwFeature.h"
#include "feature/hole/TsFwHoleFeat.h"
#include "feature/pattern/TsFwPolarFeatArray.h"
#include "feature/work/TsFwDatumAxis.h"
#include "feature/work/TsFwDatumOrientedPlane.h"
#include "params/TsFwParam.h"
#include "profile/TsFwProfile2d.h"
#include "sketch/TsFwConstrainedCircle.h"
#include "sketch/TsFwConstrainedLine.h"
#include "sketch/TsFwConstrainedPoint.h"
#include "sketch/TsFwConstrainedSketch.h"
#include "sketch/TsFwConstraintGroup.h"
#include "sketch/TsFwVirtualCurve.h"
#include "sketch/TsFwWorkPointSketch.h"

#include <qit/CI_Util.h>
#include <qit/CToolTip.h>
#include <tsge/TsGeMatrix3d.h>
#include <tsme/TsImLinearArrow.h>
#include <tsme/TsMeWriteAccess.h>

#include <cmath>

namespace FwArrayAnchor {

namespace {
// Serves both as the search radius for a point node at a curve's start or centre and as the
// distance below which a point counts as lying on the polar centre.
constexpr double kOnPoint = 1e-6;

const TsFwVirtualCurve* curveOf(const TsFwConstrainedGeometry* node)
{
    // Null passes through, so the loops below can hand in the result of a failed cast without
    // testing it first.
    if (node == nullptr)
        return nullptr;
    const DbRef<TsFwVirtualGeometry> v = node->refTsFwVirtualGeometry();
    return dynamic_cast<const TsFwVirtualCurve*>(tsmePeekObject(v.id()));
}
} // namespace

Fw::Status findArrayReferencePoint(const TsFwFeatureArray* array, const DbRef<TsFwConstrainedSketch>& sketch,
                                   DbRef<TsFwConstrainedPoint>& point)
{
    const auto* s = TsFwConstrainedSketch::cast(tsmePeekObject(sketch.id()));
    const auto* group = s != nullptr ? TsFwConstraintGroup::cast(tsmePeekObject(s->refConstraintGroup().id())) : nullptr;
    if (group == nullptr)
        return Fw::eGenericError;
    TsFwConstrainedGeometryTsMeDbRefArray nodes;
    group->getGeometryNodes(nodes);

    // A polar array's centre in the sketch's own coordinates.
    const auto* polar = TsFwPolarFeatArray::cast(array);
    bool haveCentre = false;
    TsGePoint3d centre;
    if (polar != nullptr) {
        TsGeVector3d direction;
        if (const Fw::Status st = polar->centreAndDirection(centre, direction); st != Fw::eOk)
            return st;
        // The nodes' points are in sketch coordinates, so the centre must be brought there too;
        // otherwise the distance test would mix two coordinate systems.
        centre.transformBy(group->matLocalToWorldTrans().inverse());
        haveCentre = true;
    }
    // Turning about the centre leaves a point on it in place, so such a point could not follow the
    // instances. A point 5e-7 away is refused, one 2e-6 away is accepted.
    const auto accepted = [&](const TsGePoint3d& q) { return !haveCentre || !(q.distanceTo(centre) < kOnPoint); };
    // Writes `point` on success alone, so a refused candidate leaves it untouched and the search
    // goes on.
    const auto take = [&](const DbRef<TsFwConstrainedPoint>& p) {
        const auto* node = TsFwConstrainedPoint::cast(tsmePeekObject(p.id()));
        if (node == nullptr || !accepted(node->thePoint()))
            return false;
        point = p;
        return true;
    };

    // The start point alone is tried here: a line that starts on the polar centre is passed over,
    // and its far end can still be met later as a point node.
    for (int i = 0; i < nodes.length(); ++i) {
        const auto* line = TsFwConstrainedLine::cast(tsmePeekObject(nodes[i].id()));
        const TsFwVirtualCurve* curve = curveOf(line);
        if (curve == nullptr || curve->isConstruction() != 0 || curve->isBounded() == 0)
            continue;
        if (take(group->refFindPoint(curve->startPoint(), kOnPoint)))
            return Fw::eOk;
    }
    for (int i = 0; i < nodes.length(); ++i) {
        const auto* circle = TsFwConstrainedCircle::cast(tsmePeekObject(nodes[i].id()));
        const TsFwVirtualCurve* curve = curveOf(circle);
        if (curve != nullptr && take(group->refFindPoint(curve->centerPoint(), kOnPoint)))
            return Fw::eOk;
    }
    for (int i = 0; i < nodes.length(); ++i)
        if (TsFwConstrainedPoint::cast(tsmePeekObject(nodes[i].id())) != nullptr &&
            take(DbRef<TsFwConstrainedPoint>(nodes[i].id())))
            return Fw::eOk;
    return Fw::eGenericError;
}

position arrayAnchorPosition(const TsFwFeatureArray* array, const DbRef<TsFwFeature>& base, const position& fallback)
{
    if (const auto* polar = TsFwPolarFeatArray::cast(array)) {
        DbRef<TsFwParam> count, angle;
        TsFwPolarFeatArray::PolarAngleType type{};
        DbRef<TsFwWorkPointSketch> centre, reference;
        DbRef<TsFwDatumAxis> axis;
        DbRef<TsFwDatumOrientedPlane> plane;
        bool rotate = true;
        polar->GetPolarArrayParam(count, type, angle, centre, axis, rotate, reference, plane);
        position at;
        const auto* wp = TsFwWorkPointSketch::cast(tsmePeekObject(reference.id()));
        // Without a readable reference work point even a non-turning polar array falls through to
        // the terminals.
        if (!rotate && wp != nullptr && wp->getPoint(at))
            return at;
    }
    // With `t` still the identity and no terminal giving a point, the fallback comes back
    // unchanged.
    TsGePoint3d p(fallback.x(), fallback.y(), fallback.z());
    TsGeMatrix3d t;
    TsFwDepNodeTsMeDbRefArray terminals;
    {
        TsMeWriteAccess access(base.id());
        if (auto* f = TsFwFeature::cast(access.object()))
            f->getValidTerminals(&terminals);
    }
    for (int i = 0; i < terminals.length(); ++i) {
        const TsDbObject* object = tsmePeekObject(terminals[i].id());
        if (const auto* profile = TsFwProfile2d::cast(object)) {
            DbRef<TsFwConstrainedPoint> found;
            if (findArrayReferencePoint(array, DbRef<TsFwConstrainedSketch>(terminals[i].id()), found) == Fw::eOk)
                if (const auto* node = TsFwConstrainedPoint::cast(tsmePeekObject(found.id())))
                    p = node->thePoint();
            TsGeMatrix3d placement;
            if (profile->placement(placement) == Fw::eOk)
                t = placement;
        } else if (const auto* hole = TsFwHoleFeat::cast(object)) {
            position at;
            if (hole->getPosition(at))
                p.set(at.x(), at.y(), at.z());
        }
    }
    p.transformBy(t);
    return position(p.x, p.y, p.z);
}

} // namespace FwArrayAnchor

int toggle_direction(const vector& direction, const position& at, int& flipped, const char*)
{
    TsImLinearArrow arrow;
    arrow.setPosition(TsGePoint3d(at.x(), at.y(), at.z()));
    arrow.setNormal(TsGeVector3d(direction.x(), direction.y(), direction.z()));
    arrow.draw();
    CI_Cursor cursor(5);
    flipped = 0;
    for (;;) {
        const CI_Util::Answer a = CI_Util::labelAcceptPrompt("Direction", messageOrDefault("Enter an option", 73, 2),
                                                             messageOrDefault("Flip", 73, 1));
        // A cancel does not undo the flips: `flipped` keeps its last value, so the caller has to
        // look at the return code first.
        if (a == CI_Util::kCancelled)
            return -5002;
        if (a == CI_Util::kAccepted)
            return 5100;
        arrow.erase();
        arrow.setNormal(-arrow.normal());
        arrow.draw();
        // Alternates 0, 1, 0: three flips leave 1 and a reversed arrow, two leave 0 and the first
        // direction.
        flipped = 1 - flipped;
    }
}
