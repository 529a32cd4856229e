/*
 * Writes values into in-memory filers and checks what comes back, for the plain DWG filer, its
 * translating and clone-following variants, dimension variables, entity data lists and the DXF
 * filer. The pattern is to write, move back to the start and read in the same order, since values
 * are found by position and carry no names. writeAll and readAll are such a pair, so their
 * sequences must match call for call. Damaged input is made by hand from oversized counts or a
 * shortened buffer, and the tests then check both the status and what the output argument was left
 * holding.
 */
#include <algorithm>
#include <gtest/gtest.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbDimVars.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/TsDbDxfFiler.h>
#include <tsdb/TsDbIdMapping.h>
#include "TestClasses.h"

namespace {

// Several values would not survive a narrower type or a lost sign: 60000 does not fit a signed
// 16-bit integer, 4000000000 does not fit a signed 32-bit one, and -(1 << 40) needs more than 32
// bits. A value added here needs its read at the same place in readAll.
void writeAll(TsDbDwgFiler& f, const TsDbObjectId& a, const TsDbObjectId& b)
{
    f.writeBool(true);
    // Unlike writeBool this carries a whole integer: readAll expects -7 back, not 1.
    f.writeBoolean(-7);
    f.writeInt8(-8);
    f.writeUInt8(200);
    f.writeInt16(-30000);
    f.writeUInt16(60000);
    f.writeInt32(-2000000000);
    f.writeUInt32(4000000000u);
    f.writeInt64(-(std::int64_t(1) << 40));
    f.writeDouble(3.25);
    f.writePoint2d(TsGePoint2d(1, 2));
    f.writePoint3d(TsGePoint3d(1, 2, 3));
    f.writeVector2d(TsGeVector2d(4, 5));
    f.writeVector3d(TsGeVector3d(4, 5, 6));
    f.writeString("text with ä");
    f.writeString("");
    const std::uint8_t bytes[3] = {1, 0, 255};
    // The plain bytes are read back with the size given by the reader, while readBinaryChunk gets
    // no size and has to find it in the data.
    f.writeBytes(bytes, 3);
    f.writeBinaryChunk(bytes, 3);
    f.writeHardOwnershipId(a);
    f.writeSoftOwnershipId(b);
    f.writeHardPointerId(a);
    // The null id takes its place in the data but is not recorded as a reference, so four id
    // writes give three references.
    f.writeSoftPointerId(TsDbObjectId());
}

void readAll(TsDbDwgFiler& f, const TsDbObjectId& a, const TsDbObjectId& b)
{
    bool bo = false;
    std::int32_t b32 = 0;
    std::int8_t i8 = 0;
    std::uint8_t u8 = 0;
    std::int16_t i16 = 0;
    std::uint16_t u16 = 0;
    std::int32_t i32 = 0;
    std::uint32_t u32 = 0;
    std::int64_t i64 = 0;
    double d = 0;
    TsGePoint2d p2;
    TsGePoint3d p3;
    TsGeVector2d v2;
    TsGeVector3d v3;
    std::string s1, s2;
    std::uint8_t bytes[3] = {};
    std::vector<std::uint8_t> chunk;
    TsDbHardOwnershipId ho;
    TsDbSoftOwnershipId so;
    TsDbHardPointerId hp;
    // Starts out as a, so that finding it null at the end proves the read replaced it.
    TsDbSoftPointerId sp(a);
    f.readBool(&bo);
    f.readBoolean(&b32);
    f.readInt8(&i8);
    f.readUInt8(&u8);
    f.readInt16(&i16);
    f.readUInt16(&u16);
    f.readInt32(&i32);
    f.readUInt32(&u32);
    f.readInt64(&i64);
    f.readDouble(&d);
    f.readPoint2d(&p2);
    f.readPoint3d(&p3);
    f.readVector2d(&v2);
    f.readVector3d(&v3);
    f.readString(&s1);
    f.readString(&s2);
    f.readBytes(bytes, 3);
    f.readBinaryChunk(&chunk);
    f.readHardOwnershipId(&ho);
    f.readSoftOwnershipId(&so);
    f.readHardPointerId(&hp);
    // A failed filer answers its first error to later reads as well, so eOk on this last one
    // vouches for all the reads before it.
    ASSERT_EQ(f.readSoftPointerId(&sp), Tsrn::eOk);
    EXPECT_TRUE(bo);
    EXPECT_EQ(b32, -7);
    EXPECT_EQ(i8, -8);
    EXPECT_EQ(u8, 200);
    EXPECT_EQ(i16, -30000);
    EXPECT_EQ(u16, 60000);
    EXPECT_EQ(i32, -2000000000);
    EXPECT_EQ(u32, 4000000000u);
    EXPECT_EQ(i64, -(std::int64_t(1) << 40));
    EXPECT_EQ(d, 3.25);
    EXPECT_EQ(p2.x + p2.y, 3.0);
    EXPECT_EQ(p3.z, 3.0);
    EXPECT_EQ(v2.y, 5.0);
    EXPECT_EQ(v3.z, 6.0);
    EXPECT_EQ(s1, "text with ä");
    EXPECT_EQ(s2, "");
    EXPECT_EQ(bytes[2], 255);
    EXPECT_EQ(chunk, (std::vector<std::uint8_t>{1, 0, 255}));
    EXPECT_EQ(TsDbObjectId(ho), a);
    EXPECT_EQ(TsDbObjectId(so), b);
    EXPECT_EQ(TsDbObjectId(hp), a);
    EXPECT_TRUE(sp.isNull());
    // Nothing is left over, so the reads took exactly as many bytes as the writes produced.
    EXPECT_TRUE(f.atEnd());
}

} // namespace

