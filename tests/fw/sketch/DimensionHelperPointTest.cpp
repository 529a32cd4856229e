// The points sketch dimensions make for themselves: the ordinate origin answers
// wherever the datum point is, the diameter symmetry point keeps its own
// position; both file for drawing, undo, id and purge filers, and copy with
// their sketch.
#include "SketchFixture.h"

#include "sketch/SketchResolverDb.h"
#include "sketch/TsFwConstrainedPoint.h"
#include "sketch/TsFwDimensionHelperPoint.h"

#include <tsdb/TsDbDwgFiler.h>

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

namespace {

using P = TsGePoint3d;

// Shared steps for the tests below: put a record in the database, move a datum behind its node,
// and pass a record through a filer. Records are handed on by id, so each test opens them for read
// or write as it needs.
struct HelperPoints : SketchFixture, ::testing::Test {
    template <class R>
    TsDbObjectId add(R* record)
    {
        TsDbObjectId id;
        db->addTsDbObject(id, record);
        // Closed as soon as it has an id, because the tests open the same record again through
        // DbRef, some of them for write.
        record->close();
        return id;
    }
    void moveRecordOf(const DbRef<TsFwConstrainedGeometry>& node, const P& to)
    {
        // The node is opened only for read to find its point record, and the new position is
        // written straight to that record, with no solve in between.
        DbRef<TsFwConstrainedPoint> n(node.id(), TsDb::kForRead);
        DbRef<TsFwVirtualPoint> r(n->refTsFwVirtualGeometry().id(), TsDb::kForWrite);
        r->setPoint(to);
    }
    // Files the record with that filer kind and reads it into a fresh record of its class.
    template <class R>
    std::unique_ptr<R> reread(const TsDbObjectId& id, TsDb::FilerType kind)
    {
        DbRef<R> r(id, TsDb::kForRead);
        TsDbDwgFiler filer(kind, db);
        EXPECT_EQ(r->dwgOutFields(&filer), Tsrn::eOk);
        auto back = std::make_unique<R>();
        // Writing leaves the filer behind the last field, so it is rewound before the fresh record
        // reads.
        filer.seek(0);
        EXPECT_EQ(back->dwgInFields(&filer), Tsrn::eOk);
        // Ending exactly at the end shows that reading takes as many fields as writing put out; a
        // field added to only one side fails here.
        EXPECT_TRUE(filer.atEnd());
        return back;
    }
};

} // namespace

TEST_F(HelperPoints, OrdinateOriginAnswersTheDatumPointWherever)
{
    EXPECT_EQ(TsFwOrdinateOriginPoint().thePoint(), P(0, 0, 0));
    const auto datum = addPoint(3, 4);
    const TsDbObjectId id = add(new TsFwOrdinateOriginPoint(DbRef<TsFwConstrainedPoint>(datum.id())));
    {
        DbRef<TsFwOrdinateOriginPoint> o(id, TsDb::kForWrite);
        EXPECT_EQ(o->thePoint(), P(3, 4, 0));
        // Both calls report success yet move nothing: the answer stays at the datum's 3,4 and
        // becomes neither 9,9 nor 8,4.
        EXPECT_EQ(o->setPoint(P(9, 9, 0)), Tsrn::eOk);
        EXPECT_EQ(o->transform(TsGeMatrix3d::translation(TsGeVector3d(5, 0, 0))), 1);
        EXPECT_EQ(o->thePoint(), P(3, 4, 0));
        EXPECT_FALSE(o->auditNode());
        DbRef<TsDbEntity> none;
        EXPECT_EQ(o->sketchEntity(none), 5034);
    }
    // Only the datum's record changes here. The origin must then answer 7,1, so a position cached
    // when it was made would fail.
    moveRecordOf(datum, P(7, 1, 0));
    EXPECT_EQ(DbRef<TsFwOrdinateOriginPoint>(id, TsDb::kForRead)->thePoint(), P(7, 1, 0));
}

