// The application object of a drawing: made with the document, filed with the
// drawing, found through its record, repaired when incomplete.
#include "AnchorsTestSupport.h"

#include "app/TsFwAppl.h"
#include "app/TsFwDbInfo.h"
#include "app/TsFwDocInfo.h"
#include "app/TsFwNamedAppl.h"
#include "app/TsFwService.h"
#include "params/TsFwParamMgr.h"

#include <tsdb/ResBufList.h>
#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/entities/TsDbLine.h>
#include <tsme/MeUtil.h>
#include <tsme/TsImSysVarManager.h>
#include <tsme/TsMeDatabaseMgr.h>
#include <tsme/TsMeService.h>
#include <support/SqlEdit.h>

#include <algorithm>

namespace {

// The anchors of one drawing as they stood at one moment, for comparison before and after a save
// or a repair.
struct ApplSnapshot {
    TsDbObjectId record, appl, depMgr, paramMgr, sysVarMgr;
    // Handles stay meaningful after the drawing is closed; ids do not.
    TsDbHandle hRecord, hAppl, hDepMgr, hParamMgr, hSysVarMgr, hGlobalScope;
    TsFwApplVersionInfo stamps;
    TsFwVersion recordVersion;
};

// Follows the record to the application object and from there to its managers. If the record or
// the object cannot be opened, it returns early with the rest null, so callers check the ids
// before relying on them.
ApplSnapshot snapshot(TsDbDatabase* db)
{
    ApplSnapshot s;
    s.record = AnchorsFixture::namedObject(db, "FW_APPL");
    DbRef<TsFwNamedAppl> record(s.record, TsDb::kForRead);
    if (!record.isOpen())
        return s;
    s.recordVersion = record->version;
    s.appl = record->appl.id();
    // Each object is closed before the next one is opened.
    record.release();
    DbRef<TsFwAppl> appl(s.appl, TsDb::kForRead);
    if (!appl.isOpen())
        return s;
    s.depMgr = appl->depMgr().id();
    s.paramMgr = appl->paramMgr().id();
    s.sysVarMgr = appl->sysVarMgr().id();
    s.stamps = appl->version();
    // Taken while the drawing is open, since the ids cannot be turned into handles once it is
    // closed.
    s.hRecord = s.record.handle();
    s.hAppl = s.appl.handle();
    s.hDepMgr = s.depMgr.handle();
    s.hParamMgr = s.paramMgr.handle();
    s.hSysVarMgr = s.sysVarMgr.handle();
    appl.release();
    DbRef<TsFwParamMgr> mgr(s.paramMgr, TsDb::kForRead);
    if (mgr.isOpen())
        s.hGlobalScope = mgr->globalScope().id().handle();
    return s;
}

// A drawing outside any document with an application object and its record,
// the record claiming the given modeller version.
struct SideDrawing {
    TsDbDatabase db;
    TsDbObjectId appl, record;

    // Creates the application object with make(), then files the record by hand so that its
    // version can be chosen.
    explicit SideDrawing(const TsFwVersion& version)
    {
        TsMeDatabaseContext ctx(&db, TsDbObjectId());
        appl = TsFwAppl::make(&ctx).id();
        TsDbDictionary* nod = nullptr;
        db.getNamedObjectsDictionary(nod, TsDb::kForWrite);
        auto* r = new TsFwNamedAppl(DbRef<TsFwAppl>(appl));
        // Replaces the version given at construction: this is the one that getDatabaseVersion()
        // reports and that selects the layout when the object is read.
        r->version = version;
        nod->setAt("FW_APPL", r, record);
        r->close();
        nod->close();
    }
};

} // namespace

