/*
 * Follows database objects through opening, changing, erasing, undo, notification and exchange of
 * ids, and then through the tables, block records and dictionaries that hold them. A typical test
 * makes a fresh database, adds a record and works through its id: open in a mode, act, close, and
 * open again to see what lasted. The closes are part of what is tested, because an object still
 * open refuses conflicting opens and some notifications wait for the close. Settings that outlive
 * a test, such as the abort handler and the working database, are saved first and put back
 * afterwards.
 */
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>
#include <tsdb/TdsName.h>
#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbDictionary.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/TsDbIdMapping.h>
#include <tsdb/TsDbKernelHooks.h>
#include <tsdb/TsDbObjectReactor.h>
#include <tsdb/TsDbSymbolTable.h>
#include "TestClasses.h"

namespace {

// Holds the last text handed to recordAbort. The handler is given nothing but the text, so it
// leaves it here for the test, which clears it beforehand.
std::string g_abortText;
void recordAbort(const char* text) { g_abortText = text; }

// Writes down events as words in order of arrival, so that a test can compare a whole sequence and
// not just totals.
struct Recorder : TsDbObjectReactor {
    std::vector<std::string> events;
    void erased(const TsDbObject*, bool erasing) override { events.push_back(erasing ? "erased" : "unerased"); }
    void openedForModify(const TsDbObject*) override { events.push_back("openedForModify"); }
    void modified(const TsDbObject*) override { events.push_back("modified"); }
    void copied(const TsDbObject*, const TsDbObject* copy) override
    {
        // Asks the copy for its state at this very moment, which tells whether the notice came
        // during the copy's final close or earlier.
        events.push_back(copy->isReallyClosing() ? "copied while closing" : "copied");
    }
    void objectClosed(const TsDbObject*) override { events.push_back("closed"); }
};

// A persistent reactor: a database object that hears about another.
class Watcher : public TsDbObject {
    TSRX_DECLARE_MEMBERS(Watcher);
    // The counts live in the database object itself, so a test reads them by opening the watcher
    // through its id.
    int modifiedCount = 0;
    int erasedCount = 0;
    void modified(const TsDbObject*) override { ++modifiedCount; }
    // The flag is ignored, so an erase followed by an unerase counts as two.
    void erased(const TsDbObject*, bool) override { ++erasedCount; }
};

} // namespace

TSRX_DXF_DEFINE_MEMBERS(Watcher, TsDbObject, TsDb::kDHL_CURRENT, 0, 0, "TESTWATCHER", "TsDbTests");

TEST(ObjectLifeCycle, OpenModesAndTheirStatuses)
{
    TsDbDatabase db;
    TsDbObjectId id = addNamed(&db, "r", new TestRecord);
    ASSERT_FALSE(id.isNull());

    TsDbObject *a = nullptr, *b = nullptr;
    ASSERT_EQ(tsdbOpenObject(a, id, TsDb::kForRead), Tsrn::eOk);
    EXPECT_EQ(tsdbOpenObject(b, id, TsDb::kForRead), Tsrn::eOk); // readers share
    // Ends one of two read opens. The other one still stands, which is why the write open below is
    // refused.
    b->close();
    EXPECT_EQ(tsdbOpenObject(b, id, TsDb::kForWrite), Tsrn::eWasOpenForRead);
    // A refused open leaves the pointer null, not at the object b had before.
    EXPECT_EQ(b, nullptr);
    EXPECT_TRUE(a->isReadEnabled());
    EXPECT_FALSE(a->isWriteEnabled());
    // Works because a is the one reader left; the object goes from read to write without being
    // closed in between.
    EXPECT_EQ(a->upgradeOpen(), Tsrn::eOk);
    EXPECT_TRUE(a->isWriteEnabled());
    EXPECT_EQ(tsdbOpenObject(b, id, TsDb::kForRead), Tsrn::eWasOpenForWrite);
    EXPECT_EQ(tsdbOpenObject(b, id, TsDb::kForWrite), Tsrn::eWasOpenForWrite);
    // Opening for notification is allowed beside a writer, while opening for read or write is not.
    EXPECT_EQ(tsdbOpenObject(b, id, TsDb::kForNotify), Tsrn::eOk);
    EXPECT_TRUE(b->isNotifyEnabled());
    b->close();
    EXPECT_EQ(a->close(), Tsrn::eOk);
    EXPECT_EQ(a->close(), Tsrn::eWasNotOpen);
    // Closing b twice left a still open, so neither of those counts. The close of a does, and the
    // other one comes from adding the record.
    EXPECT_EQ(static_cast<TestRecord*>(a)->reallyClosingSeen, 2); // only the closes that end every open

    TsDbObject* none = nullptr;
    EXPECT_EQ(tsdbOpenObject(none, TsDbObjectId(), TsDb::kForRead), Tsrn::eNullObjectId);
    TestRecord* rec = nullptr;
    EXPECT_EQ(tsdbOpenObject(rec, id, TsDb::kForRead), Tsrn::eOk);
    rec->close();
    TsDbDictionary* notADict = nullptr;
    EXPECT_EQ(tsdbOpenObject(notADict, id, TsDb::kForRead), Tsrn::eNotThatKindOfClass);
    EXPECT_EQ(notADict, nullptr);
    // The failed typed open closed the object again.
    EXPECT_EQ(tsdbOpenObject(rec, id, TsDb::kForWrite), Tsrn::eOk);
    rec->close();
}

