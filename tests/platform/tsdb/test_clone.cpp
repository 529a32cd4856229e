/*
 * Runs the copying operations of a database (deep clone, wblock clone, insert, wblock) and purge
 * on small databases built in each test. Where a test passes an id mapping, it looks the source
 * ids up there to find the clones; otherwise it goes through the model space or a dictionary of
 * the result. The clones are then opened and their fields, owners and pointers compared. A reactor
 * that logs notifications shows the order of the phases. Objects are closed again after use, and
 * ids rather than pointers are carried from one step to the next.
 */
#include <algorithm>
#include <gtest/gtest.h>
#include <memory>
#include <string>
#include <vector>
#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbCloneReactor.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbDictionary.h>
#include <tsdb/TsDbIdMapping.h>
#include <tsge/TsGeMatrix3d.h>
#include "TestClasses.h"

namespace {

// Writes one string per notification in order of arrival, so a test can compare a whole sequence
// with a literal list. The arguments are not kept: the log tells when something happened, not to
// which database.
struct CloneLog : TsDbCloneReactor {
    std::vector<std::string> events;
    void beginDeepClone(TsDbDatabase*, TsDbIdMapping&) override { events.push_back("beginDeepClone"); }
    void beginDeepCloneXlation(TsDbIdMapping&, Tsrn::ErrorStatus*) override { events.push_back("xlation"); }
    void endDeepClone(TsDbIdMapping&) override { events.push_back("endDeepClone"); }
    void abortDeepClone(TsDbIdMapping&) override { events.push_back("abortDeepClone"); }
    void beginInsert(TsDbDatabase*, const char*, TsDbDatabase*) override { events.push_back("beginInsert"); }
    void otherInsert(TsDbDatabase*, TsDbIdMapping&, TsDbDatabase*) override { events.push_back("otherInsert"); }
    void endInsert(TsDbDatabase*) override { events.push_back("endInsert"); }
    void wblockNotice(TsDbDatabase*) override { events.push_back("wblockNotice"); }
    void beginWblockObjects(TsDbDatabase*, TsDbIdMapping&) override { events.push_back("beginWblockObjects"); }
    void endWblock(TsDbDatabase*) override { events.push_back("endWblock"); }
};

// Keeps the log registered for the length of a scope. Tests create it after their set-up, so that
// only the operation under test is logged. The destructor body runs before the member log is
// destroyed, so the registered pointer is withdrawn while it is still valid.
struct ScopedReactor {
    CloneLog log;
    ScopedReactor() { tsdbAddCloneReactor(&log); }
    ~ScopedReactor() { tsdbRemoveCloneReactor(&log); }
};

// Opens an object for reading as T; the caller has to close it.
template <class T>
T* openRead(const TsDbObjectId& id)
{
    T* obj = nullptr;
    // EXPECT rather than ASSERT, because ASSERT cannot be used in a function that returns a value.
    // A failed open is recorded and the test goes on with whatever obj holds, which is nullptr at
    // the start.
    EXPECT_EQ(tsdbOpenObject(obj, id, TsDb::kForRead), Tsrn::eOk);
    return obj;
}

// Opens the layer table for write, adds a named record and closes both, so the caller holds
// nothing but the id.
TsDbObjectId addLayer(TsDbDatabase& db, const char* name, short color)
{
    TsDbLayerTable* t = nullptr;
    db.getLayerTable(t, TsDb::kForWrite);
    auto* l = new TsDbLayerTableRecord;
    l->setName(name);
    l->setColorIndex(color);
    TsDbObjectId id;
    t->add(id, l);
    l->close();
    t->close();
    return id;
}

} // namespace

