// The model states of external references and part instances: what each
// answers, the in-place edit of a reference, and the reference subcommands.
#include "XrefFixture.h"

#include "app/TsFwAppl.h"
#include "app/TsFwEditorReactor.h"
#include "app/TsFwInternalApi.h"
#include "depmgr/TsFwBridgeNode.h"
#include "depmgr/TsFwDepMgrStateAssmNotInModelMode.h"
#include "depmgr/TsFwDepMgrStateUpdateOnly.h"
#include "depmgr/TsFwDepMgrStatePartInstInvalid.h"
#include "depmgr/TsFwDepMgrStateStable.h"
#include "depmgr/TsFwDepMgrStateTranslateParts.h"
#include "depmgr/TsFwDepMgrStateXrefEdit.h"
#include "depmgr/TsFwDepMgrStateXrefPartsOutOfDate.h"
#include "params/TsFwExcelSpreadsheet.h"
#include "params/TsFwMetaTable.h"
#include "params/TsFwParam.h"
#include "part/TsFwXInPlaceEdit.h"
#include "part/TsFwXOpenToEdit.h"
#include "params/TsFwParamScope.h"

#include <asm/TsAsmService.h>
#include <tsdb/TsDbBlockTableRecord.h>
#include <tsme/TsMeDatabase.h>
#include <tsme/TsMeDoc.h>
#include <tsme/TsMeService.h>
#include <tsme/TsMeStatus.h>
#include <tsme/TsMeWriteAccess.h>
#include <tsrn/TsRnCommandRunner.h>
#include <tsrn/TsRnOutput.h>
#include <tsrn/TsRnSysVars.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

using XrefStates = XrefFixture;

// The answers of a state outside any chain, one row per operation.
struct Answers {
    // The rows and the collected answers are both brace-initialised by position, so the order of
    // these members fixes the order in both lists. Moving a member without moving its entries
    // still compiles, because nearly everything here is an int, and compares the wrong answers.
    int notifying, allowInvisible, purge, permanent;
    int add, dirty, erase, clean;
    int setup, affectedNodes, preliminary, affectedParts, rollback;
    long lastIndex;
    int computeFailed, removeParametricBoolean, removePartInstInvalid;
};

