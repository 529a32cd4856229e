// Part instances: path, transform through nested block references, equality
// and the filed record.
#include "PartTestSupport.h"
#include "part/TsFwPartInstance.h"

#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/TsDbSymbolTable.h>
#include <tsdb/entities/TsDbBlockReference.h>
#include <tsdb/entities/TsDbLine.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

// Model space holds a reference (scale 2 at (0,2,0)) to block A, which holds a
// reference (at (1,0,0)) to block B, which holds an entity standing in for a part.
struct NestedBlocks {
    TsDbDatabase db;
    TsDbObjectId blockA, blockB, inner, outer, entity;

    NestedBlocks()
    {
        // The blocks are filled from the inside out, because a block reference is built from the
        // id of the block it shows and a block must exist before anything is appended to it. The
        // tests later pass the ids as a path in the same order: entity, inner, outer.
        blockB = addBlock("B");
        blockA = addBlock("A");
        entity = append(blockB, new TsDbLine(TsGePoint3d(0, 0, 0), TsGePoint3d(1, 0, 0)));
        inner = append(blockA, new TsDbBlockReference(TsGePoint3d(1, 0, 0), blockB));
        auto* ref = new TsDbBlockReference(TsGePoint3d(0, 2, 0), blockA);
        ref->setScaleFactors(TsGeScale3d(2.0));
        outer = append(db.modelSpaceId(), ref);
    }
    TsDbObjectId addBlock(const char* name)
    {
        return addSymbolRecord<TsDbBlockTableRecord>(db, &TsDbDatabase::getBlockTable, name);
    }
    // Hands the entity over to the block. The id comes out of the append, and both entity and
    // record are closed here, so the caller must not use its pointer afterwards and has to open
    // the entity by id, as moveOuter does.
    TsDbObjectId append(const TsDbObjectId& block, TsDbEntity* e)
    {
        TsDbBlockTableRecord* rec = nullptr;
        tsdbOpenObject(rec, block, TsDb::kForWrite);
        TsDbObjectId id;
        rec->appendTsDbEntity(id, e);
        e->close();
        rec->close();
        return id;
    }
    void moveOuter(const TsGePoint3d& p)
    {
        TsDbBlockReference* ref = nullptr;
        tsdbOpenObject(ref, outer, TsDb::kForWrite);
        ref->setPosition(p);
        ref->close();
    }
};

// The fourth column of the matrix holds its translation, so this is where the transform takes the
// point (0,0,0).
TsGePoint3d origin(const TsGeMatrix3d& m) { return TsGePoint3d(m(0, 3), m(1, 3), m(2, 3)); }

} // namespace

TEST(PartInstance, PartAloneHasItsOwnPathAndNoTransform)
{
    NestedBlocks b;
    DbRef<TsFwPart> part(b.entity);
    TsFwPartInstance inst(part, {});
    // An instance built with an empty path gets one made of the part alone.
    EXPECT_EQ(inst.idArray(), std::vector<TsDbObjectId>{b.entity});
    EXPECT_TRUE(inst.cachedTransform() == TsGeMatrix3d::kIdentity);
    // Not a part of the modeller: never valid.
    EXPECT_EQ(inst.isValid(), 0);
}

TEST(PartInstance, TransformComposesTheChainOutermostLast)
{
    NestedBlocks b;
    TsFwPartInstance inst(DbRef<TsFwPart>(b.entity), {b.entity, b.inner, b.outer});
    // inner first: (1,0,0), then scaled by 2 and moved by (0,2,0).
    EXPECT_EQ(origin(inst.cachedTransform()), TsGePoint3d(2, 2, 0));
    EXPECT_EQ(inst.updateTransform(), 0); // nothing moved

    b.moveOuter(TsGePoint3d(0, 5, 0));
    // The result 1 reports that the recomputed transform differs from the cached one. The inner
    // offset (1,0,0) doubles to (2,0,0) and the new position adds (0,5,0), which gives (2,5,0).
    EXPECT_EQ(inst.updateTransform(), 1);
    EXPECT_EQ(origin(inst.cachedTransform()), TsGePoint3d(2, 5, 0));
}

TEST(PartInstance, EqualityComparesPartAndWholePath)
{
    NestedBlocks b;
    const DbRef<TsFwPart> part(b.entity);
    const TsFwPartInstance a(part, {b.entity, b.inner, b.outer});
    EXPECT_TRUE(a == TsFwPartInstance(part, {b.entity, b.inner, b.outer}));
    // This path is a leading piece of the other, so the comparison has to take in the length as
    // well as the entries.
    EXPECT_TRUE(a != TsFwPartInstance(part, {b.entity, b.inner}));
    EXPECT_TRUE(a != TsFwPartInstance(DbRef<TsFwPart>(b.inner), {b.entity, b.inner, b.outer}));
}

TEST(PartInstance, RecordRoundTripsAndOldRecordsHaveNoTransform)
{
    NestedBlocks b;
    const TsFwPartInstance a(DbRef<TsFwPart>(b.entity), {b.entity, b.inner, b.outer});
    TsDbDwgFiler f(TsDb::kFileFiler);
    a.dwgOutFields(&f);
    f.seek(0);
    TsFwPartInstance back;
    ASSERT_EQ(back.dwgInFields(&f, TsFwVersion(7, 0, 0, 5)), Tsrn::eOk);
    // The reader has to take exactly what the writer produced; a field added on one side only
    // would leave data over or run past the end.
    EXPECT_TRUE(f.atEnd());
    EXPECT_TRUE(back == a);
    EXPECT_TRUE(back.cachedTransform() == a.cachedTransform());

    // A record of 1.2.0.16 ends after the path: the transform stays as constructed.
    TsDbDwgFiler old(TsDb::kFileFiler);
    // Follows the order in which the record is read: the part, the path length as a 32-bit
    // integer, then that many ids.
    old.writeSoftPointerId(b.entity);
    old.writeInt32(3);
    for (const TsDbObjectId& id : {b.entity, b.inner, b.outer})
        old.writeSoftPointerId(id);
    old.seek(0);
    TsFwPartInstance fromOld;
    ASSERT_EQ(fromOld.dwgInFields(&old, TsFwVersion(1, 2, 0, 16)), Tsrn::eOk);
    EXPECT_TRUE(old.atEnd());
    EXPECT_EQ(fromOld.idArray().size(), 3u);
    EXPECT_TRUE(fromOld.cachedTransform() == TsGeMatrix3d::kIdentity);
}

TEST(PartInstance, DamagedRecordsAreRefused)
{
    struct Case {
        const char* name;
        std::int32_t count;
        double entry;
    } cases[] = {{"negative path length", -1, 1.0},
                 {"absurd path length", 0x7fffffff, 1.0},
                 {"transform not a number", 1, std::nan("")}};
    // Each case spoils one thing. The first two have finite matrix entries, so the length is what
    // is wrong with them. The last has a length of 1 that matches the single id below, so reading
    // gets as far as the matrix.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TsDbDwgFiler f(TsDb::kFileFiler);
        f.writeSoftPointerId(TsDbObjectId());
        f.writeInt32(c.count);
        f.writeSoftPointerId(TsDbObjectId());
        // Sixteen doubles make up the 4 by 4 transform that follows the path.
        for (int i = 0; i < 16; ++i)
            f.writeDouble(c.entry);
        f.seek(0);
        TsFwPartInstance inst;
        EXPECT_NE(inst.dwgInFields(&f, TsFwVersion(7, 0, 0, 5)), Tsrn::eOk);
    }
}
