#include "sketch/commands/FwExistingDimensions.h"

#include "app/msgfile/MessageFile.h"
#include "sketch/FwSketchDimXdata.h"
#include "sketch/TsFwConstrainedCircle.h"
#include "sketch/TsFwConstrainedLine.h"
#include "sketch/TsFwImplicitConstr.h"
#include "sketch/TsFwConstrainedSketch.h"
#include "sketch/TsFwConstraintGroup.h"
#include "sketch/TsFwVirtualCircle.h"
#include "sketch/TsFwVirtualEllipse.h"
#include "sketch/commands/FwDimInfoReaders.h"
#include "sketch/commands/FwDimKinds.h"
#include "sketch/commands/FwParametricDimension.h"

#include <tsdb/ResBufList.h>
#include <tsdb/entities/TsDbAlignedDimension.h>
#include <tsdb/entities/TsDbDimension.h>
#include <tsme/DbRef.h>
#include <tsme/TsMeTransactionMgr.h>
#include <tsrn/TsEdDisplay.h>
#include <tsrn/TsEdSelection.h>
#include <tsrn/TsUtil.h>

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
constexpr double kTol = 1e-6;
constexpr int kMsgModule = 130;

Fw::Status refuse(const TdsName& dimension, const char* text, int number)
{
    tsedRedraw(dimension, 3);
    tsutPrintf("%s", messageOrDefault(text, kMsgModule, number));
    return Fw::eGenericError;
}

Fw::Status notAttached(const TdsName& dimension, int number)
{
    return refuse(dimension, "\nHighlighted dimension could not be attached.", number);
}

Fw::Status notValidType(const TdsName& dimension)
{
    return refuse(dimension, "\nHighlighted dimension is not a valid type.", 91);
}

// Whether the point lies on the circle node's curve: on its circle, and for an
// arc within its own sweep (a concentric arc of the same radius elsewhere does
// not take it).
bool onCurve(const TsFwVirtualCircle& c, const TsGePoint3d& p)
{
    if (std::fabs(p.distanceTo(c.centerPoint()) - c.radius()) > kTol)
        return false;
    if (c.isBounded() == 0)
        return true;
    const TsGeVector3d n = c.normal();
    const double sweep = TsFwVirtualCircle::angleBetween(c.centerPoint(), c.startPoint(), c.endPoint(), &n);
    const double at = TsFwVirtualCircle::angleBetween(c.centerPoint(), c.startPoint(), p, &n);
    return at <= sweep + kTol / c.radius() || at >= 2 * std::numbers::pi - kTol / c.radius();
}

// The one circle or arc node of the radius (diameter halved) with the points on
// its curve; null when none or more than one is.
DbRef<TsFwConstrainedGeometry> circleThrough(const TsFwConstraintGroup& group, double radius,
                                             const std::vector<TsGePoint3d>& points)
{
    TsFwConstrainedGeometryTsMeDbRefArray nodes;
    group.getGeometryNodes(nodes);
    DbRef<TsFwConstrainedGeometry> found;
    for (int i = 0; i < nodes.length(); ++i) {
        DbRef<TsFwConstrainedGeometry> n(nodes[i].id(), TsDb::kForRead);
        if (!n.isOpen() || TsFwConstrainedCircle::cast(n.get()) == nullptr)
            continue;
        DbRef<TsFwVirtualGeometry> r(n->refTsFwVirtualGeometry().id(), TsDb::kForRead);
        const auto* c = r.isOpen() ? TsFwVirtualCircle::cast(r.get()) : nullptr;
        if (c == nullptr || std::fabs(c->radius() - radius) > kTol)
            continue;
        bool all = true;
        for (const TsGePoint3d& p : points)
            all = all && onCurve(*c, p);
        if (!all)
            continue;
        if (!found.isNull())
            return {};
        found = DbRef<TsFwConstrainedGeometry>(nodes[i].id());
    }
    return found;
}

// Whether the line node runs square to the direction.
bool squareTo(const DbRef<TsFwConstrainedGeometry>& line, const TsGeVector3d& direction)
{
    DbRef<TsFwConstrainedLine> l(line.id(), TsDb::kForRead);
    if (!l.isOpen())
        return false;
    TsGePoint3d root;
    TsGeVector3d d;
    l->getLineData(&root, &d);
    const double a = d.length(), b = direction.length();
    return a > 1e-12 && b > 1e-12 && std::fabs(d.dotProduct(direction)) / (a * b) < kTol;
}