TEST_F(AnchorsFixture, NewDrawingGetsOneCompleteApplicationObjectWithFreshStamps)
{
    TsApDocument* doc = TsApDocManager::instance().newDocument();
    ASSERT_NE(doc, nullptr);
    const ApplSnapshot s = snapshot(doc->database());
    ASSERT_FALSE(s.record.isNull());
    ASSERT_FALSE(s.appl.isNull());
    EXPECT_FALSE(s.depMgr.isNull());
    EXPECT_FALSE(s.paramMgr.isNull());
    // The manager of the application object must be the very object filed under this key, not a
    // second one.
    EXPECT_EQ(s.sysVarMgr, namedObject(doc->database(), "FWSYSVARMGR"));
    EXPECT_EQ(s.stamps.createdBy, "7.0.42.2");
    EXPECT_EQ(s.stamps.savedBy, "7.0.42.2");
    EXPECT_EQ(s.stamps.createdAt, s.stamps.savedAt);
    EXPECT_NE(s.stamps.createdAt.find(" (UTC)"), std::string::npos) << s.stamps.createdAt;
    // The date and time take 24 characters and \" (UTC)\" takes 6.
    EXPECT_EQ(s.stamps.createdAt.size(), 24u + 6u);

    // Every way to the object agrees.
    EXPECT_EQ(TsFwService::appl(nullptr).id(), s.appl);
    // Besides the record, the object can be reached through the service, the database and the
    // document info. A difference between them would mean a second object.
    EXPECT_EQ(TsFwAppl::getAppl(doc->database()).id(), s.appl);
    EXPECT_EQ(TsFwAppl::getDepMgr(doc->database()).id(), s.depMgr);
    EXPECT_EQ(TsFwAppl::getParamMgr(doc->database()).id(), s.paramMgr);
    TsFwDocInfo* info = TsFwDocInfo::getDocInfo(TsMeService::currentDoc());
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->getHostAppl().id(), s.appl);
    EXPECT_TRUE(TsFwAppl::getDatabaseVersion(doc->database()) == TsFwAppl::getImageVersion());
    EXPECT_FALSE(doc->database()->regAppId("VMEK_NO_VIS").isNull());

    // The parameter manager owns a global scope.
    DbRef<TsFwParamMgr> params(s.paramMgr, TsDb::kForRead);
    ASSERT_TRUE(params.isOpen());
    EXPECT_FALSE(params->globalScope().isNull());
}

TEST_F(AnchorsFixture, SavedTwiceAndReopenedTheObjectKeepsItsCreationStampAndManagers)
{
    TsApDocument* doc = TsApDocManager::instance().newDocument();
    ASSERT_NE(doc, nullptr);
    // Taken before the saves, because they write a new save stamp.
    const ApplSnapshot made = snapshot(doc->database());
    ASSERT_EQ(doc->database()->saveAs(file("a.dwg").c_str()), Tsrn::eOk);
    // The second save starts from a database that has been saved once, and it must not touch the
    // creation stamp either.
    ASSERT_EQ(doc->database()->saveAs(file("b.dwg").c_str()), Tsrn::eOk);
    TsApDocManager::instance().closeAll();

    for (const char* name : {"a.dwg", "b.dwg"}) {
        SCOPED_TRACE(name);
        std::string error;
        TsApDocument* again = TsApDocManager::instance().openDocument(file(name), &error);
        ASSERT_NE(again, nullptr) << error;
        const ApplSnapshot read = snapshot(again->database());
        // The same objects (handles survive the file), the creation stamp kept,
        // the save stamp rewritten by the save in local time.
        EXPECT_EQ(read.hAppl, made.hAppl);
        EXPECT_EQ(read.hDepMgr, made.hDepMgr);
        EXPECT_EQ(read.hParamMgr, made.hParamMgr);
        EXPECT_EQ(read.hSysVarMgr, made.hSysVarMgr);
        EXPECT_EQ(read.stamps.createdAt, made.stamps.createdAt);
        EXPECT_EQ(read.stamps.createdBy, "7.0.42.2");
        // The two stamps differ in form, local time against a text with \"(UTC)\", so this check
        // does not depend on time passing between creation and save.
        EXPECT_NE(read.stamps.savedAt, made.stamps.savedAt);
        EXPECT_EQ(read.stamps.savedAt.find("(UTC)"), std::string::npos);
        EXPECT_EQ(read.stamps.savedBy, "7.0.42.2");
        EXPECT_TRUE(read.recordVersion == TsFwAppl::getImageVersion());
        // Opening a drawing that has a complete object makes no second one.
        EXPECT_EQ(TsFwAppl::getAppl(again->database()).id(), read.appl);
        TsApDocManager::instance().closeAll();
    }
}

