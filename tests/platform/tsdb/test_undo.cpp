/*
 * Checks that undo, redo and an aborted transaction bring a database back to exactly the state it
 * had. Snapshots map each object's handle to its field bytes, so two moments can be compared
 * directly. The list in edits() is walked by both the state test and the change-stamp test, each
 * applying an edit to a fresh Fixture between beginUndoStep and endUndoStep, so an edit added
 * there is covered by both. Further tests measure the size of the undo data and try marks,
 * recording switched off and nested transactions.
 */
#include <functional>
#include <gtest/gtest.h>
#include <map>
#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbChangeStamp.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbDictionary.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/TsDbIdMapping.h>
#include "TestClasses.h"

namespace {

// The live contents of a database: every object that is not erased, with its fields.
using State = std::map<std::uint64_t, std::vector<std::uint8_t>>;

// Each object is written through a copy filer into memory and its buffer is stored under its
// handle. An object that does not open is left out, so erasing one shows as a missing key and any
// changed field as different bytes.
State stateOf(TsDbDatabase& db)
{
    State s;
    for (const TsDbObjectId& id : db.objectIds()) {
        TsDbObject* o = nullptr;
        if (tsdbOpenObject(o, id, TsDb::kForRead) != Tsrn::eOk)
            continue;
        TsDbDwgFiler f(TsDb::kCopyFiler, &db);
        o->dwgOutFields(&f);
        s[id.handle().value()] = f.buffer();
        o->close();
    }
    return s;
}

// Opens an object for write, runs fn on it and closes it, so each call is one complete open. T
// cannot be deduced from a lambda, which is why callers name it. If the open fails, fn is not run
// and only this helper returns.
template <class T>
void withWrite(const TsDbObjectId& id, const std::function<void(T*)>& fn, bool openErased = false)
{
    T* obj = nullptr;
    ASSERT_EQ(tsdbOpenObject(obj, id, TsDb::kForWrite, openErased), Tsrn::eOk);
    fn(obj);
    obj->close();
}

struct Fixture {
    TsDbDatabase db;
    TsDbObjectId rec, other, marker;
    Fixture()
    {
        // The extended data edit names this application in its 1001 group, so it is registered
        // before any edit runs.
        db.registerApp("APP");
        auto* r = new TestRecord;
        r->value = 1;
        r->name = "first";
        rec = addNamed(&db, "rec", r);
        other = addNamed(&db, "other", new TestRecord);
        marker = addMarker(&db, 1);
        // Building the fixture must not be undoable: tests expect a single undo to end at this
        // state and the next one to answer eNothingToUndo.
        db.clearUndo();
    }
};

struct Edit {
    const char* name;
    std::function<void(Fixture&)> apply;
};

// The list is built on the first call and then shared, so an edit may hold no state of its own and
// works only on the Fixture it is given. An edit must change the live state, or the state test
// stops at its comparison of before and after.
const std::vector<Edit>& edits()
{
    static const std::vector<Edit> list = {
        {"change fields", [](Fixture& f) { withWrite<TestRecord>(f.rec, [](TestRecord* r) { r->setValue(42); r->setName("changed"); }); }},
        {"two opens in one step", [](Fixture& f) {
             // Both writes belong to one step, so one undo has to give the fixture's value 1 and
             // not the 2 in between.
             withWrite<TestRecord>(f.rec, [](TestRecord* r) { r->setValue(2); });
             withWrite<TestRecord>(f.rec, [](TestRecord* r) { r->setValue(3); });
         }},
        {"create object", [](Fixture& f) { addNamed(&f.db, "new", new TestRecord); }},
        {"erase object", [](Fixture& f) { withWrite<TestRecord>(f.rec, [](TestRecord* r) { r->erase(); }); }},
        {"erase and change another", [](Fixture& f) {
             // Two objects change in one step, and one undo must restore both.
             withWrite<TestRecord>(f.other, [](TestRecord* r) { r->erase(); });
             withWrite<TestRecord>(f.rec, [](TestRecord* r) { r->setValue(-1); });
         }},
        {"extended data", [](Fixture& f) {
             withWrite<TestRecord>(f.rec, [](TestRecord* r) {
                 ResBufList xd;
                 xd.append(1001, std::string("APP"));
                 xd.append(1000, std::string("x"));
                 r->setXData(xd);
             });
         }},
        {"extension dictionary", [](Fixture& f) { withWrite<TestRecord>(f.rec, [](TestRecord* r) { r->createExtensionDictionary(); }); }},
        {"append entity", [](Fixture& f) { addMarker(&f.db, 7); }},
        {"erase entity", [](Fixture& f) { withWrite<TestMarker>(f.marker, [](TestMarker* m) { m->erase(); }); }},
        {"swap ids", [](Fixture& f) { withWrite<TestRecord>(f.rec, [&](TestRecord* r) { r->swapIdWith(f.other); }); }},
        {"deep clone", [](Fixture& f) {
             TsDbIdMapping map;
             f.db.deepCloneObjects({f.rec, f.marker}, f.db.modelSpaceId(), map);
         }},
        {"remove dictionary entry", [](Fixture& f) {
             TsDbDictionary* nod = nullptr;
             ASSERT_EQ(f.db.getNamedObjectsDictionary(nod, TsDb::kForWrite), Tsrn::eOk);
             EXPECT_EQ(nod->remove("rec"), Tsrn::eOk);
             nod->close();
         }},
        {"take entity out of its block", [&](Fixture& f) {
             withWrite<TsDbBlockTableRecord>(f.db.modelSpaceId(), [&](TsDbBlockTableRecord* ms) {
                 // This changes the block's list alone; the edit makes no call on the marker
                 // itself.
                 EXPECT_EQ(ms->removeEntityId(f.marker), Tsrn::eOk);
             });
         }},
        // A list change and a change of the whole container in one step, in both orders.
        {"append entity then move block origin", [](Fixture& f) {
             // The list grows first and then the block record is changed as a whole; undo must
             // take both back, whichever came first. The next edit does it the other way round,
             // with two appends.
             addMarker(&f.db, 8);
             withWrite<TsDbBlockTableRecord>(f.db.modelSpaceId(), [](TsDbBlockTableRecord* ms) {
                 ms->setOrigin(TsGePoint3d(1, 2, 3));
             });
         }},
        {"move block origin then append entities", [](Fixture& f) {
             withWrite<TsDbBlockTableRecord>(f.db.modelSpaceId(), [](TsDbBlockTableRecord* ms) {
                 ms->setOrigin(TsGePoint3d(1, 2, 3));
             });
             addMarker(&f.db, 8);
             addMarker(&f.db, 9);
         }},
        {"new layer", [](Fixture& f) {
             TsDbLayerTable* t = nullptr;
             f.db.getLayerTable(t, TsDb::kForWrite);
             auto* l = new TsDbLayerTableRecord;
             l->setName("L1");
             t->add(l);
             l->close();
             t->close();
         }},
    };
    return list;
}

} // namespace

