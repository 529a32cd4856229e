// Work on a sketch's geometry that needs no solve: moving it within the
// sketch plane, finding the node at a picked point, putting one node or
// record in place of another, checking the kinds of geometry, and the end
// points of the sketch's lines.
#include "sketch/TsFwConstraintGroup.h"


#include <tsme/TsMeDGrNode.h>

#include <algorithm>
#include <cmath>

namespace {
// Compares with the two datum lines only; the datum point is not counted as a datum here.
bool isDatum(const TsFwConstraintGroup& group, const TsDbObjectId& node)
{
    return node == group.refHorizontalDatum().id() || node == group.refVerticalDatum().id();
}

// The records a node stands on (the merged points of a point node).
std::vector<TsDbObjectId> recordsOfNode(const TsDbObjectId& node)
{
    // Opens the node itself and has closed it again on return, so callers may go on to open the
    // records for write. A node that does not open gives an empty list.
    std::vector<TsDbObjectId> out;
    DbRef<TsFwConstrainedGeometry> g(node, TsDb::kForRead);
    if (!g.isOpen())
        return out;
    if (const auto* p = TsFwConstrainedPoint::cast(g.get())) {
        DbRefTsMeValArray<TsFwVirtualPoint> points;
        p->getPointList(points);
        for (int k = 0; k < points.length(); ++k)
            out.push_back(points[k].id());
    } else if (!g->refTsFwVirtualGeometry().isNull()) {
        out.push_back(g->refTsFwVirtualGeometry().id());
    }
    return out;
}

// Fetches a node's single record as the type asked for. If the node does not open, or its record
// is of another type, the reference comes back not open, so callers must test isOpen() before
// using it.
template <class Record>
DbRef<Record> recordOf(const TsDbObjectId& node)
{
    DbRef<TsFwConstrainedGeometry> g(node, TsDb::kForRead);
    return DbRef<Record>(g.isOpen() ? g->refTsFwVirtualGeometry().id() : TsDbObjectId(), TsDb::kForRead);
}
} // namespace

// Applies m to the records one at a time and brings the solver up to date once at the end, not
// after each record.
void TsFwConstraintGroup::transformRecords(const TsGeMatrix3d& m, bool datumsToo)
{
    TsFwConstrainedGeometryTsMeDbRefArray geometry;
    getGeometryNodes(geometry);
    for (int i = 0; i < geometry.length(); ++i) {
        // With datumsToo false the sketch's axes stay where they are while the rest moves against
        // them.
        if (!datumsToo && isDatum(*this, geometry[i].id()))
            continue;
        // Points on curve ends read their curve: only the curve moves them.
        for (const TsDbObjectId& id : recordsOfNode(geometry[i].id())) {
            DbRef<TsFwVirtualGeometry> r(id, TsDb::kForWrite);
            if (!r.isOpen())
                continue;
            auto* bounded = TsFwVirtualBoundedLine::cast(r.get());
            // Both ends are copied before transform(m) runs, so m is applied once to the ends as
            // they were, whatever transform does to the line. A shift by (10,0) takes the segment
            // (0,0)-(4,0) to (10,0)-(14,0).
            const TsGePoint3d s = bounded != nullptr ? bounded->startPoint() : TsGePoint3d();
            const TsGePoint3d e = bounded != nullptr ? bounded->endPoint() : TsGePoint3d();
            // A result of 0 means that the record did not move, so its ends must stay too. Records
            // other than bounded lines are finished after transform.
            if (r->transform(m) == 0 || bounded == nullptr)
                continue;
            // A segment's carrier moves with transform; its ends go along here.
            bounded->setStartPoint(TsGePoint3d(s).transformBy(m));
            bounded->setEndPoint(TsGePoint3d(e).transformBy(m));
        }
    }
    // An existing system is refreshed; none is set up merely because geometry moved.
    if (hasDimensionSystem())
        regenDimensionSystem();
}