namespace {

// The filed data of an object of a drawing file.
std::vector<std::uint8_t> rowData(const std::string& path, const TsDbHandle& handle)
{
    // The drawing file is read here as an SQLite database with one row for each handle. The result
    // stays empty when the file, the query or the row fails, and the size checks of the callers
    // catch that.
    std::vector<std::uint8_t> data;
    sqlite3* s = nullptr;
    sqlite3_stmt* st = nullptr;
    if (sqlite3_open(path.c_str(), &s) == SQLITE_OK &&
        sqlite3_prepare_v2(s, "SELECT data FROM objects WHERE handle = ?", -1, &st, nullptr) == SQLITE_OK) {
        sqlite3_bind_int64(st, 1, static_cast<sqlite3_int64>(handle.value()));
        if (sqlite3_step(st) == SQLITE_ROW) {
            const auto* p = static_cast<const std::uint8_t*>(sqlite3_column_blob(st, 0));
            // Copied at once, because SQLite's blob pointer is valid only until the statement is
            // stepped again or finalized.
            data.assign(p, p + sqlite3_column_bytes(st, 0));
        }
    }
    // Both calls accept null and run on failure too, since sqlite3_open() can leave a handle to
    // close even when it fails.
    sqlite3_finalize(st);
    sqlite3_close(s);
    return data;
}

void setRowData(const std::string& path, const TsDbHandle& handle, const std::vector<std::uint8_t>& data)
{
    std::string hex;
    // Two hex digits and the closing zero: the byte 10 becomes \"0A\". The digits go into an SQL
    // blob literal, X'...'.
    char byte[3];
    for (std::uint8_t b : data) {
        std::snprintf(byte, sizeof byte, "%02X", b);
        hex += byte;
    }
    fwtest::sql(path, "UPDATE objects SET data = X'" + hex + "' WHERE handle = " + std::to_string(handle.value()));
}

} // namespace

TEST_F(AnchorsFixture, OlderDrawingIsReadThroughTheLayoutsOfItsRecordedVersion)
{
    TsApDocument* doc = TsApDocManager::instance().newDocument();
    ASSERT_NE(doc, nullptr);
    const ApplSnapshot made = snapshot(doc->database());
    const std::string path = file("old.dwg");
    ASSERT_EQ(doc->database()->saveAs(path.c_str()), Tsrn::eOk);
    // The drawing is closed before its file is changed from outside, and the later open has to
    // read the changed rows.
    TsApDocManager::instance().closeAll();

    // Rewrite the drawing as release 3.0.0.1 wrote it: the record names that
    // release, and the parameter manager links no parameter file yet (its last
    // field, one reference of 9 bytes, is missing). The manager is filed
    // before the record, so the record's version must be known before it is.
    std::vector<std::uint8_t> record = rowData(path, made.hRecord);
    ASSERT_GE(record.size(), 5u);
    // The record ends with its version in five bytes: one each for 3, 0 and 0, then the build
    // number 1 in two bytes, low byte first.
    const std::uint8_t v3_0_0_1[] = {3, 0, 0, 1, 0};
    std::copy(std::begin(v3_0_0_1), std::end(v3_0_0_1), record.end() - 5);
    setRowData(path, made.hRecord, record);
    std::vector<std::uint8_t> params = rowData(path, made.hParamMgr);
    ASSERT_GE(params.size(), 9u);
    // Guards the premise of the test: the manager must come before the record in the file, or the
    // early lookup of the version would go untested.
    ASSERT_LT(made.hParamMgr.value(), made.hRecord.value());
    params.resize(params.size() - 9);
    setRowData(path, made.hParamMgr, params);
    // That release filed a scope's names and references as pairs after one
    // count: the empty global scope has no second count.
    std::vector<std::uint8_t> scope = rowData(path, made.hGlobalScope);
    ASSERT_GE(scope.size(), 8u);
    // The empty scope ends in two counts of four bytes, both 0. Cutting four bytes leaves the
    // single count of the older layout; if the scope were not empty, the cut would destroy data.
    ASSERT_TRUE(std::all_of(scope.end() - 8, scope.end(), [](std::uint8_t b) { return b == 0; }));
    scope.resize(scope.size() - 4);
    setRowData(path, made.hGlobalScope, scope);

    std::string error;
    TsApDocument* again = TsApDocManager::instance().openDocument(path, &error);
    ASSERT_NE(again, nullptr) << error;
    // The drawing may open even though an object in it was misread, so each load problem is turned
    // into a failure.
    for (const auto& p : again->database()->loadProblems())
        ADD_FAILURE() << p.message;
    const ApplSnapshot read = snapshot(again->database());
    EXPECT_EQ(read.hAppl, made.hAppl);
    EXPECT_EQ(read.hParamMgr, made.hParamMgr);
    EXPECT_EQ(read.stamps.createdAt, made.stamps.createdAt);
    // The answer is the version from the file, not that of the running module.
    EXPECT_TRUE(TsFwAppl::getDatabaseVersion(again->database()) == TsFwVersion(3, 0, 0, 1));
}

