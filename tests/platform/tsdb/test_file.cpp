/*
 * Checks that a drawing database survives its trip through a file: what is saved comes back with
 * the same handles, references and header variables, and what cannot be read is reported. Many
 * tests write the drawing of saveSample, keep just its path and three handles, and read it into a
 * second database. The stored drawing is an SQLite file, so the damage tests edit its objects and
 * header tables directly between the save and the read. Later tests cover failed and interrupted
 * saves, DXF output, memory reuse, and the two handle sequences, one counting up for the drawing
 * and one counting down for session objects.
 */
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <gtest/gtest.h>
#include <support/SqlEdit.h>

#include <sqlite3.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbDictionary.h>
#include <tsdb/TsDbHandleSeed.h>
#include <tsdb/TsDbProxyObject.h>
#include <tsdb/TsDbUnfiled.h>
#include "TestClasses.h"

namespace fs = std::filesystem;

namespace {

// Holds handles and not object ids, because the database that made the objects ends with
// saveSample. A handle is what the file stores, so idOf can look the same object up in whichever
// database reads the file.
struct Saved {
    std::string path;
    TsDbHandle recHandle, targetHandle, markerHandle;
};

// A drawing with a custom object (pointing at another one, with xdata) and an entity.
Saved saveSample(const std::string& name)
{
    // Builds everything in a local database that is destroyed on return, so a test that finds
    // these objects again can only have got them from the file.
    Saved s;
    s.path = tempPath(name);
    TsDbDatabase db;
    // The xdata below opens with a 1001 group that names this application, so the name is
    // registered before it is used.
    db.registerApp("APP");
    TsDbObjectId target = addNamed(&db, "target", new TestRecord);
    auto* rec = new TestRecord;
    rec->value = 77;
    rec->real = 2.5;
    rec->name = "custom";
    rec->point = TsGePoint3d(1, 2, 3);
    rec->hardRef = target;
    TsDbObjectId recId = addNamed(&db, "rec", rec);
    TestRecord* r = nullptr;
    // The record is reached through its id again before the xdata goes on, and the close ends that
    // write access before the save.
    tsdbOpenObject(r, recId, TsDb::kForWrite);
    ResBufList xd;
    xd.append(1001, std::string("APP"));
    xd.append(1070, std::int64_t(12));
    r->setXData(xd);
    r->close();
    // This marker is the only entity put in model space; the round trip test counts on finding
    // exactly one.
    TsDbObjectId m = addMarker(&db, 9);
    TsDbLayerTable* layers = nullptr;
    db.getLayerTable(layers, TsDb::kForWrite);
    auto* layer = new TsDbLayerTableRecord;
    layer->setName("Work");
    TsDbObjectId layerId;
    layers->add(layerId, layer);
    layer->close();
    layers->close();
    // These three settings live in the header and not in an object row. The round trip test
    // compares all three, and the damage table spoils clayer and ltscale.
    db.setClayer(layerId);
    db.setLtscale(2.5);
    db.setRegenmode(false);
    s.recHandle = recId.handle();
    s.targetHandle = target.handle();
    s.markerHandle = m.handle();
    // EXPECT and not ASSERT, since GoogleTest's ASSERT macros return without a value and so cannot
    // stand in a function that returns one.
    EXPECT_EQ(db.saveAs(s.path.c_str()), Tsrn::eOk) << db.lastErrorMessage();
    return s;
}

// Looks a handle up without creating an entry for it (the false argument). The status is dropped:
// a handle the database does not know leaves the id null, and the tests check for that.
TsDbObjectId idOf(TsDbDatabase& db, TsDbHandle h)
{
    TsDbObjectId id;
    db.getTsDbObjectId(id, false, h);
    return id;
}

// Fetches the stored bytes of one object straight from the file, past the database classes, so two
// files can be compared without the reader under test. No such row, or a file that does not open,
// gives an empty vector.
std::vector<std::uint8_t> rowData(const std::string& path, TsDbHandle handle)
{
    std::vector<std::uint8_t> data;
    sqlite3* s = nullptr;
    if (sqlite3_open(path.c_str(), &s) != SQLITE_OK)
        return data;
    sqlite3_stmt* st = nullptr;
    sqlite3_prepare_v2(s, "SELECT data FROM objects WHERE handle = ?1", -1, &st, nullptr);
    // SQLite integers are signed 64 bit, hence the cast; a handle up to INT64_MAX keeps its value.
    sqlite3_bind_int64(st, 1, std::int64_t(handle.value()));
    if (sqlite3_step(st) == SQLITE_ROW) {
        auto* p = static_cast<const std::uint8_t*>(sqlite3_column_blob(st, 0));
        // The blob belongs to the statement and is gone after sqlite3_finalize, so the bytes are
        // copied first.
        data.assign(p, p + sqlite3_column_bytes(st, 0));
    }
    sqlite3_finalize(st);
    sqlite3_close(s);
    return data;
}

using fwtest::sql;

} // namespace

TEST(DrawingFile, SaveAndReopenKeepsObjectsHandlesAndReferences)
{
    Saved s = saveSample("roundtrip.dwg");
    // The false argument asks for a database with nothing in it. readDwgFile refuses a default
    // constructed one, as ReadingNeedsAnEmptyDatabase shows.
    TsDbDatabase db(false);
    ASSERT_EQ(db.readDwgFile(s.path.c_str()), Tsrn::eOk) << db.lastErrorMessage();
    EXPECT_TRUE(db.loadProblems().empty());
    EXPECT_STREQ(db.filename(), s.path.c_str());
    TestRecord* r = nullptr;
    ASSERT_EQ(tsdbOpenObject(r, idOf(db, s.recHandle), TsDb::kForRead), Tsrn::eOk);
    EXPECT_EQ(r->value, 77);
    // An exact comparison works here because 2.5 has an exact binary form and the value is stored,
    // not computed.
    EXPECT_EQ(r->real, 2.5);
    EXPECT_EQ(r->name, "custom");
    EXPECT_EQ(r->point.z, 3.0);
    // Ids belong to one database, so the reference is compared with the id the new database gives
    // the target's handle.
    EXPECT_EQ(r->hardRef, idOf(db, s.targetHandle));
    EXPECT_EQ(r->xData("APP").find(1070)->asInt(), 12);
    EXPECT_EQ(r->ownerId(), db.namedObjectsDictionaryId());
    r->close();
    TsDbBlockTableRecord* ms = nullptr;
    ASSERT_EQ(tsdbOpenObject(ms, db.modelSpaceId(), TsDb::kForRead), Tsrn::eOk);
    // Stops the test here if the list is empty, because the next line indexes it.
    ASSERT_EQ(ms->entityIds().size(), 1u);
    EXPECT_EQ(ms->entityIds()[0].handle(), s.markerHandle);
    ms->close();
    EXPECT_FALSE(db.layerId("0").isNull());
    EXPECT_EQ(db.clayer(), db.layerId("Work"));
    EXPECT_EQ(db.ltscale(), 2.5);
    EXPECT_FALSE(db.regenmode());
    // Filling the database from a file must not count as an edit; otherwise a drawing that was
    // merely opened would look unsaved.
    EXPECT_FALSE(db.isDbModified());
    // New objects get handles above every handle of the file.
    TsDbObjectId fresh = addNamed(&db, "fresh", new TestRecord);
    EXPECT_GT(fresh.handle().value(), s.markerHandle.value());
    // Save over the file it came from.
    EXPECT_EQ(db.save(), Tsrn::eOk);
}