TEST(Clone, DeepCloneWithinADatabaseMapsOwnedObjectsAndKeepsPointers)
{
    TsDbDatabase db;
    TsDbObjectId target = addNamed(&db, "target", new TestRecord);
    auto* part = new TestRecord;
    part->value = 5;
    // target is pointed to but not owned by src, so the deep clone must leave it where it is and
    // keep it out of the map.
    part->hardRef = target;
    TsDbObjectId src = addNamed(&db, "src", part);
    // src owns a child and has an extension dictionary.
    TsDbObjectId child;
    {
        TestRecord* p = nullptr;
        ASSERT_EQ(tsdbOpenObject(p, src, TsDb::kForWrite), Tsrn::eOk);
        auto* c = new TestRecord;
        c->value = 6;
        db.addTsDbObject(child, c);
        c->setOwnerId(src);
        c->close();
        // The link is set on both sides: the child names src as its owner, and src holds the
        // child's id.
        p->child = child;
        p->createExtensionDictionary();
        p->close();
    }
    ScopedReactor r;
    TsDbIdMapping map;
    // src alone is asked for; the child and the extension dictionary can come along only through
    // ownership. The clone is to belong to the named objects dictionary.
    ASSERT_EQ(db.deepCloneObjects({src}, db.namedObjectsDictionaryId(), map), Tsrn::eOk);
    EXPECT_EQ(r.log.events, (std::vector<std::string>{"beginDeepClone", "xlation", "endDeepClone"}));
    EXPECT_EQ(map.origDb(), &db);
    EXPECT_EQ(map.destDb(), &db);
    EXPECT_EQ(map.size(), 3u); // the object, its child and its extension dictionary

    // Goes in with the source id only; compute completes the pair from the map, and its value is
    // then the clone's id.
    TsDbIdPair pair(src, TsDbObjectId(), false);
    ASSERT_TRUE(map.compute(pair));
    EXPECT_TRUE(pair.isCloned());
    EXPECT_TRUE(pair.isPrimary());
    TsDbIdPair childPair(child, TsDbObjectId(), false);
    ASSERT_TRUE(map.compute(childPair));
    // Primary marks the objects listed in the call. The child was reached through its owner, so it
    // is cloned but not primary.
    EXPECT_FALSE(childPair.isPrimary());

    TestRecord* clone = openRead<TestRecord>(pair.value());
    EXPECT_EQ(clone->value, 5);
    EXPECT_EQ(clone->hardRef, target);          // a pointer inside the database stays
    EXPECT_EQ(clone->child, childPair.value()); // ownership follows the clone
    EXPECT_NE(clone->extensionDictionary(), TsDbObjectId());
    TsDbObjectId cloneXd = clone->extensionDictionary();
    clone->close();
    TestRecord* childClone = openRead<TestRecord>(childPair.value());
    // Ownership is checked from the child's side as well, since the clone's child field and the
    // child's owner are separate ids.
    EXPECT_EQ(childClone->ownerId(), pair.value());
    childClone->close();
    TsDbDictionary* xd = openRead<TsDbDictionary>(cloneXd);
    EXPECT_EQ(xd->ownerId(), pair.value());
    xd->close();

    // The iterator has to visit as many pairs as size() reported.
    TsDbIdMappingIter it(map);
    int n = 0;
    for (it.start(); !it.done(); it.next()) {
        TsDbIdPair p;
        EXPECT_TRUE(it.getMap(p));
        ++n;
    }
    EXPECT_EQ(n, 3);
    EXPECT_TRUE(map.del(child));
    // The first del took the pair out, so the second finds nothing and lookup answers a null id.
    EXPECT_FALSE(map.del(child));
    EXPECT_TRUE(map.lookup(child).isNull());
}

TEST(Clone, CloningTheSameObjectTwiceAnswersTheFirstClone)
{
    TsDbDatabase db;
    TsDbObjectId src = addNamed(&db, "src", new TestRecord);
    TsDbIdMapping map;
    // The list names src twice, but the second mention adds no further pair.
    ASSERT_EQ(db.deepCloneObjects({src, src}, db.namedObjectsDictionaryId(), map), Tsrn::eOk);
    EXPECT_EQ(map.size(), 1u);
}

TEST(Clone, EntitiesCloneIntoTheGivenBlock)
{
    TsDbDatabase db;
    TsDbObjectId m = addMarker(&db, 3);
    TsDbIdMapping map;
    ASSERT_EQ(db.deepCloneObjects({m}, db.modelSpaceId(), map), Tsrn::eOk);
    TsDbBlockTableRecord* ms = openRead<TsDbBlockTableRecord>(db.modelSpaceId());
    // The order matters: the original keeps its place and the clone is appended behind it.
    EXPECT_EQ(ms->entityIds(), (std::vector<TsDbObjectId>{m, map.lookup(m)}));
    ms->close();
}