// Each state is built over the real manager but is never handed to changeState, so its answers are
// its own and not those of a chain. The node arguments come from a real part, since the calls take
// references to it.
TEST_F(XrefStates, EachStateAnswersItsTable)
{
    const DbRef__TsFwDepMgr mgr(mgrId());
    const TsDbObjectId node = graphNode(boxPart("0,0,0", "1,1,1"));
    settle();
    struct Row {
        const char* name;
        // A factory and not a finished state, so that each state is constructed inside the loop,
        // when the manager is already open for write.
        std::function<TsFwDepMgrState*()> make;
        Answers expected;
    };
    // The two refusals are kept apart on purpose: a state that answers the generic error where the
    // table has the not-allowed status fails its row.
    const int kNo = Fw::eNotAllowedInState, kRefused = Fw::eGenericError;
    // Entries follow the member order of Answers. In the XrefPartsOutOfDate row, for example,
    // entries five to seven are kNo, 0, kNo: adding a node is not allowed, dirtying one answers 0,
    // erasing one is not allowed.
    const std::vector<Row> rows = {
        {"XrefEdit", [&] { return new TsFwDepMgrStateXrefEdit(mgr); },
         {0, 0, 0, 0, kRefused, kRefused, kRefused, kRefused, kNo, kNo, 0, kNo, kNo, -1, kNo, kNo, kNo}},
        {"XrefPartsOutOfDate", [&] { return new TsFwDepMgrStateXrefPartsOutOfDate(mgr); },
         {0, 0, 0, 0, kNo, 0, kNo, kRefused, kNo, kNo, 0, kNo, kNo, -1, 0, kNo, kNo}},
        {"TranslateParts", [&] { return new TsFwDepMgrStateTranslateParts(mgr); },
         {1, 1, 0, 1, kNo, kNo, kNo, 0, 0, 0, 0, 0, 0, -1, 0, kNo, kNo}},
        {"AssmNotInModelMode", [&] { return new TsFwDepMgrStateAssmNotInModelMode(mgr); },
         {0, 0, 0, 0, kNo, kNo, kNo, kRefused, kNo, kNo, kNo, kNo, kNo, -1, kNo, kRefused, kNo}},
    };
    const DbRef__TsFwDepNode n(node);
    // States are driven through their manager, which is open meanwhile.
    TsMeWriteAccess open(mgrId());
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        // The manager never takes this state over, so the test owns it and deletes it at the end
        // of the pass.
        std::unique_ptr<TsFwDepMgrState> s(row.make());
        TsFwPartTsMeDbRefSet parts;
        // A braced list is evaluated from left to right, so the calls run on the one state object
        // in exactly this order, setup coming after the node calls and before the tasks on parts.
        const Answers got{s->notifying() ? 1 : 0,
                          s->allowInvisibleActivePart(),
                          s->purgeAllowed(),
                          s->permanentUpdate(),
                          s->addDepNode(n, 0),
                          s->dirtyDepNode(n),
                          s->eraseDepNode(n),
                          s->cleanDepNode(n),
                          s->setup(),
                          s->determineAffectedNodes(),
                          s->preliminaryTasks(parts),
                          s->determineAffectedParts(parts),
                          s->rollbackAffectedParts(parts),
                          s->lastIndexToCompute(),
                          s->computeFailedProcessing(n, Fw::eGenericError),
                          s->removeParametricBoolean(DbRef<TsFwFeature>(node)),
                          s->removePartInstInvalid()};
        // Members are compared one at a time so that a failure names the operation, while the
        // trace above names the state.
        EXPECT_EQ(got.notifying, row.expected.notifying);
        EXPECT_EQ(got.allowInvisible, row.expected.allowInvisible);
        EXPECT_EQ(got.purge, row.expected.purge);
        EXPECT_EQ(got.permanent, row.expected.permanent);
        EXPECT_EQ(got.add, row.expected.add);
        EXPECT_EQ(got.dirty, row.expected.dirty);
        EXPECT_EQ(got.erase, row.expected.erase);
        EXPECT_EQ(got.setup, row.expected.setup);
        EXPECT_EQ(got.affectedNodes, row.expected.affectedNodes);
        EXPECT_EQ(got.preliminary, row.expected.preliminary);
        EXPECT_EQ(got.affectedParts, row.expected.affectedParts);
        EXPECT_EQ(got.rollback, row.expected.rollback);
        EXPECT_EQ(got.lastIndex, row.expected.lastIndex);
        EXPECT_EQ(got.computeFailed, row.expected.computeFailed);
        EXPECT_EQ(got.removePartInstInvalid, row.expected.removePartInstInvalid);
    }
}

// Writes the state types from the current, outermost state inwards, joined by ">". The
// part-instance-invalid decorator has type 8 and Stable type 0, so the decorator around Stable
// reads "8>0" and Stable alone reads "0".
std::string chainOf(const TsFwDepMgr* m)
{
    std::string s;
    for (const TsFwDepMgrState* st = m->currentState(); st != nullptr; st = st->nextState())
        s += (s.empty() ? "" : ">") + std::to_string(st->type());
    return s;
}