TEST(DrawingFile, ErasedObjectsAreNotSavedAndReferencesToThemDropOut)
{
    std::string path = tempPath("erased.dwg");
    TsDbHandle gone;
    {
        TsDbDatabase db;
        TsDbObjectId m = addMarker(&db, 1);
        addMarker(&db, 2);
        gone = m.handle();
        TsDbObject* o = nullptr;
        tsdbOpenObject(o, m, TsDb::kForWrite);
        o->erase();
        o->close();
        ASSERT_EQ(db.saveAs(path.c_str()), Tsrn::eOk);
    }
    TsDbDatabase db(false);
    ASSERT_EQ(db.readDwgFile(path.c_str()), Tsrn::eOk);
    EXPECT_TRUE(db.loadProblems().empty());
    // The handle is unknown to the reopened database: the id is null, which is stronger than
    // finding an object marked as erased.
    EXPECT_TRUE(idOf(db, gone).isNull());
    TsDbBlockTableRecord* ms = nullptr;
    tsdbOpenObject(ms, db.modelSpaceId(), TsDb::kForRead);
    // Two markers were appended and one erased. One id in the list, together with no load
    // problems, shows that the reference was dropped on saving and not found broken on reading.
    EXPECT_EQ(ms->entityIds(true).size(), 1u);
    ms->close();
}

TEST(DrawingFile, UnregisteredClassIsKeptAsAProxyAndWrittenBackUnchanged)
{
    Saved s = saveSample("proxy.dwg");
    std::string second = tempPath("proxy2.dwg");
    // From here the reader finds no class for the rows named TestRecord and has to keep them as
    // proxies. The class is registered again below, before the record is read as a TestRecord.
    deleteTsRxClass(TestRecord::desc());
    {
        TsDbDatabase db(false);
        ASSERT_EQ(db.readDwgFile(s.path.c_str()), Tsrn::eOk);
        TsDbObjectId id = idOf(db, s.recHandle);
        TsDbObject* o = nullptr;
        ASSERT_EQ(tsdbOpenObject(o, id, TsDb::kForRead), Tsrn::eOk);
        EXPECT_TRUE(o->isAProxy());
        auto* proxy = TsDbProxyObject::cast(o);
        ASSERT_NE(proxy, nullptr);
        // The proxy has to remember the class name, because the file it is saved into must name
        // TestRecord again for the last part of this test to work.
        EXPECT_EQ(proxy->originalClassName(), "TestRecord");
        EXPECT_EQ(o->xData("APP").find(1070)->asInt(), 12); // the common part stays live
        o->close();
        EXPECT_FALSE(db.loadProblems().empty());
        EXPECT_NE(db.loadProblems()[0].message.find("proxy"), std::string::npos);
        ASSERT_EQ(db.saveAs(second.c_str()), Tsrn::eOk);
    }
    // rowData gives an empty vector when it finds nothing, and two empty vectors are equal. This
    // line makes the comparison below mean something.
    EXPECT_FALSE(rowData(s.path, s.recHandle).empty());
    EXPECT_EQ(rowData(second, s.recHandle), rowData(s.path, s.recHandle)); // byte for byte
    // With the class back, the bytes that travelled through the proxy must turn into a full
    // TestRecord again, reference included.
    TestRecord::rxInit();
    TsDbDatabase db(false);
    ASSERT_EQ(db.readDwgFile(second.c_str()), Tsrn::eOk);
    TestRecord* r = nullptr;
    ASSERT_EQ(tsdbOpenObject(r, idOf(db, s.recHandle), TsDb::kForRead), Tsrn::eOk);
    EXPECT_EQ(r->value, 77);
    EXPECT_EQ(r->name, "custom");
    EXPECT_EQ(r->hardRef, idOf(db, s.targetHandle));
    r->close();
}

TEST(DrawingFile, AnObjectThatAsksToStayAsInTheFileIsKeptAsAProxy)
{
    Saved s = saveSample("asks-proxy.dwg");
    std::string second = tempPath("asks-proxy2.dwg");
    // The flag is static, so it acts on every TestRecord read while it is set, the sample's target
    // record as well as the custom one.
    TestRecord::s_askForProxy = true;
    {
        TsDbDatabase db(false);
        Tsrn::ErrorStatus es = db.readDwgFile(s.path.c_str());
        // Cleared before the status is asserted: a failed ASSERT leaves the test at once, and the
        // flag would then stay on for later tests. It also lets the second file below be read
        // normally.
        TestRecord::s_askForProxy = false;
        ASSERT_EQ(es, Tsrn::eOk) << db.lastErrorMessage();
        TsDbObject* o = nullptr;
        ASSERT_EQ(tsdbOpenObject(o, idOf(db, s.recHandle), TsDb::kForRead), Tsrn::eOk);
        EXPECT_TRUE(o->isAProxy());
        o->close();
        ASSERT_EQ(db.saveAs(second.c_str()), Tsrn::eOk);
    }
    TsDbDatabase db(false);
    ASSERT_EQ(db.readDwgFile(second.c_str()), Tsrn::eOk);
    TestRecord* r = nullptr;
    ASSERT_EQ(tsdbOpenObject(r, idOf(db, s.recHandle), TsDb::kForRead), Tsrn::eOk);
    EXPECT_EQ(r->value, 77);
    r->close();
}