TEST(Undo, EachEditIsUndoneAndRedoneExactly)
{
    for (const Edit& e : edits()) {
        SCOPED_TRACE(e.name);
        Fixture f;
        State before = stateOf(f.db);
        f.db.beginUndoStep();
        e.apply(f);
        f.db.endUndoStep();
        State after = stateOf(f.db);
        // Without this an edit that did nothing would pass all the checks below.
        ASSERT_NE(before, after);
        ASSERT_EQ(f.db.undo(), Tsrn::eOk);
        EXPECT_EQ(stateOf(f.db), before);
        ASSERT_EQ(f.db.redo(), Tsrn::eOk);
        EXPECT_EQ(stateOf(f.db), after);
        // A second undo shows that redo put a usable step back on the undo list.
        ASSERT_EQ(f.db.undo(), Tsrn::eOk);
        EXPECT_EQ(stateOf(f.db), before);
        // The edit made just one step, and clearUndo in the fixture left nothing beneath it.
        EXPECT_EQ(f.db.undo(), Tsrn::eNothingToUndo);
    }
}

// Every object whose state differs between two moments has another change stamp then
// (what a reader keeps under a stamp would go stale otherwise); reading leaves it.
TEST(Undo, EachEditUndoAndRedoMovesTheStampOfWhatItChanged)
{
    // What one object looks like at one moment. If the object does not open, fields stays empty,
    // but the stamp and the erased flag are still taken.
    struct Seen {
        std::uint64_t stamp = 0;
        bool erased = false;
        std::vector<std::uint8_t> fields;
    };
    auto look = [](TsDbDatabase& db) {
        std::map<std::uint64_t, Seen> seen;
        // Erased objects are included, so that one which an edit or an undo erases stays in the
        // snapshot and its stamp can be compared.
        for (const TsDbObjectId& id : db.objectIds(true)) {
            Seen& s = seen[id.handle().value()];
            s.stamp = tsdbChangeStamp(id);
            s.erased = id.isErased();
            TsDbObject* o = nullptr;
            if (tsdbOpenObject(o, id, TsDb::kForRead, true) != Tsrn::eOk)
                continue;
            TsDbDwgFiler f(TsDb::kCopyFiler, &db);
            o->dwgOutFields(&f);
            s.fields = f.buffer();
            o->close();
        }
        return seen;
    };
    // Works in one direction only: a changed object must have another stamp, but a stamp that
    // moved without a change is accepted. A handle that is missing from the earlier snapshot has
    // nothing to be compared with and is skipped.
    auto expectMoved = [](const std::map<std::uint64_t, Seen>& a, const std::map<std::uint64_t, Seen>& b) {
        for (const auto& [handle, now] : b) {
            const auto was = a.find(handle);
            if (was == a.end())
                continue;
            if (now.fields != was->second.fields || now.erased != was->second.erased)
                EXPECT_NE(now.stamp, was->second.stamp) << "handle " << handle;
        }
    };
    for (const Edit& e : edits()) {
        SCOPED_TRACE(e.name);
        Fixture f;
        const auto before = look(f.db);
        // The first snapshot opened the objects for read, so a second one with equal stamps shows
        // that reading moves none.
        for (const auto& [handle, s] : look(f.db))
            EXPECT_EQ(s.stamp, before.at(handle).stamp) << "read opens leave the stamp";
        f.db.beginUndoStep();
        e.apply(f);
        f.db.endUndoStep();
        const auto after = look(f.db);
        expectMoved(before, after);
        ASSERT_EQ(f.db.undo(), Tsrn::eOk);
        const auto undone = look(f.db);
        expectMoved(after, undone);
        ASSERT_EQ(f.db.redo(), Tsrn::eOk);
        // Redo is compared with the undone state, since that is the state it changes.
        expectMoved(undone, look(f.db));
    }
    SCOPED_TRACE("transaction aborted");
    Fixture f;
    ASSERT_EQ(f.db.startTransaction(), Tsrn::eOk);
    withWrite<TestRecord>(f.rec, [](TestRecord* r) { r->setValue(7); });
    // Taken inside the transaction after the write, so what is compared is the change made by the
    // abort: the value going from 7 back to 1.
    const auto changed = look(f.db);
    ASSERT_EQ(f.db.abortTransaction(), Tsrn::eOk);
    expectMoved(changed, look(f.db));
}

