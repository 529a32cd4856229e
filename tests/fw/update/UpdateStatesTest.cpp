// The update states that keep nodes apart from the changed-node list: erased
// nodes go before the computes, their dependents are recomputed, and the
// parts roll back as each state says.
#include "UpdateTestSupport.h"

#include "depmgr/TsFwDepMgrStateUnsuppressOnly.h"
#include "depmgr/TsFwDepMgrStateUpdateFailure.h"
#include "depmgr/TsFwDepMgrStateUpdateOnly.h"
#include "part/TsFwPart.h"

#include <kd/TsKdViewEntityReactor.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsme/ProgressMeter.h>

#include <gtest/gtest.h>

#include <utility>
#include <vector>

namespace {

struct StatesFixture : UpdateFixture {
    // The test features' run-time classes name these abstract classes as parents, so they must be
    // registered before the first TestFeature asks for its class.
    AbstractClasses classes;
    TsDbObjectId a, b, c;
    // a <- b <- c, stable.
    StatesFixture()
    {
        a = addBlock("a");
        b = addBlock("b");
        c = addBlock("c");
        EXPECT_EQ(connect(b, a), Fw::eOk);
        EXPECT_EQ(connect(c, b), Fw::eOk);
        settle();
        // The record is static and shared by the nodes, so whatever settle() computed is dropped
        // here. A test then compares just the computes of its own update.
        order.clear();
    }
    // An erased node can show in two ways: no object is found for its id any more, or the id
    // itself is flagged as erased. Either one counts.
    bool erased(const TsDbObjectId& id) const { return tsmePeekObject(id) == nullptr || id.isErased(); }
    template <class S>
    void enter()
    {
        // Puts the manager into the state S directly, without the edit that would normally lead
        // there. The new state gets its own reference to the manager and is handed over to
        // changeState.
        withMgr([&](TsFwDepMgr* m) { ASSERT_EQ(m->changeState(new S(DbRef__TsFwDepMgr(mgr))), Fw::eOk); });
    }
};

bool hasHistory(const TsDbObjectId& part)
{
    // A part that cannot be opened for read also gives false, so false alone does not tell a part
    // without history from one that is missing.
    DbRef<TsFwPart> p(part, TsDb::kForRead);
    return p.isOpen() && p->hasHistory();
}

} // namespace

TEST(UpdateStates, ErasedNodesAreCutFromTheirDependentsAndTheDependentsRecomputed)
{
    // Erasing in the stable state, and in the update-only state.
    for (bool updateOnly : {false, true}) {
        SCOPED_TRACE(updateOnly ? "update only" : "feature deleted");
        StatesFixture f;
        if (updateOnly)
            f.enter<TsFwDepMgrStateUpdateOnly>();
        // Nobody calls enter() in the first run: the erasure itself moves the manager from stable
        // to feature-deleted. In the second run the state entered by hand stays.
        f.withMgr([&](TsFwDepMgr* m) { ASSERT_EQ(m->eraseDepNode(DbRef__TsFwDepNode(f.b)), Fw::eOk); });
        EXPECT_EQ(f.state(), updateOnly ? FwModelState::UpdateOnly : FwModelState::FeatureDeleted);
        // The erased node is kept by the state and not in the manager's changed list, so this
        // count is 0 although an update is due.
        EXPECT_EQ(f.peekMgr()->nbrChangedNodes(), 0);

        ASSERT_EQ(f.update(), Fw::eOk);
        // Update-only first tries which dependents of the erased node would
        // fail, twice (as they are, then with soft dependencies cut).
        EXPECT_EQ(joined(UpdateFixture::order), updateOnly ? "ccc" : "c");
        EXPECT_TRUE(f.erased(f.b));
        EXPECT_FALSE(f.erased(f.a));
        EXPECT_EQ(f.state(), FwModelState::Stable);
        EXPECT_EQ(f.peekMgr()->nbrChangedNodes(), 0);
        if (!updateOnly) {
            EXPECT_FALSE(f.peek(f.c)->hasPredecessor(f.b));
        }
    }
}

