/*
 * Checks the manager's model state, which is a chain of state objects linked by nextState, with
 * decorators on the outside and a plain state innermost. install puts a chain in place without
 * asking its states, changeState then offers a new one, and chainOf turns the result into type
 * numbers for comparing. Later tests write chains to a filer and read them into a second manager,
 * including the layout of older drawings and records with unusable values. A state that
 * changeState refuses stays with the caller, who has to delete it.
 */
#include "GraphTestSupport.h"

#include "depmgr/TsFwDepMgrStateStable.h"
#include "depmgr/TsFwDepMgrStateEdited.h"
#include "depmgr/TsFwDepMgrStateSketchEdited.h"
#include "depmgr/TsFwDepMgrStateSurfCutEdited.h"
#include "depmgr/TsFwDepMgrStateFeatureDeleted.h"
#include "depmgr/TsFwDepMgrStateBehind.h"
#include "depmgr/TsFwDepMgrStateUpdateOnly.h"
#include "depmgr/TsFwDepMgrStateUnsuppressOnly.h"
#include "depmgr/TsFwDepMgrStatePartInstInvalid.h"
#include "depmgr/TsFwDepMgrStateAssmNotInModelMode.h"
#include "depmgr/TsFwDepMgrStateShellEdited.h"
#include "depmgr/TsFwDepMgrStateUpdateFailure.h"
#include "depmgr/TsFwDepMgrStateUpdateAll.h"
#include "depmgr/TsFwDepMgrStateToolBodyEdited.h"
#include "depmgr/TsFwDepMgrStateDetermineComputeFailures.h"
#include "depmgr/TsFwDepMgrStateDetermineUnsuppressFailures.h"
#include "depmgr/TsFwDepMgrStateSketchModified.h"
#include "depmgr/TsFwDepMgrStateXrefEdit.h"
#include "depmgr/TsFwDepMgrStateXrefPartsOutOfDate.h"
#include "depmgr/TsFwDepMgrStateTranslateParts.h"
#include "depmgr/TsFwDepMgrStateBaseEdited.h"
#include "app/TsFwAppl.h"
#include "depmgr/src/FwDrawing.h"

#include <gtest/gtest.h>

