/*
 * Exercises engine objects against real in-memory drawings: scopes, typed references,
 * transactions, end-of-command queues and graph nodes, along with a pointer set, a per-command
 * store and dialog controls. Most database tests add a small object or node, close it, and reach
 * it again by id through a DbRef that closes it on leaving its block. Several services are shared
 * by the process, such as the command store, the transaction managers and the editor's queues, so
 * tests clear them or unregister from them. The transaction tests change objects in nested blocks,
 * so that nothing is still open when the transaction ends.
 */
#include <tsme/CommandData.h>
#include <tsme/TsImImage.h>
#include <tsme/DbRef.h>
#include <tsme/TsMeDatabase.h>
#include <tsme/TsMeObject.h>
#include <tsme/TsMePtrSetBase.h>
#include <tsme/TsMeScope.h>
#include <tsme/TsMeStatus.h>
#include <tsme/TsMeQueues.h>
#include <tsme/TsMeTransactionMgr.h>
#include <tsme/TsMeUGrNode.h>

#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbIdMapping.h>
#include <tsrn/TsEditorReactor.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <memory>

#include <string>
#include <utility>
#include <vector>

namespace {

// A small engine object with one filed value.
class CounterObj : public TsMeObject {
    TSRX_DECLARE_MEMBERS(CounterObj);
    int value = 0;
    void set(int v)
    {
        // Must come before the assignment. The transaction test changes value through this method
        // and expects an abort to bring the old one back, so the object has to be told while it
        // still holds it.
        assertWriteEnabled();
        value = v;
    }
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* f) const override
    {
        // The base class files its part first, and dwgInFields reads in the same order. If the
        // base fails, value is not written and the base's status is returned.
        Tsrn::ErrorStatus es = TsMeObject::dwgOutFields(f);
        if (es == Tsrn::eOk)
            es = f->writeInt32(value);
        return es;
    }
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* f) override
    {
        Tsrn::ErrorStatus es = TsMeObject::dwgInFields(f);
        std::int32_t v = 0;
        if (es == Tsrn::eOk)
            es = f->readInt32(&v);
        // Assigned whatever the status: if the base part fails, the read is skipped and value
        // becomes 0.
        value = v;
        return es;
    }
};

} // namespace

TSRX_DXF_DEFINE_MEMBERS(CounterObj, TsMeObject, 25, 0, 0, "TSMETESTCOUNTER", "TsMeTests");