TEST(UpdateStates, UnsuppressOnlyRollsBackOnePartWhereUpdateOnlyRollsBackEach)
{
    const struct {
        const char* what;
        bool unsuppress;
        bool firstRefuses;
        // Used below only as a comparison with 2, which tells whether the second part must have
        // got a history. In the last row the first part refuses, so there 2 stands for the second
        // part's roll-back alone.
        int rolledBack;
    } cases[] = {
        {"update only", false, false, 2},
        {"unsuppress only", true, false, 1},
        {"unsuppress only, first part refuses", true, true, 2},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        StatesFixture f;
        // The names also decide where the blocks go: "f" and "g" give the slots 6 and 7, so the
        // two features never touch each other's block.
        const TsDbObjectId f1 = f.addNode(new TestFeature, "f"), f2 = f.addNode(new TestFeature, "g");
        f.putInPart({f1});
        const TsDbObjectId p2 = f.otherPart({f2});
        f.settle();
        // A second part leaves the active instance to be checked; that
        // decorator takes no unsuppression.
        f.withMgr([](TsFwDepMgr* m) { m->removePartInstInvalid(); });
        if (k.unsuppress)
            f.enter<TsFwDepMgrStateUnsuppressOnly>();
        else
            f.enter<TsFwDepMgrStateUpdateOnly>();
        // The nodes are listed directly, one from each part, so that both parts are affected and
        // the state has a choice of which to roll back.
        f.withMgr([&](TsFwDepMgr* m) {
            m->addChangedNode(DbRef__TsFwDepNode(f1));
            m->addChangedNode(DbRef__TsFwDepNode(f2));
        });
        // The update's protocol up to the roll-back. A part without history
        // that rolls back gets a stream; one held open cannot roll back.
        {
            // With a null id the reference holds nothing. Otherwise it keeps the first part open
            // for read just for this block, so the part is free again when hasHistory() and
            // update() run.
            DbRef<TsFwPart> held(k.firstRefuses ? f.part : TsDbObjectId());
            if (k.firstRefuses)
                ASSERT_EQ(held.open(TsDb::kForRead), Tsrn::eOk);
            f.withMgr([&](TsFwDepMgr* m) {
                TsFwDepMgrState* s = m->currentState();
                ASSERT_EQ(s->determineAffectedNodes(), Fw::eOk);
                TsFwPartTsMeDbRefSet parts;
                s->determineAffectedParts(parts);
                ASSERT_EQ(parts.length(), 2);
                // A part that refuses is no error for the caller: the result is eOk in the third
                // case too, and the roll-back goes on to the other part.
                EXPECT_EQ(s->rollbackAffectedParts(parts), Fw::eOk);
            });
        }
        EXPECT_EQ(hasHistory(f.part), !k.firstRefuses);
        EXPECT_EQ(hasHistory(p2), k.rolledBack == 2);
        EXPECT_EQ(f.update(), Fw::eOk);
        // Each feature computes once, although the first steps of the protocol have already been
        // run by hand above.
        EXPECT_EQ(joined(UpdateFixture::order), "fg");
        EXPECT_EQ(f.state(), FwModelState::Stable);
    }
}

TEST(UpdateStates, StatesThatEraseNodesPurgeWhatNothingUsesOnceTheUpdateIsDone)
{
    // Edit changes b without erasing anything. The other two both erase b, once from the stable
    // state and once with update-only entered beforehand.
    enum class Entry { Edit, Erase, EraseInUpdateOnly };
    const struct {
        const char* what;
        Entry entry;
        bool purged;
    } cases[] = {
        {"edited", Entry::Edit, false},
        {"feature deleted", Entry::Erase, true},
        {"update only", Entry::EraseInUpdateOnly, true},
    };
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        StatesFixture f;
        // d uses a and nothing uses d.
        const TsDbObjectId d = f.addBlock("d");
        // A block reports itself as not purgeable unless this is set. d hangs on a alone, so
        // neither the edit nor the erasure of b reaches it, and if it is gone afterwards the purge
        // took it.
        f.withNode(d, [](TsFwDepNode* n) { static_cast<BlockNode*>(n)->purgeable = true; });
        ASSERT_EQ(f.connect(d, f.a), Fw::eOk);
        f.settle();
        if (k.entry == Entry::EraseInUpdateOnly)
            f.enter<TsFwDepMgrStateUpdateOnly>();
        f.withMgr([&](TsFwDepMgr* m) {
            if (k.entry == Entry::Edit)
                ASSERT_EQ(m->dirtyDepNode(DbRef__TsFwDepNode(f.b)), Fw::eOk);
            else
                ASSERT_EQ(m->eraseDepNode(DbRef__TsFwDepNode(f.b)), Fw::eOk);
        });
        ASSERT_EQ(f.update(), Fw::eOk);
        EXPECT_EQ(f.erased(d), k.purged);
        EXPECT_FALSE(f.erased(f.c)); // a feature stays, used or not
        EXPECT_EQ(f.state(), FwModelState::Stable);
    }
}

