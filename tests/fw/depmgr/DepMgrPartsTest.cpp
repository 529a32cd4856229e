// The dependency manager's view of the drawing's parts: the local parts and
// their listings, the order tool parts compute in, purging and changed marks
// copied to replicated nodes.
#include "../part/PartFixture.h"

#include "app/TsFwAppl.h"
#include "depmgr/TsFwDepEdgeParametricBooleanOrdering.h"
#include "depmgr/TsFwDepMgr.h"
#include "depmgr/TsFwDepMgrStateStable.h"
#include "depmgr/TsFwDepNodeDbContext.h"

#include <tsme/TsMeStatus.h>
#include <tsme/TsMeWriteAccess.h>

#include <functional>

namespace {

// Adds manager access and graph building to the part fixture. Tests make parts, tie their feature
// nodes together with connect(), and bring the model to Stable with settle() where the state
// matters.
class DepMgrPartsTest : public PartFixture {
protected:
    TsDbObjectId mgrId() const { return TsFwAppl::getDepMgr(db()).id(); }
    // Runs fn on the manager while it is open for write. A failed assertion here leaves only this
    // helper, so fn is skipped but the calling test goes on.
    void withMgr(const std::function<void(TsFwDepMgr*)>& fn) const
    {
        TsMeWriteAccess access(mgrId());
        auto* mgr = TsFwDepMgr::cast(access.object());
        ASSERT_NE(mgr, nullptr);
        fn(mgr);
    }
    TsFwDepMgr::PartArray localParts() const
    {
        TsFwDepMgr::PartArray out;
        withMgr([&](TsFwDepMgr* m) { m->getLocalParts(out); });
        return out;
    }
    // A feature node of the part in the manager's graph.
    TsDbObjectId node(const DbRef__TsFwPart& part) const { return graphNode(part); }
    // `user` depends on `input` (through a parametric-boolean edge when asked).
    void connect(const TsDbObjectId& user, const TsDbObjectId& input, bool toolBody)
    {
        // Stays null for a plain connection, which has no edge object of its own.
        TsDbObjectId edgeId;
        if (toolBody) {
            auto* edge = new TsFwDepEdgeParametricBooleanOrdering;
            ASSERT_EQ(db()->addTsDbObject(edgeId, edge), Tsrn::eOk);
            // The new edge is closed before connectNode receives it by id.
            edge->close();
        }
        TsMeWriteAccess access(user);
        auto* n = TsMeDGrNode::cast(access.object());
        const int st = toolBody ? n->connectNode(DbRef<TsMeDGrEdgeNode>(edgeId), DbRef<TsMeDGrNode>(input))
                                : n->connectNode(DbRef<TsMeDGrNode>(input));
        ASSERT_EQ(st, TsMe::eOk);
    }
    // Empties the changed list and then asks for the Stable state, checking that it was really
    // reached.
    void settle() const
    {
        withMgr([](TsFwDepMgr* m) {
            m->clearChangedNodes();
            auto* stable = new TsFwDepMgrStateStable(DbRef__TsFwDepMgr(m->objectId()));
            // The manager takes over the state object only when the change succeeds; after a
            // refusal it still belongs to the caller and has to be deleted here.
            if (m->changeState(stable) != Fw::eOk)
                delete stable;
            ASSERT_EQ(m->modelState(), FwModelState::Stable);
        });
    }
    // Spells the set as letters in set order, where parts[0] is A. For a set holding parts[2] and
    // then parts[0] the text is "CA". An entry matching none of the parts adds no letter.
    static std::string order(const DbRefTsMeValSet<TsFwPart>& set, const std::vector<DbRef__TsFwPart>& parts)
    {
        std::string out;
        for (int i = 0; i < set.length(); ++i)
            for (std::size_t p = 0; p < parts.size(); ++p)
                if (set[i].id() == parts[p].id())
                    out += static_cast<char>('A' + p);
        return out;
    }
};

TEST_F(DepMgrPartsTest, PartsRegisterWhenMadeAndListingsReplaceOrAppend)
{
    const DbRef__TsFwPart a = boxPart("0,0,0", "1,1,1");
    const DbRef__TsFwPart b = boxPart("5,0,0", "6,1,1");
    TsFwDepMgr::PartArray out;
    out.append(mgrId()); // replaced by getLocalParts, kept by getAllParts
    withMgr([&](TsFwDepMgr* m) { m->getLocalParts(out); });
    ASSERT_EQ(out.length(), 2);
    EXPECT_EQ(out[0].id(), a.id());
    EXPECT_EQ(out[1].id(), b.id());
    TsFwDepMgr::PartArray all, unconsumed;
    all.append(mgrId());
    withMgr([&](TsFwDepMgr* m) {
        // One entry was there before and the two parts are appended, which makes three.
        m->getAllParts(all, 0, 1);
        m->getAllParts(unconsumed, 1, 0); // no assembly modeller: nothing
    });
    EXPECT_EQ(all.length(), 3);
    EXPECT_EQ(unconsumed.length(), 0);
    {
        TsMeWriteAccess access(a.id());
        ASSERT_EQ(access.object()->erase(), Tsrn::eOk);
    }
    out = localParts();
    ASSERT_EQ(out.length(), 1);
    EXPECT_EQ(out[0].id(), b.id());
}

// In registerLocalPart the first id is the part to list and the second the part to take out. B is
// already listed in the first call and is not listed twice, so AB becomes B; the second call has
// nothing to take out and appends A, giving BA.
TEST_F(DepMgrPartsTest, UndoAndRedoTakeEachChangeOfTheLocalPartsBackAndForth)
{
    const DbRef__TsFwPart a = boxPart("0,0,0", "1,1,1");
    const DbRef__TsFwPart b = boxPart("5,0,0", "6,1,1");
    const auto names = [&] {
        const TsFwDepMgr::PartArray out = localParts();
        std::string text;
        // A listed id that is neither part shows as "?", so a stray entry fails the comparison
        // instead of going unseen.
        for (int i = 0; i < out.length(); ++i)
            text += out[i].id() == a.id() ? "A" : out[i].id() == b.id() ? "B" : "?";
        return text;
    };
    ASSERT_EQ(names(), "AB");
    // Drops the steps recorded while the parts were made, so that undo(1) takes back just one of
    // the two steps below.
    db()->clearUndo();
    db()->beginUndoStep();
    TsFwDepMgr::registerLocalPart(db(), b.id(), a.id()); // A leaves
    db()->endUndoStep();
    db()->beginUndoStep();
    TsFwDepMgr::registerLocalPart(db(), a.id(), TsDbObjectId()); // A comes back last
    db()->endUndoStep();
    EXPECT_EQ(names(), "BA");
    ASSERT_EQ(db()->undo(1), Tsrn::eOk);
    EXPECT_EQ(names(), "B");
    ASSERT_EQ(db()->undo(1), Tsrn::eOk);
    EXPECT_EQ(names(), "AB");
    ASSERT_EQ(db()->redo(2), Tsrn::eOk);
    EXPECT_EQ(names(), "BA");
}

// With no ties the preferred order D, A, C, B comes back unchanged. Once A needs C and C needs B,
// D still goes first, A has to wait, and the result is D, B, C, A.
TEST_F(DepMgrPartsTest, ToolPartsOrderBeforeTheirUsersOtherwisePreferredOrderHolds)
{
    const std::vector<DbRef__TsFwPart> p = {boxPart("0,0,0", "1,1,1"), boxPart("2,0,0", "3,1,1"),
                                            boxPart("4,0,0", "5,1,1"), boxPart("6,0,0", "7,1,1")};
    TsFwDepMgr::PartArray preferred;
    for (int i : {3, 0, 2, 1})
        preferred.append(p[static_cast<std::size_t>(i)]);
    DbRefTsMeValSet<TsFwPart> free;
    withMgr([&](TsFwDepMgr* m) { EXPECT_EQ(m->getOrderedParts(preferred, free), Fw::eOk); });
    EXPECT_EQ(order(free, p), "DACB");
    // A combines C's body, C combines B's: B, then C, before A.
    connect(node(p[0]), node(p[2]), true);
    connect(node(p[2]), node(p[1]), true);
    DbRefTsMeValSet<TsFwPart> tied;
    withMgr([&](TsFwDepMgr* m) { EXPECT_EQ(m->getOrderedParts(preferred, tied), Fw::eOk); });
    EXPECT_EQ(order(tied, p), "DBCA");
}

// Each part needs the other first, so no order exists. The call reports an error and leaves the
// output empty rather than half filled.
TEST_F(DepMgrPartsTest, ACycleOfToolPartsCannotBeOrdered)
{
    const DbRef__TsFwPart a = boxPart("0,0,0", "1,1,1");
    const DbRef__TsFwPart b = boxPart("2,0,0", "3,1,1");
    connect(node(a), node(b), true);
    connect(node(b), node(a), true);
    DbRefTsMeValSet<TsFwPart> out;
    withMgr([&](TsFwDepMgr* m) { EXPECT_EQ(m->getOrderedParts(TsFwDepMgr::PartArray(), out), Fw::eGenericError); });
    EXPECT_EQ(out.length(), 0);
}

TEST_F(DepMgrPartsTest, PurgeRemovesChainsOverSeveralPassesOnlyWhereTheStateAllows)
{
    // The chain built here runs a, b, c, kept, each node depending on the one before it. Only a
    // node that nothing depends on can go, so the chain has to be taken from the kept end.
    const DbRef__TsFwPart part = boxPart("0,0,0", "1,1,1");
    const TsDbObjectId a = node(part), b = node(part), c = node(part);
    connect(c, b, false);
    connect(b, a, false);
    const TsDbObjectId kept = node(part);
    connect(kept, c, false);
    {
        TsMeWriteAccess access(kept);
        TsFwDepNode::cast(access.object())->setExternalDependents(); // something outside needs it
    }
    // New nodes leave the model Behind, where nothing is purged.
    withMgr([&](TsFwDepMgr* m) {
        ASSERT_EQ(m->modelState(), FwModelState::Behind);
        m->purge();
    });
    EXPECT_FALSE(a.isErased());
    // Purging needs the Stable state, so from here on only the external dependents mark protects
    // the chain.
    settle();
    withMgr([](TsFwDepMgr* m) { m->purge(); });
    EXPECT_FALSE(kept.isErased());
    EXPECT_FALSE(c.isErased()); // kept depends on it
    // Puts a new leaf above kept. Once the mark is cleared, removing the leaf frees kept, then c,
    // b and a, which a single pass over the leaves could not reach.
    connect(node(part), kept, false);
    {
        TsMeWriteAccess access(kept);
        TsFwDepNode::cast(access.object())->clearExternalDependents();
    }
    // Now only the new leaf's removal frees the chain below it.
    settle();
    withMgr([](TsFwDepMgr* m) { m->purge(); });
    EXPECT_TRUE(kept.isErased());
    EXPECT_TRUE(c.isErased());
    EXPECT_TRUE(b.isErased());
    EXPECT_TRUE(a.isErased());
}

// The two arrays are matched by position: a1 is marked, so b1 receives the mark, while a0 is
// unmarked and b0 stays so. The same manager serves as source and target, so both marks can be
// read from one list.
TEST_F(DepMgrPartsTest, SyncCopiesChangedMarksIndexByIndex)
{
    const DbRef__TsFwPart part = boxPart("0,0,0", "1,1,1");
    const TsDbObjectId a0 = node(part), a1 = node(part), b0 = node(part), b1 = node(part);
    withMgr([&](TsFwDepMgr* m) {
        m->clearChangedNodes();
        m->addChangedNode(DbRef__TsFwDepNode(a1));
        TsMeDGrNodeTsMeDbRefArray a, b;
        a.append(a0);
        a.append(a1);
        b.append(b0);
        b.append(b1);
        EXPECT_EQ(m->syncDepMgr(DbRef__TsFwDepMgr(m->objectId()), a, b), Fw::eOk);
        EXPECT_FALSE(m->changedNodes().contains(b0));
        EXPECT_TRUE(m->changedNodes().contains(b1));
    });
}

} // namespace
