/*
 * Gathers curve ends that meet and turns them into one point node tied to their curves. The order
 * is addVirtualPoint for each end, mergeInto to join places, addPointsAndConstraints to build the
 * node, then attachPointsToCurve, which needs the node's id. The lists hold references by id, and
 * objects are opened just for the step that changes them.
 */
#include "sketch/FwPointsOnCurve.h"

#include "sketch/FwNewConstraint.h"
#include "sketch/TsFwConstraintGroup.h"

#include <tsdb/TsDbDatabase.h>
namespace {
template <class C>
TsDbObjectId addConstraint(TsDbDatabase* db, const TsDbObjectId& group, const TsDbObjectId& g1, const TsDbObjectId& g2)
{
    const TsDbObjectId id = FwSketch::newConstraint<C>(db);
    if (id.isNull())
        return id;
    DbRef<TsFwConstraintGroup> g(group, TsDb::kForWrite);
    if (g.isOpen())
        g->addConstraintNode(DbRef<TsFwGeomConstraint>(id), DbRef<TsFwConstrainedGeometry>(g1),
                             DbRef<TsFwConstrainedGeometry>(g2), nullptr, false);
    return id;
}
} // namespace

void FwPointsOnCurve::addVirtualPoint(const DbRef<TsFwVirtualPoint>& point, const DbRef<TsFwConstrainedGeometry>& curve)
{
    mPoints.append(point.id());
    mCurves.append(curve.id());
}

int FwPointsOnCurve::isOn(const DbRef<TsFwConstrainedGeometry>& curve) const { return mCurves.contains(curve.id()) ? 1 : 0; }

void FwPointsOnCurve::mergeInto(FwPointsOnCurve& other)
{
    // Merging into itself must stop here: the loop below would append to the very list that bounds
    // it and not end.
    if (mPoints.isEmpty() || &other == this)
        return;
    for (int i = 0; i < mPoints.length(); ++i) {
        DbRef<TsFwVirtualPoint> p(mPoints[i].id(), TsDb::kForWrite);
        if (p.isOpen())
            p->setPoint(other.mAt);
        other.mPoints.append(mPoints[i].id());
    }
    for (int i = 0; i < mCurves.length(); ++i)
        other.mCurves.append(mCurves[i].id());
    // Emptied so that a later addPointsAndConstraints on this place does nothing and the points do
    // not end up in two nodes.
    mPoints.removeAll();
    mCurves.removeAll();
}

void FwPointsOnCurve::addPointsAndConstraints(const DbRef<TsFwConstraintGroup>& group)
{
    if (mPoints.isEmpty())
        return;
    TsDbDatabase* db = group.id().database();
    // The constructor takes the first point, so the loop starts at 1; the early return above
    // guarantees that there is one.
    auto* node = new TsFwConstrainedPoint(DbRef<TsFwVirtualPoint>(mPoints[0].id()));
    for (int i = 1; i < mPoints.length(); ++i)
        node->addPoint(DbRef<TsFwVirtualPoint>(mPoints[i].id()));
    if (db == nullptr || db->addTsDbObject(mPointNode, node) != Tsrn::eOk) {
        delete node;
        // With a null node id attachPointsToCurve returns at once.
        mPointNode = TsDbObjectId();
        return;
    }
    // A newly added object is still open for write, so it is closed before the group is handed its
    // id.
    node->close();
    {
        DbRef<TsFwConstraintGroup> g(group.id(), TsDb::kForWrite);
        if (g.isOpen())
            g->addGeometryNode(DbRef<TsFwConstrainedGeometry>(mPointNode));
    }
    for (int i = 0; i < mCurves.length(); ++i)
        addConstraint<TsFwPointCurveConstr>(db, group.id(), mPointNode, mCurves[i].id());
}

void FwPointsOnCurve::attachPointsToCurve(const DbRef<TsFwConstraintGroup>& group,
                                          const DbRef<TsFwConstrainedGeometry>& curve)
{
    if (mPoints.isEmpty() || mPointNode.isNull())
        return;
    addConstraint<TsFwProjectionConstr>(group.id().database(), group.id(), mPointNode, curve.id());
}

DbRef<TsFwConstrainedGeometry> FwPointsOnCurve::firstCurve() const
{
    return mCurves.isEmpty() ? DbRef<TsFwConstrainedGeometry>() : DbRef<TsFwConstrainedGeometry>(mCurves[0].id());
}