TEST(ObjectLifeCycle, EraseUneraseAndTheirStatuses)
{
    TsDbDatabase db;
    TsDbObjectId id = addNamed(&db, "r", new TestRecord);
    TestRecord* rec = nullptr;
    ASSERT_EQ(tsdbOpenObject(rec, id, TsDb::kForRead), Tsrn::eOk);
    // A read open is not enough to erase, and the refusal leaves the object as it was.
    EXPECT_EQ(rec->erase(), Tsrn::eNotOpenForWrite);
    rec->close();

    ASSERT_EQ(tsdbOpenObject(rec, id, TsDb::kForWrite), Tsrn::eOk);
    EXPECT_EQ(rec->erase(false), Tsrn::eWasNotErased);
    EXPECT_EQ(rec->erase(), Tsrn::eOk);
    EXPECT_TRUE(rec->isErased());
    EXPECT_EQ(rec->erase(), Tsrn::eWasErased);
    rec->close();
    EXPECT_TRUE(id.isErased());

    TsDbObject* o = nullptr;
    EXPECT_EQ(tsdbOpenObject(o, id, TsDb::kForRead), Tsrn::eWasErased);
    // The last argument admits erased objects; without it the same open answers eWasErased, as the
    // line before shows.
    ASSERT_EQ(tsdbOpenObject(rec, id, TsDb::kForWrite, true), Tsrn::eOk);
    EXPECT_EQ(rec->erase(false), Tsrn::eOk);
    // One erase and one unerase got through. The refused calls, for a read open, an object not
    // erased and one already erased, were turned away before subErase, so they add nothing.
    EXPECT_EQ(rec->subEraseCalls, 2);
    rec->close();
    EXPECT_FALSE(id.isErased());

    // subErase may refuse; the object then stays.
    ASSERT_EQ(tsdbOpenObject(rec, id, TsDb::kForWrite), Tsrn::eOk);
    rec->vetoErase = true;
    EXPECT_EQ(rec->erase(), Tsrn::eVetoed);
    EXPECT_FALSE(rec->isErased());
    rec->close();
}