namespace {

// Adds a counter under the named objects dictionary and returns its id. The value is set while the
// object is still open from being added, and the object is closed before returning so that tests
// can open it in the mode they need.
TsDbObjectId addCounter(TsDbDatabase& db, int value)
{
    auto* obj = new CounterObj;
    TsDbObjectId id;
    EXPECT_EQ(obj->addToDatabase(TsMeDatabaseContext(&db, db.namedObjectsDictionaryId()), id), Tsrn::eOk);
    obj->value = value;
    obj->close();
    return id;
}

TEST(Scopes, ObjectsAddedInAScopeAreItsMembersAndTheDefaultScopeKeepsNone)
{
    TsMeScope scope("parts"); // outlives the objects added in it
    TsDbDatabase db;
    TsDbObjectId inScope, inDefault;
    // Each pair holds a scope and the address of the variable that receives the new id, so the two
    // passes fill inScope and inDefault in turn.
    for (auto [s, id] : {std::pair{&scope, &inScope}, std::pair{TsMeScope::defaultScope(), &inDefault}}) {
        auto* obj = new CounterObj;
        ASSERT_EQ(obj->addToDatabase(TsMeDatabaseContext(&db, s, 1), *id), Tsrn::eOk);
        // An object added in the default scope reports no scope at all, not the default one.
        EXPECT_EQ(obj->scope(), s == &scope ? &scope : nullptr);
        obj->close();
    }
    EXPECT_EQ(scope.members(), std::vector<TsDbObjectId>{inScope});
    EXPECT_TRUE(TsMeScope::defaultScope()->members().empty());
    EXPECT_EQ(TsMeScope::defaultScope()->add(inDefault, 0), TsMe::eNotSupported);

    // Membership can also be given later by id: inDefault was created outside this scope and now
    // joins it.
    EXPECT_EQ(scope.add(inDefault, 0), TsMe::eOk);
    EXPECT_EQ(scope.add(inDefault, 0), TsMe::eOk) << "a member once";
    EXPECT_EQ(scope.members().size(), 2u);
    // The second argument is checked even for an id that is already a member; 0 was accepted
    // above, 1 is not.
    EXPECT_EQ(scope.add(inDefault, 1), TsMe::eNotSupported);
    EXPECT_EQ(scope.add(TsDbObjectId(), 0), TsMe::eFail);
    EXPECT_EQ(scope.remove(inScope), TsMe::eOk);
    // Unlike a repeated add, which succeeds quietly, a repeated remove reports that there was
    // nothing to take out.
    EXPECT_EQ(scope.remove(inScope), TsMe::eNotFound);
    EXPECT_EQ(scope.members(), std::vector<TsDbObjectId>{inDefault});
}

TEST(Scopes, EachDrawingHasItsOwnScopeThatItsObjectsKeepThroughFilesAndClones)
{
    auto a = std::make_unique<TsDbDatabase>();
    TsDbDatabase b;
    TsMeScope* scopeA = TsMeDatabase::getScope(a.get());
    ASSERT_NE(scopeA, nullptr);
    EXPECT_EQ(TsMeDatabase::getScope(a.get()), scopeA) << "one per drawing";
    EXPECT_NE(TsMeDatabase::getScope(&b), scopeA);
    EXPECT_EQ(scopeA->database(), a.get());
    EXPECT_FALSE(scopeA->isDefault());
    EXPECT_EQ(TsMeDatabase::getScope(nullptr), nullptr);

    // Added without a scope of its own: the drawing's.
    const TsDbObjectId id = addCounter(*a, 7);
    {
        DbRef<CounterObj> obj(id, TsDb::kForRead);
        EXPECT_EQ(obj->scope(), scopeA);
    }
    EXPECT_TRUE(scopeA->contains(id));

    // Read back from its file: a member of the reading drawing's scope.
    const std::string path = ::testing::TempDir() + "scope-" + std::to_string(::getpid()) + ".dwg";
    ASSERT_EQ(a->saveAs(path.c_str()), Tsrn::eOk);
    // An object id belongs to one open drawing, but the handle is stored in the file, so it is
    // what finds the object again after reading.
    const TsDbHandle handle = id.handle();
    TsDbDatabase read(false);
    ASSERT_EQ(read.readDwgFile(path.c_str()), Tsrn::eOk);
    std::remove(path.c_str());
    TsDbObjectId readId;
    ASSERT_EQ(read.getTsDbObjectId(readId, false, handle), Tsrn::eOk);
    {
        DbRef<CounterObj> obj(readId, TsDb::kForRead);
        ASSERT_TRUE(obj.isOpen());
        EXPECT_EQ(obj->value, 7);
        EXPECT_EQ(obj->scope(), TsMeDatabase::getScope(&read));
    }

    // Cloned into another drawing: a member of that drawing's scope, not the source's.
    TsDbIdMapping map;
    ASSERT_EQ(a->wblockCloneObjects({id}, b.namedObjectsDictionaryId(), map, TsDb::kDrcIgnore), Tsrn::eOk);
    // Only the source id is filled in; compute looks it up in the map and supplies the id of the
    // clone.
    TsDbIdPair pair(id, TsDbObjectId(), false);
    ASSERT_TRUE(map.compute(pair));
    {
        DbRef<CounterObj> clone(pair.value(), TsDb::kForRead);
        ASSERT_TRUE(clone.isOpen());
        EXPECT_EQ(clone->scope(), TsMeDatabase::getScope(&b));
    }
    EXPECT_FALSE(scopeA->contains(pair.value()));

    // Added in the default scope: no member of any, and it stays so through undo-like reads.
    auto* outside = new CounterObj;
    TsDbObjectId outsideId;
    ASSERT_EQ(outside->addToDatabase(TsMeDatabaseContext(&b, TsMeScope::defaultScope(), 1), outsideId), Tsrn::eOk);
    EXPECT_EQ(outside->scope(), nullptr);
    outside->close();
    EXPECT_FALSE(TsMeDatabase::getScope(&b)->contains(outsideId));
}

TEST(PtrSet, EnumerationFollowsBuckets)
{
    auto hash = [](const void* p, std::size_t n) { return TsMePtrSetBase::stringHash(static_cast<const char*>(p)) % n; };
    // Entries are equal when their text is equal, whatever their addresses. That is why the
    // separate buffer dup can find and remove the entry added from names.
    auto eq = [](const void* a, const void* b) { return std::string(static_cast<const char*>(a)) == static_cast<const char*>(b); };
    TsMePtrSetBase set(64, hash, eq);
    std::vector<std::string> names = {"KVPURGE", "KVTOPSORT", "KVDBCHECK", "KVDBGHIS"};
    // The set holds pointers into these strings, not copies, so names must not be altered or
    // resized while the entries are in use.
    for (auto& n : names)
        set.add(n.data());
    std::string dup = "KVPURGE";
    // add returns the entry already present, so getting a pointer other than dup's own shows that
    // the first one was kept.
    EXPECT_NE(set.add(dup.data()), dup.data()); // equal entry kept
    EXPECT_EQ(set.size(), 4u);
    // Position and entry must map onto each other both ways; with four entries the valid positions
    // are 0 to 3, and at(4) below gives null.
    for (std::size_t i = 0; i < set.size(); ++i)
        EXPECT_EQ(set.indexOf(set.at(i)), static_cast<long>(i));
    EXPECT_EQ(set.at(4), nullptr);
    EXPECT_TRUE(set.remove(dup.data()));
    EXPECT_EQ(set.find(dup.data()), nullptr);
}

TEST(CommandDataStore, ItemsByCommandAndKind)
{
    CommandData& store = CommandData::cmdData();
    // The store is one object for the whole process. Clearing it here and at the end keeps items
    // from passing between tests.
    store.clearAll();
    TsDbDatabase db;
    TsDbObjectId id = addCounter(db, 1);
    store.addObjectId("KVDELFEAT", id);
    CommandData::Item n;
    n.kind = CommandData::kInteger;
    n.integer = 3;
    store.add("KVREORDFEAT", n);
    // The item was added under upper-case letters and is found under lower-case ones, so command
    // names are compared without regard to case.
    ASSERT_EQ(store.items("kvdelfeat", CommandData::kObjectId).size(), 1u);
    EXPECT_EQ(store.items("KVDELFEAT", CommandData::kObjectId)[0].id, id);
    // Items are kept apart by kind as well: the command has an object id but no integer.
    EXPECT_TRUE(store.items("KVDELFEAT", CommandData::kInteger).empty());
    store.clear("KVDELFEAT");
    EXPECT_FALSE(store.has("KVDELFEAT"));
    EXPECT_TRUE(store.has("KVREORDFEAT"));
    store.clearAll();
}

TEST(DbRefs, OpenByIdCheckClassAndTreatErasedAsNull)
{
    TsDbDatabase db;
    TsDbObjectId id = addCounter(db, 7);
    {
        DbRef<CounterObj> ref(id, TsDb::kForRead);
        ASSERT_TRUE(ref.isOpen());
        EXPECT_EQ(ref->value, 7);
        EXPECT_FALSE(ref.isExternal(&db));
        TsDbDatabase other;
        EXPECT_TRUE(ref.isExternal(&other));
    } // closed on release
    DbRef<CounterObj> none;
    EXPECT_TRUE(none.isNull());

    {
        DbRef<CounterObj> ref(id, TsDb::kForWrite);
        ASSERT_TRUE(ref.isOpen());
        EXPECT_EQ(ref->erase(), Tsrn::eOk);
    }
    // Erasing leaves the id itself valid, so isNull() is false; passing 1 asks for erased objects
    // to count as null too.
    DbRef<CounterObj> erased(id);
    EXPECT_FALSE(erased.isNull());
    EXPECT_TRUE(erased.isNull(1));

    // An object of another class does not open through a typed reference.
    TsDbObjectId dictId = db.namedObjectsDictionaryId();
    DbRef<CounterObj> wrong(dictId, TsDb::kForRead);
    EXPECT_FALSE(wrong.isOpen());
    EXPECT_EQ(wrong.openStatus(), Tsrn::eNotThatKindOfClass);

    // The set works on ids, so it accepts the erased object's id, and refuses it the second time.
    DbRefTsMeValSet<CounterObj> set;
    EXPECT_TRUE(set.add(id));
    EXPECT_FALSE(set.add(id));
    EXPECT_EQ(set.length(), 1);
}

struct RecordingReactor : TsMeTransactionReactor {
    std::vector<std::string> log;
    void transactionAborted(int depth, TsMeTransactionMgr*) override { log.push_back("aborted" + std::to_string(depth)); }
    void endCalledOnOutermostTransaction(int depth, TsMeTransactionMgr*) override
    {
        log.push_back("outermost" + std::to_string(depth));
    }
};

TEST(TransactionMgr, AbortUndoesAndReactorsHearDepths)
{
    TsDbDatabase db;
    TsDbObjectId id = addCounter(db, 1);
    RecordingReactor reactor;
    // Registered for the transaction manager class, not for one drawing, so the reactor has to be
    // removed again before this local is destroyed.
    TsMeTransactionMgr::addReactor(&reactor);
    TsMeTransactionMgr* mgr = TsMeTransactionMgr::of(&db);

    ASSERT_EQ(mgr->openTransaction(), 0);
    {
        DbRef<CounterObj> ref(id, TsDb::kForWrite);
        ref->set(2);
    }
    ASSERT_EQ(mgr->openTransaction(), 0);
    EXPECT_EQ(mgr->depth(), 2);
    {
        DbRef<CounterObj> ref(id, TsDb::kForWrite);
        ref->set(3);
    }
    EXPECT_EQ(mgr->abortTransaction(), 0);
    {
        DbRef<CounterObj> ref(id, TsDb::kForRead);
        // The abort undoes only the inner transaction: 3 goes back to 2, the outer transaction's
        // value, and not to the initial 1.
        EXPECT_EQ(ref->value, 2);
    }
    EXPECT_EQ(mgr->closeTransaction(true), 0);
    EXPECT_EQ(mgr->closeTransaction(true), 1000); // none open
    // Each depth is the level being ended: the abort happened at 2, the final close at 1.
    EXPECT_EQ(reactor.log, (std::vector<std::string>{"aborted2", "outermost1"}));
    TsMeTransactionMgr::removeReactor(&reactor);
    // The manager is looked up by the drawing's address, so it is dropped while db still exists.
    TsMeTransactionMgr::forget(&db);
}

TEST(Queues, RunOnceAtTheEndOfTheCommandOrClone)
{
    int commandRuns = 0, cloneRuns = 0;
    // Both callbacks refer to local counters, so both queues have to be run before the test
    // returns.
    processAtEndOfCommand([&] { ++commandRuns; });
    processAtEndOfDeepClone([&] { ++cloneRuns; });
    tsedEditor()->notify([](TsEditorReactor* r) { r->commandEnded("LINE"); });
    EXPECT_EQ(commandRuns, 1);
    EXPECT_EQ(cloneRuns, 0);
    tsedEditor()->notify([](TsEditorReactor* r) { r->commandEnded("LINE"); });
    // The queue was emptied by the first end, so another command ending does not run the item
    // again.
    EXPECT_EQ(commandRuns, 1);
    TsDbIdMapping map;
    tsedEditor()->notify([&](TsEditorReactor* r) { r->endDeepClone(map); });
    EXPECT_EQ(cloneRuns, 1);
    EXPECT_EQ(tsmePendingEndOfDeepClone(), 0);
}

} // namespace

