// The model states of external references and part instances: what each
// answers, the in-place edit of a reference, and the reference subcommands.
#include "XrefFixture.h"

#include "app/TsFwAppl.h"
#include "app/TsFwEditorReactor.h"
#include "depmgr/TsFwBridgeNode.h"
#include "depmgr/TsFwDepMgrStateAssmNotInModelMode.h"
#include "depmgr/TsFwDepMgrStatePartInstInvalid.h"
#include "depmgr/TsFwDepMgrStateStable.h"
#include "depmgr/TsFwDepMgrStateTranslateParts.h"
#include "depmgr/TsFwDepMgrStateXrefEdit.h"
#include "depmgr/TsFwDepMgrStateXrefPartsOutOfDate.h"

#include <asm/TsAsmService.h>
#include <tsdb/TsDbBlockTableRecord.h>
#include <tsme/TsMeDatabase.h>
#include <tsme/TsMeDoc.h>
#include <tsme/TsMeService.h>
#include <tsme/TsMeStatus.h>
#include <tsme/TsMeWriteAccess.h>
#include <tsrn/TsRnCommandRunner.h>
#include <tsrn/TsRnOutput.h>

#include <gtest/gtest.h>

#include <memory>

namespace {

using XrefStates = XrefFixture;

// The answers of a state outside any chain, one row per operation.
struct Answers {
    int notifying, allowInvisible, purge, permanent;
    int add, dirty, erase, clean;
    int setup, affectedNodes, preliminary, affectedParts, rollback;
    long lastIndex;
    int computeFailed, removeParametricBoolean, removePartInstInvalid;
};

TEST_F(XrefStates, EachStateAnswersItsTable)
{
    const DbRef__TsFwDepMgr mgr(mgrId());
    const TsDbObjectId node = graphNode(boxPart("0,0,0", "1,1,1"));
    settle();
    struct Row {
        const char* name;
        std::function<TsFwDepMgrState*()> make;
        Answers expected;
    };
    const int kNo = Fw::eNotAllowedInState, kRefused = Fw::eGenericError;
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
        std::unique_ptr<TsFwDepMgrState> s(row.make());
        TsFwPartTsMeDbRefSet parts;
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

TEST_F(XrefStates, TheEditStateReactorMarksTheDrawingOfEachNamedObject)
{
    saveReference("a.dwg");
    const TsDbObjectId block = attach("a.dwg");
    const TsDbObjectId body = referencedPart(block);
    TsDbDatabase* xdb = body.database();
    using R = TsFwXrefEditReactor;
    using Id = TsDbObjectId;
    struct Note {
        const char* name;
        std::function<void(R&)> send;
        bool marks;
    };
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
        {"versions added", [&](R& r) { r.onTableVersionsAdded(body, 0); }, true},
        {"versions erased", [&](R& r) { r.onTableVersionsErased(body, 0); }, true},
        {"version activated", [&](R& r) { r.onTableVersionActivated(body, 0); }, true},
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
        xdb->setDbModified(false);
        n.send(reactor);
        EXPECT_EQ(xdb->isDbModified(), n.marks);
    }
}

TEST_F(XrefStates, AnEditInPlaceRunsUnderTheEditStateAndEndsStable)
{
    saveReference("a.dwg");
    const TsDbObjectId block = attach("a.dwg");
    TsDbDatabase* xdb = referencedPart(block).database();
    settle();
    DbRef<TsFwAppl> appl(TsFwAppl::getAppl(db()).id());
    const auto start = [&]() {
        DbRef<TsFwAppl> a(appl.id(), TsDb::kForRead);
        return a->startXrefEdit(xdb, false);
    };
    const auto end = [&](bool save) {
        DbRef<TsFwAppl> a(appl.id(), TsDb::kForRead);
        return a->endXrefEdit(save);
    };
    EXPECT_EQ(end(true), TsMe::eFail) << "no edit running";
    withMgr([](TsFwDepMgr* m) { EXPECT_EQ(m->modelState(), FwModelState::Stable); });

    ASSERT_EQ(start(), TsMe::eOk);
    EXPECT_EQ(TsMeService::currentDoc().getActiveXref(), xdb);
    EXPECT_EQ(tsdbWorkingDatabase(), xdb);
    withMgr([](TsFwDepMgr* m) {
        EXPECT_EQ(m->modelState(), FwModelState::XrefEdit);
        EXPECT_EQ(m->currentState()->addDepNode(DbRef__TsFwDepNode(), 1), Fw::eGenericError);
    });
    EXPECT_EQ(start(), TsMe::eFail) << "one edit at a time";
    // The drawing that edits a reference is not saved meanwhile.
    std::string message;
    TsRnOutput::instance().clear();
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
    ASSERT_EQ(start(), TsMe::eOk);
    TsMeDatabase::dirty(xdb);
    ASSERT_EQ(end(true), TsMe::eOk);
    EXPECT_NE(std::filesystem::last_write_time(file("a.dwg")), written);

    // Dirty and discarded: the file stays, the reference is read again and
    // the drawing's model is stable.
    const auto saved = std::filesystem::last_write_time(file("a.dwg"));
    xdb = referencedPart(block).database();
    ASSERT_EQ(start(), TsMe::eOk);
    TsMeDatabase::dirty(xdb);
    ASSERT_EQ(end(false), TsMe::eOk);
    EXPECT_EQ(std::filesystem::last_write_time(file("a.dwg")), saved);
    EXPECT_FALSE(referencedPart(block).isNull());
    EXPECT_EQ(tsdbWorkingDatabase(), db());
    withMgr([](TsFwDepMgr* m) { EXPECT_EQ(m->modelState(), FwModelState::Stable); });
}

TEST_F(XrefStates, SubcommandsRefreshAtTheirEndUnlessAbandonedAndUnloadKeepsRepeats)
{
    buildCombine();
    TsFwEditorReactor reactor;
    const TsDbObjectId none;
    // Unload naming the block twice passes it twice.
    reactor.xrefSubcommandUnloadItem(db(), 0, none);
    reactor.xrefSubcommandUnloadItem(db(), 2, mBlock);
    reactor.xrefSubcommandUnloadItem(db(), 2, mBlock);
    EXPECT_EQ(reactor.xrefItems().size(), 2u);
    reactor.xrefSubcommandUnloadItem(db(), 6, none);
    EXPECT_TRUE(reactor.xrefItems().empty());
    reactor.xrefSubcommandUnloadItem(db(), 4, none);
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