TEST(ObjectLifeCycle, WriteOutsideAWriteOpenIsReportedAndUndoRecordedBeforeTheChange)
{
    TsDbDatabase db;
    TsDbObjectId id = addNamed(&db, "r", new TestRecord);
    // With the recording handler installed the report becomes a text to look at, and the test
    // carries on after the bad call.
    TsRxAbortHandler previous = tsrxSetAbortHandler(&recordAbort);
    g_abortText.clear();
    TestRecord* rec = nullptr;
    ASSERT_EQ(tsdbOpenObject(rec, id, TsDb::kForRead), Tsrn::eOk);
    rec->assertWriteEnabled();
    EXPECT_NE(g_abortText.find("not open for write"), std::string::npos);
    rec->close();
    tsrxSetAbortHandler(previous);

    // Drops what adding the record left behind, so that the undo below has the edit as its step.
    db.clearUndo();
    ASSERT_EQ(tsdbOpenObject(rec, id, TsDb::kForWrite), Tsrn::eOk);
    EXPECT_FALSE(rec->isReallyClosing());
    rec->setValue(5);
    // A second change within the same open. One undo has to lead back to 0 and not to 5, so the
    // state that counts is the one from before the first change.
    rec->setValue(6);
    rec->close();
    ASSERT_EQ(db.undo(), Tsrn::eOk);
    ASSERT_EQ(tsdbOpenObject(rec, id, TsDb::kForRead), Tsrn::eOk);
    EXPECT_EQ(rec->value, 0);
    rec->close();
}

TEST(ObjectLifeCycle, TransientAndPersistentReactorsHearTheirEvents)
{
    TsDbDatabase db;
    TsDbObjectId id = addNamed(&db, "r", new TestRecord);
    TsDbObjectId wid = addNamed(&db, "w", new Watcher);
    // Declared after db and therefore destroyed before it, so it has to be taken off the object
    // before the test ends.
    Recorder rec;
    TestRecord* obj = nullptr;
    ASSERT_EQ(tsdbOpenObject(obj, id, TsDb::kForWrite), Tsrn::eOk);
    obj->addReactor(&rec);
    obj->addPersistentReactor(wid);
    obj->close();
    // Forgets the events of the open in which the reactor was attached, so the comparison below
    // starts from nothing.
    rec.events.clear();

    ASSERT_EQ(tsdbOpenObject(obj, id, TsDb::kForWrite), Tsrn::eOk);
    obj->setValue(1);
    obj->setValue(2);
    obj->close();
    // Two changes in one open give a single openedForModify, at the first change, and a single
    // modified, which comes before closed.
    EXPECT_EQ(rec.events, (std::vector<std::string>{"openedForModify", "modified", "closed"}));

    rec.events.clear();
    ASSERT_EQ(tsdbOpenObject(obj, id, TsDb::kForWrite), Tsrn::eOk);
    obj->erase();
    obj->close();
    EXPECT_EQ(rec.events.front(), "openedForModify");
    EXPECT_NE(std::find(rec.events.begin(), rec.events.end(), "erased"), rec.events.end());

    // A clone's source hears of the copy when the copy closes.
    ASSERT_EQ(tsdbOpenObject(obj, id, TsDb::kForWrite, true), Tsrn::eOk);
    obj->erase(false);
    obj->close();
    rec.events.clear();
    TsDbIdMapping map;
    ASSERT_EQ(db.deepCloneObjects({id}, db.namedObjectsDictionaryId(), map), Tsrn::eOk);
    // The clone makes no call on rec itself; the notice reaches it as a reactor of the source.
    // Exactly one is expected, and it must arrive while the copy is closing for good.
    EXPECT_EQ(std::count(rec.events.begin(), rec.events.end(), "copied while closing"), 1);

    Watcher* w = nullptr;
    ASSERT_EQ(tsdbOpenObject(w, wid, TsDb::kForRead), Tsrn::eOk);
    EXPECT_GE(w->modifiedCount, 3); // the close after adding it, the edit, the erase and unerase
    EXPECT_EQ(w->erasedCount, 2); // erased and unerased
    w->close();

    ASSERT_EQ(tsdbOpenObject(obj, id, TsDb::kForWrite, true), Tsrn::eOk);
    // Needed before rec goes out of scope, since the object holds its address and db lives longer.
    obj->removeReactor(&rec);
    EXPECT_EQ(obj->removePersistentReactor(wid), Tsrn::eOk);
    // The first removal took the entry away, so a second finds nothing and says so.
    EXPECT_EQ(obj->removePersistentReactor(wid), Tsrn::eKeyNotFound);
    obj->close();
}