// The datum lines are included, so geometry keeps its position relative to the sketch's axes.
void TsFwConstraintGroup::transformInSketchPlane(const TsGeMatrix3d& m) { transformRecords(m, true); }

// Looks at circle and ellipse nodes and returns the first whose centre is nearer to p than tol.
// The comparison is strict: a tol of 0 finds nothing, even for an exact hit.
DbRef<TsFwConstrainedGeometry> TsFwConstraintGroup::refFindGeometryThruCenterPoint(const TsGePoint3d& p,
                                                                                  double tol) const
{
    TsFwConstrainedGeometryTsMeDbRefArray geometry;
    getGeometryNodes(geometry);
    for (int i = 0; i < geometry.length(); ++i) {
        const auto* g = tsmePeekObject(geometry[i].id());
        if (TsFwConstrainedCircle::cast(g) == nullptr && TsFwConstrainedEllipse::cast(g) == nullptr)
            continue;
        const DbRef<TsFwVirtualCurve> c = recordOf<TsFwVirtualCurve>(geometry[i].id());
        if (c.isOpen() && (c->centerPoint() - p).length() < tol)
            return DbRef<TsFwConstrainedGeometry>(geometry[i].id());
    }
    return {};
}

// Tests five points of each ellipse, the centre and the four axis ends. A point elsewhere on the
// curve is not found.
DbRef<TsFwConstrainedGeometry> TsFwConstraintGroup::refFindEllipseThruPoint(const TsGePoint3d& p, double tol) const
{
    TsFwConstrainedGeometryTsMeDbRefArray geometry;
    getGeometryNodes(geometry);
    for (int i = 0; i < geometry.length(); ++i) {
        if (TsFwConstrainedEllipse::cast(tsmePeekObject(geometry[i].id())) == nullptr)
            continue;
        const DbRef<TsFwVirtualEllipse> e = recordOf<TsFwVirtualEllipse>(geometry[i].id());
        if (!e.isOpen())
            continue;
        const TsGePoint3d c = e->centerPoint();
        const TsGeVector3d a = e->majorAxis();
        // The minor axis is the major one turned a quarter in the plane and scaled. With normal
        // (0,0,1), major axis (4,0,0) and ratio 0.5 it is (0,2,0), so the ends tested lie 4 and 2
        // away from the centre.
        const TsGeVector3d b = e->normal().crossProduct(a) * e->radiusRatio();
        for (const TsGePoint3d& q : {c, c + a, c - a, c + b, c - b})
            if ((q - p).length() < tol)
                return DbRef<TsFwConstrainedGeometry>(geometry[i].id());
    }
    return {};
}

// Finds the first line that has an end at p and does not run along the given direction. The order
// of the nodes decides when several lines meet there.
DbRef<TsFwConstrainedGeometry> TsFwConstraintGroup::refFindLineThruPoint(const TsGePoint3d& p,
                                                                        const TsGeVector3d& direction,
                                                                        double tol) const
{
    // Written as a negation so that a length that is not a number is refused along with zero; the
    // direction is normalised next and needs a real length.
    if (!(direction.length() > 0.0))
        return {};
    const TsGeVector3d u = direction.normal();
    TsFwConstrainedGeometryTsMeDbRefArray geometry;
    getGeometryNodes(geometry);
    for (int i = 0; i < geometry.length(); ++i) {
        // The datum lines run through the origin without ends of their own.
        if (TsFwConstrainedLine::cast(tsmePeekObject(geometry[i].id())) == nullptr ||
            geometry[i].id() == mHorizontalDatum.id() || geometry[i].id() == mVerticalDatum.id())
            continue;
        const DbRef<TsFwVirtualLine> l = recordOf<TsFwVirtualLine>(geometry[i].id());
        if (!l.isOpen())
            continue;
        // For unit vectors the dot product is 1 or -1 when they are parallel, and fabs covers both
        // senses. Against (1,0,0), a line along (0.6,0.8,0) gives |0.6 - 1| = 0.4 and is kept,
        // while one along (-1,0,0) gives 0 and is skipped.
        if (!(std::fabs(std::fabs(u.dotProduct(l->direction())) - 1.0) >= tol))
            continue; // parallel to the given direction
        // Just the two ends are compared; a line that passes through p between them is no match.
        if ((l->startPoint() - p).length() < tol || (l->endPoint() - p).length() < tol)
            return DbRef<TsFwConstrainedGeometry>(geometry[i].id());
    }
    return {};
}