TEST_F(AnchorsFixture, IncompleteApplicationObjectIsErasedWithItsRecordAndReplacedOnOpen)
{
    TsApDocument* doc = TsApDocManager::instance().newDocument();
    const ApplSnapshot made = snapshot(doc->database());
    {
        // A drawing damaged so that the object lost its parameter manager.
        TsDbObject* pm = nullptr;
        ASSERT_EQ(tsdbOpenObject(pm, made.paramMgr, TsDb::kForWrite), Tsrn::eOk);
        // The manager is erased as well as unlinked, so the saved drawing has neither the
        // reference nor the object.
        pm->erase();
        pm->close();
        TsFwAppl* appl = nullptr;
        ASSERT_EQ(tsdbOpenObject(appl, made.appl, TsDb::kForWrite), Tsrn::eOk);
        TsDbDwgFiler out(TsDb::kUndoFiler);
        appl->dwgOutFields(&out);
        // Rewrite the record with a null parameter manager.
        TsDbDwgFiler in(TsDb::kUndoFiler);
        // Calls the base class's version explicitly, so that just the inherited fields are
        // written. The object's own fields follow by hand, in the order in which dwgInFields()
        // reads them: three managers, the active instance, four stamp texts.
        appl->TsMeObject::dwgOutFields(&in);
        in.writeSoftPointerId(made.depMgr);
        // The parameter manager's place. This null is what makes isComplete() answer false below.
        in.writeSoftPointerId(TsDbObjectId());
        in.writeSoftPointerId(made.sysVarMgr);
        TsFwPartInstance().dwgOutFields(&in);
        for (int i = 0; i < 4; ++i)
            MeUtil::writeTsMeString(&in, "stamp");
        // Writing leaves the position at the end, so reading has to start over from 0.
        in.seek(0);
        ASSERT_EQ(appl->dwgInFields(&in), Tsrn::eOk);
        EXPECT_FALSE(appl->isComplete());
        appl->close();
    }
    ASSERT_EQ(doc->database()->saveAs(file("broken.dwg").c_str()), Tsrn::eOk);
    TsApDocManager::instance().closeAll();

    std::string error;
    TsApDocument* again = TsApDocManager::instance().openDocument(file("broken.dwg"), &error);
    ASSERT_NE(again, nullptr) << error;
    const ApplSnapshot repaired = snapshot(again->database());
    ASSERT_FALSE(repaired.appl.isNull());
    // Ids mean nothing across a reopening, so the handles are compared: a different one proves a
    // new object instead of a mended one.
    EXPECT_NE(repaired.hAppl, made.hAppl);
    EXPECT_NE(repaired.hRecord, made.hRecord);
    EXPECT_FALSE(repaired.paramMgr.isNull());
    // The old object and its record are gone.
    for (const TsDbHandle& h : {made.hAppl, made.hRecord}) {
        TsDbObjectId old;
        // A handle that no longer resolves is as good as an erased object. The check matters only
        // when the database still finds something under it.
        if (again->database()->getTsDbObjectId(old, false, h) == Tsrn::eOk)
            EXPECT_TRUE(old.isErased());
    }
}