TEST(ObjectLifeCycle, ExtendedDataNeedsRegisteredApplications)
{
    TsDbDatabase db;
    TsDbObjectId id = addNamed(&db, "r", new TestRecord);
    TestRecord* obj = nullptr;
    ASSERT_EQ(tsdbOpenObject(obj, id, TsDb::kForWrite), Tsrn::eOk);
    ResBufList xd;
    xd.append(-3, std::monostate());
    xd.append(1001, std::string("FW_SKETCHDIM"));
    xd.append(1070, std::int64_t(7));
    xd.append(1000, std::string("text"));
    // The application is not registered yet. The same list is accepted further down, once
    // registerApp has run.
    EXPECT_EQ(obj->setXData(xd), Tsrn::eKeyNotFound);
    EXPECT_TRUE(db.registerApp("FW_SKETCHDIM"));
    // False here means that the name is already there, not that registering failed.
    EXPECT_FALSE(db.registerApp("FW_SKETCHDIM"));
    EXPECT_EQ(obj->setXData(xd), Tsrn::eOk);
    ResBufList bad;
    bad.append(1070, std::int64_t(1)); // data before any application
    // A refused list changes nothing: the data set just before is still there with its 7 when read
    // back below.
    EXPECT_EQ(obj->setXData(bad), Tsrn::eInvalidInput);

    // The name is matched without regard to case but comes back as it was stored. The three items
    // are the name, the integer and the text; the leading -3 is not among them.
    ResBufList got = obj->xData("fw_sketchdim");
    ASSERT_EQ(got.size(), 3u);
    EXPECT_EQ(got.items()[0].asString(), "FW_SKETCHDIM");
    EXPECT_EQ(got.items()[1].asInt(), 7);
    EXPECT_TRUE(obj->xData("OTHER").isEmpty());

    // An application given alone is removed.
    ResBufList removal;
    removal.append(1001, std::string("FW_SKETCHDIM"));
    EXPECT_EQ(obj->setXData(removal), Tsrn::eOk);
    EXPECT_TRUE(obj->xData().isEmpty());
    obj->close();
}

TEST(ObjectLifeCycle, ExtensionDictionaryIsOwnedAndErasedWithItsObject)
{
    TsDbDatabase db;
    TsDbObjectId id = addNamed(&db, "r", new TestRecord);
    TestRecord* obj = nullptr;
    ASSERT_EQ(tsdbOpenObject(obj, id, TsDb::kForWrite), Tsrn::eOk);
    EXPECT_EQ(obj->createExtensionDictionary(), Tsrn::eOk);
    // An object has at most one extension dictionary, and asking again leaves the first in place.
    EXPECT_EQ(obj->createExtensionDictionary(), Tsrn::eAlreadyInDb);
    TsDbObjectId xd = obj->extensionDictionary();
    obj->close();

    TsDbDictionary* dict = nullptr;
    ASSERT_EQ(tsdbOpenObject(dict, xd, TsDb::kForWrite), Tsrn::eOk);
    // The owner is the record itself, which is what lets its erasure reach the dictionary.
    EXPECT_EQ(dict->ownerId(), id);
    TsDbObjectId entry;
    auto* data = new TestRecord;
    EXPECT_EQ(dict->setAt("DATA", data, entry), Tsrn::eOk);
    // The entry and its dictionary are closed before the record is erased, so the erase finds
    // nothing below it still open.
    data->close();
    dict->close();
    ASSERT_EQ(tsdbOpenObject(obj, id, TsDb::kForWrite), Tsrn::eOk);
    EXPECT_EQ(obj->releaseExtensionDictionary(), Tsrn::eVetoed); // in use
    obj->erase();
    obj->close();
    // The erase travels two levels down: from the record to its dictionary and from there to the
    // entry inside.
    EXPECT_TRUE(xd.isErased());
    EXPECT_TRUE(entry.isErased());
}