TEST(UpdateStates, AfterAFailureOnlyParametersAndExcludedNodesWaitAndTheListIsFiled)
{
    StatesFixture f;
    f.enter<TsFwDepMgrStateUpdateFailure>();
    // Suppression makes c an excluded node, which is what lets its change wait in the list while
    // the model is in the failure state.
    f.withNode(f.c, [](TsFwDepNode* n) { n->setFlagBitOn(TsFwDepNode::kSuppressed); });
    f.withMgr([&](TsFwDepMgr* m) {
        EXPECT_EQ(m->dirtyDepNode(DbRef__TsFwDepNode(f.a)), Fw::eOk);
        EXPECT_EQ(m->dirtyDepNode(DbRef__TsFwDepNode(f.c)), Fw::eOk);
        EXPECT_EQ(m->eraseDepNode(DbRef__TsFwDepNode(f.b)), Fw::eOk);
    });
    // Three calls succeed but one entry results. a is neither a parameter nor excluded, so its
    // change is not listed; b goes to the failure state's own list, checked below; c is left.
    ASSERT_EQ(f.peekMgr()->nbrChangedNodes(), 1);
    EXPECT_EQ(f.peekMgr()->changedNodes()[0].id(), f.c);

    // The listed node survives saving and reading the manager's record.
    for (TsDb::FilerType kind : {TsDb::kFileFiler, TsDb::kUndoFiler}) {
        TsDbDwgFiler w(kind, f.db);
        f.withMgr([&](TsFwDepMgr* m) { m->dwgOutFields(&w); });
        TsDbDwgFiler r(kind, f.db);
        r.setBuffer(w.buffer());
        // The copy is a bare manager outside the database, so what it holds after reading can come
        // only from the record.
        TsFwDepMgr copy;
        ASSERT_EQ(copy.dwgInFields(&r), Tsrn::eOk);
        const TsFwDepMgrState* s = copy.currentState();
        // States form a chain, and the failure state need not be the first. If the chain ends
        // without it, s is null, the cast gives null and the assertion after it stops the test.
        while (s != nullptr && s->type() != FwModelState::UpdateFailure)
            s = s->nextState();
        const auto* state = dynamic_cast<const TsFwDepMgrStateUpdateFailure*>(s);
        ASSERT_NE(state, nullptr);
        ASSERT_EQ(state->nodes().length(), 1);
        EXPECT_EQ(state->nodes()[0].id(), f.b);
    }

    // The update erases the listed node, cut from its dependents first.
    f.withNode(f.c, [](TsFwDepNode* n) { n->setFlagBitOff(TsFwDepNode::kSuppressed); });
    EXPECT_EQ(f.update(), Fw::eOk);
    EXPECT_TRUE(f.erased(f.b));
    EXPECT_FALSE(f.peek(f.c)->hasPredecessor(f.b));
    // c computes now that its suppression is lifted. The change of a, which the failure state did
    // not list, is not made up for.
    EXPECT_EQ(joined(UpdateFixture::order), "c");
    EXPECT_EQ(f.state(), FwModelState::Stable);
}

TEST(UpdateStates, AnUpdateCountsItsNodesAndTellsWhichPartsChangedShape)
{
    StatesFixture f;
    const TsDbObjectId feat = f.addNode(new TestFeature, "f");
    f.putInPart({feat, f.c});
    f.settle();
    // The list of changed parts is static, so entries left by settling or by an earlier test would
    // spoil the check for an empty one.
    TsKdViewEntityReactor::clearPartsShapeChanged();
    // Only a plain node of the part computes: the body counts as unchanged.
    f.withMgr([&](TsFwDepMgr* m) { ASSERT_EQ(m->dirtyDepNode(DbRef__TsFwDepNode(f.c)), Fw::eOk); });
    ASSERT_EQ(f.update(), Fw::eOk);
    EXPECT_TRUE(TsKdViewEntityReactor::partsShapeChanged().empty());
    // c is the end of the chain a <- b <- c, so nothing else follows from its change and the meter
    // is set up for a single step.
    EXPECT_EQ(ProgressMeter::last().steps, 1);

    f.withMgr([&](TsFwDepMgr* m) {
        // Changing a brings in b and c as its dependents, so two dirtied nodes make four to
        // compute. This time a construction feature is among them, and the part is reported.
        ASSERT_EQ(m->dirtyDepNode(DbRef__TsFwDepNode(f.a)), Fw::eOk);
        ASSERT_EQ(m->dirtyDepNode(DbRef__TsFwDepNode(feat)), Fw::eOk);
    });
    ASSERT_EQ(f.update(), Fw::eOk);
    EXPECT_EQ(TsKdViewEntityReactor::partsShapeChanged(), std::vector<TsDbObjectId>{f.part});
    const ProgressMeter::Record& meter = ProgressMeter::last();
    EXPECT_EQ(meter.steps, 4); // a, b, c and the feature
    EXPECT_EQ(meter.done, 4);
    EXPECT_TRUE(meter.closed);
    TsKdViewEntityReactor::clearPartsShapeChanged();
}
