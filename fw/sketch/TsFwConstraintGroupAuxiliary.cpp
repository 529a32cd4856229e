// Auxiliary geometry of a node: model geometry and implicit points that exist
// only for that node's constraints, found before the node is suppressed or
// removed and deleted with it.
#include "sketch/TsFwConstraintGroup.h"
#include "sketch/TsFwConstrainedSegmentedSpline.h"

#include "depid/TsFwDepRefId.h"

#include <tsme/TsMeDGrNode.h>

#include <algorithm>
#include <map>

namespace {
// Point-on-curve, projection and centre-point constraints tie implicit points
// of a curve to it; the other kinds join geometry of its own.
bool tiesImplicitPoints(const TsDbObjectId& c)
{
    const auto* o = tsmePeekObject(c);
    return TsFwPointCurveConstr::cast(o) != nullptr || TsFwProjectionConstr::cast(o) != nullptr ||
           TsFwCenterPointConstr::cast(o) != nullptr;
}

// The record's dependency-id binding; null when the record is bound otherwise.
const TsFwDepRefId* depBinding(const TsFwVirtualGeometry* record)
{
    // The result points at the id the record hands out by reference, so use it only while the
    // caller still holds the record open.
    return record != nullptr ? TsFwDepRefId::cast(&record->getGeometryID()) : nullptr;
}

// Model geometry that only this constraint holds.
bool isLoneModelGeometry(const TsFwConstrainedGeometry& h)
{
    // Callers reach h through a constraint, so a single adjacent node means that constraint is its
    // only user. With a second constraint attached the count is 2 and the geometry stays. The
    // record must also be read-only and bound by dependency id, which leaves out geometry with an
    // editable record.
    DbRef<TsFwVirtualGeometry> r(h.refTsFwVirtualGeometry().id(), TsDb::kForRead);
    return r.isOpen() && r->isReadOnly() != 0 && depBinding(r.get()) != nullptr && h.numAdjacentNodes() == 1;
}

// Several constraints can lead to the same node, so the list is searched before adding; otherwise
// a node would be reported twice.
void appendOnce(TsFwConstrainedGeometryTsMeDbRefArray& out, const TsDbObjectId& id)
{
    for (int i = 0; i < out.length(); ++i)
        if (out[i].id() == id)
            return;
    out.append(id);
}
} // namespace

// Walks from g through its constraints to the geometry they connect and collects candidates
// without deleting anything. The list is added to, not cleared, and a constraint that cannot be
// opened ends the walk with eBadInput, possibly after some nodes were already added.
Fw::Status TsFwConstraintGroup::getAuxiliaryGeometry(const DbRef<TsFwConstrainedGeometry>& g,
                                                     TsFwConstrainedGeometryTsMeDbRefArray& out) const
{
    TsFwGeomConstraintTsMeDbRefArray constraints;
    TsDbObjectId record;
    {
        DbRef<TsFwConstrainedGeometry> node(g.id(), TsDb::kForRead);
        if (!node.isOpen())
            return Fw::eBadInput;
        node->getConnectedConstraints(constraints);
        // Implicit points name their curve by its record, not by its node, so this id is what
        // tells the points of g from those of other curves.
        record = node->refTsFwVirtualGeometry().id();
    }
    std::map<TsDbObjectId, int> counts; // implicit points of g's record per point node
    for (int i = 0; i < constraints.length(); ++i) {
        TsFwConstrainedGeometryTsMeDbRefArray geometry;
        {
            DbRef<TsFwGeomConstraint> c(constraints[i].id(), TsDb::kForRead);
            if (!c.isOpen())
                return Fw::eBadInput;
            c->getConnectedGeometry(geometry);
        }
        const bool implicit = tiesImplicitPoints(constraints[i].id());
        for (int k = 0; k < geometry.length(); ++k) {
            // The geometry of a constraint of g includes g itself, which is not its own auxiliary.
            if (geometry[k].id() == g.id())
                continue;
            DbRef<TsFwConstrainedGeometry> h(geometry[k].id(), TsDb::kForRead);
            if (!h.isOpen())
                continue;
            if (!implicit) {
                if (isLoneModelGeometry(*h.get()))
                    appendOnce(out, geometry[k].id());
                continue;
            }
            const auto* p = TsFwConstrainedPoint::cast(h.get());
            if (p == nullptr)
                continue;
            DbRefTsMeValArray<TsFwVirtualPoint> points;
            p->getPointList(points);
            for (int j = 0; j < points.length(); ++j) {
                // A point that is not implicit does not open as this class and so is not counted.
                DbRef<TsFwVirtualImplicitPoint> ip(points[j].id(), TsDb::kForRead);
                if (ip.isOpen() && ip->refTsFwVirtualCurve().id() == record)
                    ++counts[geometry[k].id()];
            }
        }
    }
    // A point made only of points of g goes with g.
    for (const auto& [point, count] : counts) {
        DbRef<TsFwConstrainedPoint> p(point, TsDb::kForRead);
        DbRefTsMeValArray<TsFwVirtualPoint> points;
        if (p.isOpen())
            p->getPointList(points);
        if (p.isOpen() && count == points.length())
            appendOnce(out, point);
    }
    return Fw::eOk;
}