TEST(Undo, AContainerChangeKeepsTheChangeNotTheContainer)
{
    // The undo data of one append is the same beside 10 entities as beside 2000.
    auto appendCost = [](int existing) {
        TsDbDatabase db;
        // The entities are added without recording. The dictionary entries that follow are added
        // with it on, and clearUndo then drops what they gathered, so only the last step is
        // measured.
        db.setUndoRecording(false);
        for (int i = 0; i < existing; ++i)
            addMarker(&db, i);
        db.setUndoRecording(true);
        TsDbDictionary* nod = nullptr;
        EXPECT_EQ(db.getNamedObjectsDictionary(nod, TsDb::kForWrite), Tsrn::eOk);
        for (int i = 0; i < existing; ++i) {
            auto* r = new TestRecord;
            TsDbObjectId id;
            nod->setAt(("r" + std::to_string(i)).c_str(), r, id);
            r->close();
        }
        nod->close();
        db.clearUndo();
        db.beginUndoStep();
        // One append to each kind of container, the model space's list and the named objects
        // dictionary. Both already hold the given number of entries.
        addMarker(&db, -1);
        addNamed(&db, "last", new TestRecord);
        db.endUndoStep();
        return db.undoDataSize();
    };
    const std::size_t small = appendCost(10);
    EXPECT_GT(small, 0u);
    // An undo record that copied either container whole would be larger beside 2000 entries than
    // beside 10.
    EXPECT_EQ(appendCost(2000), small);
}