TEST(DrawingFile, AnObjectOpenedWhileTheFileIsReadIsReadFirstAndACycleEnds)
{
    const std::string path = tempPath("on-demand.dwg");
    TsDbHandle first, second;
    {
        TsDbDatabase db;
        // Each record needs the id of the other, and an id exists only once a record has been
        // added. So both are added first and the references are set in a second step.
        auto* a = new TestRecord;
        a->value = 1;
        const TsDbObjectId aId = addNamed(&db, "a", a);
        auto* b = new TestRecord;
        b->value = 2;
        const TsDbObjectId bId = addNamed(&db, "b", b);
        TestRecord* r = nullptr;
        ASSERT_EQ(tsdbOpenObject(r, aId, TsDb::kForWrite), Tsrn::eOk);
        r->softRef = bId;
        r->close();
        ASSERT_EQ(tsdbOpenObject(r, bId, TsDb::kForWrite), Tsrn::eOk);
        r->softRef = aId;
        r->close();
        first = aId.handle();
        second = bId.handle();
        ASSERT_EQ(db.saveAs(path.c_str()), Tsrn::eOk);
    }
    // Each object, as it is read, looks at the one it refers to.
    std::vector<std::pair<std::int32_t, std::int32_t>> seen; // (reader, value seen or -1)
    // The lambda runs inside readDwgFile and opens another object of the same file from there. The
    // -1 stays when that open is refused, so a refused open shows up in the list as well.
    TestRecord::s_onFileRead = [&](TestRecord* self) {
        TestRecord* other = nullptr;
        std::int32_t value = -1;
        if (tsdbOpenObject(other, self->softRef, TsDb::kForRead) == Tsrn::eOk) {
            value = other->value;
            other->close();
        }
        seen.emplace_back(self->value, value);
    };
    TsDbDatabase db(false);
    const Tsrn::ErrorStatus es = db.readDwgFile(path.c_str());
    // The lambda holds a reference to the local list, so it is taken away before the ASSERT can
    // leave the test and end the life of that list.
    TestRecord::s_onFileRead = nullptr;
    ASSERT_EQ(es, Tsrn::eOk) << db.lastErrorMessage();
    EXPECT_TRUE(db.loadProblems().empty());
    // The expected list rests on the record with the lower handle being read first, so that order
    // is checked before the list is.
    ASSERT_LT(first.value(), second.value());
    // The second is read while the first reads itself, and sees the first as far
    // as it has been read; each is read once.
    const std::vector<std::pair<std::int32_t, std::int32_t>> expected = {{2, 1}, {1, 2}};
    // Traced: record 1 is being read and opens record 2; record 2 is read in turn, opens record 1,
    // sees 1 and notes (2, 1); back in record 1 the value 2 is seen and (1, 2) noted. The inner
    // read ends first, hence the order. A third entry would mean a record was read twice.
    EXPECT_EQ(seen, expected);
    TestRecord* r = nullptr;
    ASSERT_EQ(tsdbOpenObject(r, idOf(db, first), TsDb::kForRead), Tsrn::eOk);
    EXPECT_EQ(r->value, 1);
    r->close();
}

// One row of the damage table. The status decides how the rest is checked: for a failed read the
// message is looked for in lastErrorMessage, for eOk in the load problems.
struct Damage {
    const char* name;
    std::function<void(const Saved&)> damage;
    Tsrn::ErrorStatus status; // of readDwgFile
    bool recLeftOut;          // the custom object is reported and left out
    const char* message;      // part of the error or of the first problem
};

