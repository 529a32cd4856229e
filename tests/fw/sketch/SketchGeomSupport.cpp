/*
 * Puts host entities, geometry nodes and constraints into a test drawing. A host entity goes into
 * model space, addRecord makes a record of it, addCurveNode wraps the record in a node, and
 * mergeEndPoints and fixNode tie nodes together with constraints. Objects are handed on as ids,
 * and a new object is closed before a later step opens it through its id. Failed calls are
 * reported by EXPECT checks, which let the function run on.
 */
#include "SketchGeomSupport.h"

#include <tsdb/TdsName.h>
#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/entities/TsDbEntity.h>

#include <gtest/gtest.h>

TsDbObjectId addToModelSpace(TsDbDatabase* db, TsDbEntity* entity)
{
    // The entity must be new and still open. It is closed here along with model space, so callers
    // go on through the returned id and not their pointer.
    TsDbBlockTableRecord* ms = nullptr;
    TsDbObjectId id;
    EXPECT_EQ(tsdbOpenObject(ms, db->modelSpaceId(), TsDb::kForWrite), Tsrn::eOk);
    EXPECT_EQ(ms->appendTsDbEntity(id, entity), Tsrn::eOk);
    ms->close();
    entity->close();
    return id;
}

TsFwTdsID tdsIdOf(const TsDbObjectId& entity)
{
    TdsName name;
    EXPECT_EQ(tsdbGetTdsName(name, entity), Tsrn::eOk);
    return TsFwTdsID(name);
}

void readingMatrices(const TsDbObjectId& group, TsGeMatrix3d& a, TsGeMatrix3d& b)
{
    DbRef<TsFwConstraintGroup> g(group, TsDb::kForRead);
    // A sketch point goes through the plane matrix first and the part instance second, so a * b,
    // the product of the two inverses, leads from the world back into the sketch.
    a = g->matLocalToWorldTrans().inverse();
    b = g->matPartInstanceTrans().inverse();
}

namespace {
TsDbObjectId addNode(TsDbDatabase* db, const TsDbObjectId& group, TsFwConstrainedGeometry* node)
{
    TsDbObjectId id;
    db->addTsDbObject(id, node);
    node->close();
    DbRef<TsFwConstraintGroup> g(group, TsDb::kForWrite);
    EXPECT_EQ(g->addGeometryNode(DbRef<TsFwConstrainedGeometry>(id)), Fw::eOk);
    return id;
}

template <class C>
void join(TsDbDatabase* db, const TsDbObjectId& group, const TsDbObjectId& g1, const TsDbObjectId& g2)
{
    auto* c = new C;
    TsDbObjectId id;
    db->addTsDbObject(id, c);
    c->close();
    DbRef<TsFwConstraintGroup> g(group, TsDb::kForWrite);
    EXPECT_EQ(g->addConstraintNode(DbRef<TsFwGeomConstraint>(id), DbRef<TsFwConstrainedGeometry>(g1),
                                   DbRef<TsFwConstrainedGeometry>(g2), nullptr, true),
              Fw::eOk);
}
} // namespace

TsDbObjectId addCurveNode(TsDbDatabase* db, const TsDbObjectId& group, const TsDbObjectId& record)
{
    TsFwConstrainedGeometry* node = nullptr;
    {
        DbRef<TsFwVirtualGeometry> r(record, TsDb::kForRead);
        // An arc record is a circle record too and gets a circle node. Whatever is neither line
        // nor circle is opened as an ellipse, so pass just these kinds.
        if (TsFwVirtualLine::cast(r.get()) != nullptr)
            node = new TsFwConstrainedLine(DbRef<TsFwVirtualLine>(record));
        else if (TsFwVirtualCircle::cast(r.get()) != nullptr)
            node = new TsFwConstrainedCircle(DbRef<TsFwVirtualCircle>(record));
        else
            node = new TsFwConstrainedEllipse(DbRef<TsFwVirtualEllipse>(record));
    }
    return addNode(db, group, node);
}

std::vector<TsDbObjectId> mergeEndPoints(TsDbDatabase* db, const TsDbObjectId& group,
                                         const std::vector<TsDbObjectId>& curveNodes)
{
    struct Merged {
        TsGePoint3d at;
        TsDbObjectId node;
        std::vector<TsDbObjectId> curves;
    };
    std::vector<Merged> merged;
    for (const TsDbObjectId& curveNode : curveNodes) {
        TsDbObjectId record;
        {
            DbRef<TsFwConstrainedGeometry> n(curveNode, TsDb::kForRead);
            record = n->refTsFwVirtualGeometry().id();
        }
        for (TsFwImplicitPointType kind : {kStartPoint, kEndPoint}) {
            auto* ip = new TsFwVirtualImplicitPoint(DbRef<TsFwVirtualCurve>(record), kind);
            TsDbObjectId pid;
            db->addTsDbObject(pid, ip);
            const TsGePoint3d at = ip->thePoint();
            ip->close();
            Merged* m = nullptr;
            // Ends closer than 1e-6 share a node: four lines of a closed rectangle give eight
            // implicit points but four entries.
            for (Merged& candidate : merged)
                if (candidate.at.distanceTo(at) < 1e-6)
                    m = &candidate;
            if (m == nullptr) {
                merged.push_back({at, addNode(db, group, new TsFwConstrainedPoint(DbRef<TsFwVirtualPoint>(pid))), {}});
                // Taken after the push, since growing the vector can move its entries.
                m = &merged.back();
            } else {
                DbRef<TsFwConstrainedPoint> p(m->node, TsDb::kForWrite);
                p->addPoint(DbRef<TsFwVirtualPoint>(pid));
            }
            m->curves.push_back(curveNode);
        }
    }
    std::vector<TsDbObjectId> points;
    for (const Merged& m : merged) {
        for (const TsDbObjectId& curve : m.curves)
            join<TsFwPointCurveConstr>(db, group, m.node, curve);
        points.push_back(m.node);
    }
    return points;
}

void fixNode(TsDbDatabase* db, const TsDbObjectId& group, const TsDbObjectId& node)
{
    // The null id fills the place of the second geometry, as this constraint concerns one node.
    join<TsFwFixedConstraint>(db, group, node, TsDbObjectId());
}