namespace {

TEST(Queues, AnItemQueuedInANestedCommandWaitsForTheOutermostEnd)
{
    tsmeWatchHostEditor();
    // Runs whatever an earlier test left queued, so that only the two items below can be seen to
    // run.
    tsmeRunEndOfCommandQueue();
    std::vector<int> ran;
    auto send = [](auto f) { tsedEditor()->notify(f); };
    send([](TsEditorReactor* r) { r->commandWillStart("OUTER"); });
    send([](TsEditorReactor* r) { r->commandWillStart("INNER"); });
    TsMeInternalEditorReactor::processAtEndOfCommand([&] { ran.push_back(1); });
    TsMeInternalEditorReactor::processAtEndOfCommand([&] { ran.push_back(2); });
    EXPECT_EQ(TsMeInternalEditorReactor::commandDepth(), 2);
    send([](TsEditorReactor* r) { r->commandEnded("INNER"); });
    // A rejected command never started: it ends nothing.
    send([](TsEditorReactor* r) { r->commandRejected("REFUSED"); });
    EXPECT_TRUE(ran.empty());
    // A cancelled command closes its level just as an ended one does. Depth went from 2 to 1 with
    // INNER, stayed there through the rejection, and reaches 0 here, where the items run in the
    // order they were queued.
    send([](TsEditorReactor* r) { r->commandCancelled("OUTER"); });
    EXPECT_EQ(ran, (std::vector<int>{1, 2}));
    EXPECT_EQ(TsMeInternalEditorReactor::commandDepth(), 0);
    send([](TsEditorReactor* r) { r->commandEnded("LINE"); });
    EXPECT_EQ(ran.size(), 2u);
}

} // namespace