TEST_F(AnchorsFixture, LookupErasesAnIncompleteObjectAndItsRecord)
{
    TsApDocument* doc = TsApDocManager::instance().newDocument();
    // A database of its own, apart from the document, so nothing but the objects added below is in
    // play.
    TsDbDatabase db;
    const TsDbObjectId sysVars = namedObject(doc->database(), "FWSYSVARMGR");
    (void)sysVars;
    // An application object without managers, recorded under "FW_APPL".
    auto* appl = new TsFwAppl;
    TsDbObjectId applId;
    ASSERT_EQ(db.addTsDbObject(applId, appl), Tsrn::eOk);
    appl->close();
    TsDbDictionary* nod = nullptr;
    db.getNamedObjectsDictionary(nod, TsDb::kForWrite);
    // The record is sound and names an existing object. The fault lies in that object alone, which
    // has no managers.
    auto* record = new TsFwNamedAppl(DbRef<TsFwAppl>(applId));
    TsDbObjectId recordId;
    nod->setAt("FW_APPL", record, recordId);
    record->close();
    nod->close();

    // The lookup does more than answer null: it erases both the object and its record, as the next
    // two checks show.
    EXPECT_TRUE(TsFwAppl::getAppl(&db).isNull());
    EXPECT_TRUE(applId.isErased());
    EXPECT_TRUE(recordId.isErased());
    // The database info must let go of the record as well, or it would keep a reference to an
    // erased object.
    EXPECT_TRUE(TsFwDbInfo::getDbInfo(&db)->getNamedAppl().isNull());
}

TEST_F(AnchorsFixture, RecordWithoutApplicationObjectStaysAndAnswersNull)
{
    TsDbDatabase db;
    TsDbDictionary* nod = nullptr;
    db.getNamedObjectsDictionary(nod, TsDb::kForWrite);
    // Unlike the record of the test before, this one names no application object, and here the
    // lookup leaves the record in place.
    auto* record = new TsFwNamedAppl;
    TsDbObjectId recordId;
    nod->setAt("FW_APPL", record, recordId);
    record->close();
    nod->close();
    // Asked twice, because the first lookup must neither erase the record nor change the next
    // answer.
    for (int i = 0; i < 2; ++i) {
        EXPECT_TRUE(TsFwAppl::getAppl(&db).isNull());
        EXPECT_FALSE(recordId.isErased());
    }
}