// Without a valid active part only parameters are edited; erasures still move
// the model on; additions are the wrapped state's.
TEST_F(XrefStates, ThePartInstanceInvalidStateTakesParametersOnly)
{
    // A new drawing waits for an active part.
    withMgr([](TsFwDepMgr* m) { EXPECT_TRUE(m->hasPartInstanceInvalidDecorator()); });
    const DbRef__TsFwPart part = boxPart("0,0,0", "1,1,1");
    const TsDbObjectId feature = graphNode(part);
    // The parameters must live in the part's own scope, so the part is opened for read just long
    // enough to fetch it.
    const DbRef<TsFwParamScope> scope = DbRef__TsFwPart(part.id(), TsDb::kForRead)->paramScope();
    DbRef<TsFwParam> len, wid;
    ASSERT_EQ(TsFwParam::make(len, "len", scope, "12"), Fw::eOk);
    ASSERT_EQ(TsFwParam::make(wid, "wid", scope, "3"), Fw::eOk);
    // One feature node and two parameter nodes: f stands for what the decorator refuses to dirty,
    // p and q for what it lets through.
    const DbRef__TsFwDepNode f(feature), p(len.id()), q(wid.id());
    // From a settled model: the part-instance-invalid decorator around Stable.
    const auto enter = [&] {
        settle();
        // The decorator is added only where settling has left none, so that each case starts from
        // the one chain the expectations are written against.
        withMgr([](TsFwDepMgr* m) {
            if (!m->hasPartInstanceInvalidDecorator())
                ASSERT_EQ(m->changeState(new TsFwDepMgrStatePartInstInvalid(DbRef__TsFwDepMgr(m->objectId()))),
                          Fw::eOk);
        });
    };
    // Each case gives a request to the manager together with the status it returns, the chain it
    // leaves and the number of changed nodes recorded.
    const struct {
        const char* what;
        std::function<Fw::Status(TsFwDepMgr*)> request;
        Fw::Status status;
        const char* chain;
        // Length of the manager's changed-node list after the request. The refused feature leaves
        // it at 0, two dirtied parameters make it 2, an erased node is not counted in it and an
        // added one is.
        int changed;
    } cases[] = {
        {"a feature is not dirtied", [&](TsFwDepMgr* m) { return m->dirtyDepNode(f); }, Fw::eNotAllowedInState, "8>0", 0},
        {"a parameter edits the model", [&](TsFwDepMgr* m) { return m->dirtyDepNode(p); }, Fw::eOk, "8>1", 1},
        {"a second parameter joins the edit",
         [&](TsFwDepMgr* m) { return m->dirtyDepNode(p) == Fw::eOk ? m->dirtyDepNode(q) : Fw::eGenericError; },
         Fw::eOk, "8>1", 2},
        {"an erasure deletes", [&](TsFwDepMgr* m) { return m->eraseDepNode(f); }, Fw::eOk, "8>4", 0},
        {"an addition is the wrapped state's", [&](TsFwDepMgr* m) { return m->currentState()->addDepNode(f, 1); }, Fw::eOk, "8>5", 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // The requests move the wrapped state on, for instance from "8>0" to "8>1", and the same
        // nodes serve again, so the starting chain has to be restored before each case.
        enter();
        withMgr([&](TsFwDepMgr* m) {
            // The request must come first: the chain and the changed nodes are what it left
            // behind, read before the next settling can change them.
            EXPECT_EQ(c.request(m), c.status);
            EXPECT_EQ(chainOf(m), c.chain);
            EXPECT_EQ(m->changedNodes().length(), c.changed);
        });
    }
    // Behind takes no deletion: the erasure goes to Behind itself, which
    // refuses it.
    enter();
    // The addition goes straight to the current state to bring the chain to "8>5". The refused
    // erasure must then leave that chain as it was.
    withMgr([&](TsFwDepMgr* m) {
        ASSERT_EQ(m->currentState()->addDepNode(f, 1), Fw::eOk);
        EXPECT_EQ(m->eraseDepNode(f), Fw::eNotAllowedInState);
        EXPECT_EQ(chainOf(m), "8>5");
    });
    // Making a part active takes the decorator away; it is then gone.
    enter();
    {
        // The write reference lives in its own block, so it is gone before the manager is opened
        // for the checks below.
        DbRef<TsFwAppl> appl(TsFwAppl::getAppl(db()).id(), TsDb::kForWrite);
        appl->setActivePart(part);
    }
    // With only Stable left, the same feature that was refused in the first case can be dirtied,
    // and a request to remove the decorator a second time does not succeed.
    withMgr([&](TsFwDepMgr* m) {
        EXPECT_EQ(chainOf(m), "0");
        EXPECT_EQ(m->dirtyDepNode(f), Fw::eOk);
        EXPECT_NE(m->removePartInstInvalid(), Fw::eOk);
    });
    // The feature dirtied just above is still waiting for its update, so the model is settled once
    // more.
    settle();
}

// The callbacks are called directly, with no edit running. The modified flag of the referenced
// drawing's database shows whether a callback marked the drawing of the object it was given.
TEST_F(XrefStates, TheEditStateReactorMarksTheDrawingOfEachNamedObject)
{
    saveReference("a.dwg");
    const TsDbObjectId block = attach("a.dwg");
    const TsDbObjectId body = referencedPart(block);
    TsDbDatabase* xdb = body.database();
    using R = TsFwXrefEditReactor;
    using Id = TsDbObjectId;
    // The marks member tells the notifications that count as a change to the drawing from those
    // that must leave its flag alone.
    struct Note {
        const char* name;
        std::function<void(R&)> send;
        bool marks;
    };
    // A null id for the arguments that should not matter. In the second-id row it takes the first
    // place and the part the second, so the mark can only come from the second argument.
    const Id none;
    const std::vector<Note> notes = {
        {"erase part", [&](R& r) { r.onErasePart(body, 0); }, true},
        {"feature added", [&](R& r) { r.onFeatureAdded(body, none, 0); }, true},
        {"feature removed", [&](R& r) { r.onFeatureRemoved(body, none, 0); }, true},
        {"feature modified", [&](R& r) { r.onFeatureModified(body, none, 0); }, true},
        {"set versioned", [&](R& r) { r.onFeatureSetVersioned(body, none, 0); }, true},
        {"set suppressed", [&](R& r) { r.onFeatureSetSuppressed(body, none, 0); }, true},
        {"clear versioned", [&](R& r) { r.onFeatureClearVersioned(body, none, 0); }, true},
        {"clear suppressed", [&](R& r) { r.onFeatureClearSuppressed(body, none, 0); }, true},
        {"renamed", [&](R& r) { r.onFeatureNameChanged(body, none, "x", 0); }, true},
        {"reordered", [&](R& r) { r.onFeatureReordered(body, none, 0); }, true},
        {"loop erased (second id)", [&](R& r) { r.onLoftUiObjectRemoved(none, body, 0); }, true},
        {"loop renamed", [&](R& r) { r.onLoftUiObjectRenamed(body, none, 0); }, true},
        {"surface released", [&](R& r) { r.onSurfCutSurfaceReleased(body, 0); }, true},
        {"table attached", [&](R& r) { r.onPartTableAttached(body, none, 0); }, true},
        {"table detached", [&](R& r) { r.onPartTableDetached(body, 0); }, true},
        {"params table attached", [&](R& r) { r.onParamMgrTableAttached(body, 0); }, true},
        {"params table detached", [&](R& r) { r.onParamMgrTableDetached(body, 0); }, true},
        {"versions added", [&](R& r) { r.onTableVersionAdded(body, none, 0); }, true},
        {"versions erased", [&](R& r) { r.onTableVersionErased(body, none, 0); }, true},
        {"version activated", [&](R& r) { r.onTableVersionActivated(body, none, 0); }, true},
        {"new part", [&](R& r) { r.onNewPart(body, 0); }, false},
        {"part selected", [&](R& r) { r.onPartSelected(body, 0); }, false},
        {"history modified", [&](R& r) { r.onPartHistoryModified(body, 0); }, false},
        {"activate part", [&](R& r) { r.onActivatePart(body, 0); }, false},
        {"tool body released", [&](R& r) { r.onToolBodyReleased(body, 0); }, false},
        {"table conflict", [&](R& r) { r.onTableConflictPosted(body, 0); }, false},
    };
    R reactor;
    for (const Note& n : notes) {
        SCOPED_TRACE(n.name);
        // Without clearing the flag each time, the mark of an earlier row would carry over: later
        // marking rows would pass without doing anything, and the rows that expect no mark would
        // fail.
        xdb->setDbModified(false);
        n.send(reactor);
        EXPECT_EQ(xdb->isDbModified(), n.marks);
    }
}

// Runs three edits on the same reference: one left unmodified, one modified and saved, one
// modified and discarded. Each has to bring the model back to Stable before the next can start.
TEST_F(XrefStates, AnEditInPlaceRunsUnderTheEditStateAndEndsStable)
{
    saveReference("a.dwg");
    const TsDbObjectId block = attach("a.dwg");
    TsDbDatabase* xdb = referencedPart(block).database();
    settle();
    DbRef<TsFwAppl> appl(TsFwAppl::getAppl(db()).id());
    // The application object is opened anew for each call and not held between them. The database
    // pointer is captured by reference, so a later assignment to xdb is what the next start uses.
    const auto start = [&]() {
        DbRef<TsFwAppl> a(appl.id(), TsDb::kForRead);
        return a->startXrefEdit(xdb, false);
    };
    const auto end = [&](bool save) {
        DbRef<TsFwAppl> a(appl.id(), TsDb::kForRead);
        return a->endXrefEdit(save);
    };
    // An end without a start has to fail and must not disturb the Stable state.
    EXPECT_EQ(end(true), TsMe::eFail) << "no edit running";
    withMgr([](TsFwDepMgr* m) { EXPECT_EQ(m->modelState(), FwModelState::Stable); });

    ASSERT_EQ(start(), TsMe::eOk);
    // A running edit shows in three places that have to agree: the document's active reference,
    // the working database and the model state. The end has to reset all of them.
    EXPECT_EQ(TsMeService::currentDoc().getActiveXref(), xdb);
    EXPECT_EQ(tsdbWorkingDatabase(), xdb);
    // The edit state refuses an addition with the generic error, as its row in the answer table
    // says, and does so even for a null node.
    withMgr([](TsFwDepMgr* m) {
        EXPECT_EQ(m->modelState(), FwModelState::XrefEdit);
        EXPECT_EQ(m->currentState()->addDepNode(DbRef__TsFwDepNode(), 1), Fw::eGenericError);
    });
    EXPECT_EQ(start(), TsMe::eFail) << "one edit at a time";
    // The drawing that edits a reference is not saved meanwhile.
    std::string message;
    // Cleared first, so that the text searched for below can only come from this save command.
    TsRnOutput::instance().clear();
    // The refusal is checked three ways: the command does not run to its normal end, no file
    // appears, and the user is told why.
    EXPECT_NE(TsRnCommandRunner::runWith({"SAVEAS", file("b.dwg")}, &message), TsRnCommandRunner::kEnded);
    EXPECT_FALSE(std::filesystem::exists(file("b.dwg")));
    EXPECT_NE(TsRnOutput::instance().text().find("cannot be saved"), std::string::npos) << TsRnOutput::instance().text();

    // Clean: only the state changes.
    xdb->setDbModified(false);
    ASSERT_EQ(end(true), TsMe::eOk);
    withMgr([](TsFwDepMgr* m) { EXPECT_EQ(m->modelState(), FwModelState::Stable); });
    EXPECT_EQ(tsdbWorkingDatabase(), db());
    EXPECT_EQ(TsMeService::currentDoc().getActiveXref(), nullptr);

    // Dirty and saved: the file is written.
    const auto written = std::filesystem::last_write_time(file("a.dwg"));
    // The time stamp was taken before this edit, so a different one after the end shows that the
    // file was written.
    ASSERT_EQ(start(), TsMe::eOk);
    TsMeDatabase::dirty(xdb);
    ASSERT_EQ(end(true), TsMe::eOk);
    EXPECT_NE(std::filesystem::last_write_time(file("a.dwg")), written);

    // Dirty and discarded: the file stays, the reference is read again and
    // the drawing's model is stable.
    const auto saved = std::filesystem::last_write_time(file("a.dwg"));
    // The part is looked up again through the block after the save, and its database replaces the
    // old pointer. The start lambda sees the new value.
    xdb = referencedPart(block).database();
    ASSERT_EQ(start(), TsMe::eOk);
    TsMeDatabase::dirty(xdb);
    ASSERT_EQ(end(false), TsMe::eOk);
    EXPECT_EQ(std::filesystem::last_write_time(file("a.dwg")), saved);
    // After the discard the part is found through the block again, which shows that the reference
    // is loaded and not merely dropped.
    EXPECT_FALSE(referencedPart(block).isNull());
    EXPECT_EQ(tsdbWorkingDatabase(), db());
    withMgr([](TsFwDepMgr* m) { EXPECT_EQ(m->modelState(), FwModelState::Stable); });
}

// The first half feeds a reactor by hand and looks at the items it collects; the second runs the
// real command and looks at its effect on the feature.
TEST_F(XrefStates, SubcommandsRefreshAtTheirEndUnlessAbandonedAndUnloadKeepsRepeats)
{
    buildCombine();
    TsFwEditorReactor reactor;
    const TsDbObjectId none;
    // Unload naming the block twice passes it twice.
    reactor.xrefSubcommandUnloadItem(db(), 0, none);
    reactor.xrefSubcommandUnloadItem(db(), 2, mBlock);
    reactor.xrefSubcommandUnloadItem(db(), 2, mBlock);
    // The items form a list and not a set: the same block sent twice counts as two entries.
    EXPECT_EQ(reactor.xrefItems().size(), 2u);
    reactor.xrefSubcommandUnloadItem(db(), 6, none);
    EXPECT_TRUE(reactor.xrefItems().empty());
    reactor.xrefSubcommandUnloadItem(db(), 4, none);
    // The abandoned sequence must leave the feature's exclusion flags empty. The command at the
    // end turns the same flags into "SC", so the difference is due to the command alone.
    EXPECT_EQ(exclusion(flags(mF)), "-") << "abandoned: nothing unloaded";

    // Outside a command the engine editor is in no reference mode: a reload
    // item is not collected, so the end refreshes nothing.
    reactor.xrefSubcommandReloadItem(db(), 0, none);
    reactor.xrefSubcommandReloadItem(db(), 3, mBlock);
    EXPECT_TRUE(reactor.xrefItems().empty());
    // Through the host's command the whole sequence unloads.
    ASSERT_TRUE(command({"XREF", "U", "a"}));
    EXPECT_EQ(exclusion(flags(mF)), "SC");
}

} // namespace