TEST(ObjectLifeCycle, SwapIdWithExchangesIdentities)
{
    TsDbDatabase db;
    db.registerApp("APP");
    auto* a = new TestRecord;
    a->value = 1;
    auto* b = new TestRecord;
    b->value = 2;
    TsDbObjectId ida = addNamed(&db, "a", a);
    TsDbObjectId idb = addNamed(&db, "b", b);
    TsDbHandle ha = ida.handle();
    db.clearUndo();
    // Puts the extended data and the swap into one step, so a single undo takes back both. The
    // step has to be ended before undo is called.
    db.beginUndoStep();

    TestRecord* pa = nullptr;
    ASSERT_EQ(tsdbOpenObject(pa, ida, TsDb::kForWrite), Tsrn::eOk);
    ResBufList xd;
    xd.append(1001, std::string("APP"));
    xd.append(1070, std::int64_t(9));
    pa->setXData(xd);
    EXPECT_EQ(pa->swapIdWith(ida), Tsrn::eSelfReference);
    // The C++ objects stay where they are and trade ids: pa, with value 1, now answers to idb, and
    // the object with value 2 is found under ida. The handle belongs to the id, so ida keeps ha.
    EXPECT_EQ(pa->swapIdWith(idb, true, false), Tsrn::eOk);
    EXPECT_EQ(pa->objectId(), idb);
    pa->close();

    TestRecord* atA = nullptr;
    ASSERT_EQ(tsdbOpenObject(atA, ida, TsDb::kForRead), Tsrn::eOk);
    EXPECT_EQ(atA->value, 2);
    EXPECT_EQ(atA->getDbHandle(), ha);
    EXPECT_FALSE(atA->xData("APP").isEmpty()); // the extended data stayed with the id
    atA->close();

    // Undo brings both objects back under their own ids.
    db.endUndoStep();
    ASSERT_EQ(db.undo(), Tsrn::eOk);
    ASSERT_EQ(tsdbOpenObject(atA, ida, TsDb::kForRead), Tsrn::eOk);
    EXPECT_EQ(atA->value, 1);
    // The extended data was set inside the step, so it is gone again along with the swap.
    EXPECT_TRUE(atA->xData("APP").isEmpty());
    atA->close();
}

TEST(ObjectLifeCycle, TdsNamesConvertBothWays)
{
    TsDbDatabase db;
    TsDbObjectId id = addNamed(&db, "r", new TestRecord);
    TdsName name = {0, 0};
    EXPECT_EQ(tsdbGetTdsName(name, TsDbObjectId()), Tsrn::eNullObjectId);
    // A failed conversion leaves a null name, which can be tested with tdsNameNull.
    EXPECT_TRUE(tdsNameNull(name));
    ASSERT_EQ(tsdbGetTdsName(name, id), Tsrn::eOk);
    EXPECT_FALSE(tdsNameNull(name));
    TsDbObjectId back;
    ASSERT_EQ(tsdbGetObjectId(back, name), Tsrn::eOk);
    EXPECT_EQ(back, id);
    TdsName empty = {0, 0};
    EXPECT_EQ(tsdbGetObjectId(back, empty), Tsrn::eNullObjectId);
}

