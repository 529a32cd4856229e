#include "sketch/commands/FwParametricDimension.h"

#include "app/FwCommandBracket.h"
#include "app/TsFwAppl.h"
#include "app/msgfile/MessageFile.h"
#include "depmgr/TsFwErrorMgr.h"
#include "params/TsFwParam.h"
#include "part/TsFwPart.h"
#include "profile/TsFwProfile2d.h"
#include "sketch/FwNewConstraint.h"
#include "sketch/FwSketchDimXdata.h"
#include "sketch/SketchSettings.h"
#include "sketch/SketchSolve.h"
#include "select/FwModelEdgeRep.h"
#include "select/FwTopologyPick.h"
#include "sketch/SketchSolveSketch.h"
#include "sketch/SolvedMoves.h"
#include "sketch/TsFwAngleConstr.h"
#include "sketch/TsFwConstraintGroup.h"
#include "sketch/TsFwConstrainedLine.h"
#include "sketch/TsFwConstrainedPoint.h"
#include "sketch/TsFwDimensionHelperPoint.h"
#include "sketch/TsFwDistanceConstr.h"
#include "sketch/TsFwImplicitConstr.h"
#include "sketch/TsFwOrdinateDistanceConstr.h"
#include "sketch/TsFwRadiusConstr.h"
#include "sketch/TsFwSketchDisplayController.h"
#include "feature/work/FwDatumPick.h"
#include "feature/work/TsFwDatumAxis.h"
#include "feature/work/TsFwDatumPlane.h"
#include "feature/work/TsFwDatumPoint.h"
#include "sketch/TsFwVirtualLine.h"
#include "sketch/TsFwWorkPointSketch.h"
#include "sketch/commands/FwDeleteConstraints.h"
#include "sketch/commands/FwDimDatumPicks.h"
#include "sketch/commands/FwConstraintAddErrors.h"
#include "sketch/commands/FwDimCommandSteps.h"
#include "sketch/commands/FwDimInfoReaders.h"
#include "sketch/commands/FwDimKeyword.h"
#include "sketch/commands/FwDimKinds.h"
#include "sketch/commands/FwDimUcs.h"
#include "sketch/commands/FwDimValueText.h"
#include "sketch/commands/FwLinearDimOrientation.h"
#include "sketch/commands/FwModelEdgeCircle.h"

#include <qit/EquaAssToCmdMenuObj.h>
#include <tsdb/TdsName.h>
#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/entities/TsDb2LineAngularDimension.h>
#include <tsdb/entities/TsDbAlignedDimension.h>
#include <tsdb/entities/TsDbArc.h>
#include <tsdb/entities/TsDbCircle.h>
#include <tsdb/entities/TsDbDiametricDimension.h>
#include <tsdb/entities/TsDbEllipse.h>
#include <tsdb/entities/TsDbLine.h>
#include <tsdb/entities/TsDbOrdinateDimension.h>
#include <tsdb/entities/TsDbRadialDimension.h>
#include <tsdb/entities/TsDbRotatedDimension.h>
#include <tsme/TsMeTransactionMgr.h>
#include <tsrn/TsApDocManager.h>
#include <tsrn/TsEdInput.h>
#include <tsrn/TsEdPickPassOver.h>
#include <tsrn/TsEdSelection.h>
#include <tsrn/TsEdUcs.h>
#include <tsrn/TsRnCodes.h>
#include <tsrn/TsRnSysVars.h>
#include <tsrn/TsUtil.h>

#include <gkr/entity_list.h>
#include <gkr/geometry.h>
#include <gkr/tolerances.h>
#include <gkr/topology.h>
#include <tsme/TsMeSilhouette.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <iterator>
#include <memory>
#include <string>