// The part class's in-place edit protocol: a part of the reference becomes the
// active part inside the reference edit and hands the role back at its end.
TEST_F(XrefStates, APartOfAReferenceIsEditedInPlaceThroughThePartProtocol)
{
    saveReference("a.dwg");
    const TsDbObjectId block = attach("a.dwg");
    const TsDbObjectId part = referencedPart(block);
    TsDbDatabase* xdb = part.database();
    settle();
    // Both protocols are asked of the part's class descriptor and not of an object, so one pointer
    // serves for any path. A null result would mean that the class does not offer the protocol.
    auto* edit = TsMeXInPlaceEdit::cast(TsFwPart::desc()->queryX(TsMeXInPlaceEdit::desc()));
    auto* open = TsMeXOpenToEdit::cast(TsFwPart::desc()->queryX(TsMeXOpenToEdit::desc()));
    ASSERT_NE(edit, nullptr);
    ASSERT_NE(open, nullptr);
    // Takes the database as an argument, because the active part is kept per drawing and the one
    // of interest is the reference's.
    const auto activeOf = [](TsDbDatabase* d) {
        return DbRef<TsFwAppl>(TsFwAppl::getAppl(d).id(), TsDb::kForRead)->activePartInst().part().id();
    };

    // The block's id is valid but is not a part, so both the question and the start have to answer
    // with the wrong-object status.
    TsDbObjectIdArray notAPart{block};
    EXPECT_EQ(edit->isEditable(notAPart, false), TsMe::eWrongObject);
    EXPECT_EQ(edit->startEdit(notAPart, false), TsMe::eWrongObject);
    TsDbObjectIdArray path{part};
    EXPECT_EQ(edit->isEditable(path, false), TsMe::eOk);
    EXPECT_EQ(edit->endEdit(path, true), TsMe::eWrongObject) << "not the active part";
    // A reference whose model waits for an update is not edited.
    const auto offer = [&](TsFwDepMgrState* (*make)(const DbRef__TsFwDepMgr&)) {
        // This opens the reference's own manager, found through xdb, and not the one that withMgr
        // hands out.
        DbRef<TsFwDepMgr> m(TsFwAppl::getDepMgr(xdb).id(), TsDb::kForWrite);
        // A state needs its manager when it is constructed, so the caller passes a maker and not a
        // finished state.
        TsFwDepMgrState* s = make(DbRef__TsFwDepMgr(m.id()));
        ASSERT_EQ(m->changeState(s), Fw::eOk) << chainOf(m.get());
    };
    // The explicit return type is needed: without it each lambda would return its derived class
    // and could not convert to the function pointer that offer takes.
    offer([](const DbRef__TsFwDepMgr& m) -> TsFwDepMgrState* { return new TsFwDepMgrStateStable(m); });
    offer([](const DbRef__TsFwDepMgr& m) -> TsFwDepMgrState* { return new TsFwDepMgrStateUpdateOnly(m); });
    EXPECT_EQ(edit->isEditable(path, false), TsMe::eModelNotStable);
    // The model has to be Stable again here, or the start below would meet the state that was just
    // refused.
    offer([](const DbRef__TsFwDepMgr& m) -> TsFwDepMgrState* { return new TsFwDepMgrStateStable(m); });

    ASSERT_EQ(edit->startEdit(path, false), TsMe::eOk);
    EXPECT_EQ(TsMeService::currentDoc().getActiveXref(), xdb);
    EXPECT_EQ(activeOf(xdb), part);
    withMgr([](TsFwDepMgr* m) { EXPECT_EQ(m->modelState(), FwModelState::XrefEdit); });
    // The protocol reports a running edit with a status of its own, unlike the application's
    // startXrefEdit, which answers eFail.
    EXPECT_EQ(edit->startEdit(path, false), TsMe::eAlreadyEditing);

    // The database has to count as modified, since ending an unmodified edit changes only the
    // state and the time stamp below would stay the same.
    TsMeDatabase::dirty(xdb);
    const auto written = std::filesystem::last_write_time(file("a.dwg"));
    ASSERT_EQ(edit->endEdit(path, true), TsMe::eOk);
    EXPECT_NE(std::filesystem::last_write_time(file("a.dwg")), written);
    EXPECT_EQ(TsMeService::currentDoc().getActiveXref(), nullptr);
    EXPECT_EQ(tsdbWorkingDatabase(), db());
    withMgr([](TsFwDepMgr* m) { EXPECT_EQ(m->modelState(), FwModelState::Stable); });

    // Open-to-edit names the reference's file and refuses in single-document mode.
    const char* name = nullptr;
    const TsDbObjectId again = referencedPart(block);
    ASSERT_EQ(open->getFilename(again, name), TsMe::eOk);
    // Compares the files and not the strings, so a different spelling of the same path still
    // passes.
    EXPECT_TRUE(std::filesystem::equivalent(name, file("a.dwg")));
    EXPECT_EQ(open->isEditable(again), TsMe::eOk);
    resbuf one{};
    one.restype = TSRT_SHORT;
    one.resval.rint = 1;
    ASSERT_EQ(tsedSetVar("SDI", &one), TSRT_NORM);
    EXPECT_EQ(open->isEditable(again), TsMe::eSingleDocument);
    // Single-document mode is switched off again so that it does not outlast this test.
    one.resval.rint = 0;
    tsedSetVar("SDI", &one);
}