TEST(Containers, SymbolTablesAndBlockRecords)
{
    TsDbDatabase db;
    EXPECT_FALSE(db.modelSpaceId().isNull());
    EXPECT_EQ(db.blockId("*MODEL_SPACE"), db.modelSpaceId()); // names ignore case
    EXPECT_EQ(db.blockId(TSDB_PAPER_SPACE), db.paperSpaceId());
    EXPECT_EQ(db.clayer(), db.layerId("0"));
    EXPECT_FALSE(db.linetypeId("ByLayer").isNull());
    EXPECT_FALSE(db.textStyleId("Standard").isNull());
    EXPECT_FALSE(db.dimStyleId("Standard").isNull());

    TsDbLayerTable* layers = nullptr;
    ASSERT_EQ(db.getLayerTable(layers, TsDb::kForWrite), Tsrn::eOk);
    auto* dup = new TsDbLayerTableRecord;
    // The name is taken by the layer a new database comes with, so the add is refused. A refused
    // record still belongs to the caller, hence the delete.
    dup->setName("0");
    EXPECT_EQ(layers->add(dup), Tsrn::eDuplicateRecordName);
    delete dup;
    auto* bad = new TsDbLayerTableRecord;
    // The name is checked when it is set, before the record gets near a table.
    EXPECT_EQ(bad->setName("a<b"), Tsrn::eInvalidSymbolTableName);
    delete bad;
    auto* walls = new TsDbLayerTableRecord;
    walls->setName("Walls");
    walls->setColorIndex(3);
    TsDbObjectId wallsId;
    EXPECT_EQ(layers->add(wallsId, walls), Tsrn::eOk);
    // Adding leaves the record open, so it needs its own close apart from that of the table.
    walls->close();
    layers->close();
    EXPECT_EQ(db.layerId("walls"), wallsId);

    TsDbBlockTable* blocks = nullptr;
    ASSERT_EQ(db.getBlockTable(blocks, TsDb::kForWrite), Tsrn::eOk);
    // A record added without a name is given one by the table, with a number that goes up: *U1 for
    // the first and *U2 for the second.
    for (const char* expected : {"*U1", "*U2"}) {
        auto* anon = new TsDbBlockTableRecord;
        ASSERT_EQ(blocks->add(anon), Tsrn::eOk);
        EXPECT_STREQ(anon->getName(), expected);
        EXPECT_TRUE(anon->isAnonymous());
        anon->close();
    }
    blocks->close();

    TsDbObjectId m1 = addMarker(&db, 1);
    TsDbObjectId m2 = addMarker(&db, 2);
    TsDbBlockTableRecord* ms = nullptr;
    ASSERT_EQ(tsdbOpenObject(ms, db.modelSpaceId(), TsDb::kForWrite), Tsrn::eOk);
    // The ids come in the order in which the markers were added.
    EXPECT_EQ(ms->entityIds(), (std::vector<TsDbObjectId>{m1, m2}));
    auto* notEntity = new TestRecord;
    TsDbObjectId nid;
    EXPECT_EQ(ms->appendEntityObject(nid, notEntity), Tsrn::eNotThatKindOfClass);
    // The block record did not take the object, so the caller still has to delete it.
    delete notEntity;
    EXPECT_EQ(ms->addBlockReferenceId(m1), Tsrn::eOk);
    std::vector<TsDbObjectId> refs;
    ms->getBlockReferenceIds(refs);
    EXPECT_EQ(refs.size(), 1u);
    EXPECT_EQ(ms->erase(), Tsrn::eVetoed); // a layout stays
    // newIterator hands over ownership, so the pointer is held in a unique_ptr.
    std::unique_ptr<TsDbBlockTableRecordIterator> it(ms->newIterator());
    int count = 0;
    for (; !it->done(); it->step()) {
        TestMarker* m = nullptr;
        ASSERT_EQ(it->getEntity(m, TsDb::kForRead), Tsrn::eOk);
        // Compares the tag with the running number and so checks the order too: tag 1 must come
        // first and tag 2 second.
        EXPECT_EQ(m->tag, ++count);
        m->close();
    }
    EXPECT_EQ(count, 2);
    ms->close();
}