namespace {
constexpr int kMsgModule = 130;
constexpr double kParallel = 1e-9;
constexpr double kDegree = 0.017453292519943295;

void say(const char* text, int number) { tsutPrintf("%s", messageOrDefault(text, kMsgModule, number)); }

// One picked curve of a sketch of the active part.
struct Pick {
    TsDbObjectId entity;
    TsDbObjectId sketch;
    DbRef<TsFwConstrainedGeometry> node;
    TsGePoint3d start, end, center; // a line's ends; an arc's or circle's centre
    TsGePoint3d picked;             // where the pick was made
    double radius = 0;
    // Model edges: a straight edge (its ends) or a circular one (its centre),
    // in world coordinates until they are brought onto the sketch's plane.
    // Work features: a sketched work point (its own sketch and point node), a
    // work point or a work axis (its root and one unit along it), in world
    // coordinates like the edges.
    enum Kind {
        kNone,
        kLine,
        kArc,
        kCircle,
        kEdgeLine,
        kEdgeCircle,
        kWorkPoint,
        kDatumPoint,
        kDatumAxis,
        kDatumPlane,
        kEllipse,
        kDimension
    } kind = kNone;
    TsGeVector3d major, minor;  // an ellipse's axes
    TsGeVector3d ray{0, 0, -1}; // the view ray through the pick
    // The model edge; for a silhouette it owns the outline edges of the face
    // (the edge among them), released with the last copy of the pick.
    FwModelEdgeRep edge;
    DbRef__TsFwFeature work;
    // A work axis's drawn line (its two ends) or a work plane's drawn square
    // (its corners in order), in world coordinates: what an ordinate runs to.
    std::vector<TsGePoint3d> drawn;
    bool placement = false; // a point answer over no edge of the active part
    bool model() const { return kind == kEdgeLine || kind == kEdgeCircle; }
    bool datum() const { return kind == kDatumPoint || kind == kDatumAxis || kind == kDatumPlane; }
    // Not in a sketch: the sketch of the other item (or one picked) takes it.
    bool external() const { return model() || datum(); }
    // A work plane stands for its trace in the sketch's plane (start and end,
    // set once the sketch is known), its root in `center`, its normal in `major`.
    bool straightExternal() const { return kind == kEdgeLine || kind == kDatumAxis || kind == kDatumPlane; }
};

// Whether a face beside the edge is a circular cylinder (its circle is the
// edge's centre once the sketch is known, circleFromModelEdge).
bool onCylinder(const EDGE* edge)
{
    const COEDGE* first = edge->coedge();
    for (const COEDGE* c : {first, first != nullptr ? static_cast<const COEDGE*>(first->partner()) : nullptr}) {
        const FACE* f = c != nullptr && c->loop() != nullptr ? c->loop()->face() : nullptr;
        const SURFACE* s = f != nullptr ? f->geometry() : nullptr;
        if (s == nullptr || s->equation().type() != cone_type)
            continue;
        const auto& k = static_cast<const cone&>(s->equation());
        if (k.circular() && k.cylinder())
            return true;
    }
    return false;
}

// The edge of the active part's body nearest the view ray through the pick
// point: a straight or elliptic one, or another curve on a circular cylinder
// (its circle); else the outline of a curved face as the view shows it. False
// when none lies within the pick box.
bool pickModelEdge(const TsFwPickList& picks, Pick& pick)
{
    const TsGePoint3d& at = picks.pickPoint;
    TsFwPartInstance instance;
    {
        DbRef<TsFwAppl> appl = TsFwAppl::getAppl(nullptr);
        if (appl.open(TsDb::kForRead) != Tsrn::eOk)
            return false;
        instance = appl->activePartInst();
    }
    if (!instance.isValid())
        return false;
    EDGE* edge = nullptr;
    double distance = 0;
    // Straight and circular edges first; an elliptic or other curve only when
    // it lies on a circular cylinder.
    bool cylinder = false;
    // The edge the pick's marker names first (of the body shown, as the
    // ray's), then the one nearest the ray.
    TsFwPartInstance marked;
    if (getEdgeFromPick(picks, edge, marked, 1 | 2, 1, 0) != Fw::eOk)
        edge = nullptr;
    if (edge == nullptr && getEdgeUnderCursor(edge, instance, 1 | 2, at, distance) != Fw::eOk &&
        (getEdgeUnderCursor(edge, instance, 4 | 16, at, distance) != Fw::eOk || !(cylinder = onCylinder(edge))))
        edge = nullptr;
    if (edge == nullptr) {
        ENTITY_LIST list;
        FACE* face = nullptr;
        transf view;
        const bool found = getSilhouetteFromPick(picks, 1 | 2 | 4, instance, face, edge, list) == Fw::eOk;
        // Owned by the pick from here on, found or not.
        pick.edge.set(edge, view, position(at.x, at.y, at.z), face, list);
        if (!found || !getPickViewTransform(picks, instance, view)) {
            pick.edge.clear();
            return false;
        }
        pick.edge.set(edge, view, position(at.x, at.y, at.z), face, pick.edge.elist());
    }
    const CURVE* curve = edge->geometry();
    if (curve == nullptr)
        return false;
    const TsGeMatrix3d& toWorld = instance.cachedTransform();
    auto world = [&](const position& p) {
        TsGePoint3d q(p.x(), p.y(), p.z());
        q.transformBy(toWorld);
        return q;
    };
    if (!pick.edge.isSilhouette() && cylinder) {
        pick.kind = Pick::kEdgeCircle; // its centre comes with the sketch
    } else if (curve->equation().type() == ellipse_type) {
        const auto& e = static_cast<const ellipse&>(curve->equation());
        pick.kind = Pick::kEdgeCircle;
        pick.center = world(e.centre);
        pick.radius = e.major_axis.len();
    } else if (curve->equation().type() == straight_type) {
        pick.kind = Pick::kEdgeLine;
        pick.start = world(edge->start_pos());
        pick.end = world(edge->end_pos());
    } else {
        pick.edge.clear();
        return false;
    }
    if (!pick.edge.isSilhouette())
        pick.edge.set(edge, transf(), position(at.x, at.y, at.z));
    return true;
}

// The sketch of the active part whose group holds the entity, and its node there.
bool findInSketches(const DbRef<TsFwPart>& part, Pick& pick)
{
    DbRef<TsFwPart> p(part.id(), TsDb::kForRead);
    if (!p.isOpen())
        return false;
    const TsFwFeatureTsMeDbRefArray& features = p->getAllFeatures();
    for (int i = 0; i < features.length(); ++i) {
        DbRef<TsDbObject> f(features[i].id(), TsDb::kForRead);
        const auto* sketch = f.isOpen() ? TsFwProfile2d::cast(f.get()) : nullptr;
        if (sketch == nullptr)
            continue;
        DbRef<TsFwConstraintGroup> g(sketch->refConstraintGroup().id(), TsDb::kForRead);
        if (!g.isOpen())
            continue;
        const DbRef<TsFwConstrainedGeometry> node = g->refFindHostEntity(pick.entity);
        if (!node.isNull()) {
            pick.sketch = features[i].id();
            pick.node = node;
            return true;
        }
    }
    return false;
}

bool isConsumedSketch(const TsDbObjectId& sketch)
{
    DbRef<TsDbObject> f(sketch, TsDb::kForRead);
    const auto* profile = f.isOpen() ? TsFwProfile2d::cast(f.get()) : nullptr;
    return profile != nullptr && profile->isConsumed();
}

// A work feature of the active part picked through its display: a sketched
// work point, a work point or a work axis. False for anything else.
bool pickWorkFeature(const TsFwPickList& picks, Pick& pick)
{
    TsFwPartInstance instance;
    DbRef__TsFwFeature feature;
    Pick::Kind kind = Pick::kNone;
    if (getWorkPointFromPick(picks, feature, instance, 1) == Fw::eOk)
        kind = Pick::kWorkPoint;
    else if (getDatumPointFromPick(picks, feature, instance, 1) == Fw::eOk)
        kind = Pick::kDatumPoint;
    else if (getDatumPlaneFromPick(picks, feature, instance, 1) == Fw::eOk)
        kind = Pick::kDatumPlane;
    else if (getDatumAxisFromPick(picks, feature, instance, 1) == Fw::eOk)
        kind = Pick::kDatumAxis;
    else
        return false;
    const TsGeMatrix3d& toWorld = instance.cachedTransform();
    auto world = [&](const position& p) {
        TsGePoint3d q(p.x(), p.y(), p.z());
        q.transformBy(toWorld);
        return q;
    };
    DbRef<TsDbObject> f(feature.id(), TsDb::kForRead);
    position at;
    if (const auto* w = f.isOpen() ? TsFwWorkPointSketch::cast(f.get()) : nullptr) {
        if (!w->getPoint(at))
            return false;
        pick.node = w->workPointNode();
        pick.sketch = feature.id();
        pick.center = world(at);
    } else if (const auto* point = f.isOpen() ? TsFwDatumPoint::cast(f.get()) : nullptr) {
        if (!point->getPoint(at))
            return false;
        pick.center = world(at);
    } else if (const auto* axis = f.isOpen() ? TsFwDatumAxis::cast(f.get()) : nullptr) {
        straight line;
        if (!axis->getAxis(line))
            return false;
        pick.start = world(line.root_point);
        pick.end = world(line.root_point + line.direction);
    } else if (const auto* wp = f.isOpen() ? TsFwDatumPlane::cast(f.get()) : nullptr) {
        plane p;
        if (!wp->getPlane(p))
            return false;
        pick.center = world(p.root_point);
        pick.major = TsGeVector3d(p.normal.x(), p.normal.y(), p.normal.z());
        pick.major.transformBy(toWorld);
    } else {
        return false;
    }
    pick.kind = kind;
    pick.work = feature;
    if (kind == Pick::kDatumAxis || kind == Pick::kDatumPlane)
        pick.drawn = workFeatureDrawnPoints(feature, toWorld);
    return true;
}

// A curve picked with the prompt; kNone when the answer was not one (rc tells why).
Pick pickCurve(const DbRef<TsFwPart>& part, const char* prompt, int& rc)
{
    Pick pick;
    TsFwPickList picks;
    rc = readEntityOrModelPick(prompt, picks);
    if (rc != TSRT_NORM)
        return pick;
    // An answer that names nothing usable (a word, an erased entity) is no
    // pick, and no place to put a dimension either.
    if (picks.length() == 0 && !std::isfinite(picks.pickPoint.x))
        return pick;
    pick.picked = picks.pickPoint;
    pick.ray = picks.pickRay;
    // A point over nothing, or over a part (its marker names the edge or face
    // under it), is a pick over the model.
    if (isModelPick(picks)) {
        pick.placement = !pickModelEdge(picks, pick);
        return pick;
    }
    pick.entity = picks[0].entity;
    DbRef<TsDbObject> o(pick.entity, TsDb::kForRead);
    if (!o.isOpen())
        return pick;
    if (const auto* l = TsDbLine::cast(o.get())) {
        pick.kind = Pick::kLine;
        pick.start = l->startPoint();
        pick.end = l->endPoint();
    } else if (const auto* a = TsDbArc::cast(o.get())) {
        pick.kind = Pick::kArc;
        pick.center = a->center();
        pick.radius = a->radius();
        pick.start = a->center() + TsGeVector3d(std::cos(a->startAngle()), std::sin(a->startAngle()), 0) * a->radius();
    } else if (const auto* c = TsDbCircle::cast(o.get())) {
        pick.kind = Pick::kCircle;
        pick.center = c->center();
        pick.radius = c->radius();
    } else if (const auto* e = TsDbEllipse::cast(o.get())) {
        pick.kind = Pick::kEllipse;
        pick.center = e->center();
        pick.major = e->majorAxis();
        pick.minor = e->minorAxis();
    } else if (TsDbDimension::cast(o.get()) != nullptr) {
        // A host dimension: a chain of ordinates may go on from it.
        pick.kind = Pick::kDimension;
        return pick;
    }
    if (pick.kind != Pick::kNone && !findInSketches(part, pick))
        pick.kind = Pick::kNone;
    // A curve of a sketch a feature consumed lies on the model edge it made:
    // the pick is over the model there.
    if (pick.kind != Pick::kNone && isConsumedSketch(pick.sketch)) {
        Pick model;
        model.picked = pick.picked;
        model.ray = pick.ray;
        if (pickModelEdge(picks, model))
            return model;
    }
    if (pick.kind == Pick::kNone)
        pickWorkFeature(picks, pick);
    return pick;
}

using Kind = FwDim::Kind;
using enum FwDim::Kind;

// What one cycle makes: the host entity, the constraint and its parameter text.
struct Dimension {
    TsDbDimension* host = nullptr;
    TsFwGeomConstraint* constraint = nullptr;
    Kind kind = kUndone;
    double measured = 0;
    // An ordinate: along x or y from the origin to the defining point; the base
    // of a chain has its origin on the defining point.
    bool xOrdinate = false;
    TsGePoint3d origin, defining, leaderEnd;
    // A linear diameter: the measured point and its mirror image across the axis.
    TsGePoint3d measuredAt, mirror;
    // An ellipse radius: along the major axis (else the minor), to the axis end
    // the axis direction points away from when `opposite`.
    bool majorRadius = false, opposite = false;
    // A point measured square to a work plane's trace or a line: the
    // constraint binds the point to the line, not to a point of it.
    bool toPlane = false;
    bool ordinateBase() const { return kind == kOrdinate && origin.distanceTo(defining) < 1e-10; }
    bool angular() const { return kind == kAngle; }
    void replace(TsDbDimension* by)
    {
        delete host;
        host = by;
        toPlane = false;
    }
};

TsGeVector3d unit(const TsGeVector3d& v)
{
    const double n = v.length();
    return n > 0 ? v / n : v;
}

// An ordinate dimension of the defining point from the origin, its leader
// ending at `leader`: along x when the leader runs nearer upright. A base (the
// origin on the defining point) has its leader squared up. False when the
// leader has no length.
bool createOrdinateDimensionEntity(TsGePoint3d leader, const TsGePoint3d& defining, const TsGePoint3d& origin,
                                   Dimension& d)
{
    if (defining.distanceTo(leader) < 1e-10)
        return false;
    const bool x = std::fabs(defining.y - leader.y) > std::fabs(defining.x - leader.x);
    if (origin.distanceTo(defining) < 1e-10) {
        if (x)
            leader.x = defining.x;
        else
            leader.y = defining.y;
    }
    auto* dim = new TsDbOrdinateDimension(x, defining, leader);
    dim->setOrigin(origin);
    d.replace(dim);
    d.kind = kOrdinate;
    d.xOrdinate = x;
    d.origin = origin;
    d.defining = defining;
    d.leaderEnd = leader;
    d.measured = x ? std::fabs(defining.x - origin.x) : std::fabs(defining.y - origin.y);
    return true;
}

// Two picks that are not both lines are dimensioned between their dimension
// points: a line's end nearer its pick, a circle's or arc's centre.
bool pointPair(const Pick& a, const Pick& b)
{
    // One line picked twice is measured between its ends nearer the two picks.
    return b.kind != Pick::kNone && (a.kind != Pick::kLine || b.kind != Pick::kLine || a.node == b.node);
}

TsGePoint3d dimensionPoint(const Pick& pick)
{
    const bool straight = pick.kind == Pick::kLine || pick.straightExternal();
    return straight ? nearerEndpoint(pick.start, pick.picked, pick.end) : pick.center;
}

// A linear diameter: the second pick's dimension point (a line's end nearer its
// pick, a circle's or arc's centre) and its mirror image across the first line
// (the revolution axis), measured between them with the diameter sign. False
// when the axis has no length or the point lies on it.
bool linearDiameter(const Pick& axis, const Pick& other, const TsGePoint3d& at, Dimension& d)
{
    const TsGeVector3d dir = unit(axis.end - axis.start);
    if (dir.length() < 0.5)
        return false;
    const TsGePoint3d p = dimensionPoint(other);
    const TsGePoint3d foot = axis.start + dir * (p - axis.start).dotProduct(dir);
    const TsGePoint3d mirror = foot + (foot - p);
    const double measured = mirror.distanceTo(p);
    if (measured < 1e-10)
        return false;
    d.replace(new TsDbAlignedDimension(mirror, p, at, "%%c<>"));
    d.kind = kLinearDiameter;
    d.measured = measured;
    d.measuredAt = p;
    d.mirror = mirror;
    return true;
}

bool straight(const Pick& pick) { return pick.kind == Pick::kLine || pick.straightExternal(); }

// A sketch line and a straight model edge or work axis: measured as two lines
// (angle, parallel distance, an axis of a linear diameter) or between points.
bool lineAndStraightExternal(const Pick& a, const Pick& b) { return a.kind == Pick::kLine && b.straightExternal(); }

// Whether the pick lies in the middle half of the segment (x and y only): an
// angle is meant rather than a distance between the nearer ends.
bool inMiddleHalf(const TsGePoint3d& s, const TsGePoint3d& e, const TsGePoint3d& at)
{
    const double quarter = std::hypot(e.x - s.x, e.y - s.y) / 4;
    return std::fmin(std::hypot(at.x - s.x, at.y - s.y), std::hypot(at.x - e.x, at.y - e.y)) > quarter;
}

// The ellipse picked twice: a radius from its centre to the axis end one of the
// picks lies on (the first that does). False (told) when neither lies on an axis.
bool ellipseRadius(const Pick& a, const Pick& b, const TsGePoint3d& at, Dimension& d)
{
    const int which = ellipseQuadrantPick(a.center, a.major, a.picked, b.picked);
    if (which == 0) {
        say("\nYou must specify one point with QUAD osnap for ellipse radius.", 93);
        return false;
    }
    const TsGePoint3d quadrant = which == 1 ? a.picked : b.picked;
    const TsGeVector3d w = quadrant - a.center;
    d.majorRadius = std::fabs(unit(w).dotProduct(unit(a.major))) > 0.5;
    d.opposite = w.dotProduct(d.majorRadius ? a.major : a.minor) < 0;
    d.replace(new TsDbAlignedDimension(a.center, quadrant, at));
    d.kind = kEllipseRadius;
    d.measured = w.length();
    return d.measured > 1e-10;
}

// The kind two picked lines get first: the angle between lines that meet; between
// parallel lines the distance across them, along x or y when they run along y or x.
Kind firstKind(const Pick& a, const Pick& b)
{
    const TsGeVector3d u = unit(a.end - a.start);
    const TsGeVector3d v = unit(b.end - b.start);
    if (std::fabs(u.x * v.y - u.y * v.x) >= kParallel)
        return kAngle;
    if (std::fabs(u.x) < kParallel)
        return kHorizontal;
    if (std::fabs(u.y) < kParallel)
        return kVertical;
    return kAligned;
}

// The kind a distance between two points takes by where it is placed: along x,
// along y or true.
Kind orientationKind(const TsGePoint3d& p1, const TsGePoint3d& p2, const TsGePoint3d& place)
{
    switch (chooseLinearDimensionOrientation(p1, p2, place)) {
    case FwLinearDimOrientation::kHorizontal:
        return kHorizontal;
    case FwLinearDimOrientation::kVertical:
        return kVertical;
    default:
        return kAligned;
    }
}

// The host dimension between two points, placed at `at`: along x, along y or
// true; `kind` none on entry becomes the orientation the placement chooses (a
// kind the value prompt asks for is kept). False when the points lie no
// distance apart that way.
bool createLinearDimensionEntity(const TsGePoint3d& p1, const TsGePoint3d& at, Kind& kind, const TsGePoint3d& p2,
                                 Dimension& d)
{
    if (kind == kUndone)
        kind = orientationKind(p1, p2, at);
    const TsGeVector3d w = p2 - p1;
    const double measured = kind == kHorizontal ? std::fabs(w.x) : kind == kVertical ? std::fabs(w.y) : w.length();
    if (measured < 1e-10 || (kind != kHorizontal && kind != kVertical && kind != kAligned))
        return false;
    d.measured = measured;
    if (kind == kAligned)
        d.replace(new TsDbAlignedDimension(p1, p2, at));
    else
        d.replace(new TsDbRotatedDimension(kind == kHorizontal ? 0.0 : M_PI / 2, p1, p2, at));
    d.kind = kind;
    return true;
}

// A sketch item's dimension point and a work plane (its trace in the sketch, a
// line), or any straight pick under Par: the distance to the plane or line,
// wherever on its square the plane was picked. Along x or y when `kind` (or
// the placement, for none) asks for it and the trace runs square to that axis,
// where every point of the trace is as far; otherwise square to the trace, as a
// parallel distance. False when the trace has no direction or the point lies on it.
bool distanceToPlane(const Pick& item, const Pick& plane, const TsGePoint3d& at, Kind kind, Dimension& d)
{
    const TsGeVector3d u = unit(plane.end - plane.start);
    if (!(u.length() > 0.5))
        return false;
    const TsGePoint3d p = dimensionPoint(item);
    const TsGePoint3d foot = plane.start + u * (p - plane.start).dotProduct(u);
    if (kind == kUndone)
        kind = orientationKind(p, foot, at);
    if ((kind == kHorizontal && std::fabs(u.x) < kParallel) || (kind == kVertical && std::fabs(u.y) < kParallel))
        return createLinearDimensionEntity(p, at, kind, foot, d);
    const double measured = p.distanceTo(foot);
    if (measured < 1e-10)
        return false;
    d.replace(new TsDbRotatedDimension(std::atan2(u.y, u.x) + M_PI / 2, p, foot, at));
    d.kind = kParallelDistance;
    d.measured = measured;
    d.toPlane = true;
    return true;
}

// Whether a distance of the pair runs from a sketch item's point to a work plane.
bool pointToPlane(const Pick& a, const Pick& b) { return b.kind == Pick::kDatumPlane && pointPair(a, b); }

// The host dimension of a kind between two parallel lines or for one arc or
// circle, with its measured value; false when the picks cannot have that kind
// (the same line twice, a distance along the lines' own direction).
bool makeHost(Kind kind, const Pick& a, const Pick& b, const TsGePoint3d& at, Dimension& d)
{
    const bool asLines = lineAndStraightExternal(a, b) && (kind == kAngle || kind == kParallelDistance);
    if (pointToPlane(a, b) && (kind == kHorizontal || kind == kVertical || kind == kAligned))
        return distanceToPlane(a, b, at, kind, d);
    if (pointPair(a, b) && !asLines)
        return createLinearDimensionEntity(dimensionPoint(a), at, kind, dimensionPoint(b), d);
    if (kind == kRadius || kind == kDiameter) {
        const TsGeVector3d towards = unit(at - a.center);
        if (kind == kRadius) {
            d.measured = a.radius;
            d.replace(new TsDbRadialDimension(a.center, a.center + towards * a.radius, 0.0));
        } else {
            d.measured = 2 * a.radius;
            d.replace(new TsDbDiametricDimension(a.center + towards * a.radius, a.center - towards * a.radius, 0.0));
        }
        d.kind = kind;
        return true;
    }
    if ((a.kind == Pick::kLine || a.kind == Pick::kEdgeLine || a.kind == Pick::kDatumAxis ||
         a.kind == Pick::kDatumPlane) &&
        b.kind == Pick::kNone)
        return createLinearDimensionEntity(a.start, at, kind, a.end, d);
    const TsGeVector3d u = unit(a.end - a.start);
    const TsGeVector3d v = unit(b.end - b.start);
    if (kind == kParallelDistance) {
        // Measured across the first line: a rotated dimension turned square to it.
        const double across = std::atan2(u.y, u.x) + M_PI / 2;
        const TsGeVector3d w = b.start - a.start;
        d.measured = std::fabs(w.x * -u.y + w.y * u.x);
        if (d.measured < 1e-10)
            return false;
        d.replace(new TsDbRotatedDimension(across, a.start, b.start, at));
        d.kind = kind;
        return true;
    }
    if (kind == kAngle) {
        // The angle offered is the one of the quadrant the dimension is placed
        // in, read back from the dimension as it is made later; it lies in the
        // sketch's plane and turns about the sketch's normal.
        TsGeMatrix3d toWorld;
        if (!sketchMatrix(a.sketch, toWorld))
            return false;
        auto dim = std::make_unique<TsDb2LineAngularDimension>(a.start, a.end, b.start, b.end, at);
        TsGeVector3d normal(0, 0, 1);
        normal.transformBy(toWorld);
        dim->setNormal(normal.normal());
        TsGePoint3d q[6];
        FwDimAngleType type = kFwAngleMeasured;
        double angle = 0;
        if (extractAngleDimInfo(dimensionDataOf(*dim), toWorld.inverse(), 1, q, type, angle) != Fw::eOk)
            return false;
        d.measured = angle / kDegree;
        d.replace(dim.release());
        d.kind = kind;
        return true;
    }
    // The second line's point across from the first line's start: straight across
    // for an aligned distance, level with it or upright from it for the other two.
    const TsGeVector3d w = b.start - a.start;
    TsGePoint3d other = a.start + TsGeVector3d(-u.y, u.x, 0) * (w.x * -u.y + w.y * u.x);
    if (kind == kHorizontal) {
        if (std::fabs(v.y) < kParallel)
            return false;
        other = b.start + v * ((a.start.y - b.start.y) / v.y);
    } else if (kind == kVertical) {
        if (std::fabs(v.x) < kParallel)
            return false;
        other = b.start + v * ((a.start.x - b.start.x) / v.x);
    }
    const double measured = other.distanceTo(a.start);
    if (measured < 1e-10)
        return false;
    d.measured = measured;
    if (kind == kAligned)
        d.replace(new TsDbAlignedDimension(a.start, other, at));
    else
        d.replace(new TsDbRotatedDimension(kind == kHorizontal ? 0.0 : M_PI / 2, a.start, other, at));
    d.kind = kind;
    return true;
}

bool addToModelSpace(TsDbDimension* dim, TdsName& name)
{
    tdsNameClear(name);
    TsDbDatabase* db = tsrnCurrentDatabase();
    TsDbBlockTableRecord* ms = nullptr;
    if (db == nullptr || tsdbOpenObject(ms, db->modelSpaceId(), TsDb::kForWrite) != Tsrn::eOk)
        return false;
    TsDbObjectId id;
    const bool added = ms->appendTsDbEntity(id, dim) == Tsrn::eOk;
    ms->close();
    return added && tsdbGetTdsName(name, id) == Tsrn::eOk;
}

// Keywords of the value prompts, in the order they are recognised.
const FwDimKeyword::Keyword kLinearKeywords[] = {
    {"_U", "_Undo", 133, "U", 134, "Undo"},   {"_H", "_Hor", 135, "H", 136, "Hor"},
    {"_V", "_Ver", 137, "V", 138, "Ver"},     {"_N", "_aNgle", 148, "N", 149, "aNgle"},
    {"_A", "_Align", 139, "A", 140, "Align"}, {"_P", "_Par", 141, "P", 142, "Par"},
    {"_O", "_Ord", 170, "O", 171, "Ord"},     {"_D", "_Diameter", 190, "D", 191, "Diameter"},
    {"_L", "_pLace", 173, "L", 174, "pLace"},
};
enum {
    kwUndo,
    kwHor,
    kwVer,
    kwAngle,
    kwAlign,
    kwPar,
    kwOrd,
    kwLinearDiameter,
    kwPlace
};
const FwDimKeyword::Keyword kRadialKeywords[] = {
    {"_U", "_Undo", 143, "U", 144, "Undo"},           {"_R", "_Radius", 184, "R", 185, "Radius"},
    {"_D", "_Diameter", 186, "D", 187, "Diameter"},   {"_O", "_Ordinate", 150, "O", 151, "Ordinate"},
    {"_P", "_Placement", 178, "P", 179, "Placement"},
};
enum {
    rwUndo,
    rwRadius,
    rwDiameter,
    rwOrdinate,
    rwPlacement
};

// The first kind of one line's length: along x, along y or true, by where the
// dimension is placed.
Kind lineKind(const Pick& line, const TsGePoint3d& place) { return orientationKind(line.start, line.end, place); }

// The provisional dimension of two picks. Two lines: the distance across them
// when they are parallel, else the angle; a sketch line and a straight model
// edge or work feature: the angle when both are picked in their middle halves
// and they meet. Any other pair: a distance between the picks' dimension
// points (a line's end nearer its pick, a centre, a point), oriented by the
// placement.
bool placeDimensionBetweenPicks(const Pick& first, const Pick& second, const TsGePoint3d& place, Dimension& d)
{
    const bool angle = lineAndStraightExternal(first, second) && firstKind(first, second) == kAngle &&
                       inMiddleHalf(first.start, first.end, first.picked) &&
                       inMiddleHalf(second.start, second.end, second.picked);
    if (angle)
        return makeHost(kAngle, first, second, place, d);
    if (pointToPlane(first, second))
        return distanceToPlane(first, second, place, kUndone, d);
    if (!pointPair(first, second))
        return makeHost(firstKind(first, second), first, second, place, d);
    Kind kind = kUndone;
    return createLinearDimensionEntity(dimensionPoint(first), place, kind, dimensionPoint(second), d);
}

// A base ordinate at a straight item's end nearer its pick: false for other
// items.
bool convertToOrdinateDimension(const Pick& first, const TsGePoint3d& place, Dimension& d)
{
    TsGePoint3d end = nearerEndpoint(first.start, first.picked, first.end);
    // A work plane's corner may stand off the sketch: the origin is its foot
    // on the sketch's plane.
    if (TsGeMatrix3d onSketch; first.datum() && sketchMatrix(first.sketch, onSketch)) {
        end.transformBy(onSketch.inverse());
        end.z = 0;
        end.transformBy(onSketch);
    }
    return straight(first) && createOrdinateDimensionEntity(place, end, end, d);
}

// The provisional dimension of one pick: a line's or straight edge's length (a
// base ordinate when it measures nothing the way it is placed), an arc's radius,
// a circle's diameter, and the ordinate origin at a circular edge's centre.
bool createSingleItemDimension(const Pick& first, const TsGePoint3d& place, Dimension& d)
{
    if (first.kind == Pick::kEdgeCircle || first.kind == Pick::kDatumPoint)
        return createOrdinateDimensionEntity(place, first.center, first.center, d);
    if (!straight(first))
        return makeHost(first.kind == Pick::kArc ? kRadius : kDiameter, first, Pick(), place, d);
    return makeHost(lineKind(first, place), first, Pick(), place, d) || convertToOrdinateDimension(first, place, d);
}

// Moves the dimension's text to each point given until Enter or a cancel.
void placeText(Dimension& d, int message)
{
    for (;;) {
        double at[3] = {0, 0, 0};
        if (tsedGetPoint(nullptr, messageOrDefault("\nPlacement point: ", kMsgModule, message), at) != TSRT_NORM)
            return;
        if (d.host != nullptr)
            d.host->setTextPosition(ucsPointToWorld(at));
    }
}

// How a value prompt ended: a value accepted, the dimension taken back (Undo), or
// the command cancelled.
enum class Answer {
    Value,
    TakenBack,
    Cancelled
};

// The placement of a base ordinate (its value is 0 and stays so): each point
// moves its text; Enter accepts, Undo takes it back, a cancel ends the command.
Answer placeBaseOrdinate(Dimension& d)
{
    for (;;) {
        double at[3] = {0, 0, 0};
        tsedInitGet(0, "Undo");
        const int rc =
            tsedGetPoint(nullptr, messageOrDefault("\nSpecify dimension placement [Undo]: ", kMsgModule, 176), at);
        if (rc == TSRT_NONE)
            return Answer::Value;
        if (rc == TSRT_CANCEL)
            return Answer::Cancelled;
        if (rc != TSRT_NORM)
            return Answer::TakenBack;
        d.host->setTextPosition(ucsPointToWorld(at));
    }
}

// The message file's text only when it has the default's placeholders: it is a format.
std::string promptFor(Kind kind)
{
    switch (kind) {
    case kRadius:
        return messageWithPlaceholders(
            "\nEnter dimension value or [Undo/Diameter/Ordinate/Placement point] <%s>: ", kMsgModule, 183);
    case kDiameter:
        return messageWithPlaceholders("\nEnter dimension value or [Undo/Radius/Ordinate/Placement point] <%s>: ", kMsgModule,
                                182);
    case kAngle:
    case kOrdinate:
        return messageWithPlaceholders("\nEnter dimension value or [Undo/Placement point] <%s>: ", kMsgModule, 177);
    case kLinearDiameter:
    case kEllipseRadius:
        return messageWithPlaceholders("\nEnter dimension value or [Undo/Ordinate/Placement point] <%s>: ", kMsgModule, 98);
    default:
        return messageWithPlaceholders(
            "\nEnter dimension value or [Undo/Hor/Ver/Align/Par/aNgle/Ord/Diameter/pLace] <%s>: ", kMsgModule, 94);
    }
}

// The answer to a value prompt for the dimension, its measured value shown as
// the default: false on a cancel. An empty answer takes the measured value.
bool readValueAnswer(const Dimension& d, std::string& text)
{
    // Enter takes the measured value itself, not the default as rounded for showing.
    char exact[64], prompt[400];
    std::snprintf(exact, sizeof exact, "%.10g", d.measured);
    const bool decimal = d.angular() ? TsRnSysVars::instance().getInt("AUNITS", 0) == 0
                                     : TsRnSysVars::instance().getInt("LUNITS", 2) == 2;
    const std::string shown = decimal ? std::string(exact) : formatDimensionValue(d.measured, true, d.angular());
    std::snprintf(prompt, sizeof prompt, promptFor(d.kind).c_str(), shown.empty() ? exact : shown.c_str());
    char answer[512] = {};
    const EquaAssToCmdMenuObj menu(3, d.angular() ? ASSOC_TYPE_ANGULAR : ASSOC_TYPE_LINEAR);
    const int got = tsedGetStringB(1, prompt, answer, sizeof answer);
    if (got == TSRT_CANCEL || got == TSRT_ERROR)
        return false;
    text = answer;
    if (text.find_first_not_of(" \t") == std::string::npos)
        text = exact;
    return true;
}

// A keyword of the table; a text that names a parameter of the scope is that
// parameter, never a keyword it spells.
bool isKeywordAnswer(const std::string& text, const FwDimKeyword::Keyword* table, std::size_t size,
                     const DbRef<TsFwParamScope>& scope, int& k)
{
    k = FwDimKeyword::recognise(table, size, text);
    std::vector<TsDbObjectId> named;
    if (k >= 0 && TsFwParam::getInputParams(named, text, scope) == Fw::eOk && !named.empty())
        k = -1;
    return k >= 0;
}

// Whether the typed value may drive the dimension (told when not).
// A text in the drawing's unit format becomes the decimal value it names.
bool acceptValue(std::string& text, const DbRef<TsFwParamScope>& scope, const Dimension& d)
{
    text = d.angular() ? angleTextToDegrees(text) : distanceTextToDecimal(text);
    const DimensionLimits limits = dimensionLimits(d.angular(), d.kind == kOrdinate);
    const Fw::Status checked = checkParamString(text, scope, limits.lower, limits.upper);
    if (checked == Fw::eOk) {
        double value = 0;
        // A length or angle of 0 makes no sketch: refused like a negative one
        // (an ordinate may lie on its origin).
        if (TsFwParam::evaluate(value, text, scope) == Fw::eOk && limits.allows(value))
            return true;
        tsutPrintf("\nDimension values must be greater than 0.");
    } else if (checked != Fw::eBadInput) {
        tsutPrintf("\n%s", TsFwErrorMgr::getErrorMessage(checked).c_str());
    }
    return false;
}

// The value prompt of radii, diameters, angles, ordinates and linear diameters:
// Undo, Radius and Diameter between an arc's or circle's kinds, Ordinate (a base
// ordinate at the centre) and Placement; a base ordinate only asks where its
// text goes. Undo takes the cycle back; a cancel ends the command.
Answer promptRadialDimensionValue(const Pick& first, const Pick& second, const TsGePoint3d& place,
                                  const DbRef<TsFwParamScope>& scope, Dimension& d, std::string& text)
{
    if (d.ordinateBase()) {
        text = "0";
        return placeBaseOrdinate(d);
    }
    for (;;) {
        if (!readValueAnswer(d, text))
            return Answer::Cancelled;
        int k = -1;
        if (d.kind == kRadius || d.kind == kDiameter) {
            if (isKeywordAnswer(text, kRadialKeywords, std::size(kRadialKeywords), scope, k)) {
                if (k == rwUndo)
                    return Answer::TakenBack;
                // A radius asked of a radius (a diameter of a diameter) changes nothing.
                if (k == rwRadius || k == rwDiameter) {
                    const Kind to = k == rwRadius ? kRadius : kDiameter;
                    if (to != d.kind)
                        makeHost(to, first, second, place, d);
                    continue;
                }
                if (k == rwPlacement) {
                    placeText(d, 180);
                    continue;
                }
                if (k == rwOrdinate) {
                    // A base ordinate at the centre, its leader along whichever
                    // axis the placement lies nearer.
                    double e = std::fabs(std::atan2(place.y - first.center.y, place.x - first.center.x));
                    if (e > M_PI)
                        e -= M_PI;
                    TsGePoint3d leader = place;
                    if (e > M_PI / 4 && e <= 3 * M_PI / 4)
                        leader.x = first.center.x;
                    else
                        leader.y = first.center.y;
                    if (!createOrdinateDimensionEntity(leader, first.center, first.center, d))
                        say("\nCould not create Tessaron ordinate dimension.", 152);
                    else if (d.ordinateBase()) {
                        text = "0";
                        return placeBaseOrdinate(d);
                    }
                    continue;
                }
                continue;
            }
        } else if (isKeywordAnswer(text, kRadialKeywords, std::size(kRadialKeywords), scope, k)) {
            // An angle answers Undo and Placement; the other keywords of the loop
            // do not apply to it and are passed over.
            if (k == rwUndo)
                return Answer::TakenBack;
            if (k == rwPlacement)
                placeText(d, 180);
            if (k == rwOrdinate && d.kind == kLinearDiameter)
                say("\nCannot convert dimension type to ordinate dimension.", 153);
            continue;
        }
        if (acceptValue(text, scope, d))
            return Answer::Value;
    }
}

// The value prompt of distances: Undo, Hor, Ver and Align (remeasured), Par,
// aNgle, Ord (a base ordinate at a line's end), Diameter (a linear diameter
// across the first line) and pLace. A change to a kind that is no distance goes
// on in the radial prompt. Undo takes the cycle back; a cancel ends the command.
Answer promptDimensionValue(const Pick& first, const Pick& second, const TsGePoint3d& place,
                            const DbRef<TsFwParamScope>& scope, Dimension& d, std::string& text)
{
    for (;;) {
        if (d.kind < kHorizontal || d.kind > kAligned)
            return promptRadialDimensionValue(first, second, place, scope, d, text);
        if (!readValueAnswer(d, text))
            return Answer::Cancelled;
        int k = -1;
        if (isKeywordAnswer(text, kLinearKeywords, std::size(kLinearKeywords), scope, k)) {
            if (k == kwUndo)
                return Answer::TakenBack;
            if (k == kwHor || k == kwVer || k == kwAlign) {
                const Kind to = k == kwHor ? kHorizontal : k == kwVer ? kVertical : kAligned;
                if (!makeHost(to, first, second, place, d))
                    tsutPrintf("\nThese lines have no distance of that kind.");
                continue;
            }
            const bool twoLines =
                (first.kind == Pick::kLine && second.kind == Pick::kLine && first.node != second.node) ||
                lineAndStraightExternal(first, second);
            if (k == kwPar) {
                // One line is enough: a point item (a centre, a work point) is
                // measured square to the line, a sketch line or the trace of a
                // work plane, a work axis or a straight edge.
                const bool firstStraight = straight(first), secondStraight = straight(second);
                // (A model edge's or work feature's point beside a sketch line is not such an item.)
                const Pick* item = secondStraight && !firstStraight                         ? &first
                                   : first.kind == Pick::kLine && !secondStraight && !second.external() ? &second
                                                                                                        : nullptr;
                const Pick* line = item == &first ? &second : &first;
                if (second.kind == Pick::kNone || first.node == second.node)
                    say("\nTwo different objects must be selected for a parallel dimension.", 96);
                else if (!twoLines && item == nullptr)
                    say("\nParallel dimensions must use at least one line.", 97);
                else if (item != nullptr ? !distanceToPlane(*item, *line, place, kParallelDistance, d)
                                         : !makeHost(kParallelDistance, first, second, place, d))
                    tsutPrintf("\nThese lines have no distance of that kind.");
                continue;
            }
            if (k == kwAngle) {
                if (!twoLines)
                    say("\nTwo different lines must be selected for an angular dimension.", 195);
                else if (!makeHost(kAngle, first, second, place, d))
                    tsutPrintf("\nThese lines are parallel: they make no angle.");
                continue;
            }
            if (k == kwPlace) {
                placeText(d, 175);
                continue;
            }
            if (k == kwOrd) {
                if (second.kind != Pick::kNone) {
                    say("\nA single object must be selected for ordinate dimensions.", 172);
                    continue;
                }
                if (!convertToOrdinateDimension(first, place, d)) {
                    say("\nCannot convert dimension type to ordinate dimension.", 153);
                    continue;
                }
                text = "0";
                return placeBaseOrdinate(d);
            }
            if (k == kwLinearDiameter) {
                // A picked model edge or work feature is the axis, whichever
                // was picked first.
                const bool externalAxis = second.external();
                const Pick& axis = externalAxis ? second : first;
                const Pick& other = externalAxis ? first : second;
                if (second.kind == Pick::kNone || first.node == second.node)
                    say("\nTwo different objects must be selected for linear diameter dimensions.", 192);
                else if (!externalAxis && first.kind != Pick::kLine)
                    say("\nThe first object for linear diameter dimensions must be a line (revolution axis).", 193);
                else if (!straight(axis) || !linearDiameter(axis, other, place, d))
                    say("\nThe first object could not be used as a revolution axis for linear diameter dimensions.",
                        194);
                continue;
            }
            continue;
        }
        if (acceptValue(text, scope, d))
            return Answer::Value;
    }
}

enum class Pass {
    Next,
    Failed,
    Cancelled, // the cycle is taken back and the command ends
    End
};

// The sketch's point nodes at the ends of a picked line; false when an end has none.
bool lineEnds(const Pick& line, DbRef<TsFwConstrainedGeometry>& start, DbRef<TsFwConstrainedGeometry>& end)
{
    DbRef<TsFwConstrainedSketch> sketch(line.sketch, TsDb::kForRead);
    if (!sketch.isOpen())
        return false;
    DbRef<TsFwConstraintGroup> group(sketch->refConstraintGroup().id(), TsDb::kForRead);
    if (!group.isOpen())
        return false;
    const TsGeMatrix3d toLocal = (group->matPartInstanceTrans() * group->matLocalToWorldTrans()).inverse();
    TsGePoint3d a = line.start, b = line.end;
    a.transformBy(toLocal);
    b.transformBy(toLocal);
    const double tol = 1e-6 * std::fmax(1.0, a.distanceTo(b));
    start.setId(TsDbObjectId());
    end.setId(TsDbObjectId());
    // The points held on the line come first: a search of the whole sketch
    // by position costs the sketch's size at every pick.
    TsFwConstrainedGeometryTsMeDbRefArray held;
    {
        DbRef<TsFwConstrainedLine> l(line.node.id(), TsDb::kForRead);
        if (l.isOpen())
            l->getEndPoints(held);
    }
    for (int i = 0; i < held.length(); ++i) {
        DbRef<TsFwConstrainedPoint> p(held[i].id(), TsDb::kForRead);
        if (!p.isOpen())
            continue;
        const TsGePoint3d at = p->thePoint();
        if (start.isNull() && at.distanceTo(a) < tol)
            start.setId(held[i].id());
        else if (end.isNull() && at.distanceTo(b) < tol)
            end.setId(held[i].id());
    }
    if (start.isNull())
        start.setId(group->refFindPoint(a, tol).id());
    if (end.isNull())
        end.setId(group->refFindPoint(b, tol).id());
    return !start.isNull() && !end.isNull() && start != end;
}

// One dimension, start to finish. Failed: the caller aborts the transaction.
// The chain a base ordinate starts: later ordinates measure from its origin
// and line up their leaders with the base's.
struct OrdinateChain {
    TsDbObjectId sketch;
    DbRef<TsFwConstrainedGeometry> base, origin; // the base point and the origin's node
    TsGePoint3d at, leaderEnd;
    bool xBase = false;
    bool active() const { return !origin.isNull(); }
};

// The sketch point an ordinate measures on a picked curve: a line's end nearer
// `near`, a circle's or arc's centre (made when missing). Null when there is none.
DbRef<TsFwConstrainedGeometry> ordinatePoint(const Pick& pick, const TsGePoint3d& near, TsGePoint3d& at)
{
    if (pick.kind == Pick::kWorkPoint) {
        at = pick.center;
        return pick.node;
    }
    if (pick.kind == Pick::kLine) {
        DbRef<TsFwConstrainedGeometry> start, end;
        if (!lineEnds(pick, start, end))
            return {};
        at = nearerEndpoint(pick.start, near, pick.end);
        return at.distanceTo(pick.start) < 1e-10 ? start : end;
    }
    at = pick.center;
    DbRef<TsFwConstrainedSketch> sketch(pick.sketch, TsDb::kForWrite);
    return sketch.isOpen() ? sketch->getCenterForConstraint(pick.node, FwModelEdgeRep())
                           : DbRef<TsFwConstrainedGeometry>();
}

// A new origin node in the group, standing where the base point is solved to.
DbRef<TsFwConstrainedGeometry> makeOrigin(const DbRef<TsFwConstraintGroup>& group,
                                          const DbRef<TsFwConstrainedGeometry>& base)
{
    const TsDbObjectId nodeId = FwSketch::newPointNode(
        tsrnCurrentDatabase(), new TsFwOrdinateOriginPoint(DbRef<TsFwConstrainedPoint>(base.id())), group);
    if (nodeId.isNull())
        return {};
    return DbRef<TsFwConstrainedGeometry>(nodeId);
}

// A mirror point at `at` (world coordinates) in the group, held symmetric to
// `measured` about the axis line by a symmetry constraint; null when the
// sketch refuses it.
DbRef<TsFwConstrainedGeometry> makeMirrorPoint(const DbRef<TsFwConstraintGroup>& group,
                                               const DbRef<TsFwConstrainedGeometry>& axis,
                                               const DbRef<TsFwConstrainedGeometry>& measured, TsGePoint3d at)
{
    {
        DbRef<TsFwConstraintGroup> g(group.id(), TsDb::kForRead);
        if (!g.isOpen())
            return {};
        at.transformBy((g->matPartInstanceTrans() * g->matLocalToWorldTrans()).inverse());
    }
    TsDbDatabase* db = tsrnCurrentDatabase();
    const TsDbObjectId nodeId = FwSketch::newPointNode(db, new TsFwLinearDiaSymmetryPoint(at), group);
    if (nodeId.isNull())
        return {};
    const DbRef<TsFwConstrainedGeometry> mirror(nodeId);
    const TsDbObjectId symmetry = FwSketch::newConstraint<TsFwSymmetricConstr>(db);
    if (symmetry.isNull() ||
        checkAndAddConstraint(DbRef<TsFwGeomConstraint>(symmetry), mirror, measured, group, 0, 1, 0, &axis) != Fw::eOk)
        return {};
    return mirror;
}

// A parallel distance measures from a bounded line's start; a line of the
// model (an edge's line or ray) has no ends and is measured from its root.
TsFwParallelDistanceConstr::DimPointType parallelPointType(const DbRef<TsFwConstrainedGeometry>& line)
{
    DbRef<TsFwConstrainedGeometry> n(line.id(), TsDb::kForRead);
    DbRef<TsFwVirtualGeometry> r(n.isOpen() ? n->refTsFwVirtualGeometry().id() : TsDbObjectId(), TsDb::kForRead);
    const auto* curve = r.isOpen() ? TsFwVirtualCurve::cast(r.get()) : nullptr;
    return curve != nullptr && curve->isBounded() == 0 ? TsFwParallelDistanceConstr::kRootPoint
                                                       : TsFwParallelDistanceConstr::kStartPoint;
}

// A line node's direction in the sketch and whether it has ends; false when
// the node is no line.
bool lineOfNode(const DbRef<TsFwConstrainedGeometry>& node, TsGeVector3d& direction, bool& bounded)
{
    DbRef<TsFwConstrainedGeometry> n(node.id(), TsDb::kForRead);
    DbRef<TsFwVirtualGeometry> r(n.isOpen() ? n->refTsFwVirtualGeometry().id() : TsDbObjectId(), TsDb::kForRead);
    const auto* line = r.isOpen() ? TsFwVirtualLine::cast(r.get()) : nullptr;
    if (line == nullptr)
        return false;
    direction = line->direction();
    bounded = line->isBounded() != 0;
    return true;
}

// The angle the host dimension (in the drawing) shows between the two line
// nodes, as the angle constraint takes it: the dimension is read in the
// sketch's plane and its lines rewritten to run along the two rays that bound
// the quadrant it is placed in (the first ray clockwise of the second); the
// nodes are exchanged when the second lies along the first ray; a line whose
// ray runs against its own direction is used reversed. The solver then finds
// the lines already at the angle.
Fw::Status angleOfLines(const TdsName& name, const DbRef<TsFwConstraintGroup>& group,
                        DbRef<TsFwConstrainedGeometry>& g1, DbRef<TsFwConstrainedGeometry>& g2, FwDimAngleType& type,
                        TsFwTsrnAngleConstr::AdjacentLineType& first, TsFwTsrnAngleConstr::AdjacentLineType& second)
{
    TsGeMatrix3d toWorld;
    {
        DbRef<TsFwConstraintGroup> g(group.id(), TsDb::kForRead);
        if (!g.isOpen())
            return Fw::eGenericError;
        toWorld = g->matPartInstanceTrans() * g->matLocalToWorldTrans();
    }
    ResBufList data(name);
    TsGePoint3d q[6];
    double angle = 0;
    if (extractAngleDimInfo(data, toWorld.inverse(), 1, q, type, angle) != Fw::eOk)
        return Fw::eGenericError;
    const short groups[4] = {13, 14, 15, 10};
    for (int i = 0; i < 4; ++i) {
        TsGePoint3d p = q[i];
        p.transformBy(toWorld);
        data.setItem(groups[i], p);
    }
    // The text keeps its own placement (written back, it would be pinned).
    auto& items = data.items();
    items.erase(std::remove_if(items.begin(), items.end(), [](const TsResBufItem& i) { return i.code == 11; }),
                items.end());
    if (data.updateItem() != Tsrn::eOk)
        return Fw::eGenericError;
    TsGeVector3d dir1, dir2;
    bool bounded1 = true, bounded2 = true;
    if (!lineOfNode(g1, dir1, bounded1) || !lineOfNode(g2, dir2, bounded2))
        return Fw::eGenericError;
    const TsGeVector3d d1 = q[1] - q[0], d2 = q[3] - q[2];
    if (std::fabs(d1.dotProduct(dir2)) > std::fabs(d1.dotProduct(dir1))) {
        std::swap(g1, g2);
        std::swap(dir1, dir2);
        std::swap(bounded1, bounded2);
    }
    const auto typeOf = [](bool bounded, bool reversed) {
        if (bounded)
            return reversed ? TsFwTsrnAngleConstr::kBoundedReversed : TsFwTsrnAngleConstr::kForward;
        return reversed ? TsFwTsrnAngleConstr::kUnboundedReversed : TsFwTsrnAngleConstr::kUnboundedForward;
    };
    first = typeOf(bounded1, d1.dotProduct(dir1) < 0);
    second = typeOf(bounded2, d2.dotProduct(dir2) < 0);
    return Fw::eOk;
}

// The host dimension `name`, in the drawing, made the constraint as
// createDimensionFromPicks does.
Fw::Status constrainHostDimension(const DbRef<TsFwPart>& part, const TsDbObjectId& sketch, const TdsName& name,
                                  Dimension& d, const std::string& text, DbRef<TsFwConstrainedGeometry>& g1,
                                  DbRef<TsFwConstrainedGeometry>& g2, KeptTrial& kept)
{
    DbRef<TsFwParam> param;
    const Fw::Status made =
        d.angular() ? makeAngularDimensionParam(param, part, text) : makeLinearDimensionParam(param, part, text);
    if (made != Fw::eOk) {
        tsutPrintf("\n%s", TsFwErrorMgr::getErrorMessage(made).c_str());
        return made;
    }
    {
        TsDbObjectId hostId;
        tsdbGetObjectId(hostId, name);
        DbRef<TsDbObject> host(hostId, TsDb::kForWrite);
        if (!host.isOpen() || addParameterData(part.id(), param, host.get()) != Fw::eOk)
            return Fw::eGenericError;
    }
    DbRef<TsFwConstraintGroup> group;
    {
        DbRef<TsFwConstrainedSketch> s(sketch, TsDb::kForRead);
        if (!s.isOpen())
            return Fw::eGenericError;
        group.setId(s->refConstraintGroup().id());
    }
    const bool base = d.ordinateBase();
    if (base) {
        g2 = makeOrigin(group, g1);
        if (g2.isNull())
            return Fw::eGenericError;
    }
    if (d.kind == kLinearDiameter) {
        // The diameter runs from a mirror point the solver keeps symmetric to
        // the measured point about the axis (g1) to the measured point (g2).
        g1 = makeMirrorPoint(group, g1, g2, d.mirror);
        if (g1.isNull())
            return Fw::eGenericError;
    }
    switch (d.kind) {
    case kAngle: {
        FwDimAngleType type = kFwAngleMeasured;
        TsFwTsrnAngleConstr::AdjacentLineType first = TsFwTsrnAngleConstr::kForward, second = first;
        if (angleOfLines(name, group, g1, g2, type, first, second) != Fw::eOk) {
            tsutPrintf("\nThe angle between these lines cannot be read from its dimension; nothing was added.");
            return Fw::eGenericError;
        }
        d.constraint = new TsFwTsrnAngleConstr(param, name, type, first, second);
        break;
    }
    case kHorizontal:
        d.constraint = new TsFwHorizontalDistanceConstr(param, name);
        break;
    case kVertical:
        d.constraint = new TsFwVerticalDistanceConstr(param, name);
        break;
    case kAligned:
        d.constraint = new TsFwLinearDistanceConstr(param, name);
        break;
    case kLinearDiameter:
        d.constraint = new TsFwLinearDiameterConstr(param, name);
        break;
    case kParallelDistance:
        d.constraint = new TsFwParallelDistanceConstr(param, name, parallelPointType(g1), parallelPointType(g2));
        break;
    case kRadius:
        d.constraint = new TsFwTsrnRadiusConstr(param, name);
        break;
    case kEllipseRadius:
        d.constraint = new TsFwTsrnEllipseRadiusConstr(
            param, d.majorRadius ? TsFwRadiusConstr::kMajorRadius : TsFwRadiusConstr::kMinorRadius, name, d.opposite);
        break;
    case kOrdinate:
        if (base)
            d.constraint = new TsFwOrdinateBaseConstr(param, name);
        else if (d.xOrdinate)
            d.constraint = new TsFwXOrdinateDistanceConstr(param, name);
        else
            d.constraint = new TsFwYOrdinateDistanceConstr(param, name);
        break;
    default:
        d.constraint = new TsFwTsrnDiameterConstr(param, name);
        break;
    }
    TsDbObjectId cid;
    if (part.isNull() || tsrnCurrentDatabase()->addTsDbObject(cid, d.constraint) != Tsrn::eOk) {
        delete d.constraint;
        return Fw::eGenericError;
    }
    d.constraint->close();
    {
        DbRef<TsFwConstrainedSketch> s(sketch, TsDb::kForWrite);
        if (!s.isOpen() || s->connectDepNode(DbRef__TsFwDepNode(param.id())) != Fw::eOk)
            return Fw::eGenericError;
    }
    const Fw::Status st = checkAndAddConstraint(DbRef<TsFwGeomConstraint>(cid), g1, g2, group, 1, 1, 1, nullptr, &kept);
    if (st != Fw::eOk) {
        // The refused constraint leaves the database now, not only with the abort of the cycle.
        if (DbRef<TsFwGeomConstraint> refused(cid, TsDb::kForWrite); refused.isOpen())
            refused->erase();
        reportConstraintAddError(st, 1);
        if (st != Fw::eOverConstrained && st != Fw::eInconsistent && st != Fw::eDuplicateConstraint &&
            st != Fw::eCyclicDependency)
            tsutPrintf("\nThe sketch cannot take this dimension (status %d); nothing was added.", static_cast<int>(st));
        return st;
    }
    TsDbObjectId hostId;
    if (tsdbGetObjectId(hostId, name) == Tsrn::eOk)
        applyDimensionObjectProperties(hostId);
    return Fw::eOk;
}

// The dimension whose value was given becomes a constraint of the sketch between
// the two nodes, driven by a new parameter. A base ordinate ties a new origin
// (g2 on return) to its point; a linear diameter measures from a new mirror
// point (g1 on return). Anything but 0 leaves the cycle to be taken back. The
// solve that took the constraint in is kept for the sketch's solve.
Fw::Status createDimensionFromPicks(const DbRef<TsFwPart>& part, const TsDbObjectId& sketch, Dimension& d,
                                    const std::string& text, DbRef<TsFwConstrainedGeometry>& g1,
                                    DbRef<TsFwConstrainedGeometry>& g2, KeptTrial& kept)
{
    TdsName name = {0, 0};
    if (!addToModelSpace(d.host, name)) {
        delete d.host;
        return Fw::eGenericError;
    }
    d.host->close();
    return constrainHostDimension(part, sketch, name, d, text, g1, g2, kept);
}

// The dimension made a constraint of the sketch, which is solved again; a base
// ordinate starts the chain of ordinates measured from its origin.
Pass addConstraint(const DbRef<TsFwPart>& part, const TsDbObjectId& sketch, Dimension& d, const std::string& text,
                   DbRef<TsFwConstrainedGeometry> g1, DbRef<TsFwConstrainedGeometry> g2, bool& added,
                   OrdinateChain& chain)
{
    // The pass writes back what its solve moved, the new dimension and the
    // dimensions on the geometry it writes, not the whole sketch again.
    sketchDcm::ChangedOnlyWriteBack changedOnly;
    KeptTrial kept;
    if (createDimensionFromPicks(part, sketch, d, text, g1, g2, kept) != Fw::eOk)
        return Pass::Failed;
    const Fw::Status solved = solveConstraintGroups(DbRef<TsFwConstrainedSketch>(sketch), 1, &kept);
    if (solved != Fw::eOk && solved != Fw::eUnderConstrained) {
        tsutPrintf("\nThe sketch cannot take this dimension (%s); nothing was added.",
                   TsFwErrorMgr::getErrorMessage(solved).c_str());
        return Pass::Failed;
    }
    if (d.ordinateBase()) {
        chain.sketch = sketch;
        chain.base = g1;
        chain.origin = g2;
        chain.at = d.origin;
        chain.leaderEnd = d.leaderEnd;
        chain.xBase = d.xOrdinate;
    }
    added = true;
    return Pass::Next;
}

// An edge whose own curve is an ellipse that is no circle.
bool ellipticEdge(const EDGE* edge)
{
    const CURVE* c = edge != nullptr ? edge->geometry() : nullptr;
    return c != nullptr && c->equation().type() == ellipse_type &&
           std::fabs(static_cast<const ellipse&>(c->equation()).radius_ratio - 1.0) >= resnor;
}

// A model edge's points brought onto the sketch's plane (straight down its
// normal). False for a round edge whose centre the sketch cannot see (a
// cylinder at a slant to it).
bool projectOntoSketch(const TsDbObjectId& sketch, Pick& pick)
{
    DbRef<TsFwConstrainedSketch> s(sketch, TsDb::kForRead);
    DbRef<TsFwConstraintGroup> g(s.isOpen() ? s->refConstraintGroup().id() : TsDbObjectId(), TsDb::kForRead);
    if (!g.isOpen())
        return false;
    const TsGeMatrix3d toWorld = g->matPartInstanceTrans() * g->matLocalToWorldTrans();
    const TsGeMatrix3d toSketch = toWorld.inverse();
    if (pick.kind == Pick::kDatumPlane) {
        // The plane's trace in the sketch's plane, from the foot of the pick
        // on it; a plane parallel to the sketch has none (refused later).
        TsGePoint3d root = pick.center, at = pick.picked;
        TsGeVector3d n = pick.major;
        root.transformBy(toSketch);
        at.transformBy(toSketch);
        n.transformBy(toSketch);
        const double across = std::hypot(n.x, n.y);
        if (!(across > 1e-12) || !std::isfinite(across)) {
            pick.start = pick.end = pick.center;
            return true;
        }
        const TsGePoint3d onTrace(root.x + n.x * root.z * n.z / (across * across),
                                  root.y + n.y * root.z * n.z / (across * across), 0);
        const TsGeVector3d along(-n.y / across, n.x / across, 0);
        pick.start = onTrace + along * ((at - onTrace).dotProduct(along));
        pick.start.z = 0;
        pick.end = pick.start + along;
        pick.start.transformBy(toWorld);
        pick.end.transformBy(toWorld);
        return true;
    }
    if (pick.kind == Pick::kEdgeCircle) {
        // The edge's circle, or the cylinder it lies on standing square to the
        // sketch; an elliptic edge of its own keeps its centre.
        const TsGeMatrix3d instance = g->matPartInstanceTrans();
        FwEdgeCircle circle;
        if (circleFromModelEdge(instance.inverse() * toWorld, pick.edge.edge(), instance, circle) == Fw::eOk) {
            pick.center = circle.centre;
            pick.radius = circle.radius;
        } else if (!ellipticEdge(pick.edge.edge())) {
            return false;
        }
    }
    for (TsGePoint3d* p : {&pick.start, &pick.end, &pick.center}) {
        p->transformBy(toSketch);
        p->z = 0;
        p->transformBy(toWorld);
    }
    return true;
}

// The sketch a model edge picked alone is dimensioned in: the active part's
// only unconsumed sketch, else the sketch of a curve the user picks. Null when
// none was picked.
TsDbObjectId sketchForModelItem(const DbRef<TsFwPart>& part)
{
    TsDbObjectId only;
    int count = 0;
    {
        DbRef<TsFwPart> p(part.id(), TsDb::kForRead);
        if (!p.isOpen())
            return {};
        const TsFwFeatureTsMeDbRefArray& features = p->getAllFeatures();
        for (int i = 0; i < features.length(); ++i) {
            DbRef<TsDbObject> f(features[i].id(), TsDb::kForRead);
            const auto* sketch = f.isOpen() ? TsFwProfile2d::cast(f.get()) : nullptr;
            if (sketch != nullptr && !sketch->isConsumed()) {
                only = features[i].id();
                ++count;
            }
        }
    }
    if (count == 1)
        return only;
    int rc = 0;
    const Pick pick =
        pickCurve(part, messageOrDefault("\nSelect work point or sketch to dimension: ", kMsgModule, 159), rc);
    if (rc == TSRT_NORM && (pick.kind == Pick::kNone || pick.model()))
        say("\nSelected item must be workpoint or sketch.", 160);
    return rc == TSRT_NORM && !pick.model() ? pick.sketch : TsDbObjectId();
}

// The sketch node standing for a picked model edge: a circular edge's centre;
// of a straight edge the vertex nearer the pick, as the point a horizontal
// (`along` 0) or vertical (1) dimension runs through, else as a corner. All
// bound to the model: they follow it and the solver holds them.
DbRef<TsFwConstrainedGeometry> modelPoint(const TsDbObjectId& sketch, const Pick& pick, int along)
{
    DbRef<TsFwConstrainedSketch> s(sketch, TsDb::kForWrite);
    if (!s.isOpen() || pick.edge.edge() == nullptr)
        return {};
    if (pick.kind == Pick::kEdgeCircle)
        return s->getCenterForConstraint(DbRef<TsFwConstrainedGeometry>(), pick.edge);
    const bool atStart = nearerEndpoint(pick.start, pick.picked, pick.end).distanceTo(pick.start) < 1e-10;
    const VERTEX* vertex = atStart ? pick.edge.edge()->start() : pick.edge.edge()->end();
    // A silhouette is named at one of its ends (where it meets the face's
    // boundary), not at the pick along it: the end the vertex stands for.
    FwModelEdgeRep edge = pick.edge;
    if (edge.isSilhouette())
        edge.setPickPosition(atStart ? edge.edge()->start_pos() : edge.edge()->end_pos());
    DbRef<TsFwConstrainedGeometry> node;
    const Fw::Status st = along == 0 || along == 1 ? s->getHVRefGeometry(edge, vertex, along, node)
                                                   : s->getCornerGeometry(edge, vertex, node);
    return st == Fw::eOk ? node : DbRef<TsFwConstrainedGeometry>();
}

// A world point in the sketch's coordinates; false when the sketch does not open.
bool toSketch(const TsDbObjectId& sketch, TsGePoint3d& p)
{
    DbRef<TsFwConstrainedSketch> s(sketch, TsDb::kForRead);
    DbRef<TsFwConstraintGroup> g(s.isOpen() ? s->refConstraintGroup().id() : TsDbObjectId(), TsDb::kForRead);
    if (!g.isOpen())
        return false;
    p.transformBy((g->matPartInstanceTrans() * g->matLocalToWorldTrans()).inverse());
    return true;
}

// The point a dimension runs to on a picked work point or work axis (the
// axis's end nearer `near`), bound to it; null when there is none, with the
// reason in `status` (5007: the work feature is built on the sketch).
DbRef<TsFwConstrainedGeometry> datumPoint(const TsDbObjectId& sketch, const Pick& pick, TsGePoint3d near,
                                          Fw::Status* status = nullptr)
{
    DbRef<TsFwConstrainedGeometry> node;
    Fw::Status st = Fw::eGenericError;
    if (toSketch(sketch, near))
        st = getDimensionPointFromDatum(near, pick.work, DbRef<TsFwConstrainedSketch>(sketch), &node, 1);
    if (status != nullptr)
        *status = st;
    return st == Fw::eOk ? node : DbRef<TsFwConstrainedGeometry>();
}

// A sketch cannot measure to a work feature built on it: said as a cyclic
// dependency. True when that was the reason.
bool saidCyclic(Fw::Status status)
{
    if (status != Fw::eCyclicDependency)
        return false;
    reportConstraintAddError(status, 1);
    return true;
}

// The line a picked straight model edge or work axis gives the sketch: the
// axis, or the edge's line (as a ray from its vertex nearer the pick when
// `ray`); bound to it, so it follows the model. Null when there is none.
DbRef<TsFwConstrainedGeometry> externalLine(const TsDbObjectId& sketch, const Pick& pick, bool ray,
                                            Fw::Status* status = nullptr)
{
    DbRef<TsFwConstrainedGeometry> node;
    const DbRef<TsFwConstrainedSketch> s(sketch);
    Fw::Status st = Fw::eGenericError;
    if (pick.kind == Pick::kDatumAxis || pick.kind == Pick::kDatumPlane) {
        st = getStraightDatumGeometry(pick.work, s, &node, 1);
    } else if (pick.kind == Pick::kEdgeLine && pick.edge.edge() != nullptr) {
        const bool atStart = nearerEndpoint(pick.start, pick.picked, pick.end).distanceTo(pick.start) < 1e-10;
        st = ray ? getRayGeometry(pick.edge, atStart ? pick.edge.edge()->start() : pick.edge.edge()->end(), s, &node)
                 : getStraightGeometry(pick.edge, s, &node, 1);
    }
    if (status != nullptr)
        *status = st;
    return st == Fw::eOk ? node : DbRef<TsFwConstrainedGeometry>();
}

// A sketched work point picked with another item: the item of a sketch comes
// first and the work point is brought into its sketch as a fixed point (a
// lone model item leaves it first, its own sketch dimensioned). False ends
// the cycle with `pass`.
bool orderWorkPoints(Pick& first, Pick& second, Pass& pass)
{
    pass = Pass::Next;
    for (const Pick* p : {&first, &second}) {
        DbRef<TsFwWorkPointSketch> w(p->kind == Pick::kWorkPoint ? p->work.id() : TsDbObjectId(), TsDb::kForRead);
        if (w.isOpen() && w->isConsumed() && (first.model() || second.model())) {
            say("\nUse edit-sketch on the feature using this work point first.", 1);
            return false;
        }
    }
    const auto profileOf = [](const Pick& p) {
        const bool curve = p.kind == Pick::kLine || p.kind == Pick::kArc || p.kind == Pick::kCircle;
        return DbRef<TsFwProfile2d>(curve ? p.sketch : TsDbObjectId());
    };
    const auto workPointOf = [](const Pick& p) {
        return DbRef<TsFwWorkPointSketch>(p.kind == Pick::kWorkPoint ? p.work.id() : TsDbObjectId());
    };
    TsFwPickList l1, l2;
    DbRef<TsFwProfile2d> p1 = profileOf(first), p2 = profileOf(second);
    DbRef<TsFwWorkPointSketch> w1 = workPointOf(first), w2 = workPointOf(second);
    DbRef<TsFwConstrainedGeometry> g1 = first.node, g2 = second.node;
    int k1 = 1, k2 = 2; // tell an exchange
    if (getFreeGeometry(l1, p1, w1, g1, k1, l2, p2, w2, g2, k2) != Fw::eOk) {
        pass = Pass::Failed;
        return false;
    }
    if (k1 == 2)
        std::swap(first, second);
    if (!w2.isNull()) {
        second.node = g2;
        second.sketch = first.sketch;
    }
    return true;
}

// A lone work axis's or plane's ends: the two drawn points farthest apart,
// the first such pair in the order (1,2), (1,3), (1,4), (2,3), (2,4), (3,4).
void spanDrawnPoints(Pick& pick)
{
    double longest = -1;
    for (std::size_t i = 0; i < pick.drawn.size(); ++i)
        for (std::size_t j = i + 1; j < pick.drawn.size(); ++j)
            if (const double d = pick.drawn[i].distanceTo(pick.drawn[j]); d > longest) {
                longest = d;
                pick.start = pick.drawn[i];
                pick.end = pick.drawn[j];
            }
}

// A host dimension picked first: an ordinate of a sketch of the active part lets
// the chain of ordinates go on from its origin, its leaders lined up with it.
Pass continueFromHostDimension(const DbRef<TsFwPart>& part, const Pick& picked, OrdinateChain& chain)
{
    TdsName name{0, 0};
    if (tsdbGetTdsName(name, picked.entity) != Tsrn::eOk)
        return Pass::Next;
    const ResBufList data(name);
    const int type = dimensionTypeOf(data);
    if (type < 0 || (type & 7) != 6) {
        say("\nInvalid dimension selected (must be ordinate type).", 167);
        return Pass::Next;
    }
    TsDbObjectId sketch, constraint;
    std::vector<TsDbObjectId> connected;
    TsGePoint3d pts[4];
    double value = 0;
    if (!findDimensionConstraint(part, picked.entity, sketch, constraint, connected) || connected.empty() ||
        extractOrdinateDimInfo(data, TsGeMatrix3d(), pts, value) != Fw::eOk) {
        say("\nNo object selected. Please try again.", 81);
        return Pass::Next;
    }
    // A base ordinate ties its point (first) to the origin made with it (second);
    // the others measure from the origin (first).
    const bool base = TsFwOrdinateBaseConstr::cast(tsmePeekObject(constraint)) != nullptr;
    chain.sketch = sketch;
    chain.base.setId(connected.front());
    chain.origin.setId(base && connected.size() > 1 ? connected[1] : connected.front());
    chain.at = pts[0];
    chain.leaderEnd = pts[2];
    chain.xBase = (type & 64) != 0;
    return Pass::Next;
}

// `display` shows the glyphs of the sketch the pass works on (types `mask`).
Pass addOne(const DbRef<TsFwPart>& part, const std::vector<TsDbObjectId>& sketches, bool& added, bool& cancelled,
            OrdinateChain& chain, TsFwSketchDisplayController& display, int mask)
{
    int rc = 0;
    Pick first;
    {
        FwRunningOsnapOff snapsOff;
        first = pickCurve(part, messageOrDefault("\nSelect first object: ", kMsgModule, 77), rc);
    }
    if (rc == TSRT_CANCEL)
        cancelled = true;
    if (rc != TSRT_NORM)
        return Pass::End;
    // A curve of a sketch the command does not offer (consumed, suppressed, or
    // passed over for one that others depend on).
    const bool curve = first.kind == Pick::kLine || first.kind == Pick::kArc || first.kind == Pick::kCircle ||
                       first.kind == Pick::kEllipse;
    if (curve && std::find(sketches.begin(), sketches.end(), first.sketch) == sketches.end()) {
        say("\nNo object selected. Please try again.", 155);
        return Pass::Next;
    }
    // Only the first object's sketch from here on (one the cycle shows: its
    // glyphs are the pooled ones, none made inside the cycle's transaction).
    // A curve's pick reads the drawing only: when its sketch is all the cycle
    // shows, the glyphs shown at the cycle's start are shown again as they are
    // rather than worked out anew for every curve of the sketch.
    if (curve && display.isDisplayed(first.sketch) && display.displayTypes() == mask &&
        display.isFilteringGeometry() == 0)
        display.showAgain();
    else if (first.kind != Pick::kNone &&
             std::find(sketches.begin(), sketches.end(), first.sketch) != sketches.end())
        display.resetDisplay(first.sketch, mask);
    if (first.kind == Pick::kDimension)
        return continueFromHostDimension(part, first, chain);
    if (first.kind == Pick::kNone) {
        say("\nNo object selected. Please try again.", 81);
        return Pass::Next;
    }
    Pick second;
    {
        FwRunningOsnapOff snapsOff;
        second = pickCurve(part, messageOrDefault("\nSelect second object or place dimension: ", kMsgModule, 78), rc);
    }
    if (rc == TSRT_CANCEL)
        return Pass::Cancelled;
    // A point over no edge places the dimension of the first object alone.
    const bool two = rc == TSRT_NORM && !second.placement;
    if (two && (second.kind == Pick::kNone || (first.external() && second.external()))) {
        say("\nNo object selected. Please try again.", 81);
        return Pass::Next;
    }
    // The item of the sketch comes first; a model edge or work feature second.
    if (two && first.external())
        std::swap(first, second);
    // Once a work point is brought into a sketch, ending the cycle takes it back.
    Pass early = Pass::Next;
    if (two && (first.kind == Pick::kWorkPoint || second.kind == Pick::kWorkPoint)) {
        if (!orderWorkPoints(first, second, early))
            return early;
        early = Pass::Failed;
    }
    // A sketched work point alone is a work point to a sketch picked for it.
    if (!two && first.kind == Pick::kWorkPoint) {
        first.kind = Pick::kDatumPoint;
        first.node = DbRef<TsFwConstrainedGeometry>();
    }
    if (!two && first.external()) {
        first.sketch = sketchForModelItem(part);
        if (first.sketch.isNull())
            return Pass::Next;
    }
    if ((first.external() && !projectOntoSketch(first.sketch, first)) ||
        ((second.external() || second.kind == Pick::kWorkPoint) && !projectOntoSketch(first.sketch, second))) {
        // A round edge alone makes no ordinate origin without a word; beside a
        // sketch item its centre is told missing.
        if (two && second.kind == Pick::kEdgeCircle)
            say("\nCannot project center point of selected edge.", 128);
        return Pass::Failed;
    }
    // A work axis or plane alone is measured as it is drawn: over its line, or
    // over the first longest diagonal of its square.
    if (!two && (first.kind == Pick::kDatumAxis || first.kind == Pick::kDatumPlane))
        spanDrawnPoints(first);
    if (two && !second.external() && second.sketch != first.sketch) {
        say("\nCannot create dimensions between objects in different sketches.", 84);
        return Pass::Next;
    }
    if (two && first.node == second.node && first.kind != Pick::kLine && first.kind != Pick::kEllipse) {
        say("\nThe same object was selected twice.", 82);
        return early;
    }
    // One line alone is dimensioned between the sketch points at its ends.
    DbRef<TsFwConstrainedGeometry> fromNode = first.node, toNode = two ? second.node : DbRef<TsFwConstrainedGeometry>();
    if (!two && first.kind == Pick::kLine && !lineEnds(first, fromNode, toNode)) {
        tsutPrintf("\nThe ends of this line are no points of its sketch: pick the two lines it joins.");
        return Pass::Next;
    }
    switch (checkSketchForDimension(first.sketch, two ? 85 : 83)) {
    case FwSketchCheck::Ok:
        break;
    case FwSketchCheck::Refused:
        return two ? Pass::Failed : Pass::Next;
    case FwSketchCheck::Cancelled:
        return two ? Pass::Failed : Pass::Next;
    }
    // A distance in the sketch reaches a work plane only when it stands square
    // to the sketch.
    for (const Pick* p : {&first, &second})
        if (two && p->kind == Pick::kDatumPlane && !workPlaneNormalToSketch(p->work.id(), first.sketch)) {
            say("\nCannot create dimensions to a work plane which is not normal to the current sketch plane.", 145);
            return Pass::Failed;
        }
    // The UCS follows the sketch while the dimension is placed and its value asked
    // for; the picks are taken onto its plane along their rays.
    FwDimUcs ucs;
    {
        TsGeMatrix3d onSketch;
        if (sketchMatrix(first.sketch, onSketch))
            ucs.alignTo(onSketch);
        for (Pick* p : {&first, &second})
            if (!p->external() && p->kind != Pick::kWorkPoint)
                projectToUcsPlane(p->picked, p->ray, p->picked);
    }
    TsGePoint3d place = second.picked;
    if (!second.placement) {
        double at[3] = {0, 0, 0};
        FwRunningOsnapOff snapsOff;
        const int rc = tsedGetPoint(nullptr, messageOrDefault("\nSpecify dimension placement: ", kMsgModule, 80), at);
        if (rc != TSRT_NORM)
            return rc == TSRT_CANCEL ? Pass::Cancelled : Pass::Failed;
        place = ucsPointToWorld(at);
    }
    Dimension d;
    const bool ellipse = two && first.kind == Pick::kEllipse && first.node == second.node;
    if (ellipse && !ellipseRadius(first, second, place, d))
        return Pass::Failed;
    if (!two && first.kind == Pick::kEllipse)
        return Pass::Failed;
    if (!ellipse &&
        !(two ? placeDimensionBetweenPicks(first, second, place, d) : createSingleItemDimension(first, place, d))) {
        say("\nThe same object was selected twice.", 82);
        return early;
    }
    DbRef<TsFwParamScope> scope;
    {
        DbRef<TsFwPart> p(part.id(), TsDb::kForRead);
        scope = p->paramScope();
    }
    std::string text;
    if (const Answer answer = promptDimensionValue(first, second, place, scope, d, text); answer != Answer::Value) {
        delete d.host;
        return answer == Answer::Cancelled ? Pass::Cancelled : Pass::Failed;
    }
    ucs.restore();
    if (d.kind == kEllipseRadius)
        toNode.setId(TsDbObjectId());
    // A model edge or work feature alone only gives the origin of ordinates.
    if (!two && first.external() && d.kind != kOrdinate) {
        delete d.host;
        say("\nDimension type not allowed on model edge or work feature.", 161);
        return Pass::Failed;
    }
    const bool asLines = d.kind == kAngle || d.kind == kParallelDistance;
    if (d.toPlane && !second.external()) {
        // A point item measured square to a sketch line: from its point to the line.
        const bool lineFirst = first.kind == Pick::kLine;
        TsGePoint3d point;
        fromNode = ordinatePoint(lineFirst ? second : first, (lineFirst ? second : first).picked, point);
        toNode = lineFirst ? first.node : second.node;
        if (toNode.isNull() || fromNode.isNull()) {
            delete d.host;
            say("\nDimension not created.", 132);
            return Pass::Failed;
        }
    } else if (asLines && second.external()) {
        // A sketch line and a model edge or work axis: the line the sketch
        // binds to it (a ray along the edge for a parallel distance).
        Fw::Status line = Fw::eOk;
        toNode = externalLine(first.sketch, second, d.kind == kParallelDistance, &line);
        // Measured from a point (a line's end, a centre) to the plane's line.
        if (TsGePoint3d point; d.toPlane && !toNode.isNull())
            fromNode = ordinatePoint(first, first.picked, point);
        if (toNode.isNull() || fromNode.isNull()) {
            delete d.host;
            if (!saidCyclic(line))
                say("\nDimension not created.", 132);
            return Pass::Failed;
        }
    }
    if (pointPair(first, second) && d.kind != kLinearDiameter && d.kind != kEllipseRadius && !asLines) {
        TsGePoint3d point;
        Fw::Status datum = Fw::eOk;
        fromNode = ordinatePoint(first, first.picked, point);
        toNode = second.model()   ? modelPoint(first.sketch, second,
                                             d.kind == kHorizontal ? 0
                                               : d.kind == kVertical ? 1
                                                                     : 2)
                 : second.datum() ? datumPoint(first.sketch, second, dimensionPoint(second), &datum)
                                  : ordinatePoint(second, second.picked, point);
        if (fromNode.isNull() || toNode.isNull()) {
            delete d.host;
            if (!saidCyclic(datum))
                say("\nDimension not created.", 132);
            return Pass::Failed;
        }
    }
    if (d.kind == kLinearDiameter) {
        // Across the axis (the first line, or a picked model edge or work
        // axis) to the other pick's point.
        TsGePoint3d point;
        const bool externalAxis = second.external();
        toNode = ordinatePoint(externalAxis ? first : second, d.measuredAt, point);
        Fw::Status line = Fw::eOk;
        fromNode = externalAxis ? externalLine(first.sketch, second, true, &line) : first.node;
        if (toNode.isNull() || fromNode.isNull()) {
            delete d.host;
            if (!saidCyclic(line))
                say("\nDimension not created.", 132);
            return Pass::Failed;
        }
    }
    if (d.kind == kOrdinate) {
        // A base ordinate: its point on the picked curve, the origin made with it.
        TsGePoint3d point;
        Fw::Status datum = Fw::eOk;
        fromNode = first.model()   ? modelPoint(first.sketch, first, d.xOrdinate ? 0 : 1)
                   : first.datum() ? datumPoint(first.sketch, first, d.defining, &datum)
                                   : ordinatePoint(first, d.defining, point);
        toNode.setId(TsDbObjectId());
        if (fromNode.isNull()) {
            delete d.host;
            if (!saidCyclic(datum))
                say("\nCould not create Tessaron ordinate dimension.", 152);
            return Pass::Failed;
        }
    }
    return addConstraint(part, first.sketch, d, text, fromNode, toNode, added, chain);
}

// Whether the chain takes model edges and work features: only when its point
// is the sketch's own (not bound to the model or a work feature).
bool externalOrdinatesAllowed(const OrdinateChain& chain)
{
    DbRef<TsFwConstrainedGeometry> base(chain.base.id(), TsDb::kForRead);
    return base.isOpen() && !base->isReadOnly();
}

// The point an ordinate runs to on a model edge or work feature, on the
// chain's sketch plane (world coordinates): a round edge's centre, a straight
// edge's end nearer the pick, a work point, the end of a work axis's drawn
// line nearer the pick, the corner of a work plane's drawn square nearest it
// (the first of equals; the first drawn for a pick with no point). False for
// a round edge whose centre the sketch cannot see.
bool externalOrdinatePoint(const OrdinateChain& chain, Pick& pick, TsGePoint3d& at)
{
    if (!projectOntoSketch(chain.sketch, pick))
        return false;
    TsGePoint3d q = pick.picked;
    if (pick.kind == Pick::kEdgeLine) {
        at = nearerEndpoint(pick.start, q, pick.end);
    } else if ((pick.kind == Pick::kDatumAxis || pick.kind == Pick::kDatumPlane) && !pick.drawn.empty()) {
        // Compared on the sketch plane; the drawn points keep their height.
        TsGeMatrix3d onSketch;
        if (!sketchMatrix(chain.sketch, onSketch))
            return false;
        const TsGeMatrix3d toSketch = onSketch.inverse();
        q.transformBy(toSketch);
        q.z = 0;
        // A pick with no point (a handle typed) takes the first point drawn.
        const bool located = std::isfinite(q.x) && std::isfinite(q.y);
        double best = 1e9;
        bool found = false;
        for (const TsGePoint3d& p : pick.drawn) {
            TsGePoint3d local = p;
            local.transformBy(toSketch);
            const double d = located ? local.distanceTo(q) : 0.0;
            if (d < best) {
                best = d;
                at = local;
                found = true;
            }
        }
        if (!found)
            return false;
        at.z = 0;
        at.transformBy(onSketch);
    } else {
        at = pick.center;
    }
    return std::isfinite(at.x) && std::isfinite(at.y) && std::isfinite(at.z);
}

// One more ordinate of the chain, measured from its origin. End when the user
// ends the chain.
Pass addOrdinate(const DbRef<TsFwPart>& part, OrdinateChain& chain, bool& added)
{
    int rc = 0;
    Pick next;
    {
        FwRunningOsnapOff snapsOff;
        next = pickCurve(part, messageOrDefault("\nSelect next object for ordinate dimension: ", kMsgModule, 154), rc);
    }
    if (rc == TSRT_CANCEL)
        return Pass::Cancelled;
    if (rc != TSRT_NORM)
        return Pass::End;
    // Model edges and work features only where the chain's own point is the
    // sketch's (an origin on the model measures sketch items alone).
    if (next.kind == Pick::kNone || (next.external() && !externalOrdinatesAllowed(chain))) {
        say("\nNo object selected. Please try again.", 155);
        return Pass::Next;
    }
    // A model edge or work feature is measured in the chain's sketch.
    if (next.external())
        next.sketch = chain.sketch;
    if (next.sketch != chain.sketch) {
        say("\nYou can only add ordinate dimensions to the sketch originally selected.", 168);
        return Pass::Next;
    }
    TsGePoint3d at;
    DbRef<TsFwConstrainedGeometry> point;
    if (next.external()) {
        if (!externalOrdinatePoint(chain, next, at)) {
            if (next.kind == Pick::kEdgeCircle)
                say("\nCannot project center point of selected edge.", 164);
            else
                say("\nFailed to construct Tessaron ordinate dimension.", 157);
            return Pass::End;
        }
        Fw::Status datum = Fw::eOk;
        point = next.model() ? modelPoint(chain.sketch, next, chain.xBase ? 0 : 1)
                             : datumPoint(chain.sketch, next, at, &datum);
        // Refused as a constraint is: the cycle is taken back and the chain
        // asks for the next object.
        if (point.isNull() && saidCyclic(datum))
            return Pass::Failed;
    } else {
        point = ordinatePoint(next, next.picked, at);
    }
    if (point.isNull()) {
        say("\nFailed to construct Tessaron ordinate dimension.", 157);
        return Pass::End;
    }
    if (point == chain.base) {
        say("\nThe same object was selected twice.", 162);
        return Pass::Next;
    }
    TsGePoint3d leader = at;
    if (chain.xBase)
        leader.y = chain.leaderEnd.y;
    else
        leader.x = chain.leaderEnd.x;
    Dimension d;
    if (!createOrdinateDimensionEntity(leader, at, chain.at, d)) {
        say("\nFailed to construct Tessaron ordinate dimension.", 157);
        return Pass::End;
    }
    DbRef<TsFwParamScope> scope;
    {
        DbRef<TsFwPart> p(part.id(), TsDb::kForRead);
        scope = p->paramScope();
    }
    std::string text;
    if (const Answer answer = promptRadialDimensionValue(next, Pick(), leader, scope, d, text);
        answer != Answer::Value) {
        delete d.host;
        return answer == Answer::Cancelled ? Pass::Cancelled : Pass::Failed;
    }
    return addConstraint(part, chain.sketch, d, text, chain.origin, point, added, chain);
}
// A base ordinate goes on to the ordinates measured from it, each its own
// transaction, until the user ends the chain. True when a cancel ended it.
bool continueOrdinateDimensions(const DbRef<TsFwPart>& part, TsMeTransactionMgr* tm, OrdinateChain& chain, bool& added)
{
    // The chain shows its sketch's spline frames only (no glyph entities).
    TsFwSketchDisplayController display;
    while (chain.active()) {
        display.resetDisplay(chain.sketch, TsFwSketchDisplayController::kSupportGeometry);
        tm->openTransaction();
        const Pass next = addOrdinate(part, chain, added);
        if (next == Pass::Cancelled) {
            tm->abortTransaction();
            return true;
        }
        if (next == Pass::Failed) {
            tm->abortTransaction();
            continue;
        }
        tm->closeTransaction(true);
        if (next == Pass::End)
            break;
    }
    return false;
}
} // namespace