// A graph node handing its place to another: each neighbour lists the new
// node where it listed the old one, and the old node keeps no connection.
TEST(UGrNode, ReplaceNodeKeepsThePlaceInEachNeighboursList)
{
    TsDbDatabase db;
    TsDbObjectId ids[4]; // 0, 1 geometry; 2 a constraint between them; 3 the replacement of 0
    for (TsDbObjectId& id : ids) {
        auto* n = new TsMeUGrNode;
        ASSERT_EQ(db.addTsDbObject(id, n), Tsrn::eOk);
        n->close();
    }
    {
        DbRef<TsMeUGrNode> c(ids[2], TsDb::kForWrite);
        ASSERT_EQ(c->connectNode(DbRef<TsMeUGrNode>(ids[0])), TsMe::eOk);
        ASSERT_EQ(c->connectNode(DbRef<TsMeUGrNode>(ids[1])), TsMe::eOk);
    }
    // replaceNode is told which neighbours to hand over; here it is the constraint, the only node
    // connected to the old one.
    TsMeUGrNodeTsMeDbRefArray adjacent;
    adjacent.append(ids[2]);
    {
        DbRef<TsMeUGrNode> old(ids[0], TsDb::kForWrite);
        // A node cannot replace itself. The refusal changes nothing, since the proper replacement
        // just below still succeeds.
        EXPECT_EQ(old->replaceNode(adjacent, DbRef<TsMeUGrNode>(ids[0])), TsMe::eWrongObject);
        ASSERT_EQ(old->replaceNode(adjacent, DbRef<TsMeUGrNode>(ids[3])), TsMe::eOk);
        EXPECT_EQ(old->numAdjacentNodes(), 0);
    }
    DbRef<TsMeUGrNode> c(ids[2], TsDb::kForRead);
    ASSERT_EQ(c->numAdjacentNodes(), 2);
    EXPECT_EQ(c->adjacentNodes()[0].id(), ids[3]); // first, where the old node was
    EXPECT_EQ(c->adjacentNodes()[1].id(), ids[1]);
    // The connection holds from the other side as well: the replacement lists the constraint.
    EXPECT_TRUE(DbRef<TsMeUGrNode>(ids[3], TsDb::kForRead)->adjacentNodes().contains(ids[2]));
}