TEST(Undo, AnObjectRecordedAgainUnchangedKeepsOneCopyAndStillUndoesEachStep)
{
    // Each step writes the record; only some steps change it.
    const std::vector<int> values = {1, 1, 1, 7, 7, 9, 9, 9, 1};
    Fixture f;
    const auto writeStep = [&](int v) {
        f.db.beginUndoStep();
        withWrite<TestRecord>(f.rec, [v](TestRecord* r) { r->setValue(v); });
        f.db.endUndoStep();
    };
    // The fixture's value is already 1, so this step changes nothing, yet it keeps one copy. That
    // copy is the unit for the size check below.
    writeStep(values[0]);
    const std::size_t one = f.db.undoDataSize();
    ASSERT_GT(one, 0u);
    // states[i] is the state after step i, so undoing step i must give states[i - 1].
    std::vector<State> states{stateOf(f.db)};
    for (std::size_t i = 1; i < values.size(); ++i) {
        writeStep(values[i]);
        states.push_back(stateOf(f.db));
    }
    // States before the steps: 1 1 1 1 7 7 9 9 9, one copy per run of equal states.
    EXPECT_EQ(f.db.undoDataSize(), 3 * one);
    for (std::size_t i = values.size() - 1; i > 0; --i) {
        ASSERT_EQ(f.db.undo(), Tsrn::eOk);
        EXPECT_EQ(stateOf(f.db), states[i - 1]) << "after undoing step " << i;
    }
    // The loop undid eight steps, as step 0 stays done, while nine are asked for here. Redo goes
    // as far as it can and still answers eOk.
    ASSERT_EQ(f.db.redo(int(values.size())), Tsrn::eOk);
    EXPECT_EQ(stateOf(f.db), states.back());
}

TEST(Undo, StepsMarksAndEverything)
{
    Fixture f;
    State s0 = stateOf(f.db);
    auto step = [&](int v) {
        f.db.beginUndoStep();
        withWrite<TestRecord>(f.rec, [v](TestRecord* r) { r->setValue(v); });
        f.db.endUndoStep();
        return stateOf(f.db);
    };
    State s1 = step(10);
    // The mark stands after the step to 10, so undoToMark takes back the steps to 30 and 20 and
    // stops at s1. The mark itself is not counted as a step.
    f.db.setUndoMark();
    step(20);
    step(30);
    EXPECT_EQ(f.db.numUndoSteps(), 3);
    ASSERT_EQ(f.db.undoToMark(), Tsrn::eOk);
    EXPECT_EQ(stateOf(f.db), s1);
    EXPECT_TRUE(f.db.hasRedo());
    // A new edit drops the redo list.
    step(40);
    EXPECT_FALSE(f.db.hasRedo());
    EXPECT_EQ(f.db.redo(), Tsrn::eNothingToRedo);
    // The steps to 10 and 40 are the ones left on the list, and undoing both leads back to the
    // fixture's state.
    ASSERT_EQ(f.db.undoAll(), Tsrn::eOk);
    EXPECT_EQ(stateOf(f.db), s0);
    EXPECT_EQ(f.db.undoAll(), Tsrn::eNothingToUndo);
}