TEST(DrawingFile, DamagedFilesOpenWithAClearErrorOrLeaveTheBadObjectOut)
{
    // Gives the handle in decimal, the way the SQL statements below compare it with the handle
    // column.
    auto rec = [](const Saved& s) { return std::to_string(s.recHandle.value()); };
    const std::vector<Damage> cases = {
        {"not a database",
         [](const Saved& s) { std::ofstream(s.path, std::ios::trunc) << "just some text, long enough to matter"; },
         Tsrn::eBadDwgFile, false, "not a drawing file"},
        {"empty file", [](const Saved& s) { std::ofstream(s.path, std::ios::trunc); }, Tsrn::eBadDwgFile, false,
         "not a drawing file"},
        {"truncated",
         [](const Saved& s) { fs::resize_file(s.path, fs::file_size(s.path) / 2); },
         Tsrn::eBadDwgFile, false, "damaged"},
        {"other database", [](const Saved& s) { sql(s.path, "DROP TABLE header;"); }, Tsrn::eBadDwgFile, false,
         "damaged"},
        {"row data shorter",
         [&](const Saved& s) { sql(s.path, "UPDATE objects SET data = substr(data, 1, length(data) - 3) WHERE handle = " + rec(s)); },
         Tsrn::eOk, true, "shorter"},
        {"row data longer",
         [&](const Saved& s) { sql(s.path, "UPDATE objects SET data = data || x'0000' WHERE handle = " + rec(s)); },
         Tsrn::eOk, true, "longer"},
        {"dangling owner",
         [&](const Saved& s) { sql(s.path, "UPDATE objects SET owner = 999999 WHERE handle = " + rec(s)); },
         Tsrn::eOk, true, "missing owner"},
        {"dangling pointer",
         [](const Saved& s) { sql(s.path, "DELETE FROM objects WHERE handle = " + std::to_string(s.targetHandle.value())); },
         Tsrn::eOk, false, "refers to missing object"},
        {"unknown class",
         [&](const Saved& s) { sql(s.path, "UPDATE objects SET class = 'NoSuchClass' WHERE handle = " + rec(s)); },
         Tsrn::eOk, false, "NoSuchClass"},
        {"table record of an unknown class",
         [](const Saved& s) {
             // Saved has no handle for this record, but the header stores it under the key
             // 'continuous', so the row is found through there.
             sql(s.path, "UPDATE objects SET class = 'Mystery' WHERE handle = (SELECT value FROM header WHERE key = 'continuous')");
         },
         Tsrn::eOk, false, "Mystery"},
        {"duplicate handle",
         [&](const Saved& s) {
             // CREATE TABLE AS copies the rows without the keys and constraints of the old table.
             // Only then can the INSERT add a second row with the same handle.
             sql(s.path, "CREATE TABLE o2 AS SELECT * FROM objects; DROP TABLE objects; ALTER TABLE o2 RENAME TO objects;"
                         "INSERT INTO objects SELECT * FROM objects WHERE handle = " + rec(s) + ";");
         },
         Tsrn::eBadDwgFile, false, "duplicate handle"},
        {"root missing",
         [](const Saved& s) {
             // The header still names the block table, but the row it points to is gone. Unlike a
             // broken custom object, a root cannot be left out, so the whole read fails.
             sql(s.path, "DELETE FROM objects WHERE handle = (SELECT value FROM header WHERE key = 'blockTable')");
         },
         Tsrn::eBadDwgFile, false, "blockTable"},
        {"root of the wrong kind",
         [&](const Saved& s) { sql(s.path, "UPDATE header SET value = " + rec(s) + " WHERE key = 'layerTable'"); },
         Tsrn::eBadDwgFile, false, "is not a"},
        {"current layer of the wrong kind",
         [&](const Saved& s) { sql(s.path, "UPDATE header SET value = " + rec(s) + " WHERE key = 'clayer'"); },
         Tsrn::eOk, false, "not a TsDbLayerTableRecord"},
        {"missing file", [](const Saved& s) { fs::remove(s.path); }, Tsrn::eFileNotFound, false, ""},
        {"object table is a view",
         [](const Saved& s) { sql(s.path, "ALTER TABLE objects RENAME TO o2; CREATE VIEW objects AS SELECT * FROM o2;"); },
         Tsrn::eBadDwgFile, false, "objects is not a plain table"},
        {"object table is an endless recursive view",
         [](const Saved& s) {
             // The recursion has no end condition, so reading rows from this view would never
             // finish. The reader has to refuse it by what it is, before it asks for a row.
             sql(s.path, "DROP TABLE objects; CREATE VIEW objects(handle, class, owner, data) AS WITH RECURSIVE"
                         " r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r) SELECT n, 'X', 0, x'' FROM r;");
         },
         Tsrn::eBadDwgFile, false, "objects is not a plain table"},
        {"a folder", [](const Saved& s) { fs::remove(s.path); fs::create_directory(s.path); }, Tsrn::eBadDwgFile,
         false, "is a folder"},
        {"a FIFO", [](const Saved& s) { fs::remove(s.path); ASSERT_EQ(::mkfifo(s.path.c_str(), 0600), 0); },
         Tsrn::eBadDwgFile, false, "is not a regular file"},
        {"a link to an endless device",
         [](const Saved& s) { fs::remove(s.path); fs::create_symlink("/dev/zero", s.path); }, Tsrn::eBadDwgFile,
         false, "is not a regular file"},
        {"header variable not a number",
         [](const Saved& s) { sql(s.path, "UPDATE header SET value = 'nan' WHERE key = 'ltscale'"); }, Tsrn::eOk,
         false, "ltscale 'nan' is not valid"},
        {"header variable out of range",
         [](const Saved& s) { sql(s.path, "UPDATE header SET value = 1e300 WHERE key = 'cecolor'"); }, Tsrn::eOk,
         false, "cecolor"},
    };
    for (const Damage& c : cases) {
        SCOPED_TRACE(c.name);
        // The position in the table makes the file name, damaged-0.dwg for the first case, so each
        // case starts from its own sound sample and a bad file can be traced to its row.
        Saved s = saveSample(std::string("damaged-") + std::to_string(&c - cases.data()) + ".dwg");
        c.damage(s);
        TsDbDatabase db(false);
        Tsrn::ErrorStatus es = db.readDwgFile(s.path.c_str());
        EXPECT_EQ(es, c.status) << db.lastErrorMessage();
        if (es != Tsrn::eOk) {
            EXPECT_NE(db.lastErrorMessage().find(c.message), std::string::npos) << db.lastErrorMessage();
            // Erased objects are counted too (the true argument), so a read that fails halfway may
            // not even leave erased remains behind.
            EXPECT_EQ(db.numObjects(true), 0u); // nothing half-built
            EXPECT_TRUE(db.modelSpaceId().isNull());
            EXPECT_TRUE(db.clayer().isNull());
            continue;
        }
        // The lines below take the first problem, so an empty list has to end the test here.
        ASSERT_FALSE(db.loadProblems().empty());
        bool found = false;
        // One kind of damage may cause several reports, so the text may stand in any of them.
        for (const TsDbLoadProblem& p : db.loadProblems())
            found = found || p.message.find(c.message) != std::string::npos;
        EXPECT_TRUE(found) << db.loadProblems()[0].message;
        TsDbObjectId id = idOf(db, s.recHandle);
        // A record that was left out still has an id under its handle, but the id counts as
        // erased. In the other cases the record must be live, even where it was kept under an
        // unknown class.
        EXPECT_EQ(id.isErased(), c.recLeftOut);
        if (c.recLeftOut) {
            EXPECT_EQ(db.loadProblems()[0].handle, s.recHandle);
            TsDbDictionary* nod = nullptr;
            ASSERT_EQ(db.getNamedObjectsDictionary(nod, TsDb::kForRead), Tsrn::eOk);
            // The dictionary must drop the entry of a record that was left out, or the name would
            // lead to an object that cannot be opened.
            EXPECT_FALSE(nod->has("rec"));
            nod->close();
        }
        // Whatever was read saves again and copies.
        EXPECT_EQ(db.saveAs(tempPath("resaved.dwg").c_str()), Tsrn::eOk);
        // wblock hands over a new database, which the caller owns and deletes.
        TsDbDatabase* copy = nullptr;
        EXPECT_EQ(db.wblock(copy), Tsrn::eOk);
        delete copy;
        EXPECT_TRUE(db.linetypeId("NoSuchLinetype").isNull());
        TsDbLayerTableRecord* current = nullptr;
        // A layer must be current in every case that opens. Where the header named the custom
        // object as clayer, the reader has to have put a real layer in its place.
        EXPECT_EQ(tsdbOpenObject(current, db.clayer(), TsDb::kForRead), Tsrn::eOk);
        if (current != nullptr)
            current->close();
    }
}