// A table-driven part of a reference has its design table read when its edit
// in place starts; the table here links a workbook that is missing, so the
// read leaves a conflict behind. A table already read is left alone.
TEST_F(XrefStates, TheDesignTableOfAReferencePartIsReadWhenItsEditStarts)
{
    saveReference("a.dwg");
    const TsDbObjectId block = attach("a.dwg");
    const TsDbObjectId part = referencedPart(block);
    TsDbDatabase* xdb = part.database();
    settle();
    // The sheet goes into the database first, because the table is constructed on the sheet's id.
    // Both are added to the reference's database, where the part lives, and not to the host's.
    TsDbObjectId link, table;
    {
        auto* sheet = new TsFwExcelSpreadsheet;
        ASSERT_EQ(xdb->addTsDbObject(link, sheet), Tsrn::eOk);
        sheet->close();
        auto* t = new TsFwMetaTable(DbRef<TsFwSpreadsheet>(link), 1, 1);
        ASSERT_EQ(xdb->addTsDbObject(table, t), Tsrn::eOk);
        t->close();
        // The part is open for write only inside this block, so it is closed again before the edit
        // starts.
        TsMeWriteAccess access(part);
        ASSERT_EQ(TsFwPart::cast(access.object())->attachTable(DbRef<TsFwMetaTable>(table)), Fw::eOk);
    }
    // Looks at the table afresh on each call, so the same lambda serves before and after the
    // start.
    const auto conflict = [&] { return TsFwMetaTable::cast(tsmePeekObject(table))->hasConflict(); };
    // Attaching the table must not raise the conflict by itself, otherwise the 1 found after the
    // start would prove nothing.
    ASSERT_EQ(conflict(), 0);
    auto* edit = TsMeXInPlaceEdit::cast(TsFwPart::desc()->queryX(TsMeXInPlaceEdit::desc()));
    ASSERT_NE(edit, nullptr);
    TsDbObjectIdArray path{part};
    ASSERT_EQ(edit->startEdit(path, false), TsMe::eOk);
    EXPECT_EQ(conflict(), 1) << "the table was read";
    ASSERT_EQ(edit->endEdit(path, false), TsMe::eOk);
}