class FilerKinds : public ::testing::TestWithParam<TsDb::FilerType> {};

TEST_P(FilerKinds, EveryValueTypeRoundTrips)
{
    TsDbDatabase db;
    TsDbObjectId a = addNamed(&db, "a", new TestRecord);
    TsDbObjectId b = addNamed(&db, "b", new TestRecord);
    TsDbDwgFiler f(GetParam(), &db);
    EXPECT_EQ(f.filerType(), GetParam());
    writeAll(f, a, b);
    EXPECT_EQ(f.filerStatus(), Tsrn::eOk);
    EXPECT_EQ(f.tell(), std::int64_t(f.size()));
    ASSERT_EQ(f.seek(0), Tsrn::eOk);
    readAll(f, a, b);
    EXPECT_EQ(f.references().size(), 6u); // three written, three read back
}

// The same body runs for ten kinds, so the stored form may differ between kinds but the values
// read back may not.
INSTANTIATE_TEST_SUITE_P(AllKinds, FilerKinds,
                         ::testing::Values(TsDb::kFileFiler, TsDb::kCopyFiler, TsDb::kUndoFiler, TsDb::kBagFiler,
                                           TsDb::kIdFiler, TsDb::kPageFiler, TsDb::kDeepCloneFiler,
                                           TsDb::kIdXlateFiler, TsDb::kPurgeFiler, TsDb::kWblockCloneFiler));

TEST(Filer, ReadingPastTheEndSetsAndKeepsTheStatus)
{
    TsDbDwgFiler f(TsDb::kUndoFiler);
    // Two bytes of data, which is too short for the four-byte read that follows.
    f.writeInt16(5);
    f.seek(0);
    // Starts at 99 to show that a failed read sets its output to 0 and does not leave it alone.
    std::int32_t v = 99;
    EXPECT_EQ(f.readInt32(&v), Tsrn::eEndOfFile);
    EXPECT_EQ(v, 0);
    std::int16_t s = 1;
    EXPECT_EQ(f.readInt16(&s), Tsrn::eEndOfFile); // a failed filer stays failed
    EXPECT_EQ(f.filerStatus(), Tsrn::eEndOfFile);
    f.resetFilerStatus();
    // The second argument chooses the origin as fseek does: 2 counts from the end, so -2 in two
    // bytes of data lands on offset 0. After the read the position is 2, and one step further from
    // there would be 3, past the end, which is refused.
    EXPECT_EQ(f.seek(-2, 2), Tsrn::eOk);
    EXPECT_EQ(f.readInt16(&s), Tsrn::eOk);
    EXPECT_EQ(s, 5);
    EXPECT_EQ(f.seek(1, 1), Tsrn::eInvalidIndex);
    EXPECT_EQ(f.seek(-1), Tsrn::eInvalidIndex);

    // A string whose length runs past the data is damage, not an allocation.
    TsDbDwgFiler g(TsDb::kFileFiler);
    // readString takes this number as its length, 2147483647 bytes, while just the short string
    // written next follows it.
    g.writeUInt32(0x7fffffff);
    g.writeString("ab");
    g.seek(0);
    std::string text = "x";
    EXPECT_EQ(g.readString(&text), Tsrn::eEndOfFile);
    EXPECT_TRUE(text.empty());
}