// Deletes what hangs on g but not g itself, which the caller removes afterwards, as the spline
// loop below does for its segments. The first failing deletion ends the call with its status, and
// nothing here restores what was deleted before it. Unlike getAuxiliaryGeometry, a constraint that
// cannot be opened is passed over.
Fw::Status TsFwConstraintGroup::deleteAuxiliaryGeometry(const DbRef<TsFwConstrainedGeometry>& g)
{
    assertWriteEnabled();
    TsFwGeomConstraintTsMeDbRefArray constraints;
    TsDbObjectId record;
    {
        DbRef<TsFwConstrainedGeometry> node(g.id(), TsDb::kForRead);
        if (!node.isOpen())
            return Fw::eBadInput;
        node->getConnectedConstraints(constraints);
        record = node->refTsFwVirtualGeometry().id();
    }
    for (int i = 0; i < constraints.length(); ++i) {
        // The list was taken before any deletion, and removing a node in an earlier round can
        // erase a constraint that is still in it.
        if (constraints[i].id().isErased())
            continue;
        TsFwConstrainedGeometryTsMeDbRefArray geometry;
        {
            DbRef<TsFwGeomConstraint> c(constraints[i].id(), TsDb::kForRead);
            if (!c.isOpen())
                continue;
            c->getConnectedGeometry(geometry);
        }
        if (tiesImplicitPoints(constraints[i].id())) {
            // The points of g that this constraint held go with it.
            for (int k = 0; k < geometry.length(); ++k) {
                if (geometry[k].id() == g.id())
                    continue;
                // The flag carries the answer out of the block, so the point is no longer open for
                // reading when deleteGeometryNode works on it.
                bool onlyOfG = false;
                {
                    DbRef<TsFwConstrainedPoint> p(geometry[k].id(), TsDb::kForRead);
                    if (!p.isOpen())
                        continue;
                    DbRefTsMeValArray<TsFwVirtualPoint> points;
                    p->getPointList(points);
                    // A node with an empty point list must not pass as made of points of g, hence
                    // the length test. After that, one explicit point or one point of another
                    // curve clears the flag: a node joining an end of g to an end of another line
                    // stays.
                    onlyOfG = points.length() > 0;
                    for (int j = 0; j < points.length() && onlyOfG; ++j) {
                        DbRef<TsFwVirtualImplicitPoint> ip(points[j].id(), TsDb::kForRead);
                        onlyOfG = ip.isOpen() && ip->refTsFwVirtualCurve().id() == record;
                    }
                }
                if (onlyOfG) {
                    const Fw::Status r = deleteGeometryNode(DbRef<TsFwConstrainedGeometry>(geometry[k].id()), 1);
                    if (r != Fw::eOk)
                        return r;
                }
            }
            continue;
        }
        for (int k = 0; k < geometry.length(); ++k) {
            // The same node may already have been deleted through an earlier constraint.
            if (geometry[k].id() == g.id() || geometry[k].id().isErased())
                continue;
            bool remove = false;
            {
                DbRef<TsFwConstrainedGeometry> h(geometry[k].id(), TsDb::kForRead);
                if (!h.isOpen())
                    continue;
                DbRef<TsFwVirtualGeometry> r(h->refTsFwVirtualGeometry().id(), TsDb::kForRead);
                // Null here means either no record or a record bound in another way. The topology
                // test below therefore applies to dependency ids only, and a missing record is
                // tested separately.
                const TsFwDepRefId* bound = r.isOpen() ? depBinding(r.get()) : nullptr;
                // Geometry without a record, or whose model topology is gone.
                remove = !r.isOpen() || (bound != nullptr && bound->ref().isNull()) || isLoneModelGeometry(*h.get());
            }
            if (remove) {
                const Fw::Status r = deleteGeometryNode(DbRef<TsFwConstrainedGeometry>(geometry[k].id()), 1);
                if (r != Fw::eOk)
                    return r;
            }
        }
    }
    // A spline's control polygon goes with it.
    TsFwConstrainedGeometryTsMeDbRefArray segments;
    {
        // Opening g as a spline doubles as the class test: for other geometry the work is done and
        // the result is eOk.
        DbRef<TsFwConstrainedSegmentedSpline> spline(g.id(), TsDb::kForRead);
        if (!spline.isOpen())
            return Fw::eOk;
        spline->findControlConstrainedGeometry(segments);
    }
    for (int i = 0; i < segments.length(); ++i) {
        if (segments[i].id().isNull() || segments[i].id().isErased())
            continue;
        const DbRef<TsFwConstrainedGeometry> segment(segments[i].id());
        // The auxiliaries of the segment go first because they are found through its constraints,
        // which must still be attached when the call walks them.
        Fw::Status st = deleteAuxiliaryGeometry(segment);
        if (st == Fw::eOk)
            st = deleteGeometryNode(segment, 1);
        if (st != Fw::eOk)
            return st;
    }
    return Fw::eOk;
}