TEST_F(HelperPoints, SymmetryPointKeepsItsPositionOnThePlane)
{
    TsFwLinearDiaSymmetryPoint made(P(1, 2, 3));
    EXPECT_EQ(made.thePoint(), P(1, 2, 3));
    const TsDbObjectId id = add(new TsFwLinearDiaSymmetryPoint(P(1, 2, 3)));
    DbRef<TsFwLinearDiaSymmetryPoint> s(id, TsDb::kForWrite);
    // The constructor kept z 3, but setPoint drops it: 1,2,3 becomes 1,2,0.
    EXPECT_EQ(s->setPoint(P(1, 2, 3)), Tsrn::eOk);
    EXPECT_EQ(s->thePoint(), P(1, 2, 0));
    // Reports 1 without scaling the point, which would otherwise stand at 2,4,0.
    EXPECT_EQ(s->transform(TsGeMatrix3d::scaling(2.0)), 1);
    EXPECT_EQ(s->thePoint(), P(1, 2, 0));
    EXPECT_NE(s->setPoint(P(std::nan(""), 0, 0)), Tsrn::eOk);
    EXPECT_EQ(s->thePoint(), P(1, 2, 0));
}

TEST_F(HelperPoints, OwnFieldsFileForDrawingUndoIdAndPurge)
{
    const auto datum = addPoint(3, 4);
    const TsDbObjectId origin = add(new TsFwOrdinateOriginPoint(DbRef<TsFwConstrainedPoint>(datum.id())));
    const TsDbObjectId sym = add(new TsFwLinearDiaSymmetryPoint(P(5, 6, 0)));
    for (TsDb::FilerType kind : {TsDb::kFileFiler, TsDb::kUndoFiler, TsDb::kIdFiler, TsDb::kPurgeFiler}) {
        SCOPED_TRACE(kind);
        EXPECT_EQ(reread<TsFwOrdinateOriginPoint>(origin, kind)->refConstrainedPoint().id(), datum.id());
        EXPECT_EQ(reread<TsFwLinearDiaSymmetryPoint>(sym, kind)->thePoint(), P(5, 6, 0));
    }
    // The copy filer carries neither field, so the fresh records keep their defaults, a null
    // reference and 0,0,0, and still read to the end without error.
    EXPECT_TRUE(reread<TsFwOrdinateOriginPoint>(origin, TsDb::kCopyFiler)->refConstrainedPoint().isNull());
    EXPECT_EQ(reread<TsFwLinearDiaSymmetryPoint>(sym, TsDb::kCopyFiler)->thePoint(), P(0, 0, 0));
}

// A copy refers to the copied datum point; a datum point left behind fails the copy
// while it lives and is dropped once erased.
TEST_F(HelperPoints, OrdinateOriginCopiesWithItsDatumPoint)
{
    const auto datum = addPoint(3, 4);
    const auto copiedDatum = addPoint(3, 4);
    TsFwOrdinateOriginPoint source(DbRef<TsFwConstrainedPoint>(datum.id()));

    SketchResolverDb mapped;
    // The pair takes the copied object first and its original second.
    mapped.addPair(DbRef<TsMeObject>(copiedDatum.id()), DbRef<TsMeObject>(datum.id()));
    TsFwOrdinateOriginPoint copy;
    EXPECT_EQ(copy.replicateVirtualGeometry(&mapped, source), 1);
    EXPECT_EQ(copy.refConstrainedPoint().id(), copiedDatum.id());

    SketchResolverDb unmapped;
    EXPECT_EQ(copy.replicateVirtualGeometry(&unmapped, source), 0);
    // A failed copy leaves the target as it was, still on the datum from the mapped copy above.
    EXPECT_EQ(copy.refConstrainedPoint().id(), copiedDatum.id());
    {
        DbRef<TsFwConstrainedPoint> d(datum.id(), TsDb::kForWrite);
        d->erase(true);
    }
    EXPECT_EQ(copy.replicateVirtualGeometry(&unmapped, source), 1);
    EXPECT_TRUE(copy.refConstrainedPoint().isNull());

    // This point refers to no other object, so the resolver without pairs is enough to copy its
    // position.
    TsFwLinearDiaSymmetryPoint symSource(P(2, 2, 0)), symCopy;
    EXPECT_EQ(symCopy.replicateVirtualGeometry(&unmapped, symSource), 1);
    EXPECT_EQ(symCopy.thePoint(), P(2, 2, 0));
}