Fw::Status constrainExistingDimension(const TdsName& name, const TsDbObjectId& sketch, int kind,
                                      DbRef<TsFwConstrainedGeometry> g1, DbRef<TsFwConstrainedGeometry> g2,
                                      double measured, const FwExistingDimShape& shape)
{
    if (kind < kHorizontal || kind > kOrdinate || !std::isfinite(measured))
        return Fw::eBadInput;
    DbRef<TsFwPart> part;
    {
        DbRef<TsFwConstrainedSketch> s(sketch, TsDb::kForRead);
        if (!s.isOpen())
            return Fw::eGenericError;
        part = DbRef<TsFwPart>(s->part().id());
    }
    Dimension d;
    d.kind = static_cast<Kind>(kind);
    d.measured = measured;
    d.xOrdinate = shape.xOrdinate;
    // Only the origin's distance to the defining point tells a base apart.
    d.defining = shape.ordinateBase ? d.origin : d.origin + TsGeVector3d(1, 0, 0);
    d.majorRadius = shape.majorRadius;
    d.opposite = shape.opposite;
    KeptTrial kept;
    return constrainHostDimension(part, sketch, name, d, formatDimensionValue(measured, false, d.angular()), g1, g2,
                                  kept);
}

Fw::Status addParametricDimensions()
{
    TsDbDatabase* db = tsrnCurrentDatabase();
    if (db == nullptr)
        return Fw::eNoInput;
    DbRef<TsFwPart> part;
    {
        DbRef<TsFwAppl> appl = TsFwAppl::getAppl(nullptr);
        if (appl.open(TsDb::kForRead) == Tsrn::eOk)
            part = appl->activePart();
    }
    std::vector<TsDbObjectId> sketches;
    if (!part.isNull())
        getSketchesOfInterest(part, sketches);
    if (sketches.empty()) {
        say("No unconsumed profiles to edit.\n", 201);
        return Fw::eNoInput;
    }
    TsMeTransactionMgr* tm = TsMeTransactionMgr::of(db);
    bool added = false, cancelled = false;
    // Every pick of the command looks past the glyphs to the curve beneath.
    TsEdPickPassOver pastGlyphs(&TsFwConstraintDisplayBase::isGlyphEntity);
    // Glyphs and tags when "KVCONDSP" is on, else only the splines' frames.
    const int mask = sketchIntSetting(db, "KVCONDSP", 1) != 0 ? TsFwSketchDisplayController::kAllTypes
                                                              : TsFwSketchDisplayController::kSupportGeometry;
    TsFwSketchDisplayController display;
    // Each pass after a sketch's first leaves alone the dimensions it did not move.
    sketchDcm::ChangedDimensionsOnly dimensionsOnce;
    for (;;) {
        OrdinateChain chain;
        // Shown before the cycle's transaction: the glyphs are the session's, and
        // taking a cycle back must not take them out of the drawing.
        display.resetDisplay(sketches, mask);
        tm->openTransaction();
        const Pass pass = addOne(part, sketches, added, cancelled, chain, display, mask);
        // A cancel takes the cycle back and ends the command at once.
        if (pass == Pass::Cancelled) {
            tm->abortTransaction();
            cancelled = true;
            break;
        }
        if (pass == Pass::Failed) {
            tm->abortTransaction();
            continue;
        }
        tm->closeTransaction(true);
        if (pass == Pass::End)
            break;
        if (chain.active())
            display.resetDisplay();
        if (continueOrdinateDimensions(part, tm, chain, added)) {
            cancelled = true;
            break;
        }
    }
    if (cancelled)
        return Fw::eCancelled;
    return added ? Fw::eOk : Fw::eNoInput;
}

int onParDimTDS()
{
    if (!FwCommandBracket::begin())
        return 0;
    addParametricDimensions();
    FwCommandBracket::end();
    return 0;
}