TEST_F(AnchorsFixture, DatabaseVersionComesFromTheRecord)
{
    struct Case {
        const char* name;
        TsFwVersion stored, reported;
    } cases[] = {
        {"current", TsFwVersion(7, 0, 0, 5), TsFwVersion(7, 0, 0, 5)},
        {"older", TsFwVersion(2, 0, 0, 10), TsFwVersion(2, 0, 0, 10)},
        {"no major number", TsFwVersion(0, 3, 1, 12), TsFwVersion(1, 0, 0, 12)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SideDrawing d(c.stored);
        EXPECT_TRUE(TsFwAppl::getDatabaseVersion(&d.db) == c.reported);
    }
    TsDbDatabase plain;
    // A database without a record answers with the running module's version.
    EXPECT_TRUE(TsFwAppl::getDatabaseVersion(&plain) == TsFwAppl::getImageVersion());
}

TEST_F(AnchorsFixture, OlderLayoutsOfTheApplicationObjectAreRead)
{
    TsApDocument* doc = TsApDocManager::instance().newDocument();
    ASSERT_NE(doc, nullptr);
    // One valid id fills the reference fields. The test checks where values end up, not what they
    // lead to.
    const TsDbObjectId someId = doc->database()->modelSpaceId();
    struct Case {
        const char* name;
        TsFwVersion version;
        // These flags say which fields the layout of a version has, and the loop below writes the
        // data to match.
        bool bareActivePart, instanceTransform, partTree;
    } cases[] = {
        {"1.1: the active part alone", TsFwVersion(1, 1, 0, 0), true, false, false},
        {"1.2.0.14: an active instance without transform", TsFwVersion(1, 2, 0, 14), false, false, false},
        {"1.2.0.17: an active instance", TsFwVersion(1, 2, 0, 17), false, true, false},
        {"2.0.0.10: and a part tree", TsFwVersion(2, 0, 0, 10), false, true, true},
        {"2.0.0.23: no part tree", TsFwVersion(2, 0, 0, 23), false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SideDrawing d(c.version);
        TsFwAppl* appl = nullptr;
        ASSERT_EQ(tsdbOpenObject(appl, d.appl, TsDb::kForWrite), Tsrn::eOk);
        // A file filer, because its data is read by the version in the drawing's record. The undo
        // filer used elsewhere here has one layout whatever that version is.
        TsDbDwgFiler f(TsDb::kFileFiler);
        appl->TsMeObject::dwgOutFields(&f);
        // The three manager references, which come first in each of these layouts.
        for (int i = 0; i < 3; ++i)
            f.writeSoftPointerId(someId);
        if (c.bareActivePart) {
            f.writeSoftPointerId(someId);
        } else {
            f.writeSoftPointerId(someId); // the part
            // The instance's path: a count of 1, then one id.
            f.writeInt32(1);
            f.writeSoftPointerId(someId);
            // Sixteen numbers, row by row. The indexes 0, 5, 10 and 15 divide by 5 and get 1.0,
            // which makes a 4 by 4 identity matrix.
            if (c.instanceTransform)
                for (int i = 0; i < 16; ++i)
                    f.writeDouble(i % 5 == 0 ? 1.0 : 0.0);
        }
        if (c.partTree)
            f.writeSoftPointerId(someId);
        for (const char* s : {"c-at", "c-by", "s-at", "s-by"})
            MeUtil::writeTsMeString(&f, s);
        f.seek(0);
        TsFwDocInfo::getDocInfo(TsMeService::currentDoc())->staticData().setRPartTree(TsDbObjectId());
        ASSERT_EQ(appl->dwgInFields(&f), Tsrn::eOk);
        // The reader must use up the data exactly. A field too many or too few would leave a rest
        // or shift the texts after it.
        EXPECT_TRUE(f.atEnd());
        EXPECT_EQ(appl->version().savedBy, "s-by");
        if (c.bareActivePart) {
            EXPECT_EQ(appl->activePart().id(), someId);
            // A part stored alone becomes an instance whose path has that single id and whose
            // transform is the identity.
            EXPECT_EQ(appl->activePartInst().idArray(), std::vector<TsDbObjectId>{someId});
            EXPECT_TRUE(appl->activePartInst().cachedTransform() == TsGeMatrix3d::kIdentity);
        }
        EXPECT_EQ(TsFwDocInfo::getDocInfo(TsMeService::currentDoc())->staticData().rPartTree(),
                  c.partTree ? someId : TsDbObjectId());
        appl->close();
    }
}

TEST_F(AnchorsFixture, OnlyAFileSaveRewritesTheSaveStamps)
{
    SideDrawing d(TsFwAppl::getImageVersion());
    TsFwAppl* appl = nullptr;
    ASSERT_EQ(tsdbOpenObject(appl, d.appl, TsDb::kForRead), Tsrn::eOk);
    const TsFwApplVersionInfo before = appl->version();
    struct Case {
        TsDb::FilerType type;
        // The file filer comes first on purpose of the second row: the undo data written after it
        // still has the old stamp, so the new one goes into the filed data and not into the
        // object.
        bool rewritten;
    } cases[] = {{TsDb::kFileFiler, true}, {TsDb::kUndoFiler, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        TsDbDwgFiler f(c.type);
        appl->dwgOutFields(&f);
        f.seek(0);
        TsFwAppl copy;
        // Read the record into an object of its own through the undo layout.
        TsDbDwgFiler back(TsDb::kUndoFiler);
        // The same bytes, moved to an undo filer, because the copy belongs to no database whose
        // record could name a layout.
        back.setBuffer(f.buffer());
        ASSERT_EQ(copy.dwgInFields(&back), Tsrn::eOk);
        EXPECT_EQ(copy.version().createdAt, before.createdAt);
        EXPECT_EQ(copy.version().savedAt != before.savedAt, c.rewritten);
    }
    appl->close();
}

TEST_F(AnchorsFixture, NamedRecordIsKeptByPurgeAndRefusedInProxyState)
{
    SideDrawing d(TsFwAppl::getImageVersion());
    std::vector<TsDbObjectId> ids = {d.record};
    ASSERT_EQ(d.db.purge(ids), Tsrn::eOk);
    // purge() takes out of the list the ids that must stay, so an empty list means that the record
    // is kept.
    EXPECT_TRUE(ids.empty());

    TsFwNamedAppl* record = nullptr;
    ASSERT_EQ(tsdbOpenObject(record, d.record, TsDb::kForWrite), Tsrn::eOk);
    TsDbDwgFiler f(TsDb::kFileFiler);
    record->dwgOutFields(&f);
    f.seek(0);
    TsMeDatabaseMgr::setProxyState(&d.db, true);
    EXPECT_EQ(record->dwgInFields(&f), Tsrn::eMakeMeProxy);
    // The refusal must come before a byte is read, so that the data is still whole for whoever
    // reads it next.
    EXPECT_EQ(f.tell(), 0);
    // Switched back before the record is closed, so the refusal does not reach later reads of this
    // database.
    TsMeDatabaseMgr::setProxyState(&d.db, false);
    record->close();
}

TEST_F(AnchorsFixture, RecordsOfOldReleasesMarkTheDrawingAsLegacy)
{
    for (const auto& [version, legacy] : {std::pair{TsFwVersion(4, 0, 0, 19), true},
                                          std::pair{TsFwVersion(4, 0, 0, 20), false}}) {
        // A new drawing for each pair, so that a mark set by the first cannot show up in the
        // second.
        SideDrawing d(TsFwAppl::getImageVersion());
        TsFwNamedAppl* record = nullptr;
        ASSERT_EQ(tsdbOpenObject(record, d.record, TsDb::kForWrite), Tsrn::eOk);
        TsDbDwgFiler f(TsDb::kFileFiler);
        // Base fields, reference and version are written by hand, because the record's own
        // dwgOutFields() files the running module's version and could not produce an old one.
        record->TsDbObject::dwgOutFields(&f);
        f.writeSoftPointerId(d.appl);
        MeUtil::writeVersion(&f, version.version());
        f.seek(0);
        ASSERT_EQ(record->dwgInFields(&f), Tsrn::eOk);
        EXPECT_EQ(TsMeDatabaseMgr::hasLegacyData(&d.db), legacy);
        // The record always files the running module's version.
        TsDbDwgFiler out(TsDb::kFileFiler);
        record->dwgOutFields(&out);
        out.seek(0);
        ASSERT_EQ(record->dwgInFields(&out), Tsrn::eOk);
        EXPECT_TRUE(record->version == TsFwAppl::getImageVersion());
        record->close();
    }
}

TEST(NotAllowedText, EachModelStateNamesItsRemedy)
{
    // States 1 and 21 share one text. States 15, 19 and 99 get the general sentence, which also
    // serves numbers without a text of their own.
    struct Case {
        int state;
        const char* starts;
    } cases[] = {
        {0, "\nCommand not allowed in stable state."},
        {1, "\nModel requires updating - use KVUPDATE to update"},
        {21, "\nModel requires updating - use KVUPDATE to update"},
        {5, "\nModel requires synchronizing"},
        {7, "\nFeatures are suppressed"},
        {8, "\nActive part required"},
        {9, "\nModel mode required"},
        {11, "\nModel requires updating - use KVEDITFEAT"},
        {13, "\nModel requires updating - use KVUPDATE (Full)"},
        {16, "\nSketch requires solving"},
        {17, "\nExternal part cannot be active"},
        {15, "\nCommand not allowed in current Kelvora state."},
        {19, "\nCommand not allowed in current Kelvora state."},
        {99, "\nCommand not allowed in current Kelvora state."},
    };
    for (const Case& c : cases) {
        std::string text;
        TsFwAppl::getNotAllowedInCurrentStateString("ANY", text, c.state);
        // Searching backwards from position 0 can match only at the very start, so this tests the
        // beginning and leaves the rest of the message free.
        EXPECT_EQ(text.rfind(c.starts, 0), 0u) << c.state << ": " << text;
    }
}

TEST(CopyObjectData, ExtendedDataIsGivenAndDictionaryEntriesMoved)
{
    TsDbDatabase db;
    // Registered before the extended data below uses the name.
    db.registerApp("VMEK_NO_VIS");
    // Returns the line still open for writing, so the caller has to close it.
    auto makeLine = [&]() {
        TsDbBlockTableRecord* ms = nullptr;
        tsdbOpenObject(ms, db.modelSpaceId(), TsDb::kForWrite);
        auto* line = new TsDbLine(TsGePoint3d(0, 0, 0), TsGePoint3d(1, 0, 0));
        TsDbObjectId id;
        ms->appendTsDbEntity(id, line);
        ms->close();
        return line;
    };
    TsDbLine* source = makeLine();
    ResBufList xd;
    // Group 1001 names the application that owns the data after it, and 1070 holds a 16-bit
    // integer.
    xd.append(1001, std::string("VMEK_NO_VIS"));
    xd.append(1070, std::int64_t(7));
    ASSERT_EQ(source->setXData(xd), Tsrn::eOk);
    ASSERT_EQ(source->createExtensionDictionary(), Tsrn::eOk);
    {
        TsDbDictionary* xdict = nullptr;
        ASSERT_EQ(tsdbOpenObject(xdict, source->extensionDictionary(), TsDb::kForWrite), Tsrn::eOk);
        for (const char* key : {"ONE", "TWO"}) {
            auto* entry = new TsDbDictionary;
            TsDbObjectId id;
            // The dictionary takes the new entry and gives it an id; the entry is then closed, not
            // deleted.
            xdict->setAt(key, entry, id);
            entry->close();
        }
        xdict->close();
    }
    TsDbLine* dest = makeLine();
    const TsDbObjectId destId = dest->objectId();
    // copyObjectData() gets the target as an id and the source as an open object, so the target is
    // closed first.
    dest->close();

    EXPECT_EQ(TsFwAppl::copyObjectData(source, destId), 0);
    // Read while the source is open, because the pointer must not be used after close().
    const TsDbObjectId sourceXdict = source->extensionDictionary();
    source->close();

    DbRef<TsDbLine> d(destId, TsDb::kForRead);
    ASSERT_TRUE(d.isOpen());
    EXPECT_FALSE(d->xData("VMEK_NO_VIS").isEmpty());
    DbRef<TsDbDictionary> to(d->extensionDictionary(), TsDb::kForRead);
    ASSERT_TRUE(to.isOpen());
    EXPECT_TRUE(to->has("ONE") && to->has("TWO"));
    DbRef<TsDbDictionary> from(sourceXdict, TsDb::kForRead);
    ASSERT_TRUE(from.isOpen());
    // The entries are moved, not copied: the source keeps its extension dictionary, but it is
    // empty.
    EXPECT_EQ(from->numEntries(), 0u);
}