TEST(Filer, IdListsKeepTheirKindDropNullsAndRefuseDamagedCounts)
{
    TsDbDatabase db;
    TsDbObjectId a = addNamed(&db, "a", new TestRecord);
    TsDbObjectId b = addNamed(&db, "b", new TestRecord);
    TsDbDwgFiler f(TsDb::kCopyFiler, &db);
    // One kind applies to the whole list. The null in the middle leaves no reference and does not
    // come back, so three ids given become two read.
    ASSERT_EQ(f.writeIdList({a, TsDbObjectId(), b}, TsDb::kSoftOwnershipRef), Tsrn::eOk);
    ASSERT_EQ(f.references().size(), 2u);
    EXPECT_EQ(f.references()[1].type, TsDb::kSoftOwnershipRef);
    f.seek(0);
    std::vector<TsDbObjectId> ids;
    ASSERT_EQ(f.readIdList(&ids), Tsrn::eOk);
    EXPECT_EQ(ids, (std::vector<TsDbObjectId>{a, b}));
    EXPECT_TRUE(f.atEnd());

    // A count far beyond the data ends at the data, with nothing kept.
    TsDbDwgFiler g(TsDb::kCopyFiler, &db);
    g.writeUInt32(0xffffffffu);
    g.writeHardPointerId(a);
    g.seek(0);
    // Filled beforehand, so the empty result shows that a failed read drops the old content as
    // well as the one id that could be read.
    ids = {b};
    EXPECT_EQ(g.readIdList(&ids), Tsrn::eEndOfFile);
    EXPECT_TRUE(ids.empty());
}

TEST(Filer, DimensionVariablesRoundTripAndRefuseDamagedCounts)
{
    TsDbDatabase db;
    TsDbObjectId style = addNamed(&db, "s", new TestRecord);
    TsDbDimVars vars;
    vars.setReal(40, 2.5);
    vars.setInt(271, 3);
    vars.setId(340, style);
    vars.setReal(40, 4.0); // replaces, does not add
    TsDbDwgFiler f(TsDb::kFileFiler, &db);
    ASSERT_EQ(vars.dwgOutFields(&f), Tsrn::eOk);
    f.seek(0);
    TsDbDimVars read;
    ASSERT_EQ(read.dwgInFields(&f), Tsrn::eOk);
    EXPECT_EQ(read.reals(), (std::vector<std::pair<int, double>>{{40, 4.0}}));
    EXPECT_EQ(read.ints(), vars.ints());
    EXPECT_EQ(read.ids(), vars.ids());

    // A count beyond the limit is damage; the set read into stays as it was.
    TsDbDwgFiler g(TsDb::kFileFiler, &db);
    // One above the limit and nothing after it. The answer is eDwgObjectCorrupt and not
    // eEndOfFile, so the count has to be checked before the first entry is read.
    g.writeUInt32(TsDbDimVars::kMaxEntries + 1);
    g.seek(0);
    EXPECT_EQ(read.dwgInFields(&g), Tsrn::eDwgObjectCorrupt);
    double v = 0;
    EXPECT_TRUE(read.getReal(40, v));
    EXPECT_EQ(v, 4.0);

    // Truncated data leaves it as it was too.
    std::vector<std::uint8_t> bytes = f.buffer();
    // The loss is a single byte at the very end, so nearly all of the set reads well before the
    // failure. For target to stay empty, values may be taken over no earlier than when the whole
    // set has been read.
    bytes.pop_back();
    TsDbDwgFiler h(TsDb::kFileFiler, &db);
    h.setBuffer(bytes);
    TsDbDimVars target;
    EXPECT_EQ(target.dwgInFields(&h), Tsrn::eEndOfFile);
    EXPECT_TRUE(target.reals().empty());
}

TEST(Filer, SettableStatusIsAnsweredByEveryLaterCall)
{
    TsDbDwgFiler f(TsDb::kFileFiler);
    f.setFilerStatus(Tsrn::eMakeMeProxy);
    EXPECT_EQ(f.writeInt32(1), Tsrn::eMakeMeProxy);
    // The refused write added no bytes.
    EXPECT_EQ(f.size(), 0u);
}