// The part a reference had active in its own drawing is active there again when
// the edit in place of that part ends; without one, the drawing waits for one.
TEST_F(XrefStates, TheReferencesOwnActivePartComesBackWhenTheEditEnds)
{
    saveReference("a.dwg");
    const TsDbObjectId block = attach("a.dwg");
    TsDbObjectId part = referencedPart(block);
    TsDbDatabase* xdb = part.database();
    settle();
    auto* edit = TsMeXInPlaceEdit::cast(TsFwPart::desc()->queryX(TsMeXInPlaceEdit::desc()));
    ASSERT_NE(edit, nullptr);
    // Captures xdb by reference, so once the pointer is renewed after the end this asks the new
    // database.
    const auto activeOf = [&] {
        return DbRef<TsFwAppl>(TsFwAppl::getAppl(xdb).id(), TsDb::kForRead)->activePartInst().part().id();
    };
    const auto ownState = [&] {
        return DbRef<TsFwDepMgr>(TsFwAppl::getDepMgr(xdb).id(), TsDb::kForRead)->modelState();
    };
    for (bool activeBefore : {true, false}) {
        SCOPED_TRACE(activeBefore);
        {
            DbRef<TsFwAppl> own(TsFwAppl::getAppl(xdb).id(), TsDb::kForWrite);
            // Always cleared first, so that the second pass really starts without an active part
            // and does not inherit the one from the first.
            own->clearActivePart();
            if (activeBefore)
                own->setActivePart(DbRef<TsFwPart>(part));
        }
        {
            DbRef<TsFwDepMgr> m(TsFwAppl::getDepMgr(xdb).id(), TsDb::kForWrite);
            // Changing the active part can move the reference's model out of Stable, and a
            // reference that is not stable is not edited, so Stable is put in before the start.
            auto* stable = new TsFwDepMgrStateStable(DbRef__TsFwDepMgr(m.id()));
            // The manager owns a state only once it has accepted it; a refused one still belongs
            // to the caller and has to be deleted here.
            if (m->changeState(stable) != Fw::eOk)
                delete stable;
        }
        TsDbObjectIdArray path{part};
        ASSERT_EQ(edit->startEdit(path, false), TsMe::eOk);
        ASSERT_EQ(activeOf(), part);
        // Saved: the reference's file keeps what its drawing has active.
        TsMeDatabase::dirty(xdb);
        ASSERT_EQ(edit->endEdit(path, true), TsMe::eOk);
        EXPECT_EQ(TsMeService::currentDoc().getActiveXref(), nullptr);
        // The part and its database are fetched again through the block, because the checks below
        // and the next pass must not rely on the values from before the end.
        part = referencedPart(block);
        xdb = part.database();
        ASSERT_NE(xdb, nullptr);
        if (activeBefore) {
            EXPECT_EQ(activeOf(), part);
            // Getting the part back also means that the reference's own model is not left waiting
            // for one.
            EXPECT_NE(ownState(), FwModelState::PartInstInvalid);
        } else {
            EXPECT_TRUE(activeOf().isNull());
        }
    }
}

