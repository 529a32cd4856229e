/*
 * Checks two ways of copying an entity: cloning ids inside a database, and making a transformed
 * copy that the caller owns. The first test clones a polyline and a block reference in one call,
 * finds the clones through the id mapping, then compares vertices, owners and the block's list of
 * references. The second moves a copy of a 3d polyline and checks that its source stays put.
 * Database objects are reached by id and closed after use, while iterators and the loose copy are
 * freed by the test.
 */
#include <tsdb/TsDbIdMapping.h>
#include <tsdb/entities/TsDbEntities.h>

#include "EntityTestSupport.h"

#include <algorithm>
#include <memory>

using namespace EntityTest;

namespace {

TEST(EntityClone, DeepCloneTakesVerticesAndRegistersReferences)
{
    TsDbDatabase db;
    const TsDbObjectId polyId =
        addToModelSpace(db, new TsDb2dPolyline(TsDb::k2dSimplePoly, {{0, 0, 0}, {1, 0, 0}, {1, 1, 0}}));
    const TsDbObjectId refId = addToModelSpace(db, new TsDbBlockReference(TsGePoint3d(5, 5, 0), db.paperSpaceId()));

    TsDbIdMapping map;
    ASSERT_EQ(db.deepCloneObjects({polyId, refId}, db.modelSpaceId(), map), Tsrn::eOk);
    // Each pair starts with just its key; compute() fills in the clone's id, which value() returns
    // below.
    TsDbIdPair polyPair(polyId, TsDbObjectId(), false);
    TsDbIdPair refPair(refId, TsDbObjectId(), false);
    ASSERT_TRUE(map.compute(polyPair));
    ASSERT_TRUE(map.compute(refPair));

    // The cloned polyline owns new vertices with the same positions.
    TsDb2dPolyline* orig = nullptr;
    TsDb2dPolyline* copy = nullptr;
    ASSERT_EQ(tsdbOpenObject(orig, polyId, TsDb::kForRead), Tsrn::eOk);
    ASSERT_EQ(tsdbOpenObject(copy, polyPair.value(), TsDb::kForRead), Tsrn::eOk);
    TsDbObjectIterator* a = orig->vertexIterator();
    TsDbObjectIterator* b = copy->vertexIterator();
    int n = 0;
    // Stops at the shorter list, so a clone with extra vertices is caught by the check that both
    // iterators are done.
    for (; !a->done() && !b->done(); a->step(), b->step(), ++n) {
        EXPECT_NE(a->objectId(), b->objectId());
        TsDb2dVertex* v = nullptr;
        ASSERT_EQ(b->getEntity(v, TsDb::kForRead), Tsrn::eOk);
        EXPECT_EQ(v->ownerId(), copy->objectId());
        v->close();
    }
    EXPECT_EQ(n, 3);
    EXPECT_TRUE(a->done() && b->done());
    delete a;
    delete b;
    std::vector<TsGePoint3d> ga, gb;
    orig->getGripPoints(ga);
    copy->getGripPoints(gb);
    EXPECT_EQ(ga, gb);
    orig->close();
    copy->close();

    // Both references are known to the block they insert.
    TsDbBlockTableRecord* ps = nullptr;
    ASSERT_EQ(tsdbOpenObject(ps, db.paperSpaceId(), TsDb::kForRead), Tsrn::eOk);
    std::vector<TsDbObjectId> refs;
    ps->getBlockReferenceIds(refs);
    ps->close();
    // One is the original reference, the other its clone; both insert paper space.
    EXPECT_EQ(refs.size(), 2u);
    EXPECT_NE(std::find(refs.begin(), refs.end(), refPair.value()), refs.end());
}

TEST(EntityClone, TransformedCopyOfAHeavyPolylineIsIndependent)
{
    TsDbDatabase db;
    const TsDbObjectId id = addToModelSpace(db, new TsDb3dPolyline(TsDb::k3dSimplePoly, {{0, 0, 0}, {1, 0, 0}}));
    TsDb3dPolyline* p = nullptr;
    ASSERT_EQ(tsdbOpenObject(p, id, TsDb::kForRead), Tsrn::eOk);
    TsDbEntity* moved = nullptr;
    ASSERT_EQ(p->getTransformedCopy(TsGeMatrix3d::translation({0, 0, 7}), moved), Tsrn::eOk);
    std::unique_ptr<TsDbEntity> owned(moved);
    TsGePoint3d s;
    TsDbCurve::cast(moved)->getStartPoint(s);
    expectNear(s, {0, 0, 7});
    p->getStartPoint(s);
    expectNear(s, {0, 0, 0}); // the original's vertices are untouched
    p->close();
}

} // namespace
