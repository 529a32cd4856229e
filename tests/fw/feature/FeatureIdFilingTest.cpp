// Filing of feature ids: every filer kind, the drawing-version gates, the old
// layout, id translation in place and damaged records.
#include "FeatureTestSupport.h"

#include "feature/TsFwArrayParentFeatureId.h"
#include "feature/TsFwFeatureId.h"

#include <tsdb/TsDbDwgFiler.h>

#include <string>

namespace {

using Link = TsFwParentFeatureId;
using ArrayLink = TsFwArrayParentFeatureId;

const TsFwVersion kCurrent(6, 0, 0, 3);

// SetUp builds one id, `full`, that fills each field a record can hold: a leaf, a plain link
// followed by an array link, a surface id and two vertex names. The tests write it with one filer
// and read the same bytes back with another of the same kind, since the kind decides what is
// filed.
class FeatureIdFiling : public FeatureDbTest {
protected:
    void SetUp() override
    {
        FeatureDbTest::SetUp();
        a = feature("Extrude1");
        b = feature("Extrude2");
        // 0x20007 is 131079 and the instance 65538 below is 65536 + 2. Both need more than 16
        // bits, so a field narrowed on the way would come back as 7 or 2 and fail the comparison.
        full = TsFwFeatureId(TsFwParentFeatureIdList(), a, 0x20007);
        full.push(Link(b));
        full.push(ArrayLink(a, 65538));
        full.appendToVertexNames(11);
        full.appendToVertexNames(12);
    }
    // A reading filer of the kind over the bytes written.
    static TsDbDwgFiler reader(TsDb::FilerType kind, const TsDbDwgFiler& written)
    {
        TsDbDwgFiler r(kind);
        r.setBuffer(written.buffer());
        return r;
    }
    DbRef__TsFwFeature a, b;
    TsFwFeatureId full;
};

TEST_F(FeatureIdFiling, IdsRoundTripThroughEveryFilingKindAndOthersCarryNothing)
{
    struct Case {
        TsDb::FilerType kind;
        bool filed;
    };
    // A `false` row is not a failure: writing and reading still answer eOk, no byte is written,
    // and the id read stays null.
    const Case cases[] = {{TsDb::kFileFiler, true},  {TsDb::kCopyFiler, false},        {TsDb::kUndoFiler, true},
                          {TsDb::kBagFiler, false},  {TsDb::kIdFiler, true},           {TsDb::kPageFiler, false},
                          {TsDb::kDeepCloneFiler, true}, {TsDb::kIdXlateFiler, false}, {TsDb::kPurgeFiler, false},
                          {TsDb::kWblockCloneFiler, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE("filer kind " + std::to_string(c.kind));
        TsDbDwgFiler out(c.kind);
        EXPECT_EQ(full.dwgOutFields(&out, 0), Tsrn::eOk);
        EXPECT_EQ(out.size() > 0, c.filed);
        TsDbDwgFiler in = reader(c.kind, out);
        // Id translation reads in place: the reader starts from an id of the same shape.
        TsFwFeatureId back;
        if (c.kind == TsDb::kIdFiler) {
            back = full;
            // With the leaf cleared, the copy differs from `full` until the read puts the leaf
            // back, so the equality below cannot hold merely because `back` was copied.
            back.leafFeature(DbRef__TsFwFeature());
        }
        EXPECT_EQ(back.dwgInFields(&in, kCurrent, 0), Tsrn::eOk);
        // The reader must take exactly the bytes written; one byte more or less would shift
        // whatever follows the id in a real record.
        EXPECT_TRUE(in.atEnd());
        EXPECT_EQ(back.isExactlyEqualTo(full), c.filed);
        if (c.filed) {
            EXPECT_EQ(back.parentFeatures().end()->type(), Link::kArrayParentFeatureId);
            EXPECT_EQ(back.vertexNames().length(), 2);
        } else {
            EXPECT_TRUE(back.isNull());
        }
    }
}

TEST_F(FeatureIdFiling, FileFilerWithStopAfterReferencesFollowsTheDrawingVersion)
{
    // What the part writes after the body: references only.
    TsDbDwgFiler refs(TsDb::kFileFiler);
    // The second argument 1 asks to stop after the links and the leaf. A file filer obeys it,
    // while the undo filer below ignores it.
    full.dwgOutFields(&refs, 1);
    TsDbDwgFiler whole(TsDb::kFileFiler);
    full.dwgOutFields(&whole, 0);
    EXPECT_LT(refs.size(), whole.size());
    // Undo always gets the whole record.
    TsDbDwgFiler undo(TsDb::kUndoFiler);
    full.dwgOutFields(&undo, 1);
    EXPECT_EQ(undo.size(), whole.size());

    // Drawings before 3.0.0.2 stored surface ids but no vertex names.
    TsDbDwgFiler noNames(TsDb::kFileFiler);
    // This record is put together by hand in the order the reader expects: links, leaf, then the
    // surface id as 32 bits, with nothing after it.
    full.parentFeatures().dwgOutFields(&noNames);
    full.leafFeature().dwgOutFields(&noNames);
    noNames.writeInt32(static_cast<std::int32_t>(full.surfaceId()));

    struct Case {
        const char* name;
        TsFwVersion version;
        // A reference, so the filers above must outlive the table; `refs`, `whole` and `noNames`
        // are locals of the same test.
        const TsDbDwgFiler& bytes;
        long surfaceId;
        int vertexNames;
    };
    const Case cases[] = {
        {"4.0.0.0: references only", TsFwVersion(4, 0, 0, 0), refs, 99, 1},
        {"3.0.0.2: the whole record", TsFwVersion(3, 0, 0, 2), whole, 0x20007, 2},
        {"3.0.0.1: no vertex names", TsFwVersion(3, 0, 0, 1), noNames, 0x20007, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TsFwFeatureId back(TsFwParentFeatureIdList(), DbRef__TsFwFeature(), 99);
        back.appendToVertexNames(5); // kept where the record has none
        TsDbDwgFiler in = reader(TsDb::kFileFiler, c.bytes);
        EXPECT_EQ(back.dwgInFields(&in, c.version, 1), Tsrn::eOk);
        EXPECT_TRUE(in.atEnd());
        EXPECT_EQ(back.leafFeature(), a);
        EXPECT_TRUE(back.parentFeatures().isExactlyEqualTo(full.parentFeatures()));
        EXPECT_EQ(back.surfaceId(), c.surfaceId);
        EXPECT_EQ(back.vertexNames().length(), c.vertexNames);
    }
}

TEST_F(FeatureIdFiling, IdTranslationKeepsTheListShapeWhateverCountIsStored)
{
    // The list in memory, not the record, decides what is read per link: a reference and an
    // integer for the array link, a reference alone for the plain one. The stored count 7 and the
    // type bytes are consumed but change nothing.
    TsFwParentFeatureIdList shape;
    shape.push(ArrayLink(DbRef__TsFwFeature(), 4));
    shape.push(Link());
    TsDbDwgFiler out(TsDb::kIdFiler);
    out.writeInt32(7); // ignored
    out.writeUInt8(0); // type bytes are ignored too
    a.dwgOutFields(&out);
    // The instance id is read although this is id translation: the array link starts with 4 and
    // ends with 12.
    out.writeInt32(12);
    out.writeUInt8(1);
    b.dwgOutFields(&out);
    TsDbDwgFiler in = reader(TsDb::kIdFiler, out);
    EXPECT_EQ(shape.dwgInFields(&in), Tsrn::eOk);
    EXPECT_TRUE(in.atEnd());
    ASSERT_EQ(shape.nbrParents(), 2);
    EXPECT_TRUE(shape.start()->isArrayParent());
    EXPECT_EQ(shape.start()->feature(), a);
    EXPECT_EQ(static_cast<ArrayLink*>(shape.start())->instanceId(), 12);
    EXPECT_FALSE(shape.end()->isArrayParent());
    EXPECT_EQ(shape.end()->feature(), b);
}

TEST_F(FeatureIdFiling, UnknownLinkTypeGivesAPlainLinkWithoutFeature)
{
    TsDbDwgFiler out(TsDb::kFileFiler);
    out.writeInt32(2);
    // If the reader took a reference for this link as well, it would swallow the next type byte
    // and the rest would be misread. As it is, the second link still finds its own byte 0 and the
    // reference to `a`.
    out.writeUInt8(7); // unknown: only this byte belongs to the link
    out.writeUInt8(0);
    a.dwgOutFields(&out);
    TsFwParentFeatureIdList l;
    // The record holds two links and the list one. The count of 2 afterwards, rather than 3, shows
    // that reading clears the list first.
    l.push(Link(b)); // replaced by what is read
    TsDbDwgFiler in = reader(TsDb::kFileFiler, out);
    EXPECT_EQ(l.dwgInFields(&in), Tsrn::eOk);
    EXPECT_TRUE(in.atEnd());
    ASSERT_EQ(l.nbrParents(), 2);
    EXPECT_FALSE(l.start()->isArrayParent());
    EXPECT_TRUE(l.start()->feature().isNull());
    EXPECT_EQ(l.end()->feature(), a);
}

TEST_F(FeatureIdFiling, OldLayoutAlwaysGivesOneArrayLink)
{
    for (bool withParent : {true, false}) {
        SCOPED_TRACE(withParent ? "parent stored" : "no parent stored");
        // The old layout is leaf, parent, surface id, instance. A null parent still produces an
        // array link, because the instance 2 has no other place to go.
        TsDbDwgFiler out(TsDb::kFileFiler);
        a.dwgOutFields(&out);
        (withParent ? b : DbRef__TsFwFeature()).dwgOutFields(&out);
        out.writeInt32(3);
        out.writeInt32(2);
        TsDbDwgFiler in = reader(TsDb::kFileFiler, out);
        TsFwFeatureId back;
        EXPECT_EQ(back.dwgInFieldsVersioned(&in, TsFwVersion(1, 9, 0, 0)), Tsrn::eOk);
        EXPECT_TRUE(in.atEnd());
        ASSERT_EQ(back.parentFeatures().nbrParents(), 1);
        const Link* l = back.parentFeatures().start();
        // This has to be an ASSERT: the cast to ArrayLink further down is valid only for an array
        // link.
        ASSERT_TRUE(l->isArrayParent());
        EXPECT_EQ(l->feature().isNull(), !withParent);
        EXPECT_EQ(static_cast<const ArrayLink*>(l)->instanceId(), 2);
        EXPECT_EQ(back.leafFeature(), a);
        EXPECT_EQ(back.surfaceId(), 3);
    }
    // From 2.0.0.0 on, and for any other filer, the current layout is read.
    TsDbDwgFiler undo(TsDb::kUndoFiler);
    full.dwgOutFieldsFull(&undo);
    TsDbDwgFiler in = reader(TsDb::kUndoFiler, undo);
    TsFwFeatureId back;
    EXPECT_EQ(back.dwgInFieldsVersioned(&in, TsFwVersion(1, 9, 0, 0)), Tsrn::eOk);
    EXPECT_TRUE(back.isExactlyEqualTo(full));
}

TEST_F(FeatureIdFiling, DamagedRecordsAreRefusedWithoutGrowingTheList)
{
    struct Case {
        const char* name;
        std::int32_t count;
        bool truncate;
    };
    // The first two rows store a count that the single byte after it cannot satisfy; the third
    // takes five bytes off the end of a valid record.
    const Case cases[] = {{"negative count", -3, false}, {"count past the record", 1000000, false},
                          {"record cut short", 0, true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TsDbDwgFiler out(TsDb::kFileFiler);
        if (c.truncate) {
            full.dwgOutFields(&out, 0);
            std::vector<std::uint8_t> bytes = out.buffer();
            bytes.resize(bytes.size() - 5);
            out.setBuffer(bytes);
        } else {
            out.writeInt32(c.count);
            out.writeUInt8(0);
        }
        TsDbDwgFiler in = reader(TsDb::kFileFiler, out);
        TsFwFeatureId back;
        EXPECT_NE(back.dwgInFields(&in, kCurrent, 0), Tsrn::eOk);
        // Two is the number of links in `full`. They come first in the record, so the shortened
        // one may deliver them before the read fails, while a count of 1000000 must not make the
        // list grow.
        EXPECT_LE(back.parentFeatures().nbrParents(), 2);
    }
}

} // namespace