TEST(Clone, WblockCloneIntoAnotherDatabaseFollowsHardPointersAndMergesRecordsByName)
{
    TsDbDatabase from, to;
    TsDbObjectId red = addLayer(from, "Red", 1);
    TsDbObjectId green = addLayer(from, "Green", 3);
    // The destination has its own "Green" with another colour index, so the two databases hold
    // different records under one name.
    TsDbObjectId destGreen = addLayer(to, "Green", 4);
    auto* a = new TestRecord;
    // Neither layer is in the list to clone. "Red" comes along only because a points to it with a
    // hard pointer, and "Green" is mapped only because b does.
    a->hardRef = red;
    // A soft pointer does not bring its object along. It can be translated here because b, later
    // in the list, gets green into the map; pointers must therefore be translated after all
    // objects have been cloned.
    a->softRef = green;
    TsDbObjectId ida = addNamed(&from, "a", a);
    auto* b = new TestRecord;
    b->hardRef = green;
    TsDbObjectId idb = addNamed(&from, "b", b);

    TsDbIdMapping map;
    ScopedReactor r;
    ASSERT_EQ(from.wblockCloneObjects({ida, idb}, to.namedObjectsDictionaryId(), map, TsDb::kDrcIgnore),
              Tsrn::eOk);
    // The whole list is compared, so an extra, missing or swapped notification fails. Translation
    // comes after the wblock notice and before the end of the deep clone, and endWblock closes the
    // sequence.
    EXPECT_EQ(r.log.events, (std::vector<std::string>{"beginDeepClone", "beginWblockObjects", "xlation",
                                                      "endDeepClone", "endWblock"}));
    EXPECT_EQ(map.destDb(), &to);
    EXPECT_EQ(map.deepCloneContext(), TsDb::kDcWblkObjects);
    TsDbObjectId redClone = map.lookup(red);
    ASSERT_FALSE(redClone.isNull());
    EXPECT_EQ(redClone.database(), &to);
    // Finding the layer by name shows that the clone was entered in the destination's layer table
    // and not merely added to the database.
    EXPECT_EQ(to.layerId("Red"), redClone);
    EXPECT_EQ(map.lookup(green), destGreen); // same name: the destination's record stands

    TestRecord* ca = openRead<TestRecord>(map.lookup(ida));
    EXPECT_EQ(ca->hardRef, redClone);
    EXPECT_EQ(ca->softRef, destGreen); // mapped soft pointers translate too
    ca->close();
    TestRecord* cb = openRead<TestRecord>(map.lookup(idb));
    EXPECT_EQ(cb->hardRef, destGreen);
    cb->close();
    TsDbDictionary* nod = openRead<TsDbDictionary>(to.namedObjectsDictionaryId());
    // The clones keep the names their originals had in the source's dictionary.
    EXPECT_TRUE(nod->has("a"));
    EXPECT_TRUE(nod->has("b"));
    nod->close();
}

TEST(Clone, UnmappedSoftPointerIntoTheSourceReadsAsNull)
{
    TsDbDatabase from, to;
    TsDbObjectId other = addNamed(&from, "other", new TestRecord);
    auto* a = new TestRecord;
    // Only a soft pointer leads to other, so it is not cloned and has no pair in the map. Keeping
    // the old id would leave the clone pointing into another database, so it has to become null.
    a->softRef = other;
    TsDbObjectId ida = addNamed(&from, "a", a);
    TsDbIdMapping map;
    ASSERT_EQ(from.wblockCloneObjects({ida}, to.namedObjectsDictionaryId(), map, TsDb::kDrcIgnore), Tsrn::eOk);
    TestRecord* ca = openRead<TestRecord>(map.lookup(ida));
    EXPECT_TRUE(ca->softRef.isNull());
    ca->close();
}