// Connecting or disconnecting changes both nodes' lists; an aborted transaction
// (as U does) must give each node its list back, not only the node asked.
TEST(UGrNode, AnAbortRestoresTheListsOfBothNodes)
{
    TsDbDatabase db;
    TsDbObjectId ids[3]; // 0, 1 geometry; 2 a constraint
    for (TsDbObjectId& id : ids) {
        auto* n = new TsMeUGrNode;
        ASSERT_EQ(db.addTsDbObject(id, n), Tsrn::eOk);
        n->close();
    }
    {
        // Connected before the transaction opens, so this link is the state that the abort has to
        // bring back.
        DbRef<TsMeUGrNode> c(ids[2], TsDb::kForWrite);
        ASSERT_EQ(c->connectNode(DbRef<TsMeUGrNode>(ids[0])), TsMe::eOk);
    }
    // Opens the node only for this one expression, so no node is left open when the transaction is
    // aborted.
    auto adjacent = [&](int i) { return DbRef<TsMeUGrNode>(ids[i], TsDb::kForRead)->numAdjacentNodes(); };
    TsMeTransactionMgr* mgr = TsMeTransactionMgr::of(&db);
    ASSERT_EQ(mgr->openTransaction(), 0);
    {
        DbRef<TsMeUGrNode> c(ids[2], TsDb::kForWrite);
        // Also takes the constraint out of node 0's list, and the connect below adds it to node
        // 1's, so three nodes change within one transaction.
        c->disconnectAll();
        ASSERT_EQ(c->connectNode(DbRef<TsMeUGrNode>(ids[1])), TsMe::eOk);
    }
    EXPECT_EQ(adjacent(0), 0);
    EXPECT_EQ(adjacent(1), 1);
    EXPECT_EQ(mgr->abortTransaction(), 0);
    // The constraint has one neighbour both during the transaction and before it, so this count
    // alone proves little; the two checks below show that the link is back on node 0 and gone from
    // node 1.
    EXPECT_EQ(adjacent(2), 1);
    EXPECT_TRUE(DbRef<TsMeUGrNode>(ids[0], TsDb::kForRead)->adjacentNodes().contains(ids[2]));
    EXPECT_EQ(adjacent(1), 0);
    TsMeTransactionMgr::forget(&db);
}