// A handle seed that is negative, not a number, beyond what the file stores or not past
// the largest handle is repaired and reported; new objects then take fresh handles and
// the drawing saves into a file that opens again.
TEST(DrawingFile, ABadHandleSeedIsRepairedToOnePastTheLargestHandle)
{
    // These are SQL literals pasted into the UPDATE: the quoted ones are stored from text, the
    // others from numbers or NULL. '18446744073709551616' is 2^64, one more than 64 bits hold, and
    // 9.3e18 lies just above INT64_MAX, about 9.22e18.
    const char* seeds[] = {"-5", "'nan'", "'18446744073709551616'", "9.3e18", "1", "0", "'12abc'", "NULL"};
    for (const char* seed : seeds) {
        SCOPED_TRACE(seed);
        Saved s = saveSample("seed.dwg");
        sql(s.path, std::string("UPDATE header SET value = ") + seed + " WHERE key = 'handseed'");
        // Kept outside the inner scope because the reopened drawing is measured against it too.
        std::uint64_t largest = 0;
        {
            TsDbDatabase db(false);
            ASSERT_EQ(db.readDwgFile(s.path.c_str()), Tsrn::eOk) << db.lastErrorMessage();
            bool reported = false;
            for (const TsDbLoadProblem& p : db.loadProblems())
                reported = reported || p.message.find("handle seed") != std::string::npos;
            EXPECT_TRUE(reported);
            for (const TsDbObjectId& id : db.objectIds(true))
                largest = std::max(largest, id.handle().value());
            // With 50 as the largest handle, the repaired seed is 51, the new record takes 51, and
            // the seed saved after it is 52. That is why the reopened file is expected to have
            // largest + 2.
            EXPECT_EQ(db.handseed().value(), largest + 1);
            const TsDbObjectId fresh = addNamed(&db, "fresh", new TestRecord);
            ASSERT_FALSE(fresh.isNull());
            EXPECT_EQ(fresh.handle().value(), largest + 1);
            ASSERT_EQ(db.saveAs(s.path.c_str()), Tsrn::eOk) << db.lastErrorMessage();
        }
        TsDbDatabase back(false);
        ASSERT_EQ(back.readDwgFile(s.path.c_str()), Tsrn::eOk) << back.lastErrorMessage();
        // The message after << is evaluated only when the check fails, and the list then has an
        // element 0 to show.
        EXPECT_TRUE(back.loadProblems().empty()) << back.loadProblems()[0].message;
        EXPECT_EQ(back.handseed().value(), largest + 2);
    }
}

// When the file holds the largest handle it can store, no new object gets a handle past
// it (which would be saved as a negative one) and the drawing still saves and reopens.
TEST(DrawingFile, NoHandleBeyondWhatTheFileStoresIsGiven)
{
    Saved s = saveSample("maxhandle.dwg");
    // Moves the target's row to INT64_MAX, so one past the largest handle is a number the file's
    // signed column cannot hold.
    sql(s.path, "UPDATE objects SET handle = 9223372036854775807 WHERE handle = " + std::to_string(s.targetHandle.value()));
    {
        TsDbDatabase db(false);
        ASSERT_EQ(db.readDwgFile(s.path.c_str()), Tsrn::eOk) << db.lastErrorMessage();
        TsDbObjectId id;
        auto* rec = new TestRecord;
        // The refused record was not taken into the database, so it still belongs to the test,
        // which deletes it.
        EXPECT_EQ(db.addTsDbObject(id, rec), Tsrn::eHandleExists);
        delete rec;
        // 1 << 63 is 9223372036854775808, one above INT64_MAX. Even a lookup that may create an
        // entry has to turn it down.
        EXPECT_EQ(db.getTsDbObjectId(id, true, TsDbHandle(std::uint64_t(1) << 63)), Tsrn::eBrokenHandle);
        ASSERT_EQ(db.saveAs(s.path.c_str()), Tsrn::eOk) << db.lastErrorMessage();
    }
    TsDbDatabase back(false);
    ASSERT_EQ(back.readDwgFile(s.path.c_str()), Tsrn::eOk) << back.lastErrorMessage();
    EXPECT_FALSE(idOf(back, TsDbHandle(std::uint64_t(INT64_MAX))).isNull());
}

TEST(DrawingFile, ASaveRemovesTheTemporaryOfAKilledSave)
{
    Saved s = saveSample("killed.dwg");
    const std::string folder = fs::path(s.path).parent_path().string();
    // A process that is gone, and one that is alive (this one's parent).
    const pid_t gone = ::fork();
    // The child leaves through _exit, which skips exit handlers and stream flushing, so it does
    // not run the cleanup of the test program a second time.
    if (gone == 0)
        ::_exit(0);
    ASSERT_GT(gone, 0);
    ::waitpid(gone, nullptr, 0);
    // The process id in the name tells whether the writer still runs. It is free only after the
    // waitpid above, since a child that has exited but was not waited for still exists to the
    // system. With 4242 as the id the file is .killed.dwg.tmp-4242-1.
    const std::string stale = folder + "/.killed.dwg.tmp-" + std::to_string(gone) + "-1";
    const std::string live = folder + "/.killed.dwg.tmp-" + std::to_string(::getppid()) + "-1";
    // The writer is the dead process here as well, so only the drawing's name in front keeps this
    // file from being removed.
    const std::string other = folder + "/.other.dwg.tmp-" + std::to_string(gone) + "-1";
    for (const std::string& p : {stale, live, other})
        std::ofstream(p) << "half a drawing";
    TsDbDatabase db(false);
    ASSERT_EQ(db.readDwgFile(s.path.c_str()), Tsrn::eOk);
    ASSERT_EQ(db.save(), Tsrn::eOk) << db.lastErrorMessage();
    EXPECT_FALSE(fs::exists(stale));
    EXPECT_TRUE(fs::exists(live));  // its writer may still be at work
    EXPECT_TRUE(fs::exists(other)); // another drawing's
    std::size_t temporaries = 0;
    // rfind with position 0 matches only at the start of the name, and each match adds one. The
    // single one expected is the live process's file, so the save has left no temporary of its
    // own.
    for (const auto& e : fs::directory_iterator(folder))
        temporaries += e.path().filename().string().rfind(".killed.dwg.tmp-", 0) == 0;
    EXPECT_EQ(temporaries, 1u);
}

TEST(DrawingFile, AFailedSaveReportsAndLeavesThePreviousFileIntact)
{
    Saved s = saveSample("failing.dwg");
    auto before = fs::file_size(s.path);
    {
        TsDbDatabase db(false);
        ASSERT_EQ(db.readDwgFile(s.path.c_str()), Tsrn::eOk);
        // 2000 names of 200 characters come to some 400,000 bytes, far more than the few pages the
        // limit below allows.
        for (int i = 0; i < 2000; ++i) {
            auto* r = new TestRecord;
            r->name = std::string(200, 'x');
            addNamed(&db, ("bulk" + std::to_string(i)).c_str(), r);
        }
        tsdbSetSavePageLimit(4); // the disk is full
        Tsrn::ErrorStatus es = db.save();
        // The limit is not tied to a database, so it is put back before anything is checked; later
        // saves in the same program would run into it otherwise.
        tsdbSetSavePageLimit(0);
        EXPECT_EQ(es, Tsrn::eFileWriteErr);
        EXPECT_FALSE(db.lastErrorMessage().empty());

        // A folder that does not exist is a different failure from a full disk: it has its own
        // status, and the message has to name the path.
        EXPECT_EQ(db.saveAs("/nonexistent-folder/for/sure/x.dwg"), Tsrn::eFileAccessErr);
        EXPECT_NE(db.lastErrorMessage().find("nonexistent-folder"), std::string::npos);
    }
    // Both failed saves are over. The old size is the first sign that the file was not touched;
    // reading it again below is the second.
    EXPECT_EQ(fs::file_size(s.path), before);
    for (const auto& entry : fs::directory_iterator(fs::path(s.path).parent_path()))
        EXPECT_EQ(entry.path().filename().string().find(".save-"), std::string::npos) << entry.path();
    TsDbDatabase db(false);
    ASSERT_EQ(db.readDwgFile(s.path.c_str()), Tsrn::eOk);
    EXPECT_FALSE(idOf(db, s.recHandle).isNull());
}