// Moves the implicit points that depend on the old curve over to the new one. It compares ids and
// never opens the old record, so replacePolylineSegments can call it after that record was erased.
// The curve node's own link to its record is not changed here.
void TsFwConstraintGroup::replaceVirtualGeometry(const DbRef<TsFwVirtualGeometry>& oldRecord,
                                                 const DbRef<TsFwVirtualGeometry>& newRecord)
{
    TsFwConstrainedGeometryTsMeDbRefArray geometry;
    getGeometryNodes(geometry);
    for (int i = 0; i < geometry.length(); ++i) {
        if (TsFwConstrainedPoint::cast(tsmePeekObject(geometry[i].id())) == nullptr)
            continue;
        for (const TsDbObjectId& id : recordsOfNode(geometry[i].id())) {
            DbRef<TsFwVirtualImplicitPoint> ip(id, TsDb::kForWrite);
            if (ip.isOpen() && ip->refTsFwVirtualCurve().id() == oldRecord.id())
                ip->setTsFwVirtualCurve(DbRef<TsFwVirtualCurve>(newRecord.id()));
        }
    }
}

// Gives the new node the old one's neighbours, cuts the old node loose and moves dependent points
// to the new record. The old node is not erased here. Null nodes, or the same node twice, are bad
// input.
Fw::Status TsFwConstraintGroup::replaceConstrainedGeometry(const DbRef<TsFwConstrainedGeometry>& oldNode,
                                                           const DbRef<TsFwConstrainedGeometry>& newNode)
{
    if (oldNode.isNull() || newNode.isNull() || oldNode.id() == newNode.id())
        return Fw::eBadInput;
    // Neighbour ids are copied before any edge changes. The scope then closes both nodes, which
    // are opened again for write below.
    std::vector<TsDbObjectId> neighbours;
    TsDbObjectId oldRecord, newRecord;
    {
        DbRef<TsFwConstrainedGeometry> o(oldNode.id(), TsDb::kForRead);
        DbRef<TsFwConstrainedGeometry> n(newNode.id(), TsDb::kForRead);
        if (!o.isOpen() || !n.isOpen())
            return Fw::eBadInput;
        for (int i = 0; i < o->adjacentNodes().length(); ++i)
            neighbours.push_back(o->adjacentNodes()[i].id());
        oldRecord = o->refTsFwVirtualGeometry().id();
        newRecord = n->refTsFwVirtualGeometry().id();
    }
    assertWriteEnabled();
    addGraphNode(newNode.id());
    {
        DbRef<TsFwConstrainedGeometry> n(newNode.id(), TsDb::kForWrite);
        if (!n.isOpen())
            return Fw::eBadInput;
        for (const TsDbObjectId& peer : neighbours) {
            n->connectNode(DbRef<TsMeUGrNode>(peer));
        }
    }
    {
        DbRef<TsFwConstrainedGeometry> o(oldNode.id(), TsDb::kForWrite);
        if (o.isOpen())
            o->disconnectAll();
    }
    // Edges and points are separate links: points merged elsewhere in the sketch still read the
    // old curve until this call.
    replaceVirtualGeometry(DbRef<TsFwVirtualGeometry>(oldRecord), DbRef<TsFwVirtualGeometry>(newRecord));
    if (hasDimensionSystem())
        regenDimensionSystem();
    return Fw::eOk;
}