// KVREFEDIT's way in: the internal interface makes a path into a reference the
// active one by starting the part's edit in place; a second path while it runs
// is refused and the edit goes on.
TEST_F(XrefStates, APathIntoAReferenceStartsItsEditThroughThePathActivation)
{
    saveReference("a.dwg");
    const TsDbObjectId block = attach("a.dwg");
    // Must be read directly after the attach, while the insert is still the last entity of the
    // drawing.
    const TsDbObjectId insert = lastEntity();
    const TsDbObjectId part = referencedPart(block);
    TsDbDatabase* xdb = part.database();
    settle();
    const auto activeOf = [&] {
        return DbRef<TsFwAppl>(TsFwAppl::getAppl(xdb).id(), TsDb::kForRead)->activePartInst().part().id();
    };
    TsFwInternalApi api;
    // The path runs from the inside out: the part first, then the insert that places the
    // reference.
    const TsDbObjectIdArray path{part, insert};
    ASSERT_EQ(api.setActivePartPath(path, 0, 0), TsMe::eOk);
    EXPECT_EQ(TsMeService::currentDoc().getActiveXref(), xdb);
    EXPECT_EQ(activeOf(), part);
    withMgr([](TsFwDepMgr* m) { EXPECT_EQ(m->modelState(), FwModelState::XrefEdit); });
    // The second activation may fail with whatever status it likes; what counts is that the active
    // reference is still the first one afterwards.
    EXPECT_NE(api.setActivePartPath(path, 0, 0), TsMe::eOk);
    EXPECT_EQ(TsMeService::currentDoc().getActiveXref(), xdb);

    auto* edit = TsMeXInPlaceEdit::cast(TsFwPart::desc()->queryX(TsMeXInPlaceEdit::desc()));
    // An edit started through the internal interface is ended through the part's protocol with the
    // same two-element path, so both ways in share one running edit.
    ASSERT_EQ(edit->endEdit(path, false), TsMe::eOk);
    EXPECT_EQ(TsMeService::currentDoc().getActiveXref(), nullptr);
    withMgr([](TsFwDepMgr* m) { EXPECT_EQ(m->modelState(), FwModelState::Stable); });
}