TEST(DrawingFile, ReadingNeedsAnEmptyDatabase)
{
    Saved s = saveSample("empty-needed.dwg");
    TsDbDatabase db;
    // The file itself is sound, so the refusal can come only from the default content the database
    // already has.
    EXPECT_EQ(db.readDwgFile(s.path.c_str()), Tsrn::eInvalidInput);
}

TEST(DrawingFile, DxfOutWritesEveryObject)
{
    TsDbDatabase db;
    addMarker(&db, 1);
    std::string path = tempPath("out.dxf");
    ASSERT_EQ(db.dxfOut(path.c_str()), Tsrn::eOk);
    std::ifstream in(path);
    std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_NE(text.find("SECTION"), std::string::npos);
    // In DXF a group is a code on one line and its value on the next. Searching for both lines
    // together finds the section name as the value of a group 2 and not as a word in some other
    // text.
    for (const char* section : {"HEADER", "TABLES", "BLOCKS", "ENTITIES", "OBJECTS"})
        EXPECT_NE(text.find(std::string("  2\n") + section + "\n"), std::string::npos) << section;
    EXPECT_NE(text.find("BLOCK_RECORD"), std::string::npos);
    EXPECT_NE(text.find("*Model_Space"), std::string::npos);
    EXPECT_NE(text.find("TESTMARKER"), std::string::npos);
    // Every object once: the marker's handle appears as its own group 5 once.
    std::string handle = "  5\n" + db.objectIds().back().handle().toString() + "\n";
    EXPECT_EQ(text.find(handle), text.rfind(handle));
    EXPECT_EQ(text.substr(text.size() - 4), "EOF\n");
}

TEST(DrawingFile, RandomDamageToObjectRowsNeverBreaksOpening)
{
    Saved s = saveSample("fuzz-source.dwg");
    // The handles are read from the table itself, so every stored row can be picked for damage,
    // tables and dictionaries included, not just the sample's custom objects.
    std::vector<std::int64_t> handles;
    {
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(s.path.c_str(), &db), SQLITE_OK);
        sqlite3_stmt* st = nullptr;
        sqlite3_prepare_v2(db, "SELECT handle FROM objects", -1, &st, nullptr);
        while (sqlite3_step(st) == SQLITE_ROW)
            handles.push_back(sqlite3_column_int64(st, 0));
        sqlite3_finalize(st);
        sqlite3_close(db);
    }
    // A fixed seed gives the same damage in the same order on every run, so a failing round can be
    // repeated.
    unsigned seed = 12345;
    // A linear congruential generator: the unsigned product wraps by definition, the comma stores
    // the new state first, and bits 16 to 30 are returned, a number from 0 to 32767.
    auto next = [&seed]() { return seed = seed * 1103515245u + 12345u, (seed >> 16) & 0x7fff; };
    std::string path = tempPath("fuzz.dwg");
    for (int round = 0; round < 150; ++round) {
        // Every round starts from the sound file, so damage does not add up and one round's
        // failure has one cause.
        fs::copy_file(s.path, path, fs::copy_options::overwrite_existing);
        std::int64_t h = handles[next() % handles.size()];
        sqlite3* db = nullptr;
        ASSERT_EQ(sqlite3_open(path.c_str(), &db), SQLITE_OK);
        sqlite3_stmt* st = nullptr;
        // Rounds 0, 3, 6 and so on replace the whole row, 50 of the 150. The other 100 keep most
        // of the row as it was, which lets the reader get further before it meets the damage.
        if (round % 3 == 0) {
            // Replace the record by random bytes.
            std::vector<std::uint8_t> junk(next() % 64);
            for (auto& b : junk)
                b = std::uint8_t(next());
            sqlite3_prepare_v2(db, "UPDATE objects SET data = ?1 WHERE handle = ?2", -1, &st, nullptr);
            if (junk.empty())
                junk.push_back(0); // an empty blob binds as NULL
            sqlite3_bind_blob(st, 1, junk.data(), int(junk.size()), SQLITE_TRANSIENT);
        } else {
            // Flip bytes of the record in place.
            sqlite3_prepare_v2(db, "SELECT data FROM objects WHERE handle = ?1", -1, &st, nullptr);
            sqlite3_bind_int64(st, 1, h);
            std::vector<std::uint8_t> data;
            if (sqlite3_step(st) == SQLITE_ROW) {
                auto* p = static_cast<const std::uint8_t*>(sqlite3_column_blob(st, 0));
                data.assign(p, p + sqlite3_column_bytes(st, 0));
            }
            // The same variable is used for the UPDATE next, so the SELECT is finalized before its
            // pointer is overwritten.
            sqlite3_finalize(st);
            // Flips up to three single bits. Two flips may hit the same bit and cancel out, so a
            // row may end up with less damage or none.
            for (int k = 0; k < 3 && !data.empty(); ++k)
                data[next() % data.size()] ^= std::uint8_t(1u << (next() % 8));
            sqlite3_prepare_v2(db, "UPDATE objects SET data = ?1 WHERE handle = ?2", -1, &st, nullptr);
            if (data.empty())
                data.push_back(0);
            sqlite3_bind_blob(st, 1, data.data(), int(data.size()), SQLITE_TRANSIENT);
        }
        // Both branches leave an UPDATE with its data bound as ?1; the handle is bound here for
        // the two of them.
        sqlite3_bind_int64(st, 2, h);
        ASSERT_EQ(sqlite3_step(st), SQLITE_DONE);
        sqlite3_finalize(st);
        sqlite3_close(db);

        TsDbDatabase drawing(false);
        // Either outcome is allowed, since the damage is random. A failed read must give a message
        // and leave no objects, while a read that succeeds must leave a drawing that can be used.
        if (drawing.readDwgFile(path.c_str()) != Tsrn::eOk) {
            EXPECT_FALSE(drawing.lastErrorMessage().empty());
            EXPECT_EQ(drawing.numObjects(true), 0u);
            continue;
        }
        // What opened can be used: walked, copied, saved.
        for (const TsDbObjectId& id : drawing.objectIds()) {
            TsDbObject* o = nullptr;
            // A single object may refuse to open, and the copy below may fail, without failing the
            // test. Saving has no such allowance.
            if (tsdbOpenObject(o, id, TsDb::kForRead) == Tsrn::eOk)
                o->close();
        }
        TsDbDatabase* copy = nullptr;
        if (drawing.wblock(copy) == Tsrn::eOk)
            delete copy;
        EXPECT_EQ(drawing.saveAs(tempPath("fuzz-resaved.dwg").c_str()), Tsrn::eOk);
    }
}