TEST(Clone, InsertMakesABlockOfTheSourceModelSpace)
{
    TsDbDatabase from, to;
    TsDbObjectId layer = addLayer(from, "Parts", 2);
    TsDbObjectId m = addMarker(&from, 1);
    addMarker(&from, 2);
    {
        TestMarker* mk = nullptr;
        ASSERT_EQ(tsdbOpenObject(mk, m, TsDb::kForWrite), Tsrn::eOk);
        // The pointer to "Parts" makes the insertion bring the layer across and translate the
        // marker's reference to it.
        mk->target = layer;
        mk->close();
    }
    ScopedReactor r;
    TsDbObjectId block;
    ASSERT_EQ(to.insert(block, "PART1", &from), Tsrn::eOk);
    // Only the two ends of the sequence are fixed: beginInsert first, otherInsert next to last,
    // endInsert last. What is logged between them is left open.
    EXPECT_EQ(r.log.events.front(), "beginInsert");
    EXPECT_EQ(r.log.events[r.log.events.size() - 2], "otherInsert");
    EXPECT_EQ(r.log.events.back(), "endInsert");
    EXPECT_EQ(to.blockId("PART1"), block);
    TsDbBlockTableRecord* btr = openRead<TsDbBlockTableRecord>(block);
    std::vector<TsDbObjectId> ents = btr->entityIds();
    btr->close();
    ASSERT_EQ(ents.size(), 2u);
    TestMarker* first = openRead<TestMarker>(ents[0]);
    EXPECT_EQ(first->tag, 1);
    // The clone belongs to the new block, not to a model space as its original does.
    EXPECT_EQ(first->ownerId(), block);
    EXPECT_EQ(first->target, to.layerId("Parts"));
    first->close();
    // A taken block name is refused with an error; the block is not redefined.
    EXPECT_EQ(to.insert(block, "PART1", &from), Tsrn::eDuplicateRecordName);
    // The source is unchanged.
    EXPECT_EQ(from.numObjects(), from.numObjects(true));
}

TEST(Clone, InsertWithATransformMovesTheInsertedEntities)
{
    TsDbDatabase from, to;
    addMarker(&from, 2); // at (2, 4, 0)
    addMarker(&to, 1);
    // This overload takes no block name and puts the entities straight into the destination's
    // model space. The shift of 10 along x takes the marker from (2, 4, 0) to (12, 4, 0).
    ASSERT_EQ(to.insert(TsGeMatrix3d::translation(TsGeVector3d(10, 0, 0)), &from), Tsrn::eOk);
    TsDbBlockTableRecord* ms = openRead<TsDbBlockTableRecord>(to.modelSpaceId());
    std::vector<TsDbObjectId> ents = ms->entityIds();
    ms->close();
    ASSERT_EQ(ents.size(), 2u);
    // Index 0 is the marker the destination already had; inserted entities follow it.
    TestMarker* moved = openRead<TestMarker>(ents[1]);
    EXPECT_EQ(moved->tag, 2);
    EXPECT_DOUBLE_EQ(moved->position.x, 12.0);
    EXPECT_DOUBLE_EQ(moved->position.y, 4.0);
    moved->close();
    // The marker was the last object added to the source, so it is the last in the id list.
    TestMarker* source = openRead<TestMarker>(from.objectIds().back());
    EXPECT_DOUBLE_EQ(source->position.x, 2.0); // the source stays where it was
    source->close();
}

TEST(Clone, WblockWritesTheWholeDrawingToANewDatabase)
{
    TsDbDatabase db;
    TsDbObjectId layer = addLayer(db, "Dims", 5);
    // The current layer is an id held by the database itself, so the copy must translate it to its
    // own "Dims" record.
    db.setClayer(layer);
    addMarker(&db, 1);
    addMarker(&db, 2);
    addNamed(&db, "data", new TestRecord);
    ScopedReactor r;
    TsDbDatabase* out = nullptr;
    ASSERT_EQ(db.wblock(out), Tsrn::eOk);
    // The new database belongs to the caller; the pointer is taken over once the call is known to
    // have succeeded.
    std::unique_ptr<TsDbDatabase> owned(out);
    EXPECT_EQ(r.log.events.front(), "wblockNotice");
    EXPECT_EQ(r.log.events.back(), "endWblock");
    // One begin and one end show that the whole drawing goes through a single deep clone, not one
    // for each table or dictionary.
    EXPECT_EQ(std::count(r.log.events.begin(), r.log.events.end(), "beginDeepClone"), 1);
    EXPECT_EQ(std::count(r.log.events.begin(), r.log.events.end(), "endDeepClone"), 1);
    EXPECT_FALSE(out->layerId("Dims").isNull());
    EXPECT_EQ(out->clayer(), out->layerId("Dims"));
    TsDbBlockTableRecord* ms = openRead<TsDbBlockTableRecord>(out->modelSpaceId());
    EXPECT_EQ(ms->entityIds().size(), 2u);
    ms->close();
    TsDbDictionary* nod = openRead<TsDbDictionary>(out->namedObjectsDictionaryId());
    EXPECT_TRUE(nod->has("data"));
    nod->close();
    // Only one "0" layer and one model space in the copy.
    EXPECT_EQ(out->numObjects(), db.numObjects());
}