namespace {

using namespace FwModelState;

// Makes the state object for a value, owned by the caller until a manager takes it. The switch has
// no default, so a compiler can warn about an enumerator without a case; a value that matches none
// ends in nullptr.
TsFwDepMgrState* makeState(Value v, const TsDbObjectId& mgr)
{
    switch (v) {
    case FwModelState::Stable:
        return new TsFwDepMgrStateStable(DbRef__TsFwDepMgr(mgr));
    case FwModelState::Edited:
        return new TsFwDepMgrStateEdited(DbRef__TsFwDepMgr(mgr));
    case FwModelState::SketchEdited:
        return new TsFwDepMgrStateSketchEdited(DbRef__TsFwDepMgr(mgr));
    case FwModelState::SurfCutEdited:
        return new TsFwDepMgrStateSurfCutEdited(DbRef__TsFwDepMgr(mgr));
    case FwModelState::FeatureDeleted:
        return new TsFwDepMgrStateFeatureDeleted(DbRef__TsFwDepMgr(mgr));
    case FwModelState::Behind:
        return new TsFwDepMgrStateBehind(DbRef__TsFwDepMgr(mgr));
    case FwModelState::UpdateOnly:
        return new TsFwDepMgrStateUpdateOnly(DbRef__TsFwDepMgr(mgr));
    case FwModelState::UnsuppressOnly:
        return new TsFwDepMgrStateUnsuppressOnly(DbRef__TsFwDepMgr(mgr));
    case FwModelState::PartInstInvalid:
        return new TsFwDepMgrStatePartInstInvalid(DbRef__TsFwDepMgr(mgr));
    case FwModelState::AssmNotInModelMode:
        return new TsFwDepMgrStateAssmNotInModelMode(DbRef__TsFwDepMgr(mgr));
    case FwModelState::ShellEdited:
        return new TsFwDepMgrStateShellEdited(DbRef__TsFwDepMgr(mgr));
    case FwModelState::UpdateFailure:
        return new TsFwDepMgrStateUpdateFailure(DbRef__TsFwDepMgr(mgr));
    case FwModelState::UpdateAll:
        return new TsFwDepMgrStateUpdateAll(DbRef__TsFwDepMgr(mgr));
    case FwModelState::ToolBodyEdited:
        return new TsFwDepMgrStateToolBodyEdited(DbRef__TsFwDepMgr(mgr));
    case FwModelState::DetermineComputeFailures:
        return new TsFwDepMgrStateDetermineComputeFailures(DbRef__TsFwDepMgr(mgr));
    case FwModelState::DetermineUnsuppressFailures:
        return new TsFwDepMgrStateDetermineUnsuppressFailures(DbRef__TsFwDepMgr(mgr));
    case FwModelState::SketchModified:
        return new TsFwDepMgrStateSketchModified(DbRef__TsFwDepMgr(mgr));
    case FwModelState::XrefEdit:
        return new TsFwDepMgrStateXrefEdit(DbRef__TsFwDepMgr(mgr));
    case FwModelState::XrefPartsOutOfDate:
        return new TsFwDepMgrStateXrefPartsOutOfDate(DbRef__TsFwDepMgr(mgr));
    case FwModelState::TranslateParts:
        return new TsFwDepMgrStateTranslateParts(DbRef__TsFwDepMgr(mgr));
    case FwModelState::BaseEdited:
        return new TsFwDepMgrStateBaseEdited(DbRef__TsFwDepMgr(mgr));
    }
    return nullptr;
}

// Installs a chain, outermost first, in place of the manager's chain.
void install(GraphFixture& f, std::initializer_list<Value> chain)
{
    f.withMgr([&](TsFwDepMgr* m) {
        TsFwDepMgrState* s = m->currentState();
        while (s != nullptr) {
            // The link goes with the object, so the next state is read before the delete.
            TsFwDepMgrState* inner = s->nextState();
            delete s;
            s = inner;
        }
        // Links the new states in the order given. For {PartInstInvalid, Stable}, outer is the
        // PartInstInvalid state and its next state is Stable. last is set in the same round as
        // outer, so it is not null when a second state is linked.
        TsFwDepMgrState* outer = nullptr;
        TsFwDepMgrState* last = nullptr;
        for (Value v : chain) {
            TsFwDepMgrState* st = makeState(v, f.mgr);
            if (outer == nullptr)
                outer = st;
            else
                last->nextState(st);
            last = st;
        }
        // Set directly and not through changeState, so no acceptance rule has a say in the
        // starting chain. An empty chain would leave the manager without a state.
        m->setCurrentState(outer);
    });
}

// Lists type numbers from the outermost state inwards, so "8>0" is PartInstInvalid around Stable.
// Among the numbers expected below are 1 Edited, 2 SketchEdited, 5 Behind, 9 AssmNotInModelMode,
// 12 UpdateAll, 13 ToolBodyEdited, 16 SketchModified, 17 XrefEdit and 18 XrefPartsOutOfDate. A
// manager without a state gives an empty string.
std::string chainOf(const TsFwDepMgr* m)
{
    std::string s;
    for (const TsFwDepMgrState* st = m->currentState(); st != nullptr; st = st->nextState())
        s += (s.empty() ? "" : ">") + std::to_string(st->type());
    return s;
}

// Counts the two announcements separately, so a test can also see that a change of state was not
// announced.
struct CountingReactor : TsImAppReactor {
    int toEdited = 0;
    int toStable = 0;
    void onStateChangeStableToEdited(ImReactorContext) override { ++toEdited; }
    void onStateChangeEditedToStable(ImReactorContext) override { ++toStable; }
};

TEST(ModelState, ManagerWithoutStateTakesOnlyAPlainState)
{
    GraphFixture f;
    TsFwDepMgr fresh;
    auto* decorator = new TsFwDepMgrStatePartInstInvalid;
    // A decorator needs a state to wrap, and a fresh manager has none. The refused object is still
    // the test's to delete, while the Stable state accepted next is not.
    EXPECT_EQ(fresh.changeState(decorator), Fw::eGenericError);
    delete decorator;
    EXPECT_EQ(fresh.changeState(new TsFwDepMgrStateStable), Fw::eOk);
    EXPECT_EQ(fresh.modelState(), Stable);
}

TEST(ModelState, TransitionsFollowTheAcceptanceTableAndRules)
{
    struct Case {
        const char* name;
        std::initializer_list<Value> chain;
        Value offered;
        Fw::Status status;
        // The chainOf string after the offer; for a refusal it is the chain as installed.
        const char* after;
    } cases[] = {
        {"decorator wraps Stable", {Stable}, PartInstInvalid, Fw::eOk, "8>0"},
        {"plain state replaces inside decorator", {PartInstInvalid, Stable}, Edited, Fw::eOk, "8>1"},
        {"Behind refuses UpdateAll", {PartInstInvalid, Behind}, UpdateAll, Fw::eStateTransitionRefused, "8>5"},
        {"Behind lets Stable replace it", {PartInstInvalid, Behind}, Stable, Fw::eOk, "8>0"},
        {"UpdateAll replaced by UpdateFailure", {UpdateAll}, UpdateFailure, Fw::eOk, "11"},
        {"UpdateAll refuses a decorator", {UpdateAll}, PartInstInvalid, Fw::eNotAllowedInState, "12"},
        {"UpdateAll behind an assembly decorator", {AssmNotInModelMode, UpdateAll}, Stable, Fw::eOk, "9>12"},
        {"Edited refuses SketchEdited", {Edited}, SketchEdited, Fw::eStateTransitionRefused, "1"},
        {"Edited takes ShellEdited", {Edited}, ShellEdited, Fw::eOk, "10"},
        {"SketchEdited takes SketchModified", {SketchEdited}, SketchModified, Fw::eOk, "16>2"},
        {"SketchModified refuses everything", {SketchModified, SketchEdited}, Stable, Fw::eStateTransitionRefused, "16>2"},
        {"XrefPartsOutOfDate takes decorators only", {XrefPartsOutOfDate, Stable}, Edited, Fw::eStateTransitionRefused, "18>0"},
        {"XrefPartsOutOfDate wraps ToolBodyEdited", {XrefPartsOutOfDate, Stable}, ToolBodyEdited, Fw::eOk, "13>18>0"},
        {"XrefEdit takes Stable", {XrefEdit}, Stable, Fw::eOk, "0"},
        {"XrefEdit refuses Edited", {XrefEdit}, Edited, Fw::eStateTransitionRefused, "17"},
        {"TranslateParts follows itself", {TranslateParts}, TranslateParts, Fw::eOk, "19"},
        {"transient decorator refuses all", {DetermineComputeFailures, Stable}, Stable, Fw::eStateTransitionRefused, "14>0"},
        {"assembly decorator answers 0 for a refused state", {AssmNotInModelMode, Behind}, UpdateAll, Fw::eOk, "9>5"},
        {"tool-body decorator forwards", {ToolBodyEdited, Stable}, Edited, Fw::eOk, "13>1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new fixture for each case keeps the outcome of one offer from becoming the start of
        // the next.
        GraphFixture f;
        install(f, c.chain);
        TsFwDepMgrState* offered = makeState(c.offered, f.mgr);
        Fw::Status st = Fw::eGenericError;
        f.withMgr([&](TsFwDepMgr* m) { st = m->changeState(offered); });
        EXPECT_EQ(st, c.status);
        // The status alone does not tell whether the state changed: behind AssmNotInModelMode, a
        // refused UpdateAll still answers eOk while the chain stays "9>5".
        EXPECT_EQ(chainOf(f.peekMgr()), c.after);
        // A refused state was not taken by the manager, so it is deleted here. After eOk the test
        // leaves it alone.
        if (st != Fw::eOk)
            delete offered;
    }
}

TEST(ModelState, LeavingAndEnteringStableIsAnnounced)
{
    GraphFixture f;
    CountingReactor reactor;
    const auto attached = [&](bool on) {
        // The reference lives just as long as the lambda call, so the application object is not
        // held open for write during the state changes below.
        DbRef<TsFwAppl> appl(TsFwAppl::getAppl(f.db).id(), TsDb::kForWrite);
        ASSERT_TRUE(appl.isOpen());
        ASSERT_EQ(on ? appl->attachAppReactor(&reactor) : appl->removeAppReactor(&reactor), TsMe::eOk);
    };
    attached(true);
    // Installing announces nothing, so the counts start at 0. The decorator around Stable shows
    // that a change inside it is still announced.
    install(f, {PartInstInvalid, Stable});
    f.withMgr([&](TsFwDepMgr* m) {
        ASSERT_EQ(m->changeState(new TsFwDepMgrStateEdited(DbRef__TsFwDepMgr(f.mgr))), Fw::eOk);
        EXPECT_EQ(reactor.toEdited, 1);
        // Edited to UpdateOnly to Stable reaches Stable from a state that is not an edit state, so
        // the return is not announced.
        ASSERT_EQ(m->changeState(new TsFwDepMgrStateUpdateOnly(DbRef__TsFwDepMgr(f.mgr))), Fw::eOk);
        ASSERT_EQ(m->changeState(new TsFwDepMgrStateStable(DbRef__TsFwDepMgr(f.mgr))), Fw::eOk);
        EXPECT_EQ(reactor.toStable, 0); // UpdateOnly is no edit state
        // Leaving Stable is announced for an edit state such as Edited. Behind is none, so
        // toEdited stays at 1.
        ASSERT_EQ(m->changeState(new TsFwDepMgrStateBehind(DbRef__TsFwDepMgr(f.mgr))), Fw::eOk);
        EXPECT_EQ(reactor.toEdited, 1);
    });
    // The reactor is destroyed before the fixture closes the document, so it must be detached
    // while both still exist.
    attached(false);
}

TEST(ModelState, ModelStateForCommands)
{
    // Which state commands see depends on the whole chain. AssmNotInModelMode shows even over
    // Edited, whereas PartInstInvalid and ToolBodyEdited show over Stable but give way to
    // UpdateOnly and Edited inside them.
    const struct {
        std::initializer_list<Value> chain;
        Value expected;
    } cases[] = {
        {{AssmNotInModelMode, PartInstInvalid, Edited}, AssmNotInModelMode},
        {{PartInstInvalid, Stable}, PartInstInvalid},
        {{ToolBodyEdited, Stable}, ToolBodyEdited},
        {{ToolBodyEdited, Edited}, Edited},
        {{PartInstInvalid, UpdateOnly}, UpdateOnly},
        {{Stable}, Stable},
    };
    for (const auto& c : cases) {
        GraphFixture f;
        install(f, c.chain);
        EXPECT_EQ(f.peekMgr()->modelStateForCommands(), c.expected) << chainOf(f.peekMgr());
    }
}

TEST(ModelState, DecoratorsRemoveThemselves)
{
    GraphFixture f;
    // Starts as "9>8>13>0". Taking PartInstInvalid out of the middle must join its neighbours,
    // which gives "9>13>0".
    install(f, {AssmNotInModelMode, PartInstInvalid, ToolBodyEdited, Stable});
    f.withMgr([](TsFwDepMgr* m) {
        EXPECT_EQ(m->removePartInstInvalid(), Fw::eOk);
        // No such decorator is in the chain, and asking for its removal is answered with an error
        // and not with eOk.
        EXPECT_EQ(m->removeXrefPartsOutOfDate(), Fw::eNotAllowedInState);
    });
    EXPECT_EQ(chainOf(f.peekMgr()), "9>13>0");
    f.withMgr([](TsFwDepMgr* m) { EXPECT_EQ(m->removeAssmNotInModelMode(), Fw::eOk); });
    EXPECT_EQ(chainOf(f.peekMgr()), "13>0");
    f.withMgr([](TsFwDepMgr* m) {
        // ToolBodyEdited is the outermost state by now and comes off. What remains is plain, so
        // the second call is refused.
        EXPECT_EQ(m->removeCurrentDecoratorState(), Fw::eOk);
        EXPECT_EQ(m->removeCurrentDecoratorState(), Fw::eNotAllowedInState); // never the plain state
    });
    EXPECT_EQ(chainOf(f.peekMgr()), "0");
}

TEST(ModelState, ModifiedSketchesLiveInTheirDecorator)
{
    GraphFixture f;
    install(f, {SketchEdited});
    auto n = f.addNodes(2);
    f.withMgr([&](TsFwDepMgr* m) {
        const DbRef<TsMeDGrEdgeNode> s0(n[0]), s1(n[1]);
        EXPECT_EQ(m->addModifiedSketch(s0), 1);
        EXPECT_EQ(m->addModifiedSketch(s1), 1);
        // Adding a sketch again succeeds but does not move it to the end: s1 is still the last one
        // modified.
        EXPECT_EQ(m->addModifiedSketch(s0), 1);
        EXPECT_EQ(m->lastSketchModified().id(), n[1]);
        // The decorator stays as long as a sketch is listed. Removing s0 leaves s1, and removing
        // s1 empties the list, so the decorator goes and SketchEdited shows again.
        EXPECT_EQ(m->removeModifiedSketch(s0, 0), 1);
        EXPECT_EQ(m->modelState(), SketchModified);
        EXPECT_EQ(m->removeModifiedSketch(s1, 0), 1);
        EXPECT_EQ(m->modelState(), SketchEdited);
        EXPECT_EQ(m->isSketchModified(s1), 0);
    });
}

// Settling the record drops the decorator, which held every change of state
// back, and queues the sketches it listed for the next update.
TEST(ModelState, SettlingModifiedSketchesQueuesThemForTheUpdate)
{
    GraphFixture f;
    auto n = f.addNodes(2);
    // Installed after the nodes are added, because adding them puts the model Behind.
    install(f, {Stable});
    f.withMgr([&](TsFwDepMgr* m) {
        // The new nodes are queued already. Without this the final count of 2 would not show that
        // settling queued the sketches.
        m->clearChangedNodes();
        // Without a SketchModified decorator there is nothing to settle and the count is 0; later
        // the result is the number of sketches listed.
        EXPECT_EQ(m->settleModifiedSketches(), 0);
        EXPECT_EQ(m->addModifiedSketch(DbRef<TsMeDGrEdgeNode>(n[0])), 1);
        EXPECT_EQ(m->addModifiedSketch(DbRef<TsMeDGrEdgeNode>(n[1])), 1);
        EXPECT_EQ(m->settleModifiedSketches(), 2);
        EXPECT_NE(m->modelState(), SketchModified);
        EXPECT_EQ(m->nbrChangedNodes(), 2);
    });
}

// The manager's record through a filer of the given kind, into a second manager.
Tsrn::ErrorStatus roundTrip(GraphFixture& f, TsDb::FilerType kind, TsFwDepMgr& into)
{
    TsDbDwgFiler w(kind, f.db);
    f.withMgr([&](TsFwDepMgr* m) { m->dwgOutFields(&w); });
    // The reader has the same kind as the writer, because what the manager files depends on the
    // kind: a copy filer, for one, gets no states.
    TsDbDwgFiler r(kind, f.db);
    r.setBuffer(w.buffer());
    return into.dwgInFields(&r);
}

TEST(ModelState, ChainIsFiledOutermostFirstAndReadBackNested)
{
    GraphFixture f;
    install(f, {XrefPartsOutOfDate, PartInstInvalid, Edited});
    for (TsDb::FilerType kind : {TsDb::kFileFiler, TsDb::kUndoFiler}) {
        // The copy starts without any state, so the chain compared below can come from the record
        // alone.
        TsFwDepMgr copy;
        ASSERT_EQ(roundTrip(f, kind, copy), Tsrn::eOk);
        EXPECT_EQ(chainOf(&copy), "18>8>1");
        // The states get the manager id from the record, so they refer to the fixture's manager
        // and not to the copy that read them.
        EXPECT_EQ(copy.currentState()->depMgrId(), f.mgr);
    }
    TsFwDepMgr copy;
    // This copy gets a state of its own first, to show that reading a record without states leaves
    // it in place.
    copy.changeState(new TsFwDepMgrStateStable);
    ASSERT_EQ(roundTrip(f, TsDb::kCopyFiler, copy), Tsrn::eOk);
    EXPECT_EQ(chainOf(&copy), "0"); // a copy filer files the graph alone
}

TEST(ModelState, StatesThatDoNotFileThemselvesLeaveAReadableRecord)
{
    const struct {
        std::initializer_list<Value> chain;
        TsDb::FilerType kind;
        // The chain after reading. A transient decorator drops out, while a plain state that is
        // not filed comes back as Stable, so that the chain still ends in a plain state. XrefEdit
        // depends on the filer: "0" from a file but "17" from an undo record.
        const char* read;
    } cases[] = {
        {{DetermineComputeFailures, Edited}, TsDb::kFileFiler, "1"},
        {{PartInstInvalid, FeatureDeleted}, TsDb::kFileFiler, "8>0"},
        {{XrefEdit}, TsDb::kFileFiler, "0"},
        {{XrefEdit}, TsDb::kUndoFiler, "17"},
    };
    for (const auto& c : cases) {
        GraphFixture f;
        install(f, c.chain);
        TsFwDepMgr copy;
        EXPECT_EQ(roundTrip(f, c.kind, copy), Tsrn::eOk);
        EXPECT_EQ(chainOf(&copy), c.read);
    }
}

TEST(ModelState, RecordWithAStateValueWithoutClassIsRefused)
{
    GraphFixture f;
    // 14 is the type of DetermineComputeFailures, which has a class but is left out of files. So a
    // value must be refused here even when it belongs to a known state.
    for (std::uint8_t bad : {20, 14, 22, 200}) {
        TsDbDwgFiler w(TsDb::kUndoFiler, f.db);
        TsFwDepMgr source;
        // The qualified call writes just the graph's part of the record, and the manager's part
        // follows by hand so that it can hold a bad value.
        source.TsMeDGraph::dwgOutFields(&w);
        w.writeIdList({}, TsDb::kSoftPointerRef);
        // Two states follow. The first is valid, so the reader meets the bad value after it has
        // already read a usable decorator.
        w.writeUInt8(2);
        w.writeUInt8(8); // PartInstInvalid, then the bad one
        w.writeSoftPointerId(f.mgr);
        w.writeUInt8(bad);
        TsDbDwgFiler r(TsDb::kUndoFiler, f.db);
        r.setBuffer(w.buffer());
        TsFwDepMgr copy;
        // Edited is put in first to tell a kept chain from a replaced one: a reader that installed
        // states as it went would leave something other than "1".
        copy.changeState(new TsFwDepMgrStateEdited);
        EXPECT_EQ(copy.dwgInFields(&r), Tsrn::eInvalidData) << int(bad);
        EXPECT_EQ(chainOf(&copy), "1"); // the chain it had stays
    }
}

TEST(ModelState, OlderDrawingsReadTheSingleStateLayout)
{
    GraphFixture f;
    TsDbObjectId feature = f.addNode();
    // The older layout has one state and no chain: the edited feature, the list of changed nodes
    // and the state's type. Where frame is true, a flag, an origin and two axis directions follow.
    const struct {
        TsFwVersion version;
        bool frame;
    } cases[] = {{TsFwVersion(2, 0, 0, 10), true}, {TsFwVersion(1, 0, 0, 7), false}};
    for (const auto& c : cases) {
        TsDbDwgFiler w(TsDb::kFileFiler, f.db);
        TsFwDepMgr source;
        source.TsMeDGraph::dwgOutFields(&w);
        w.writeSoftPointerId(feature);
        w.writeIdList({feature}, TsDb::kSoftPointerRef);
        w.writeUInt8(SketchEdited);
        if (c.frame) {
            // This byte says that a coordinate system is stored, and restoreUcs() gives it back
            // below.
            w.writeUInt8(1);
            w.writePoint3d(TsGePoint3d(1, 2, 3));
            w.writeVector3d(TsGeVector3d(0, 1, 0));
            w.writeVector3d(TsGeVector3d(-1, 0, 0));
        }
        TsDbDwgFiler r(TsDb::kFileFiler, f.db);
        r.setBuffer(w.buffer());
        TsFwDepMgr copy;
        ASSERT_EQ(copy.dwgInFields(&r, c.version), Tsrn::eOk);
        ASSERT_EQ(chainOf(&copy), "2");
        // The edited feature and the coordinate system are kept by the SketchEdited class, so the
        // plain state has to be cast to reach them.
        const auto* s = dynamic_cast<const TsFwDepMgrStateSketchEdited*>(copy.currentState());
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->editedFeatureId(), feature);
        EXPECT_EQ(s->restoreUcs(), c.frame);
        EXPECT_EQ(s->ucsOrigin(), c.frame ? TsGePoint3d(1, 2, 3) : TsGePoint3d());
        // Without a stored frame the state keeps its defaults, with the x direction (1, 0, 0). The
        // stored direction (0, 1, 0) differs from that, so the two cases cannot be confused.
        EXPECT_EQ(s->ucsXDir(), c.frame ? TsGeVector3d(0, 1, 0) : TsGeVector3d(1, 0, 0));
        // The one id written in the list, feature, must arrive in the manager's changed nodes for
        // both versions.
        EXPECT_EQ(copy.nbrChangedNodes(), 1);
    }
}

} // namespace