#if defined(__GLIBC__) && !defined(__SANITIZE_ADDRESS__)
#include <sys/resource.h>
#include <tsdb/entities/TsDbLine.h>

namespace {
// ru_minflt counts the page faults served without reading from disk. It is a running total for the
// process, so only the difference between two calls says something.
long minorFaults()
{
    rusage use{};
    getrusage(RUSAGE_SELF, &use);
    return use.ru_minflt;
}
} // namespace

// The pages of a closed drawing stay with the process: opening a large drawing again
// reuses them instead of having the system hand them over (and clear them) anew.
TEST(DrawingFile, OpeningADrawingAgainReusesTheMemoryOfTheLastOpen)
{
    const std::string path = fwtest::tempPath("lines.dwg");
    {
        TsDbDatabase db;
        // Nothing is undone here, and 50,000 appended lines would otherwise be recorded for undo
        // as well.
        db.setUndoRecording(false);
        TsDbBlockTableRecord* ms = nullptr;
        ASSERT_EQ(tsdbOpenObject(ms, db.modelSpaceId(), TsDb::kForWrite), Tsrn::eOk);
        for (int i = 0; i < 50000; ++i) {
            auto* line = new TsDbLine(TsGePoint3d(i, 0, 0), TsGePoint3d(i, 1, 0));
            ASSERT_EQ(ms->appendTsDbEntity(line), Tsrn::eOk);
            line->close();
        }
        ms->close();
        ASSERT_EQ(db.saveAs(path.c_str()), Tsrn::eOk);
    }
    long faults[2] = {};
    for (long& f : faults) {
        const long start = minorFaults();
        // The database lives inside the loop body, so it is destroyed after its faults are
        // counted. The second pass then starts with the memory the first one has given back.
        TsDbDatabase back(false);
        ASSERT_EQ(back.readDwgFile(path.c_str()), Tsrn::eOk);
        f = minorFaults() - start;
    }
    // Some 20 MB of objects, stubs and rows: thousands of pages the first time.
    EXPECT_GT(faults[0], 2000);
    // The check above guards this one: half of a tiny count would prove nothing. With 5000 faults
    // at the first open, the second has to stay below 2500.
    EXPECT_LT(faults[1], faults[0] / 2) << "first open " << faults[0] << " page faults, second " << faults[1];
}
#endif

// Skipping handles leaves the next object the handle it would get after as many
// objects made and erased, in the drawing's sequence and in the session's, and the
// drawing saves the seed past them. A skip the handles left cannot hold takes none.
TEST(DrawingFile, SkippedHandlesAreTakenAsMadeAndErasedObjectsWouldTakeThem)
{
    // Erasing does not return a handle to the sequence, so this uses up count handles one by one.
    // It is the slow way that tsdbSkipHandles is measured against.
    const auto madeAndErased = [](TsDbDatabase& db, int count) {
        for (int i = 0; i < count; ++i) {
            TsDbObjectId id;
            auto* rec = new TestRecord;
            ASSERT_EQ(db.addTsDbObject(id, rec), Tsrn::eOk);
            rec->erase();
            rec->close();
        }
    };
    // Reads the next handle by taking it, so every call moves the sequence on by one. Where two
    // drawings are compared, both must be asked equally often.
    const auto nextHandle = [](TsDbDatabase& db) {
        TsDbObjectId id;
        auto* rec = new TestRecord;
        EXPECT_EQ(db.addTsDbObject(id, rec), Tsrn::eOk);
        rec->close();
        return id.handle().value();
    };
    for (const int count : {0, 1, 7}) {
        SCOPED_TRACE(count);
        // Two new databases start from the same seed, so their handles can be compared directly.
        TsDbDatabase made, skipped;
        madeAndErased(made, count);
        ASSERT_EQ(tsdbSkipHandles(&skipped, static_cast<std::uint64_t>(count)), Tsrn::eOk);
        EXPECT_EQ(skipped.handseed().value(), made.handseed().value());
        {
            // While these two objects live, new handles come from the session sequence, which
            // counts down from INT64_MAX. After seven taken handles the next is INT64_MAX - 7.
            // When the scope ends, the drawing's own sequence goes on where it stood.
            TsDbSessionHandles sm(&made), ss(&skipped);
            madeAndErased(made, count);
            ASSERT_EQ(tsdbSkipHandles(&skipped, static_cast<std::uint64_t>(count)), Tsrn::eOk);
            EXPECT_EQ(nextHandle(skipped), nextHandle(made));
        }
        // The session part must not have moved the drawing's sequence, so both databases still
        // agree after it.
        EXPECT_EQ(nextHandle(skipped), nextHandle(made));
    }
    // Saved and read back, the seed stays past the skipped handles.
    const std::string path = tempPath("skipped.dwg");
    std::uint64_t seed = 0;
    {
        TsDbDatabase db;
        addNamed(&db, "kept", new TestRecord);
        // The seed ends up 1000 past what the objects need. A seed that is higher than necessary
        // is valid, and reading it back must neither lower it nor report it.
        ASSERT_EQ(tsdbSkipHandles(&db, 1000), Tsrn::eOk);
        seed = db.handseed().value();
        ASSERT_EQ(db.saveAs(path.c_str()), Tsrn::eOk) << db.lastErrorMessage();
    }
    TsDbDatabase back(false);
    ASSERT_EQ(back.readDwgFile(path.c_str()), Tsrn::eOk) << back.lastErrorMessage();
    EXPECT_TRUE(back.loadProblems().empty());
    EXPECT_EQ(back.handseed().value(), seed);
    EXPECT_EQ(nextHandle(back), seed);
    // Up to the last handle a file stores, not one past it.
    TsDbDatabase full;
    // Counts the handles from the seed up to and including INT64_MAX. The sum is made in unsigned
    // 64 bit, where adding 1 to INT64_MAX does not overflow. A seed of 100 leaves INT64_MAX - 99.
    const std::uint64_t left = std::uint64_t(INT64_MAX) + 1 - full.handseed().value();
    EXPECT_EQ(tsdbSkipHandles(&full, left + 1), Tsrn::eHandleExists);
    // Seed plus count would wrap around to a small number here, so a plain comparison of the sum
    // would let the skip through.
    EXPECT_EQ(tsdbSkipHandles(&full, UINT64_MAX), Tsrn::eHandleExists);
    // Succeeds only if the two refused skips took nothing. One handle is then left, INT64_MAX, and
    // the next object gets it.
    ASSERT_EQ(tsdbSkipHandles(&full, left - 1), Tsrn::eOk);
    EXPECT_EQ(nextHandle(full), std::uint64_t(INT64_MAX));
    EXPECT_EQ(tsdbSkipHandles(&full, 1), Tsrn::eHandleExists);
    // The session's handles, counted down, never reach the drawing's.
    TsDbDatabase shown;
    TsDbSessionHandles session(&shown);
    // Session handles may go down to one above the seed. With a seed of 100 these are 101 to
    // INT64_MAX, which makes INT64_MAX - 100 of them.
    const std::uint64_t between = std::uint64_t(INT64_MAX) - shown.handseed().value();
    EXPECT_EQ(tsdbSkipHandles(&shown, between + 1), Tsrn::eHandleExists);
    ASSERT_EQ(tsdbSkipHandles(&shown, between), Tsrn::eOk);
    TsDbObjectId id;
    auto* rec = new TestRecord;
    // Every session handle is used up. The record is refused instead of getting a handle of the
    // drawing, and the test still owns it.
    EXPECT_EQ(shown.addTsDbObject(id, rec), Tsrn::eHandleExists);
    delete rec;
}