TEST(Clone, WblockOfSelectedEntities)
{
    TsDbDatabase db;
    TsDbObjectId a = addMarker(&db, 1);
    addMarker(&db, 2);
    TsDbDatabase* out = nullptr;
    // With a list of ids, only those entities reach the new model space; the second marker stays
    // behind.
    ASSERT_EQ(db.wblock(out, std::vector<TsDbObjectId>{a}), Tsrn::eOk);
    std::unique_ptr<TsDbDatabase> owned(out);
    TsDbBlockTableRecord* ms = openRead<TsDbBlockTableRecord>(out->modelSpaceId());
    ASSERT_EQ(ms->entityIds().size(), 1u);
    TestMarker* m = openRead<TestMarker>(ms->entityIds()[0]);
    // The tag identifies the marker, since its id in the new database is a different one.
    EXPECT_EQ(m->tag, 1);
    m->close();
    ms->close();
}

// Extended-data handles (1005) of a written entity name the clones of what
// they named; a handle of an object left behind stays as it was.
TEST(Clone, WblockTranslatesExtendedDataHandlesOfClonedObjects)
{
    TsDbDatabase db;
    ASSERT_TRUE(db.registerApp("APP"));
    // b is written together with a and c is left behind, so a's extended data holds one handle of
    // each sort.
    TsDbObjectId a = addMarker(&db, 1), b = addMarker(&db, 2), c = addMarker(&db, 3);
    {
        TsDbEntity* e = nullptr;
        ASSERT_EQ(tsdbOpenObject(e, a, TsDb::kForWrite), Tsrn::eOk);
        ResBufList x;
        x.append(1001, std::string("APP"));
        x.append(1005, b.handle().toString());
        x.append(1005, c.handle().toString());
        x.append(1000, std::string("kept"));
        ASSERT_EQ(e->setXData(x), Tsrn::eOk);
        e->close();
    }
    TsDbDatabase* out = nullptr;
    ASSERT_EQ(db.wblock(out, std::vector<TsDbObjectId>{a, b}), Tsrn::eOk);
    std::unique_ptr<TsDbDatabase> owned(out);
    TsDbBlockTableRecord* ms = openRead<TsDbBlockTableRecord>(out->modelSpaceId());
    ASSERT_EQ(ms->entityIds().size(), 2u);
    TsDbObjectId aClone, bClone;
    for (const TsDbObjectId& id : ms->entityIds()) {
        TestMarker* m = openRead<TestMarker>(id);
        (m->tag == 1 ? aClone : bClone) = id;
        m->close();
    }
    ms->close();
    TsDbEntity* e = openRead<TsDbEntity>(aClone);
    const ResBufList x = e->xData("APP");
    e->close();
    ASSERT_EQ(x.items().size(), 4u);
    // Item 0 is the application name, so the two handles are items 1 and 2 and the string is item
    // 3.
    EXPECT_EQ(x.items()[1].asString(), bClone.handle().toString());
    // Were both handles equal, the check above would also pass with an untranslated handle.
    EXPECT_NE(bClone.handle(), b.handle());
    EXPECT_EQ(x.items()[2].asString(), c.handle().toString());
    EXPECT_EQ(x.items()[3].asString(), "kept");
}

TEST(Purge, KeepsOnlyObjectsNothingPointsTo)
{
    TsDbDatabase db;
    TsDbObjectId used = addLayer(db, "Used", 1);
    TsDbObjectId unused = addLayer(db, "Unused", 2);
    TsDbObjectId m = addMarker(&db, 1);
    {
        TestMarker* mk = nullptr;
        ASSERT_EQ(tsdbOpenObject(mk, m, TsDb::kForWrite), Tsrn::eOk);
        mk->target = used;
        mk->close();
    }
    std::vector<TsDbObjectId> ids{used, unused};
    // The list is both input and output: used and unused go in, and used is dropped because the
    // marker points to it.
    ASSERT_EQ(db.purge(ids), Tsrn::eOk);
    EXPECT_EQ(ids, (std::vector<TsDbObjectId>{unused}));
}