// The radius of the ellipse node a dimension from p1 to p2 shows: from the
// centre to an axis end, or over the whole axis (its half). The axis end
// measured gives the major or minor radius and the side. False when the two
// points are not the centre or ends of one axis of this ellipse.
bool ellipseRadiusOf(const DbRef<TsFwConstrainedGeometry>& node, const TsGePoint3d& p1, const TsGePoint3d& p2,
                     FwExistingDimShape& shape, double& value)
{
    DbRef<TsFwConstrainedGeometry> n(node.id(), TsDb::kForRead);
    DbRef<TsFwVirtualGeometry> r(n.isOpen() ? n->refTsFwVirtualGeometry().id() : TsDbObjectId(), TsDb::kForRead);
    const auto* e = r.isOpen() ? TsFwVirtualEllipse::cast(r.get()) : nullptr;
    if (e == nullptr)
        return false;
    const TsGePoint3d c = e->centerPoint();
    const TsGeVector3d major = e->majorAxis();
    const TsGeVector3d minor = e->normal().crossProduct(major) * e->radiusRatio();
    // Measured to the point off the centre; over a whole axis, to the first.
    const bool firstAtCentre = p1.distanceTo(c) < kTol;
    const bool fromCentre = firstAtCentre || p2.distanceTo(c) < kTol;
    const TsGePoint3d& measured = firstAtCentre ? p2 : p1;
    const TsGePoint3d& other = firstAtCentre ? p1 : p2;
    const struct {
        TsGeVector3d to;
        bool major, opposite;
    } ends[] = {{major, true, false}, {-major, true, true}, {minor, false, false}, {-minor, false, true}};
    for (const auto& end : ends) {
        if (measured.distanceTo(c + end.to) >= kTol)
            continue;
        // The other point: the centre, or the axis's other end.
        if (other.distanceTo(fromCentre ? c : c - end.to) >= kTol)
            return false;
        shape.majorRadius = end.major;
        shape.opposite = end.opposite;
        value = end.to.length();
        return value > kTol;
    }
    return false;
}

// The lines held on the point by point-on-curve constraints.
std::vector<TsDbObjectId> linesOnPoint(const DbRef<TsFwConstrainedGeometry>& point)
{
    std::vector<TsDbObjectId> lines;
    DbRef<TsFwConstrainedGeometry> p(point.id(), TsDb::kForRead);
    if (!p.isOpen())
        return lines;
    const auto& adjacent = p->adjacentNodes();
    for (int i = 0; i < adjacent.length(); ++i) {
        DbRef<TsFwPointCurveConstr> c(adjacent[i].id(), TsDb::kForRead);
        if (!c.isOpen())
            continue;
        for (int k = 0; k < c->adjacentNodes().length(); ++k)
            if (TsFwConstrainedLine::cast(tsmePeekObject(c->adjacentNodes()[k].id())) != nullptr)
                lines.push_back(c->adjacentNodes()[k].id());
    }
    return lines;
}
} // namespace

void findLineBetweenPoints(DbRef<TsFwConstrainedGeometry>& line, const DbRef<TsFwConstrainedGeometry>& a,
                           const DbRef<TsFwConstrainedGeometry>& b)
{
    line = DbRef<TsFwConstrainedGeometry>();
    if (a.isNull() || b.isNull())
        return;
    const std::vector<TsDbObjectId> onA = linesOnPoint(a);
    for (const TsDbObjectId& id : linesOnPoint(b))
        if (std::find(onA.begin(), onA.end(), id) != onA.end()) {
            line = DbRef<TsFwConstrainedGeometry>(id);
            return;
        }
}