// Objects made under session handles are found by their handles (skipped ones
// leave gaps that stay empty), listed in handle order beside the drawing's own,
// and one unmarked is saved with its handle. The database gone, their ids stay
// valid and answer no database.
TEST(DrawingFile, SessionObjectsAreFoundListedAndSavedByTheirHandles)
{
    const std::uint64_t top = std::uint64_t(INT64_MAX);
    const std::string path = tempPath("session.dwg");
    std::vector<TsDbObjectId> shown;
    TsDbObjectId kept;
    {
        TsDbDatabase db;
        const TsDbObjectId own = addNamed(&db, "own", new TestRecord);
        {
            TsDbSessionHandles session(&db);
            // Traced: the first object gets top; two are skipped, so the next gets top - 3, then
            // top - 4; five are skipped, then top - 10 and top - 11. The skipped handles are the
            // gaps looked up further down.
            for (const std::uint64_t skip : {0, 2, 0, 5, 0}) {
                ASSERT_EQ(tsdbSkipHandles(&db, skip), Tsrn::eOk);
                TsDbObjectId id;
                auto* rec = new TestRecord;
                ASSERT_EQ(db.addTsDbObject(id, rec), Tsrn::eOk);
                rec->close();
                shown.push_back(id);
            }
            kept = addNamed(&db, "kept", new TestRecord);
        }
        // Takes the unfiled mark off this one object, so it is saved although its handle came from
        // the session sequence. The five in shown keep the mark.
        ASSERT_EQ(tsdbSetUnfiled(kept, false), Tsrn::eOk);
        const std::vector<std::uint64_t> handles = {top, top - 3, top - 4, top - 10, top - 11};
        for (std::size_t i = 0; i < shown.size(); ++i) {
            EXPECT_EQ(shown[i].handle().value(), handles[i]);
            TsDbObjectId found;
            EXPECT_EQ(db.getTsDbObjectId(found, false, TsDbHandle(handles[i])), Tsrn::eOk);
            EXPECT_EQ(found, shown[i]);
        }
        // These handles were skipped, some at the edge and some inside a gap. A lookup that may
        // not create has to report them as unknown and not return a neighbour.
        for (const std::uint64_t gap : {top - 1, top - 2, top - 5, top - 9}) {
            TsDbObjectId found;
            EXPECT_EQ(db.getTsDbObjectId(found, false, TsDbHandle(gap)), Tsrn::eKeyNotFound) << gap;
        }
        // A drawing's reference into a gap gets a handle of its own there.
        TsDbObjectId ref;
        // The true argument allows an entry to be created, as a reference to an object not yet
        // present needs. It must be a new id, not one of the session objects around it.
        ASSERT_EQ(db.getTsDbObjectId(ref, true, TsDbHandle(top - 2)), Tsrn::eOk);
        EXPECT_EQ(ref.handle().value(), top - 2);
        EXPECT_EQ(std::find(shown.begin(), shown.end(), ref), shown.end());

        const std::vector<TsDbObjectId> listed = db.objectIds(false);
        // The session objects were made from the top handle downwards, so a list in order of
        // creation would fail here.
        EXPECT_TRUE(std::is_sorted(listed.begin(), listed.end(), [](const TsDbObjectId& a, const TsDbObjectId& b) {
            return a.handle().value() < b.handle().value();
        }));
        for (const TsDbObjectId& id : shown)
            EXPECT_NE(std::find(listed.begin(), listed.end(), id), listed.end()) << id.handle().value();
        EXPECT_EQ(db.numObjects(false), listed.size());
        EXPECT_NE(std::find(listed.begin(), listed.end(), own), listed.end());
        ASSERT_EQ(db.saveAs(path.c_str()), Tsrn::eOk) << db.lastErrorMessage();
    }
    // The ids outlive their database: they can still be asked, and answer with no database and as
    // erased.
    for (const TsDbObjectId& id : shown) {
        EXPECT_EQ(id.database(), nullptr);
        EXPECT_TRUE(id.isErased());
    }
    TsDbDatabase back(false);
    ASSERT_EQ(back.readDwgFile(path.c_str()), Tsrn::eOk) << back.lastErrorMessage();
    TsDbObjectId found;
    // kept still knows its handle although its database is gone. The object must come back under
    // that handle even though it lies near the top of the range.
    EXPECT_EQ(back.getTsDbObjectId(found, false, TsDbHandle(kept.handle().value())), Tsrn::eOk);
    EXPECT_FALSE(found.isErased());
    EXPECT_EQ(back.getTsDbObjectId(found, false, TsDbHandle(top)), Tsrn::eKeyNotFound) << "a session object saved";
}