TEST(Clone, ADeepChainOfOwnedObjectsClonesWithoutExhaustingTheStack)
{
    TsDbDatabase db;
    // Keeps the 20000 additions and the edits of their parents out of the undo record.
    db.setUndoRecording(false);
    // Cloning by one nested call per level would need about 20000 frames at once.
    const int depth = 20000;
    TsDbObjectId root = addNamed(&db, "root", new TestRecord);
    TsDbObjectId parent = root;
    for (int i = 0; i < depth; ++i) {
        auto* child = new TestRecord;
        child->value = i + 1;
        TsDbObjectId id;
        db.addTsDbObject(id, child);
        child->setOwnerId(parent);
        // Each child is closed before its parent is opened, so the chain grows by id without
        // keeping its objects open.
        child->close();
        TestRecord* p = nullptr;
        ASSERT_EQ(tsdbOpenObject(p, parent, TsDb::kForWrite), Tsrn::eOk);
        p->child = id;
        p->close();
        parent = id;
    }
    TsDbIdMapping map;
    ASSERT_EQ(db.deepCloneObjects({root}, db.namedObjectsDictionaryId(), map), Tsrn::eOk);
    // One pair for the root and one for each of the 20000 descendants, 20001 in all.
    EXPECT_EQ(map.size(), std::size_t(depth + 1));
    // The chain of clones is complete and owned clone by clone.
    TsDbObjectId at = map.lookup(root);
    int count = 0;
    while (!at.isNull()) {
        TestRecord* r = openRead<TestRecord>(at);
        ASSERT_NE(r, nullptr);
        // The id is copied while the record is open; the last clone has a null child, which ends
        // the walk.
        TsDbObjectId next = r->child;
        if (!next.isNull()) {
            TestRecord* c = openRead<TestRecord>(next);
            EXPECT_EQ(c->ownerId(), at);
            c->close();
        }
        r->close();
        at = next;
        ++count;
    }
    EXPECT_EQ(count, depth + 1);
}

// An entry of a dictionary comes along with its dictionary, and its class's own clone
// runs for it then as it would when the entry is cloned by itself.
TEST(Clone, EntriesOfAClonedDictionaryRunTheirClassesOwnClone)
{
    TsDbDatabase db;
    auto* group = new TsDbDictionary;
    const TsDbObjectId groupId = addNamed(&db, "group", group);
    TsDbDictionary* g = nullptr;
    ASSERT_EQ(tsdbOpenObject(g, groupId, TsDb::kForWrite), Tsrn::eOk);
    // A record whose value equals kMark after copying shows that its class's own clone has run.
    auto* entry = new TestSelfCloningRecord;
    TsDbObjectId entryId;
    ASSERT_EQ(g->setAt("entry", entry, entryId), Tsrn::eOk);
    entry->close();
    g->close();

    // Answers -1 for a null id or an object that does not open as this class, so a lost clone
    // never leads to a null dereference.
    const auto markOf = [](const TsDbObjectId& id) {
        TestSelfCloningRecord* r = nullptr;
        if (id.isNull() || tsdbOpenObject(r, id, TsDb::kForRead) != Tsrn::eOk)
            return -1;
        const int v = r->value;
        r->close();
        return v;
    };
    TsDbIdMapping map;
    // Only the dictionary is listed; the entry is reached through it.
    ASSERT_EQ(db.deepCloneObjects({groupId}, db.namedObjectsDictionaryId(), map), Tsrn::eOk);
    EXPECT_EQ(markOf(map.lookup(entryId)), TestSelfCloningRecord::kMark) << "deep clone";

    TsDbDatabase* out = nullptr;
    ASSERT_EQ(db.wblock(out), Tsrn::eOk);
    std::unique_ptr<TsDbDatabase> owned(out);
    // wblock hands back no id mapping here, so the written entry is found by name, through "group"
    // and then "entry".
    TsDbDictionary* nod = openRead<TsDbDictionary>(out->namedObjectsDictionaryId());
    TsDbObjectId written;
    nod->getAt("group", written);
    nod->close();
    TsDbDictionary* wg = openRead<TsDbDictionary>(written);
    ASSERT_NE(wg, nullptr);
    TsDbObjectId writtenEntry;
    wg->getAt("entry", writtenEntry);
    wg->close();
    EXPECT_EQ(markOf(writtenEntry), TestSelfCloningRecord::kMark) << "wblock";
}
