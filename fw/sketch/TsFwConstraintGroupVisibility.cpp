// Hiding and showing a sketch's host entities: hiding gives each entity up
// (its record keeps what makes it again); showing makes the entities again
// where the solve left the geometry.
#include "sketch/TsFwConstraintGroup.h"

#include "sketch/TsFwExplicitConstr.h"

namespace {
// Every record of the group's geometry (the merged points of point nodes too).
std::vector<TsDbObjectId> allRecords(const TsFwConstraintGroup& group)
{
    std::vector<TsDbObjectId> out;
    TsFwConstrainedGeometryTsMeDbRefArray geometry;
    group.getGeometryNodes(geometry);
    for (int i = 0; i < geometry.length(); ++i) {
        DbRef<TsFwConstrainedGeometry> g(geometry[i].id(), TsDb::kForRead);
        if (!g.isOpen())
            continue;
        if (const auto* p = TsFwConstrainedPoint::cast(g.get())) {
            DbRefTsMeValArray<TsFwVirtualPoint> points;
            p->getPointList(points);
            for (int k = 0; k < points.length(); ++k)
                out.push_back(points[k].id());
        } else if (!g->refTsFwVirtualGeometry().isNull()) {
            out.push_back(g->refTsFwVirtualGeometry().id());
        }
    }
    return out;
}
} // namespace

void TsFwConstraintGroup::blank()
{
    for (const TsDbObjectId& id : allRecords(*this)) {
        DbRef<TsFwVirtualGeometry> r(id, TsDb::kForWrite);
        if (r.isOpen())
            r->blank();
    }
    TsFwGeomConstraintTsMeDbRefArray constraints;
    getConstraintNodes(constraints);
    for (int i = 0; i < constraints.length(); ++i) {
        DbRef<TsFwExplicitConstr> d(constraints[i].id(), TsDb::kForWrite);
        if (d.isOpen())
            d->blank();
    }
}

void TsFwConstraintGroup::unblank(const TsDbObjectId& owner, const TsDbObjectId& reactor)
{
    if (mReactor.isNull() && !reactor.isNull())
        setReactor(reactor);
    for (const TsDbObjectId& id : allRecords(*this)) {
        DbRef<TsFwVirtualGeometry> r(id, TsDb::kForWrite);
        if (!r.isOpen())
            continue;
        // A record whose entity was given up gets a new one where the solve left it.
        r->sketchCreate(owner);
        r->commitUpdate(mLocalToWorld, mPartInstance);
        r->unblank();
    }
    TsFwGeomConstraintTsMeDbRefArray constraints;
    getConstraintNodes(constraints);
    for (int i = 0; i < constraints.length(); ++i) {
        DbRef<TsFwExplicitConstr> d(constraints[i].id(), TsDb::kForWrite);
        if (!d.isOpen())
            continue;
        d->dimCreate(owner); // only a dimension given up by blank is made again
        d->unblank();
    }
    TsFwConstrainedGeometryTsMeDbRefArray geometry;
    getGeometryNodes(geometry);
    for (int i = 0; i < geometry.length(); ++i) {
        DbRef<TsFwConstrainedGeometry> g(geometry[i].id(), TsDb::kForWrite);
        if (g.isOpen())
            g->unblank();
    }
}