TEST(Undo, SubEraseKnowsItIsUndoing)
{
    Fixture f;
    f.db.beginUndoStep();
    withWrite<TestRecord>(f.rec, [](TestRecord* r) { r->erase(); });
    f.db.endUndoStep();
    ASSERT_EQ(f.db.undo(), Tsrn::eOk);
    EXPECT_FALSE(f.rec.isErased());
    TestRecord* r = nullptr;
    ASSERT_EQ(tsdbOpenObject(r, f.rec, TsDb::kForRead), Tsrn::eOk);
    // The flag must come from the call that undo made to bring the record back, not from the erase
    // before it.
    EXPECT_TRUE(r->lastSubEraseUndoing);
    r->close();
}

TEST(Undo, WithRecordingOffNothingIsKept)
{
    Fixture f;
    f.db.setUndoRecording(false);
    withWrite<TestRecord>(f.rec, [](TestRecord* r) { r->setValue(5); });
    EXPECT_FALSE(f.db.hasUndo());
    EXPECT_EQ(f.db.undo(), Tsrn::eNothingToUndo);
}

TEST(Transactions, AbortRestoresExactlyAlsoWithoutUndoRecording)
{
    // The abort has to work from data of its own, since with recording off there is no undo data
    // to fall back on.
    for (bool recording : {true, false}) {
        SCOPED_TRACE(recording ? "recording" : "not recording");
        Fixture f;
        f.db.setUndoRecording(recording);
        f.db.beginUndoStep();
        // This write sits in the open undo step but ahead of the transaction, so the abort must
        // stop at 100 and not go back to 1.
        withWrite<TestRecord>(f.rec, [](TestRecord* r) { r->setValue(100); }); // before the transaction
        State before = stateOf(f.db);
        ASSERT_EQ(f.db.startTransaction(), Tsrn::eOk);
        withWrite<TestRecord>(f.rec, [](TestRecord* r) { r->setValue(200); });
        withWrite<TestRecord>(f.other, [](TestRecord* r) { r->erase(); });
        TsDbObjectId created = addNamed(&f.db, "made", new TestRecord);
        ASSERT_EQ(f.db.startTransaction(), Tsrn::eOk); // nested
        withWrite<TestRecord>(f.rec, [](TestRecord* r) { r->setValue(300); });
        // Ending the inner transaction does not make its change final. The value 300 now belongs
        // to the outer one, whose abort takes it back to 100.
        ASSERT_EQ(f.db.endTransaction(), Tsrn::eOk);
        EXPECT_EQ(f.db.numActiveTransactions(), 1);
        ASSERT_EQ(f.db.abortTransaction(), Tsrn::eOk);
        EXPECT_EQ(stateOf(f.db), before);
        // The id of an object made in the transaction remains and answers as erased.
        EXPECT_TRUE(created.isErased());
        EXPECT_FALSE(f.other.isErased());
        EXPECT_EQ(f.db.abortTransaction(), Tsrn::eNoActiveTransactions);
        f.db.endUndoStep();
        if (recording) {
            // The edit made before the transaction is still one undo step.
            ASSERT_EQ(f.db.undo(), Tsrn::eOk);
            TestRecord* r = nullptr;
            ASSERT_EQ(tsdbOpenObject(r, f.rec, TsDb::kForRead), Tsrn::eOk);
            // The step holds the change from 1 to 100 and nothing of the aborted work, so one undo
            // gives 1.
            EXPECT_EQ(r->value, 1);
            r->close();
        } else {
            EXPECT_FALSE(f.db.hasUndo());
        }
    }
}