// A dialog control without a window: bound to its tile by key, it calls its
// action with a packet naming the tile (or none) and itself as client data;
// an image counts the selections made on it. A control never bound, or
// without an action, does not fire.
TEST(EngineDialogControls, AControlFiresItsActionForItsTile)
{
    // Static, so that the action, which captures nothing, can reach them.
    static TsImCallbackPacket seen;
    static int calls = 0;
    TsImImage image;
    image.actionTile([](TsImCallbackPacket* p) {
        // The packet is copied so that its fields can be examined after fire has returned.
        seen = *p;
        ++calls;
    });
    EXPECT_FALSE(image.fire("1")); // no tile yet
    EXPECT_FALSE(image.initControl(nullptr, "", 0));
    ASSERT_TRUE(image.initControl(nullptr, "some_image", 0));
    ASSERT_TRUE(image.fire("7"));
    EXPECT_EQ(calls, 1);
    EXPECT_EQ(seen.tile, "some_image");
    EXPECT_EQ(seen.value, "7");
    EXPECT_EQ(seen.clientData, &image);
    ASSERT_TRUE(image.fire("8", false));
    EXPECT_TRUE(seen.tile.empty());
    image.ImageSelect("3");
    // The two earlier calls to fire did not count as selections; only ImageSelect does.
    EXPECT_EQ(image.selections(), 1);
    EXPECT_EQ(image.lastValue(), "3");
    TsImControl bare;
    ASSERT_TRUE(bare.initControl(nullptr, "slider", 0));
    EXPECT_FALSE(bare.fire("1")); // no action
}
