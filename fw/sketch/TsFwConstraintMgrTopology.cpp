// The topological pass of constraint inference: curve ends that meet become
// shared point nodes, loose ends are merged or laid on curves within the
// sketch tolerance, and circles and ellipses get their centre point nodes.
#include "sketch/TsFwConstraintMgr.h"

#include "sketch/FwPointsOnCurve.h"
#include "sketch/TsFwVirtualCircle.h"
#include "sketch/TsFwVirtualEllipse.h"
#include "sketch/TsFwVirtualLine.h"

#include <tsdb/TsDbDatabase.h>
#include <tsme/TsMeDGrNode.h>
#include <cmath>
#include <cstdint>
#include <unordered_map>
#include <utility>
#include <vector>

namespace {
// Ends closer than this are one point whatever the sketch tolerance.
constexpr double kCoincidence = 1e-6;
constexpr double kTwoPi = 6.283185307179586;

// Only x and y count, so two points that differ in z alone are at distance zero.
double distance2d(const TsGePoint3d& a, const TsGePoint3d& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The places ends have opened, filed by square cells of the coincidence
// tolerance: an end looks for the first place within the tolerance among the
// places of its own and the neighbouring cells, not among every place. A place
// too far out to be filed makes every search go through the whole list.
class PlaceCells {
public:
    // The index is the place's position in the caller's list. The position itself is not stored
    // here, so the same list has to be passed to find.
    void add(const TsGePoint3d& p, int index)
    {
        Cell c;
        // One place that cannot be filed turns the cells off for good: mAllFiled is not set back,
        // and from then on find scans the list, since the cells would miss that place.
        if (!cellOf(p, c))
            mAllFiled = false;
        else
            mCells[c].push_back(index);
    }
    // The lowest index below count of a place within kCoincidence of p, or -1.
    int find(const TsFwConstraintMgr::Positions& positions, const TsGePoint3d& p, int count) const
    {
        Cell c;
        // The scan gives the same answer as the cells, only more slowly. It also serves a p that
        // has no cell of its own.
        if (!mAllFiled || !cellOf(p, c))
            return TsFwConstraintMgr::findCoincidentPoint(positions, p, count, kCoincidence);
        int found = -1;
        // A cell is as wide as the tolerance, so a place nearer than that is at most one cell away
        // on each axis. With p.x at 2.5e-6 (cell 2), a place at 1.6e-6 is 0.9e-6 away and lies in
        // cell 1, which a search of cell 2 alone would miss.
        for (std::int64_t dx = -1; dx <= 1; ++dx)
            for (std::int64_t dy = -1; dy <= 1; ++dy) {
                const auto it = mCells.find({c.first + dx, c.second + dy});
                if (it == mCells.end())
                    continue;
                // The nine cells are visited in no order of index, so the lowest match is kept
                // explicitly. That matches what the plain scan returns and keeps the result
                // independent of the hashing.
                for (const int i : it->second)
                    if (i < count && (found < 0 || i < found) &&
                        TsFwConstraintMgr::isNearPoint2d(positions[static_cast<std::size_t>(i)], p, kCoincidence))
                        found = i;
            }
        return found;
    }

private:
    using Cell = std::pair<std::int64_t, std::int64_t>;
    // The standard library has no hash for std::pair, so the map needs this one. Cells that
    // collide are still told apart by the pair's own equality.
    struct CellHash {
        std::size_t operator()(const Cell& c) const
        {
            return std::hash<std::int64_t>()(c.first) * 31 + std::hash<std::int64_t>()(c.second);
        }
    };
    // Gives the cell of p, or false when p is too far out, infinite or NaN. c is left untouched on
    // false.
    static bool cellOf(const TsGePoint3d& p, Cell& c)
    {
        const double x = std::floor(p.x / kCoincidence), y = std::floor(p.y / kCoincidence);
        constexpr double kFar = 1e15;
        // The comparisons are negated so that NaN, which fails every comparison, is refused too.
        // The limit of 1e15 cells is 1e9 drawing units; below it a double still holds whole
        // numbers exactly and the cast to 64 bits cannot overflow.
        if (!(std::fabs(x) < kFar) || !(std::fabs(y) < kFar))
            return false;
        c = {static_cast<std::int64_t>(x), static_cast<std::int64_t>(y)};
        return true;
    }
    std::unordered_map<Cell, std::vector<int>, CellHash> mCells;
    bool mAllFiled = true;
};

// Whether value lies on the range from start to end taken modulo the period
// (both ends included).
bool periodicBelong(double start, double end, double period, double value)
{
    // std::fmod keeps the sign of its first argument, so a negative remainder is lifted by one
    // period to land in the range from 0 up to the period.
    const auto wrap = [period](double v) {
        const double r = std::fmod(v, period);
        return r < 0 ? r + period : r;
    };
    // Both angles are measured forward from start, which handles ranges across the zero angle. For
    // start 5, end 1 and period 6.283, span is 2.283; the value 6 gives 1 and belongs, the value 3
    // gives 4.283 and does not.
    const double span = wrap(end - start), at = wrap(value - start);
    constexpr double kEps = 1e-12;
    // The second test catches a value a rounding error before start, which wraps to almost a full
    // period instead of to zero.
    return at <= span + kEps || at >= period - kEps;
}

// Creates an implicit point of the given kind on the curve and files it in db. Returns a null id
// when db is null or refuses the object.
TsDbObjectId addImplicitPoint(TsDbDatabase* db, const TsDbObjectId& curve, TsFwImplicitPointType kind)
{
    auto* p = new TsFwVirtualImplicitPoint(DbRef<TsFwVirtualCurve>(curve), kind);
    TsDbObjectId id;
    if (db == nullptr || db->addTsDbObject(id, p) != Tsrn::eOk) {
        // A refused object does not belong to the database, so it is deleted here. An accepted one
        // is only closed, because the database owns it from then on.
        delete p;
        return TsDbObjectId();
    }
    p->close();
    return id;
}

// The virtual geometry of a curve node, when it is a usable curve.
DbRef<TsFwVirtualCurve> usableCurve(const TsDbObjectId& node)
{
    DbRef<TsFwConstrainedGeometry> n(node, TsDb::kForRead);
    if (!n.isOpen())
        return DbRef<TsFwVirtualCurve>();
    // Only the record's id is taken, so the node can be released before its geometry is opened.
    // The caller gets a reference by id and opens it again in the mode it needs.
    const TsDbObjectId record = n->refTsFwVirtualGeometry().id();
    n.release();
    DbRef<TsFwVirtualGeometry> v(record, TsDb::kForRead);
    if (!v.isOpen() || TsFwVirtualCurve::cast(v.get()) == nullptr || TsFwConstraintMgr::isDegenerate(*v.get()))
        return DbRef<TsFwVirtualCurve>();
    return DbRef<TsFwVirtualCurve>(record);
}
} // namespace

// Reports geometry that cannot be projected on or measured: values that are not finite, zero
// lengths and radii that are not positive. Kinds other than line, circle and ellipse are passed as
// usable.
bool TsFwConstraintMgr::isDegenerate(const TsFwVirtualGeometry& geometry)
{
    if (const auto* line = TsFwVirtualLine::cast(&geometry)) {
        if (!sketchFinite(line->rootPoint()) || !sketchFinite(line->direction()) || line->direction().length() == 0.0)
            return true;
        // The end points matter only for a bounded line. Only ends with exactly equal x and y
        // count as zero length; a very short line is still usable.
        return line->isBounded() != 0 &&
               (!sketchFinite(line->startPoint()) || !sketchFinite(line->endPoint()) ||
                distance2d(line->startPoint(), line->endPoint()) == 0.0);
    }
    // The test is written as not greater than zero, so a NaN radius is refused along with zero and
    // negative ones.
    if (const auto* circle = TsFwVirtualCircle::cast(&geometry))
        return !sketchFinite(circle->centerPoint()) || !(circle->radius() > 0.0) ||
               !std::isfinite(circle->radius());
    if (const auto* ellipse = TsFwVirtualEllipse::cast(&geometry))
        return !sketchFinite(ellipse->centerPoint()) || !sketchFinite(ellipse->majorAxis()) ||
               ellipse->majorAxis().length() == 0.0 || !(ellipse->radiusRatio() > 0.0) ||
               !std::isfinite(ellipse->radiusRatio());
    return false;
}

// The distance must be strictly below tol, so a tolerance of zero matches nothing, not even equal
// points. NaN coordinates give false.
bool TsFwConstraintMgr::isNearPoint2d(const TsGePoint3d& a, const TsGePoint3d& b, double tol)
{
    const double dx = std::fabs(a.x - b.x), dy = std::fabs(a.y - b.y);
    // This cheap box test settles most pairs without a square root. It is not enough alone: with
    // tol 1, offsets of 0.8 and 0.8 pass it, but the distance is 1.13.
    if (dx >= tol || dy >= tol)
        return false;
    return std::sqrt(dx * dx + dy * dy) < tol;
}

// Returns the first match, not the nearest. count lets the caller hide the newest entries of the
// list from the search.
int TsFwConstraintMgr::findCoincidentPoint(const Positions& positions, const TsGePoint3d& p, int count, double tol)
{
    for (int i = 0; i < count && i < static_cast<int>(positions.size()); ++i)
        if (isNearPoint2d(positions[static_cast<std::size_t>(i)], p, tol))
            return i;
    return -1;
}

// Finds a group other than skip whose point is nearer to p than tol, or returns -1. Groups without
// points are passed over.
int TsFwConstraintMgr::findNearestPointsOnCurve(const TsGePoint3d& p, const Groups& groups, double tol, int skip,
                                             bool nearest)
{
    int found = -1;
    for (int i = 0; i < static_cast<int>(groups.size()); ++i) {
        const FwPointsOnCurve& g = *groups[static_cast<std::size_t>(i)];
        if (i == skip || g.nPoints() == 0 || !isNearPoint2d(g.thePoint(), p, tol))
            continue;
        if (!nearest)
            return i;
        // Each hit shrinks tol to its own distance, so only a strictly nearer group can replace
        // it. With tol 0.5 and groups at 0.4, 0.3 and 0.3, the second is returned.
        found = i;
        tol = distance2d(g.thePoint(), p);
    }
    return found;
}

// Tests whether p is within tol of the curve and, on a bounded curve, between its ends. tol
// applies across the curve only: a point past an end is refused however close it is.
bool TsFwConstraintMgr::isPointOnVirtualCurve(const DbRef<TsFwVirtualCurve>& curveRef, const TsGePoint3d& p, double tol,
                                       double* distance)
{
    DbRef<TsFwVirtualCurve> curve(curveRef.id(), TsDb::kForRead);
    if (!curve.isOpen())
        return false;
    const double d = distance2d(curve->project(p), p);
    if (!(d <= tol))
        return false;
    // The distance is written before the range test, so it can be set although the result is
    // false. Callers should read it only after true.
    if (distance != nullptr)
        *distance = d;
    if (curve->isBounded() == 0)
        return true;
    const double s = curve->paramAtPoint(curve->startPoint());
    const double e = curve->paramAtPoint(curve->endPoint());
    const double t = curve->paramAtPoint(p);
    // Parameters of circles and ellipses are angles, so an arc may run through the zero angle and
    // its end can be the smaller number. A plain comparison would refuse points on such an arc.
    if (TsFwVirtualCircle::cast(curve.get()) != nullptr || TsFwVirtualEllipse::cast(curve.get()) != nullptr)
        return periodicBelong(s, e, kTwoPi, t);
    // min and max are needed because the start may have the larger parameter.
    return t >= std::min(s, e) && t <= std::max(s, e);
}

// Returns the index of the nearest curve that p lies on, or -1, and lowers tol to its distance.
// The end's own curve is skipped, since the end would match it at once.
int TsFwConstraintMgr::findCurveForEndPoint(const TsFwConstrainedGeometryTsMeDbRefArray& curves, const TsGePoint3d& p,
                                         const DbRef<TsFwConstrainedGeometry>& ownCurve, double& tol)
{
    int found = -1;
    for (int i = 0; i < curves.length(); ++i) {
        if (curves[i].id() == ownCurve.id())
            continue;
        const DbRef<TsFwVirtualCurve> curve = usableCurve(curves[i].id());
        if (curve.isNull())
            continue;
        bool control = false;
        {
            DbRef<TsFwVirtualCurve> c(curve.id(), TsDb::kForRead);
            // A curve that cannot be opened is treated like control geometry and passed over.
            control = !c.isOpen() || c->isControlGeometry() != 0;
        }
        double d = 0.0;
        // The test in isPointOnVirtualCurve accepts a distance equal to tol, so of two curves
        // equally near the later one wins.
        if (!control && isPointOnVirtualCurve(curve, p, tol, &d)) {
            found = i;
            tol = d;
        }
    }
    return found;
}

// Like findCurveForEndPoint, but for a whole group: it accepts construction curves only and passes
// over those the group already reports itself on.
int TsFwConstraintMgr::findConstructionCurveForPoints(const TsFwConstrainedGeometryTsMeDbRefArray& curves,
                                                     const FwPointsOnCurve& group, double& tol)
{
    int found = -1;
    for (int i = 0; i < curves.length(); ++i) {
        if (group.isOn(curves[i]) != 0)
            continue;
        const DbRef<TsFwVirtualCurve> curve = usableCurve(curves[i].id());
        if (curve.isNull())
            continue;
        bool qualifies = false;
        {
            DbRef<TsFwVirtualCurve> c(curve.id(), TsDb::kForRead);
            qualifies = c.isOpen() && c->isConstruction() != 0 && c->isControlGeometry() == 0;
        }
        double d = 0.0;
        if (qualifies && isPointOnVirtualCurve(curve, group.thePoint(), tol, &d)) {
            found = i;
            tol = d;
        }
    }
    return found;
}

// Finds or creates the centre point node of a circle or ellipse. True means centre is set; created
// tells whether it is new. Nodes of other kinds give false, so the caller may pass every node it
// has.
bool TsFwConstraintMgr::ensureCenterPoint(const DbRef<TsFwConstrainedGeometry>& curveRef,
                                               const DbRef<TsFwConstraintGroup>& group,
                                               DbRef<TsFwConstrainedPoint>& centre, int* created)
{
    centre = DbRef<TsFwConstrainedPoint>();
    if (created != nullptr)
        *created = 0;
    TsDbObjectId record;
    {
        DbRef<TsFwConstrainedGeometry> curve(curveRef.id(), TsDb::kForRead);
        if (!curve.isOpen() ||
            (TsFwConstrainedCircle::cast(curve.get()) == nullptr && TsFwConstrainedEllipse::cast(curve.get()) == nullptr))
            return false;
        record = curve->refTsFwVirtualGeometry().id();
        TsFwGeomConstraintTsMeDbRefArray constraints;
        curve->getConnectedConstraints(constraints);
        curve.release();
        // An existing centre is recognised by its centre-point constraint, not by position. This
        // is what keeps a second run over the same group from adding another centre.
        for (int i = 0; i < constraints.length() && centre.isNull(); ++i) {
            DbRef<TsFwGeomConstraint> c(constraints[i].id(), TsDb::kForRead);
            if (!c.isOpen() || TsFwCenterPointConstr::cast(c.get()) == nullptr)
                continue;
            TsFwConstrainedGeometryTsMeDbRefArray geometry;
            c->getConnectedGeometry(geometry);
            for (int k = 0; k < geometry.length(); ++k)
                if (TsFwConstrainedPoint::cast(tsmePeekObject(geometry[k].id())) != nullptr)
                    centre = DbRef<TsFwConstrainedPoint>(geometry[k].id());
        }
    }
    if (!centre.isNull())
        return true;
    {
        // Degenerate geometry only blocks making a new centre; one that already exists has been
        // returned above.
        DbRef<TsFwVirtualGeometry> v(record, TsDb::kForRead);
        if (!v.isOpen() || isDegenerate(*v.get()))
            return false;
    }
    TsDbDatabase* db = group.id().database();
    // A null db is caught inside addImplicitPoint, so db can be used below without a test of its
    // own.
    const TsDbObjectId implicit = addImplicitPoint(db, record, kCenterPoint);
    if (implicit.isNull())
        return false;
    // The centre's tie to its curve is a centre-point constraint.
    auto* node = new TsFwConstrainedPoint(DbRef<TsFwVirtualPoint>(implicit));
    TsDbObjectId nodeId;
    if (db->addTsDbObject(nodeId, node) != Tsrn::eOk) {
        delete node;
        return false;
    }
    node->close();
    {
        // The node joins the group before the constraint that refers to it is added.
        DbRef<TsFwConstraintGroup> g(group.id(), TsDb::kForWrite);
        if (!g.isOpen() || g->addGeometryNode(DbRef<TsFwConstrainedGeometry>(nodeId)) != Fw::eOk)
            return false;
    }
    auto* c = new TsFwCenterPointConstr;
    TsDbObjectId cId;
    if (db->addTsDbObject(cId, c) != Tsrn::eOk) {
        delete c;
        return false;
    }
    c->close();
    {
        DbRef<TsFwConstraintGroup> g(group.id(), TsDb::kForWrite);
        if (g.isOpen())
            g->addConstraintNode(DbRef<TsFwGeomConstraint>(cId), DbRef<TsFwConstrainedGeometry>(nodeId), curveRef,
                                 nullptr, false);
    }
    centre = DbRef<TsFwConstrainedPoint>(nodeId);
    if (created != nullptr)
        *created = 1;
    return true;
}

// Runs in fixed stages: gather the ends into places, merge loose ends, create nodes and
// constraints, lay groups on curves, then add centres. Each stage relies on the grouping left by
// the one before.
void TsFwConstraintMgr::createTopologicalConstraints(DbRef<TsFwConstraintGroup>& group, double tol)
{
    TsFwConstrainedGeometryTsMeDbRefArray all, curves;
    TsDbObjectId horizontal, vertical;
    {
        DbRef<TsFwConstraintGroup> g(group.id(), TsDb::kForRead);
        if (!g.isOpen())
            return;
        g->getGeometryNodes(all);
        horizontal = g->refHorizontalDatum().id();
        vertical = g->refVerticalDatum().id();
    }
    // The two datums are left out so that no end is joined to or laid on them. Despite its name,
    // curves may hold other nodes too; usableCurve filters those out later.
    for (int i = 0; i < all.length(); ++i)
        if (all[i].id() != horizontal && all[i].id() != vertical)
            curves.append(all[i].id());
    if (curves.isEmpty())
        return;
    TsDbDatabase* db = group.id().database();
    Positions positions;
    positions.reserve(static_cast<std::size_t>(2 * curves.length()));
    // groups and positions grow together, so one index names the same place in both, and in cells
    // as well.
    Groups groups;
    PlaceCells cells;
    // Each end joins the first place within the coincidence tolerance, moved
    // exactly onto it, or opens a place of its own.
    const auto place = [&](const TsDbObjectId& node, const TsDbObjectId& record, TsFwImplicitPointType kind,
                           const TsGePoint3d& at, int count) {
        const int hit = cells.find(positions, at, count);
        const TsDbObjectId point = addImplicitPoint(db, record, kind);
        // False also covers a point that could not be created; no place was opened then, so the
        // caller must not hide one.
        if (point.isNull())
            return false;
        if (hit < 0) {
            // The index is taken before push_back, while the size still equals the slot the new
            // place will get.
            cells.add(at, static_cast<int>(positions.size()));
            positions.push_back(at);
            groups.push_back(std::make_unique<FwPointsOnCurve>(at));
            groups.back()->addVirtualPoint(DbRef<TsFwVirtualPoint>(point), DbRef<TsFwConstrainedGeometry>(node));
            return true;
        }
        {
            DbRef<TsFwVirtualPoint> p(point, TsDb::kForWrite);
            if (p.isOpen())
                p->setPoint(positions[static_cast<std::size_t>(hit)]);
        }
        groups[static_cast<std::size_t>(hit)]->addVirtualPoint(DbRef<TsFwVirtualPoint>(point),
                                                               DbRef<TsFwConstrainedGeometry>(node));
        return false;
    };
    for (int i = 0; i < curves.length(); ++i) {
        const DbRef<TsFwVirtualCurve> curve = usableCurve(curves[i].id());
        TsGePoint3d start, end;
        {
            DbRef<TsFwVirtualCurve> c(curve.id(), TsDb::kForRead);
            // Curves without ends, and nodes for which usableCurve returned a null reference, take
            // no part in the matching of ends.
            if (!c.isOpen() || c->isBounded() == 0)
                continue;
            start = c->startPoint();
            end = c->endPoint();
        }
        const bool opened = place(curves[i].id(), curve.id(), kStartPoint, start, static_cast<int>(positions.size()));
        // A curve's end never joins the place its own start just opened.
        const int count = static_cast<int>(positions.size()) - (opened ? 1 : 0);
        place(curves[i].id(), curve.id(), kEndPoint, end, count);
    }
    // The first pass has already joined everything within kCoincidence, so a tolerance no larger
    // than that can find nothing more.
    const bool loose = tol > kCoincidence;
    if (loose) {
        for (std::size_t i = 0; i < groups.size(); ++i) {
            // Only a place with a single end looks for a neighbour. A corner shared by several
            // ends can receive others but is not itself moved.
            if (groups[i]->nPoints() != 1)
                continue;
            const int j = findNearestPointsOnCurve(groups[i]->thePoint(), groups, tol, static_cast<int>(i), true);
            if (j >= 0)
                groups[i]->mergeInto(*groups[static_cast<std::size_t>(j)]);
        }
    }
    for (auto& g : groups)
        g->addPointsAndConstraints(group);
    if (loose) {
        // The construction curves a corner may lie on, gathered once (most
        // sketches have none), in the order of all curves.
        TsFwConstrainedGeometryTsMeDbRefArray construction;
        for (int i = 0; i < curves.length(); ++i) {
            DbRef<TsFwVirtualCurve> c(usableCurve(curves[i].id()).id(), TsDb::kForRead);
            if (c.isOpen() && c->isConstruction() != 0 && c->isControlGeometry() == 0)
                construction.append(curves[i].id());
        }
        for (auto& g : groups) {
            // The searches lower the tolerance they are given, so each group starts from a fresh
            // copy.
            double t = tol;
            int hit = -1;
            bool control = false;
            const DbRef<TsFwConstrainedGeometry> first = g->firstCurve();
            if (g->nPoints() == 1) {
                DbRef<TsFwConstrainedGeometry> n(first.id(), TsDb::kForRead);
                const TsDbObjectId record = n.isOpen() ? n->refTsFwVirtualGeometry().id() : TsDbObjectId();
                n.release();
                DbRef<TsFwVirtualGeometry> v(record, TsDb::kForRead);
                control = !v.isOpen() || v->isControlGeometry() != 0;
            }
            // A single end of ordinary geometry may be laid on any curve that is not control
            // geometry. Corners and ends of control geometry go on construction curves only.
            const bool free = g->nPoints() == 1 && !control;
            if (free)
                hit = findCurveForEndPoint(curves, g->thePoint(), first, t);
            else
                hit = findConstructionCurveForPoints(construction, *g, t);
            // hit is an index into whichever array was searched, so the same choice has to be made
            // again here.
            if (hit >= 0)
                g->attachPointsToCurve(group, free ? curves[hit] : construction[hit]);
        }
    }
    groups.clear();
    for (int i = 0; i < all.length(); ++i) {
        DbRef<TsFwConstrainedPoint> centre;
        ensureCenterPoint(all[i], group, centre);
    }
}