TEST(ObjectLifeCycle, EntityNamesWalkTheDrawing)
{
    TsDbDatabase db;
    TsDbDatabase* previous = tsdbWorkingDatabase();
    // tsdbEntNext and tsdbEntDel are given no database, so the working one has to be this db while
    // they run.
    tsdbSetWorkingDatabase(&db);
    TsDbObjectId a = addMarker(&db, 1);
    TsDbObjectId b = addMarker(&db, 2);
    // Goes into paper space, so that the walk has to cross from one space into the other.
    TsDbObjectId c = addMarker(&db, 3, db.paperSpaceId());
    TdsName first, next, none = {0, 0};
    // A null name asks for the first entity; a name found earlier asks for the one after it.
    ASSERT_EQ(tsdbEntNext(none, first), TsRt::kNormal);
    TsDbObjectId id;
    tsdbGetObjectId(id, first);
    EXPECT_EQ(id, a);
    ASSERT_EQ(tsdbEntNext(first, next), TsRt::kNormal);
    tsdbGetObjectId(id, next);
    EXPECT_EQ(id, b);
    // The same variable serves as input and output, so the call must have used the old name before
    // it writes the new one.
    ASSERT_EQ(tsdbEntNext(next, next), TsRt::kNormal);
    tsdbGetObjectId(id, next);
    EXPECT_EQ(id, c);
    EXPECT_EQ(tsdbEntNext(next, next), -5001);
    // At the end of the drawing the result is nulled, so the name of the last entity is not left
    // in it.
    EXPECT_TRUE(tdsNameNull(next));
    ASSERT_EQ(tsdbEntDel(first), TsRt::kNormal);
    EXPECT_TRUE(a.isErased());
    // tsdbEntDel works as a switch: called on an erased entity, it brings the entity back.
    ASSERT_EQ(tsdbEntDel(first), TsRt::kNormal);
    EXPECT_FALSE(a.isErased());
    tsdbSetWorkingDatabase(previous);
}

TEST(ObjectLifeCycle, KernelCallsFailWithoutAKernel)
{
    TsDbDwgFiler filer(TsDb::kFileFiler);
    ENTITY* entity = nullptr;
    // The refusals are expected when no hook is installed. In a program that has set one, these
    // checks do not apply and are passed over.
    if (tsdbKernelHooks().saveEntity == nullptr) {
        EXPECT_EQ(tsdbAcisSaveEntityToDwgFiler(&filer, nullptr), Tsrn::eNotImplemented);
        EXPECT_EQ(tsdbAcisRestoreEntityFromDwgFiler(&filer, entity), Tsrn::eNotImplemented);
        // The refused save wrote nothing, not even part of an entity.
        EXPECT_EQ(filer.size(), 0u);
    }
    // The setting is shared beyond this test, so its value is kept and put back below.
    bool saved = tsdbAcisGetDeleteBulletins();
    tsdbAcisSetDeleteBulletins(false);
    EXPECT_FALSE(tsdbAcisGetDeleteBulletins());
    tsdbAcisSetDeleteBulletins(saved);
    EXPECT_FALSE(tsdbModelerHasColor(nullptr));
}

TEST(ObjectLifeCycle, AnObjectDeletedBehindTheDatabaseLeavesAnErasedId)
{
    TsDbDatabase db;
    auto* rec = new TestRecord;
    TsDbObjectId id = addNamed(&db, "r", rec);
    delete rec; // a programming error the database survives
    // The id no longer leads to the freed object. It answers as erased and not valid, and opening
    // it gives a status in place of a pointer.
    EXPECT_TRUE(id.isErased());
    EXPECT_FALSE(id.isValid());
    TsDbObject* o = nullptr;
    EXPECT_EQ(tsdbOpenObject(o, id, TsDb::kForRead), Tsrn::eWasErased);
    // Saving runs over the ids of the database and has to get past the one that has no object
    // behind it.
    EXPECT_EQ(db.saveAs(tempPath("after-delete.dwg").c_str()), Tsrn::eOk);
}