Fw::Status attachDimensionToSketch(const TdsName& dimension, const TsDbObjectId& sketch)
{
    using namespace FwDim;
    const ResBufList data(dimension);
    int kind = kUndone;
    dimensionKindOfEntity(kind, data);
    TsDbObjectId groupId;
    {
        DbRef<TsFwConstrainedSketch> s(sketch, TsDb::kForRead);
        if (!s.isOpen())
            return Fw::eGenericError;
        groupId = s->refConstraintGroup().id();
    }
    DbRef<TsFwConstraintGroup> group(groupId, TsDb::kForRead);
    if (!group.isOpen())
        return Fw::eGenericError;
    // Onto the sketch plane: a dimension drawn parallel to it at another height
    // (curves the sketch took onto its plane) still meets the sketch's points.
    TsGeMatrix3d flatten;
    flatten.entry[2][2] = 0.0;
    const TsGeMatrix3d toSketch =
        flatten * (group->matPartInstanceTrans() * group->matLocalToWorldTrans()).inverse();
    TsGePoint3d pts[6];
    double value = 0;
    DbRef<TsFwConstrainedGeometry> g1, g2;
    FwExistingDimShape shape;
    switch (kind) {
    case kHorizontal:
    case kVertical:
    case kAligned: {
        const Fw::Status read = kind == kHorizontal ? extractHorizontalDimInfo(data, toSketch, pts, value)
                                : kind == kVertical ? extractVerticalDimInfo(data, toSketch, pts, value)
                                                    : extractDistanceDimInfo(data, toSketch, pts, value);
        if (read != Fw::eOk)
            return notAttached(dimension, 88);
        g1 = DbRef<TsFwConstrainedGeometry>(group->refFindPoint(pts[0], kTol).id());
        g2 = DbRef<TsFwConstrainedGeometry>(group->refFindPoint(pts[1], kTol).id());
        if (!g1.isNull() && !g2.isNull())
            break;
        // An aligned dimension from an ellipse's centre to an axis end, or over
        // a whole axis, is that ellipse's radius.
        if (kind != kAligned)
            return notAttached(dimension, 88);
        for (const TsGePoint3d& at : {pts[0], pts[1]}) {
            g1 = group->refFindEllipseThruPoint(at, kTol);
            if (!g1.isNull() && ellipseRadiusOf(g1, pts[0], pts[1], shape, value))
                break;
            g1 = DbRef<TsFwConstrainedGeometry>();
        }
        if (g1.isNull())
            return notAttached(dimension, 88);
        g2 = DbRef<TsFwConstrainedGeometry>();
        kind = kEllipseRadius;
        break;
    }
    case kParallelDistance: {
        // Measured along the dimension's rotation, between the lines that end at
        // its definition points and do not run from one to the other.
        const TsResBufItem* rotation = data.find(50);
        const double r = rotation != nullptr ? rotation->asReal() : 0.0;
        TsGeVector3d along(std::cos(r), std::sin(r), 0);
        along.transformBy(toSketch);
        if (!std::isfinite(r) || extractParallelDimInfo(data, toSketch, along, pts, value) != Fw::eOk)
            return notValidType(dimension);
        const TsGeVector3d between = pts[1] - pts[0];
        g1 = group->refFindLineThruPoint(pts[0], between, kTol);
        g2 = group->refFindLineThruPoint(pts[1], between, kTol);
        // The constraint holds the lines' distance square to them: a dimension
        // measured along another direction would move them to its value.
        if (g1.isNull() || g2.isNull() || g1.id() == g2.id() || !squareTo(g1, along) || !squareTo(g2, along))
            return notValidType(dimension);
        break;
    }
    case kRadius: {
        if (extractRadialDimInfo(data, toSketch, pts, value) != Fw::eOk)
            return notAttached(dimension, 89);
        g1 = circleThrough(*group.get(), value, {pts[1]});
        if (g1.isNull())
            return notAttached(dimension, 89);
        break;
    }
    case kDiameter: {
        if (extractDiameterDimInfo(data, toSketch, pts, value) != Fw::eOk)
            return notAttached(dimension, 131);
        g1 = circleThrough(*group.get(), value / 2, {pts[0]});
        if (g1.isNull())
            return notAttached(dimension, 131);
        break;
    }
    case kAngle: {
        // Each line between the sketch points at its two definition points.
        FwDimAngleType type = kFwAngleMeasured;
        double radians = 0;
        if (extractAngleDimInfo(data, toSketch, 1, pts, type, radians) != Fw::eOk)
            return notAttached(dimension, 90);
        DbRef<TsFwConstrainedGeometry> q[4];
        for (int i = 0; i < 4; ++i)
            q[i] = DbRef<TsFwConstrainedGeometry>(group->refFindPoint(pts[i], kTol).id());
        group.release();
        findLineBetweenPoints(g1, q[0], q[1]);
        findLineBetweenPoints(g2, q[2], q[3]);
        if (g1.isNull() || g2.isNull() || g1.id() == g2.id())
            return notAttached(dimension, 90);
        value = radians * 180.0 / std::numbers::pi;
        break;
    }
    case kOrdinate: {
        // The origin's sketch point first; a base (the feature on its origin)
        // gets a new origin point of its own.
        if (extractOrdinateDimInfo(data, toSketch, pts, value) != Fw::eOk)
            return notAttached(dimension, 181);
        shape.xOrdinate = (dimensionTypeOf(data) & 64) != 0;
        shape.ordinateBase = std::fabs(value) < kTol;
        g1 = DbRef<TsFwConstrainedGeometry>(group->refFindPoint(pts[0], kTol).id());
        if (!shape.ordinateBase)
            g2 = DbRef<TsFwConstrainedGeometry>(group->refFindPoint(pts[1], kTol).id());
        if (g1.isNull() || (!shape.ordinateBase && (g2.isNull() || g1.id() == g2.id())))
            return notAttached(dimension, 181);
        break;
    }
    default:
        return notValidType(dimension);
    }
    group.release();
    return constrainExistingDimension(dimension, sketch, kind, g1, g2, value, shape);
}