TEST(Filer, TranslationFilerMapsThroughTheIdMap)
{
    TsDbDatabase db, other;
    TsDbObjectId src = addNamed(&db, "src", new TestRecord);
    TsDbObjectId dst = addNamed(&db, "dst", new TestRecord);
    TsDbObjectId unmapped = addNamed(&db, "u", new TestRecord);
    TsDbIdMapping sameDb(&db, &db, TsDb::kDcCopy);
    // src is the one id with a translation; unmapped shows what happens to an id the map does not
    // know.
    sameDb.assign(TsDbIdPair(src, dst, true));
    TsDbIdXlateFiler f(sameDb);
    f.writeHardPointerId(src);
    f.writeSoftPointerId(unmapped);
    f.writeHardOwnershipId(unmapped);
    f.seek(0);
    // readObjectId reads an id whichever kind it was written as.
    TsDbObjectId a, b, c;
    f.readObjectId(&a);
    f.readObjectId(&b);
    f.readObjectId(&c);
    EXPECT_EQ(a, dst);
    EXPECT_EQ(b, unmapped); // a pointer within the database stays
    EXPECT_TRUE(c.isNull()); // ownership is never shared with the source

    TsDbIdMapping across(&db, &other, TsDb::kDcWblock);
    TsDbIdXlateFiler g(across);
    g.writeHardPointerId(unmapped);
    g.seek(0);
    g.readObjectId(&a);
    EXPECT_TRUE(a.isNull()); // cannot point into another database
}

TEST(Filer, DeepCloneFilerFollowsOwnershipAndForWblockHardPointers)
{
    TsDbDatabase db;
    TsDbObjectId owned = addNamed(&db, "o", new TestRecord);
    TsDbObjectId pointed = addNamed(&db, "p", new TestRecord);
    TsDbObjectId soft = addNamed(&db, "s", new TestRecord);
    for (auto kind : {TsDb::kDeepCloneFiler, TsDb::kWblockCloneFiler}) {
        TsDbDeepCloneFiler f(kind, &db);
        f.writeHardOwnershipId(owned);
        f.writeHardPointerId(pointed);
        f.writeSoftPointerId(soft);
        // owned is written a second time under another ownership kind, yet the expected list holds
        // it once.
        f.writeSoftOwnershipId(owned);
        std::vector<TsDbObjectId> expect{owned};
        if (kind == TsDb::kWblockCloneFiler)
            expect.push_back(pointed);
        EXPECT_EQ(f.idsToFollow(), expect);
    }
}

TEST(Filer, EntityDataListReadsAndWritesBack)
{
    TsDbDatabase db;
    // Must come before updateItem, which refuses extended data of an application that is not
    // registered, as the second half of the test shows.
    db.registerApp("FW_SKETCHDIM");
    TsDbObjectId id = addNamed(&db, "r", new TestRecord);
    TdsName name;
    tsdbGetTdsName(name, id);
    ResBufList list(name);
    ASSERT_FALSE(list.isEmpty());
    EXPECT_EQ(list.find(-1)->asId(), id);
    EXPECT_EQ(list.find(0)->asString(), "TESTRECORD");
    EXPECT_EQ(list.find(5)->asString(), id.handle().toString());
    // Code -3 opens the extended data, 1001 names the application and the items after it belong to
    // that application.
    list.append(-3, std::monostate());
    list.append(1001, std::string("FW_SKETCHDIM"));
    list.append(1070, std::int64_t(3));
    EXPECT_EQ(list.updateItem(), Tsrn::eOk);

    // A new list built from the name reads the object again, so it shows what updateItem stored
    // and not what was appended to the first list.
    ResBufList again(name);
    const TsResBufItem* app = again.find(1001);
    ASSERT_NE(app, nullptr);
    EXPECT_EQ(again.find(1070)->asInt(), 3);

    // A list that names an application nobody registered changes nothing.
    ResBufList bad(name);
    // The list just read already holds the data stored above. Taking out -3 and the codes from
    // 1000 up leaves UNKNOWN_APP as the one application named.
    bad.items().erase(std::remove_if(bad.items().begin(), bad.items().end(),
                                     [](const TsResBufItem& i) { return i.code == -3 || i.code >= 1000; }),
                      bad.items().end());
    bad.append(-3, std::monostate());
    bad.append(1001, std::string("UNKNOWN_APP"));
    bad.append(1070, std::int64_t(1));
    EXPECT_EQ(bad.updateItem(), Tsrn::eKeyNotFound);
    ResBufList after(name);
    EXPECT_EQ(after.find(1070)->asInt(), 3);

    TsDbDxfFiler dxf(TsDb::kBagFiler, &db);
    dxf.writeSubclassMarker("Thing");
    dxf.writeInt16(70, 4);
    dxf.rewind();
    // A marker that does not match stays where it is, so the next call can still find Thing. A
    // match consumes it, and the following read gives the item with code 70.
    EXPECT_FALSE(dxf.atSubclassData("Other"));
    EXPECT_TRUE(dxf.atSubclassData("Thing"));
    TsResBufItem item;
    EXPECT_EQ(dxf.readItem(item), Tsrn::eOk);
    EXPECT_EQ(item.code, 70);
    EXPECT_EQ(dxf.readItem(item), Tsrn::eEndOfFile);
}