TEST(Containers, XrefDependentNamesSwitchBetweenLongAndShort)
{
    TsDbDatabase host, xref;
    // No block has been assigned yet. The same call succeeds once setXrefBlockId has run.
    EXPECT_EQ(xref.restoreOriginalXrefSymbols(), Tsrn::eNotAnXref);
    TsDbBlockTable* blocks = nullptr;
    ASSERT_EQ(host.getBlockTable(blocks, TsDb::kForWrite), Tsrn::eOk);
    auto* xrefBlock = new TsDbBlockTableRecord;
    xrefBlock->setName("PLANT");
    xrefBlock->setIsFromExternalReference(true);
    // With the flag and the database both set, the block counts as resolved.
    xrefBlock->setXrefDatabase(&xref);
    TsDbObjectId xrefBlockId;
    ASSERT_EQ(blocks->add(xrefBlockId, xrefBlock), Tsrn::eOk);
    EXPECT_EQ(xrefBlock->xrefStatus(), TsDb::kXrfResolved);
    EXPECT_EQ(xrefBlock->xrefDatabase(), &xref);
    xrefBlock->close();
    blocks->close();
    // The link in the other direction: the block knows its drawing through setXrefDatabase, and
    // here the drawing learns which block of the host stands for it.
    xref.setXrefBlockId(xrefBlockId);

    TsDbLayerTable* layers = nullptr;
    ASSERT_EQ(xref.getLayerTable(layers, TsDb::kForWrite), Tsrn::eOk);
    auto* dependent = new TsDbLayerTableRecord;
    // The bar in the name is what marks the record as dependent; no other call sets that here.
    dependent->setName("PLANT|Walls");
    EXPECT_TRUE(dependent->isDependent());
    TsDbObjectId walls;
    layers->add(walls, dependent);
    dependent->close();
    layers->close();

    ASSERT_EQ(xref.restoreOriginalXrefSymbols(), Tsrn::eOk);
    // Only the name changes, from PLANT|Walls to Walls. The record keeps its id, so references to
    // it go on working, and the next call turns the name back.
    EXPECT_EQ(xref.layerId("Walls"), walls);
    EXPECT_FALSE(xref.layerId("0").isNull());
    ASSERT_EQ(xref.restoreForwardingXrefSymbols(), Tsrn::eOk);
    EXPECT_EQ(xref.layerId("PLANT|Walls"), walls);
    EXPECT_FALSE(xref.layerId("0").isNull()); // records of the drawing itself keep their names
    EXPECT_FALSE(xref.linetypeId("ByLayer").isNull());
}

TEST(Containers, ErasingADeepChainOfDictionariesErasesItAll)
{
    TsDbDatabase db;
    // Keeps the 20000 additions out of the undo recording.
    db.setUndoRecording(false);
    TsDbObjectId root = addNamed(&db, "root", new TsDbDictionary);
    std::vector<TsDbObjectId> chain{root};
    // Hangs a new dictionary under the last one in each round. The child must be closed before the
    // next round, which opens it for write as the parent.
    for (int i = 0; i < 20000; ++i) {
        TsDbDictionary* parent = nullptr;
        ASSERT_EQ(tsdbOpenObject(parent, chain.back(), TsDb::kForWrite), Tsrn::eOk);
        auto* child = new TsDbDictionary;
        TsDbObjectId id;
        ASSERT_EQ(parent->setAt("next", child, id), Tsrn::eOk);
        child->close();
        parent->close();
        chain.push_back(id);
    }
    TsDbObject* r = nullptr;
    ASSERT_EQ(tsdbOpenObject(r, root, TsDb::kForWrite), Tsrn::eOk);
    // One call has to erase 20001 dictionaries nested one inside the other. An erase that called
    // itself once per level would need that many frames on the stack at the same time.
    EXPECT_EQ(r->erase(), Tsrn::eOk);
    r->close();
    for (const TsDbObjectId& id : chain)
        ASSERT_TRUE(id.isErased());
}

// An id kept after its database is gone (a reference into an external
// reference that was unloaded) answers as an id without database or object.
TEST(ObjectLifeCycle, AnIdOutlivesItsDatabase)
{
    TsDbObjectId id;
    {
        auto db = std::make_unique<TsDbDatabase>();
        id = db->modelSpaceId();
        ASSERT_TRUE(id.isValid());
        ASSERT_EQ(id.database(), db.get());
    }
    // The id keeps its value, so a null check alone does not tell that the database is gone;
    // database() and isValid() do.
    EXPECT_FALSE(id.isNull());
    EXPECT_EQ(id.database(), nullptr);
    EXPECT_FALSE(id.isValid());
    EXPECT_TRUE(id.isErased());
    TsDbObject* obj = nullptr;
    // Just which failure is returned is left open here; what matters is that the open does not
    // succeed and obj stays null.
    EXPECT_NE(tsdbOpenObject(obj, id, TsDb::kForRead), Tsrn::eOk);
    EXPECT_EQ(obj, nullptr);
}