Fw::Status addExistingDimensionsToSketch(const std::vector<TsDbObjectId>& entities, const TsDbObjectId& sketch,
                                         int* attached)
{
    if (attached != nullptr)
        *attached = 0;
    Fw::Status result = Fw::eOk;
    for (const TsDbObjectId& id : entities) {
        {
            // A dimension some sketch or feature already drives is not made another's.
            DbRef<TsDbDimension> d(id, TsDb::kForRead);
            if (!d.isOpen() || !sketchDimParamName(d.get()).empty())
                continue;
        }
        TdsName name = {0, 0};
        if (tsdbGetTdsName(name, id) != Tsrn::eOk)
            continue;
        // Each in a transaction of its own: one the sketch refuses leaves no parameter,
        // no constraint and the user's dimension as it was.
        TsMeTransactionMgr* tm = TsMeTransactionMgr::of(id.database());
        tm->openTransaction();
        if (attachDimensionToSketch(name, sketch) != Fw::eOk) {
            tm->abortTransaction();
            result = Fw::eGenericError;
            continue;
        }
        tm->closeTransaction(true);
        if (attached != nullptr)
            ++*attached;
    }
    return result;
}

Fw::Status addExistingDimensionsToSketch(const TdsName selection, const TsDbObjectId& sketch, int* attached)
{
    return addExistingDimensionsToSketch(tsrnSelectionIds(selection), sketch, attached);
}

int dimensionKindOfEntity(int& kind, const ResBufList& dimension)
{
    using namespace FwDim;
    constexpr double pi = std::numbers::pi;
    kind = kUndone;
    const TsResBufItem* type = dimension.find(70);
    if (type == nullptr)
        return 0;
    switch (type->asInt() & 7) {
    case 0: {
        const TsResBufItem* rotation = dimension.find(50);
        const TsResBufItem* direction = dimension.find(51);
        const double sum = (rotation ? rotation->asReal() : 0.0) + (direction ? direction->asReal() : 0.0);
        if (!std::isfinite(sum))
            return 0;
        const double a = std::fmod(std::fabs(sum), 2 * pi);
        const auto near = [a](double b) { return std::fabs(a - b) < kTol; };
        kind = near(0) || near(pi) || near(2 * pi) ? kHorizontal
               : near(pi / 2) || near(3 * pi / 2) ? kVertical
                                                   : kParallelDistance;
        return 1;
    }
    case 1: kind = kAligned; return 1;
    case 2: kind = kAngle; return 1;
    case 3: kind = kDiameter; return 1;
    case 4: kind = kRadius; return 1;
    case 6: kind = kOrdinate; return 1;
    default: return 0;
    }
}
