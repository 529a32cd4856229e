// Origins of sketch geometry: equality, filing by filer kind, copying through
// a sketch copy's map, and what erasing geometry bound to a dependency id does.
#include "NamingTestSupport.h"

#include "depid/TsFwDatumRefId.h"
#include "depid/TsFwDepRefId.h"
#include "depid/TsFwNullGeometryID.h"
#include "depid/TsFwTdsID.h"
#include "depid/TsFwWorkPtRefId.h"
#include "sketch/SketchResolverDb.h"

#include <tsdb/TsDbDwgFiler.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

class GeometryIds : public ::testing::Test, public NamingFixture {
protected:
    void SetUp() override
    {
        block = addBlock(10, 10, 10);
        ASSERT_EQ(update(), Fw::eOk);
        top = addFaceId(planarFaces(2, 10).at(0));
        topAgain = addFaceId(planarFaces(2, 10).at(0));
        side = addFaceId(planarFaces(0, 0).at(0));
    }
    TsDbObjectId block, top, topAgain, side;
};

TEST_F(GeometryIds, EqualityIsDecidedByTheStoredIdsClass)
{
    const TsFwGeometryID& none = TsFwGeometryID::nullID();
    EXPECT_EQ(none.isEqual(none), 0);
    EXPECT_EQ(none.isEqual(TsFwNullGeometryID()), 0);

    // Equal dependency ids, not only the same one, give the same origin.
    const TsFwDepRefId onTop{DbRef<TsFwDepId>(top)};
    EXPECT_EQ(onTop.isEqual(TsFwDepRefId(DbRef<TsFwDepId>(topAgain))), 1);
    EXPECT_EQ(onTop.isEqual(TsFwDepRefId(DbRef<TsFwDepId>(side))), 0);
    EXPECT_EQ(onTop.isEqual(none), 0);

    TdsName a{}, b{};
    ASSERT_EQ(tsdbGetTdsName(a, top), Tsrn::eOk);
    ASSERT_EQ(tsdbGetTdsName(b, side), Tsrn::eOk);
    EXPECT_EQ(TsFwTdsID(a).isEqual(TsFwTdsID(a)), 1);
    EXPECT_EQ(TsFwTdsID(a).isEqual(TsFwTdsID(b)), 0);

    // Work features and sketched work points: same class and same object.
    const DbRef__TsFwFeature feature(block);
    EXPECT_EQ(TsFwDatumRefId(feature).isEqual(TsFwDatumRefId(feature)), 1);
    EXPECT_EQ(TsFwDatumRefId(feature).isEqual(TsFwDatumRefId()), 0);
    TsFwWorkPtRefId point;
    EXPECT_EQ(TsFwDatumRefId().isEqual(point), 0);
}

TEST_F(GeometryIds, OnlyFileAndUndoFilersCarryTheOrigin)
{
    TdsName name{};
    ASSERT_EQ(tsdbGetTdsName(name, side), Tsrn::eOk);
    // Each origin with a blank of its class to read into.
    const std::pair<std::unique_ptr<TsFwGeometryID>, std::unique_ptr<TsFwGeometryID>> cases[] = {
        {std::make_unique<TsFwTdsID>(name), std::make_unique<TsFwTdsID>()},
        {std::make_unique<TsFwDepRefId>(DbRef<TsFwDepId>(top)), std::make_unique<TsFwDepRefId>()},
        {std::make_unique<TsFwDatumRefId>(DbRef__TsFwFeature(block)), std::make_unique<TsFwDatumRefId>()}};
    for (const auto& [id, back] : cases) {
        SCOPED_TRACE(id->isA()->name());
        for (TsDb::FilerType kind : {TsDb::kFileFiler, TsDb::kUndoFiler, TsDb::kIdFiler, TsDb::kDeepCloneFiler,
                                     TsDb::kWblockCloneFiler}) {
            TsDbDwgFiler out(kind);
            ASSERT_EQ(id->dwgOutFields(&out), Tsrn::eOk);
            const bool carried = kind == TsDb::kFileFiler || kind == TsDb::kUndoFiler;
            EXPECT_EQ(out.size() > 0, carried) << kind;
            if (!carried)
                continue;
            TsDbDwgFiler in(kind);
            in.setBuffer(out.buffer());
            ASSERT_EQ(back->dwgInFields(&in), Tsrn::eOk);
            EXPECT_EQ(back->isEqual(*id), 1);
        }
    }
}

TEST_F(GeometryIds, ASketchCopyMapsOriginsOrReportsThemUnresolved)
{
    DGrNodeResolveDb nodes{DbRef<TsMeDGraph>(mgr)};
    nodes.addPair(top, side); // the "copy" of the top is the side's id
    SketchResolverDb resolver(&nodes);

    TsFwDepRefId source{DbRef<TsFwDepId>(top)}, copy;
    EXPECT_EQ(copy.replicateGeometryID(&resolver, &source), 1);
    EXPECT_EQ(copy.ref().id(), side);
    TsFwDepRefId unmapped{DbRef<TsFwDepId>(topAgain)};
    EXPECT_EQ(copy.replicateGeometryID(&resolver, &unmapped), 0);
    EXPECT_TRUE(resolver.unresolved().contains(topAgain));

    // A work feature that was not copied stays unresolved, yet the copy counts.
    TsFwDatumRefId datum{DbRef__TsFwFeature(block)}, datumCopy;
    EXPECT_EQ(datumCopy.replicateGeometryID(&resolver, &datum), 1);
    EXPECT_TRUE(datumCopy.ref().isNull());
    EXPECT_TRUE(resolver.unresolved().contains(block));

    // A host entity outside a deep clone loses its name and still counts.
    TdsName name{};
    ASSERT_EQ(tsdbGetTdsName(name, side), Tsrn::eOk);
    TsFwTdsID entity(name), entityCopy(name);
    EXPECT_EQ(entityCopy.replicateGeometryID(&resolver, &entity), 1);
    EXPECT_TRUE(tdsNameNull(entityCopy.tdsName()));

    // The sketch map itself.
    EXPECT_TRUE(resolver.lookup(DbRef<TsMeObject>(top)).isNull());
    resolver.addPair(DbRef<TsMeObject>(side), DbRef<TsMeObject>(top));
    EXPECT_EQ(resolver.lookup(DbRef<TsMeObject>(top)).id(), side);
}

TEST_F(GeometryIds, ErasingGeometryErasesItsDependencyIdOnlyWhenItWasTheOnlyUser)
{
    const TsDbObjectId user = addNode(), other = addNode();
    ASSERT_EQ(connect(user, top), Fw::eOk);
    ASSERT_EQ(connect(user, side), Fw::eOk);
    ASSERT_EQ(connect(other, side), Fw::eOk);

    EXPECT_EQ(TsFwDepRefId(DbRef<TsFwDepId>(side)).subErase(1), Tsrn::eOk);
    EXPECT_FALSE(side.isErased());
    EXPECT_TRUE(tsmePeekNode(user)->hasPredecessor(side));

    EXPECT_EQ(TsFwDepRefId(DbRef<TsFwDepId>(top)).subErase(1), Tsrn::eOk);
    EXPECT_TRUE(top.isErased());
    EXPECT_FALSE(tsmePeekNode(user)->hasPredecessor(top));
}

} // namespace