// Treats kinds as a bit mask and answers 0 at the first geometry whose kind is not in it. With
// kLineKind | kCircleKind an ellipse gives 0; a sketch without geometry gives 1.
int TsFwConstraintGroup::validateGeometry(int kinds) const
{
    TsFwConstrainedGeometryTsMeDbRefArray geometry;
    getGeometryNodes(geometry);
    for (int i = 0; i < geometry.length(); ++i) {
        DbRef<TsFwConstrainedGeometry> g(geometry[i].id(), TsDb::kForRead);
        if (!g.isOpen())
            continue;
        DbRef<TsFwVirtualGeometry> v(g->refTsFwVirtualGeometry().id(), TsDb::kForRead);
        // Construction geometry may be of any kind. A node whose record does not open gets no such
        // exemption and is judged by its type.
        if (v.isOpen() && v->isConstruction() != 0)
            continue;
        int kind = 0;
        switch (g->DCM_type()) {
        case DCM_POINT:
            kind = kPointKind;
            break;
        case DCM_LINE:
            kind = kLineKind;
            break;
        case DCM_CIRCLE:
            kind = kCircleKind;
            break;
        case DCM_ELLIPSE:
            kind = kEllipseKind;
            break;
        // Whatever is not a point, line, circle or ellipse for the solver counts as a spline, so a
        // new solver type would fall under kSplineKind.
        default:
            kind = kSplineKind;
            break;
        }
        if ((kinds & kind) == 0)
            return 0;
    }
    return 1;
}

void TsFwConstraintGroup::toggleImmobileGeometryFixedness()
{
    dimension_system* solver = getDimensionSystem();
    TsFwConstrainedGeometryTsMeDbRefArray geometry;
    getGeometryNodes(geometry);
    for (int i = 0; i < geometry.length(); ++i) {
        DbRef<TsFwConstrainedGeometry> g(geometry[i].id(), TsDb::kForRead);
        // Nodes answering anything but 1 are left alone. The call flips a state and does not set
        // one, so the result depends on how the node stood before.
        if (g.isOpen() && g->fixForConstraintInference() == 1)
            g->toggleFixedness(solver);
    }
}

// Delivers start and end in pairs, in world coordinates. The first usable line fixes an infinite
// carrier line, and later lines count only when they lie on it.
void TsFwConstraintGroup::getAllLinePoints(std::vector<TsGePoint3d>& points) const
{
    TsFwConstrainedGeometryTsMeDbRefArray geometry;
    // Returns before points is cleared, so the caller's list is unchanged when the nodes cannot be
    // listed.
    if (getGeometryNodes(geometry) != 0)
        return;
    points.clear();
    for (int i = 0; i < geometry.length(); ++i) {
        if (isDatum(*this, geometry[i].id()) || TsFwConstrainedLine::cast(tsmePeekObject(geometry[i].id())) == nullptr)
            continue;
        const DbRef<TsFwVirtualLine> l = recordOf<TsFwVirtualLine>(geometry[i].id());
        if (!l.isOpen())
            continue;
        const TsGePoint3d s = l->startPoint(), e = l->endPoint();
        // With the first line (0,0)-(10,0), the line (12,0)-(20,0) gives two zero cross products
        // and is added. The line (12,1)-(20,1) is parallel, but its offset gives 10, far above tol
        // times 10, and it is dropped.
        if (points.size() >= 2) {
            // Only lines along the first one count once it is known.
            const TsGeVector3d along = points[1] - points[0];
            const TsGeVector3d d = e - s;
            const TsGeVector3d off = s - points[0];
            const double tol = TsGeContext::gTol.equalPoint();
            const double len = along.length();
            // Cross products grow with the lengths of their vectors, so tol is scaled to match;
            // the last test amounts to a distance from the carrier of at most tol. A first line
            // shorter than tol has no usable direction, and no further line is added.
            if (len < tol || along.crossProduct(d).length() > tol * std::max(len, d.length()) ||
                along.crossProduct(off).length() > tol * len)
                continue;
        }
        points.push_back(s);
        points.push_back(e);
    }
    // Done after the loop, because the comparisons above are made in sketch coordinates against
    // points[0] and points[1].
    for (TsGePoint3d& p : points)
        p.transformBy(mLocalToWorld);
}
