// Bodies of parts of other drawings in the graph: the bridge nodes that stand
// for them, what unloading and reloading a reference does to the nodes that
// depend on them, and the translation of parts.
#include "XrefFixture.h"

#include "app/TsFwAppl.h"
#include "app/TsFwEditorReactor.h"
#include "depid/TsFwEllipseRefId.h"
#include "depmgr/TsFwBridgeNode.h"
#include "depmgr/TsFwDepMgrStateAssmNotInModelMode.h"
#include "depmgr/TsFwDepMgrStateXrefPartsOutOfDate.h"
#include "depmgr/TsFwDepNode.h"

#include <asm/TsAsmService.h>
#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbIdMapping.h>
#include <tsdb/TsDbSymbolTable.h>
#include <tsdb/entities/TsDbBlockReference.h>
#include <tsme/TsMeAuditContext.h>
#include <tsme/TsMeRegistry.h>
#include <tsme/TsMeWriteAccess.h>
#include <tsrn/TsApDocManager.h>
#include <tsrn/TsEditorReactor.h>
#include <tsrn/TsRnCommandRunner.h>
#include <tsrn/TsRnOutput.h>

#include <gtest/gtest.h>

namespace {

using XrefParts = XrefFixture;

TEST_F(XrefParts, ALocalPartIsItsOwnBridgeAForeignBodyGetsOneNodeOnce)
{
    saveReference("a.dwg");
    const TsDbObjectId block = attach("a.dwg");
    const TsDbObjectId body = referencedPart(block);
    ASSERT_FALSE(body.isNull());
    const DbRef__TsFwPart local = boxPart("5,5,5", "6,6,6");
    addFeature(local, "F1");

    const int before = graphSize();
    TsDbObjectId ownBridge;
    {
        DbRef__TsFwPart p(local.id(), TsDb::kForRead);
        ownBridge = p->bridge().id();
    }
    EXPECT_EQ(bridgeOf(local.id()), ownBridge);
    EXPECT_EQ(graphSize(), before) << "a local part's bridge is no new node";

    // Without create nothing is made and the caller's reference stays.
    DbRef__TsFwDepNode out(ownBridge);
    withMgr([&](TsFwDepMgr* m) { m->bridge(DbRef__TsFwPart(body), out, 0); });
    EXPECT_EQ(out.id(), ownBridge);

    const TsDbObjectId bridge = bridgeOf(body);
    ASSERT_NE(TsFwBridgeNode::cast(tsmePeekNode(bridge)), nullptr);
    EXPECT_EQ(graphSize(), before + 1);
    EXPECT_EQ(bridgeOf(body), bridge);
    EXPECT_EQ(graphSize(), before + 1) << "the second look-up finds the same node";
    const auto* node = TsFwBridgeNode::cast(tsmePeekNode(bridge));
    EXPECT_FALSE(node->xrefUnloaded());
    EXPECT_EQ(node->part().id(), body);
    EXPECT_EQ(node->isPurgable(), 1) << "nothing combines the body yet";
}

TEST_F(XrefParts, UnloadSuppressesTheBridgeAsDependentAndItsUsersAsCodependentsOnce)
{
    buildCombine();
    ASSERT_TRUE(command({"XREF", "U", "a"}));
    EXPECT_TRUE(TsFwBridgeNode::cast(tsmePeekNode(mBridge))->xrefUnloaded());
    EXPECT_EQ(exclusion(flags(mBridge)), "SD");
    EXPECT_EQ(exclusion(flags(mF)), "SC");
    EXPECT_EQ(exclusion(flags(mG)), "SC");
    const std::uint32_t bridgeFlags = flags(mBridge), fFlags = flags(mF), gFlags = flags(mG);

    // A second unload changes nothing.
    ASSERT_TRUE(command({"XREF", "U", "a"}));
    EXPECT_EQ(flags(mBridge), bridgeFlags);
    EXPECT_EQ(flags(mF), fFlags);
    EXPECT_EQ(flags(mG), gFlags);
    // The host drawing is still usable: a new part can be made.
    EXPECT_FALSE(boxPart("8,8,8", "9,9,9").isNull());
}

// A dependency id in this drawing on the body of a referenced part: once the
// reference is unloaded, a refresh suppresses it as dependent and a second
// refresh changes nothing; its listing names the reference's block.
TEST_F(XrefParts, AnIdOnAnUnloadedReferenceIsSuppressedOnceAndListsTheBlock)
{
    saveReference("a.dwg");
    const TsDbObjectId block = attach("a.dwg");
    const TsDbObjectId body = referencedPart(block);
    ASSERT_FALSE(body.isNull());
    DbRef<TsFwBodyId> bodyId;
    {
        DbRef__TsFwPart p(body, TsDb::kForRead);
        bodyId = p->bodyId();
    }
    ASSERT_FALSE(bodyId.isNull());
    ASSERT_EQ(bodyId.xrefAnchor(), nullptr);
    // The id keeps its body id by where it lies in the reference.
    auto* made = new TsFwEllipseRefId;
    made->setBodyId(bodyId);
    ASSERT_NE(made->getBodyId().xrefAnchor(), nullptr);
    ASSERT_NE(made->addToDatabase(0, db(), 1, nullptr), nullptr);
    const TsDbObjectId id = made->objectId();
    made->close();
    auto refresh = [&] {
        TsMeWriteAccess access(id);
        return TsFwEllipseRefId::cast(access.object())->refreshXref(1);
    };
    auto listing = [&] {
        std::string text;
        TsFwEllipseRefId::cast(tsmePeekObject(id))->printNodeSpecificData(text);
        return text;
    };
    EXPECT_EQ(listing().find("U-"), std::string::npos);

    ASSERT_TRUE(command({"XREF", "U", "a"}));
    ASSERT_TRUE(TsFwEllipseRefId::cast(tsmePeekObject(id))->xrefUnloaded());
    EXPECT_EQ(refresh(), 1);
    EXPECT_EQ(flags(id) & (TsFwDepNode::kSuppressed | TsFwDepNode::kComputeExcluded),
              TsFwDepNode::kSuppressed | TsFwDepNode::kComputeExcluded);
    const std::uint32_t once = flags(id);
    EXPECT_EQ(refresh(), 0);
    EXPECT_EQ(flags(id), once);
    EXPECT_NE(listing().find("\nDependency id in part\t: U-" + std::to_string(block.handle().value()) + "\n"),
              std::string::npos)
        << listing();
    // Reloaded: the id names the body of the drawing loaded again.
    ASSERT_TRUE(command({"XREF", "R", "a"}));
    const TsDbObjectId again = TsFwEllipseRefId::cast(tsmePeekObject(id))->getBodyId().id();
    ASSERT_FALSE(again.isNull());
    EXPECT_NE(again.database(), db());
}

TEST_F(XrefParts, ReloadReleasesWhatTheUnloadSuppressedAndKeysTheBridgeByTheNewBody)
{
    buildCombine();
    ASSERT_TRUE(command({"XREF", "U", "a"}));
    ASSERT_EQ(exclusion(flags(mF)), "SC");
    const int size = graphSize();

    ASSERT_TRUE(command({"XREF", "R", "a"}));
    const TsDbObjectId newBody = referencedPart(mBlock);
    ASSERT_FALSE(newBody.isNull());
    EXPECT_EQ(exclusion(flags(mBridge)), "-");
    EXPECT_EQ(exclusion(flags(mF)), "-");
    EXPECT_EQ(exclusion(flags(mG)), "-");
    const auto* node = TsFwBridgeNode::cast(tsmePeekNode(mBridge));
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->part().id(), newBody);
    // Re-keyed: the new body finds the same bridge, nothing new is made.
    EXPECT_EQ(bridgeOf(newBody, 0), mBridge);
    EXPECT_EQ(graphSize(), size);
    withMgr([](TsFwDepMgr* m) { EXPECT_EQ(m->hasXrefPartsOutOfDateDecorator(), 0); });
}

TEST_F(XrefParts, AReloadedDrawingWithNoModelLeavesTheHostUsableAndRePathRekeys)
{
    buildCombine();
    // Re-path to a copy of the drawing: the bridge follows the block.
    std::filesystem::copy_file(file("a.dwg"), file("a2.dwg"));
    ASSERT_TRUE(command({"XREF", "P", "a", file("a2.dwg")}));
    const TsDbObjectId body = referencedPart(mBlock);
    ASSERT_FALSE(body.isNull());
    EXPECT_EQ(bridgeOf(body, 0), mBridge);
    // A missing file leaves the bridge unloaded and its users suppressed.
    std::filesystem::remove(file("a2.dwg"));
    std::string message;
    EXPECT_NE(TsRnCommandRunner::runWith({"XREF", "R", "a"}, &message), TsRnCommandRunner::kEnded);
    EXPECT_TRUE(TsFwBridgeNode::cast(tsmePeekNode(mBridge))->xrefUnloaded());
    EXPECT_EQ(exclusion(flags(mF)), "SC") << "the missing drawing leaves its users suppressed";
}

TEST_F(XrefParts, TwoRefreshedBridgesWaitInOneDecoratorUntilTheModelIsBroughtUpToDate)
{
    saveReference("a.dwg");
    saveReference("b.dwg", "3,3,3", "4,4,4");
    const TsDbObjectId blockA = attach("a.dwg");
    const TsDbObjectId blockB = attach("b.dwg");
    const TsDbObjectId bridgeA = bridgeOf(referencedPart(blockA));
    const TsDbObjectId bridgeB = bridgeOf(referencedPart(blockB));
    settle();
    {
        TsMeWriteAccess a(bridgeA);
        EXPECT_EQ(TsFwDepNode::cast(a.object())->refreshXref(0), 1);
    }
    {
        TsMeWriteAccess b(bridgeB);
        EXPECT_EQ(TsFwDepNode::cast(b.object())->refreshXref(0), 1);
    }
    withMgr([&](TsFwDepMgr* m) {
        ASSERT_EQ(m->hasXrefPartsOutOfDateDecorator(), 1);
        const auto* dec = dynamic_cast<const TsFwDepMgrStateXrefPartsOutOfDate*>(m->currentState());
        ASSERT_NE(dec, nullptr);
        EXPECT_EQ(dec->nodes().length(), 2);
        EXPECT_TRUE(dec->nodes().contains(bridgeA) && dec->nodes().contains(bridgeB));
        EXPECT_EQ(m->nbrChangedNodes(), 0) << "the bridges wait in the decorator";
    });
    TsFwAppl::bringModelUpToDate(db(), 1, 0);
    withMgr([&](TsFwDepMgr* m) {
        EXPECT_EQ(m->hasXrefPartsOutOfDateDecorator(), 0);
        EXPECT_TRUE(m->changedNodes().contains(bridgeA) && m->changedNodes().contains(bridgeB));
    });
}

// "Update External Constraints" decides whether the referenced drawings are
// brought along and the assembly modeller told; the graph ends the same.
TEST_F(XrefParts, BothSettingsUnloadAndReloadAndOnlyTheSetOneTellsTheAssemblyModeller)
{
    for (int setting : {0, 1}) {
        SCOPED_TRACE(setting);
        ASSERT_TRUE(TsMeRegistry::config("Assembly").set("Update External Constraints", setting));
        buildCombine();
        TsAsmService::instance()->clearXrefCalls();
        ASSERT_TRUE(command({"XREF", "U", "a"}));
        EXPECT_EQ(exclusion(flags(mBridge)), "SD");
        EXPECT_EQ(exclusion(flags(mF)), "SC");
        // The model is brought up to date before the reference comes back:
        // a model waiting for an update (Edited) takes no out-of-date decorator.
        withMgr([&](TsFwDepMgr* m) { m->updateModel(1, 0, nullptr); });
        ASSERT_TRUE(command({"XREF", "R", "a"}));
        EXPECT_EQ(exclusion(flags(mF)), "-");
        const auto& calls = TsAsmService::instance()->externalConstraintCalls();
        const auto& perReference = TsAsmService::instance()->referenceCalls();
        if (setting == 0) {
            EXPECT_TRUE(calls.empty());
            EXPECT_TRUE(perReference.empty());
        } else {
            // The unload (flag 1) told the modeller about the host drawing.
            ASSERT_FALSE(calls.empty());
            EXPECT_EQ(calls.front().db, db());
            EXPECT_EQ(calls.front().value, 1);
            ASSERT_FALSE(perReference.empty());
            EXPECT_EQ(perReference.front().block, mBlock);
        }
        TsApDocManager::instance().closeAll();
        ASSERT_NE(TsApDocManager::instance().newDocument(), nullptr);
        std::filesystem::remove(file("a.dwg"));
    }
    TsMeRegistry::config("Assembly").set("Update External Constraints", 0);
}

// Bringing the model up to date while the assembly modeller is out of model
// mode: the out-of-date decorator goes, the assembly one stays, the bridge is
// released and nothing is queued (the whole model is to be updated; the
// assembly decorator refuses the update-all state itself).
TEST_F(XrefParts, BringingUpToDateUnderTheAssemblyDecoratorReleasesWithoutQueueing)
{
    buildCombine();
    {
        TsMeWriteAccess access(mBridge);
        ASSERT_EQ(TsFwDepNode::cast(access.object())->refreshXref(0), 1);
    }
    // The assembly modeller leaves model mode while the bridge waits.
    withMgr([&](TsFwDepMgr* m) {
        auto* assm = new TsFwDepMgrStateAssmNotInModelMode(DbRef__TsFwDepMgr(m->objectId()));
        ASSERT_EQ(m->changeState(assm), Fw::eOk);
        ASSERT_EQ(m->hasXrefPartsOutOfDateDecorator(), 1);
    });
    TsFwAppl::bringModelUpToDate(db(), 1, 0);
    withMgr([&](TsFwDepMgr* m) {
        EXPECT_EQ(m->hasXrefPartsOutOfDateDecorator(), 0);
        EXPECT_EQ(m->hasAssemblyModelerNotInModelModeDecorator(), 1);
        EXPECT_FALSE(m->changedNodes().contains(mBridge));
    });
    EXPECT_EQ(exclusion(flags(mBridge)), "-");
}

TEST_F(XrefParts, UnloadSkipsVersionedNodesAndRefusesInTheWrongState)
{
    buildCombine();
    {
        TsMeWriteAccess access(mG);
        TsFwDepNode::cast(access.object())->setVersioned(0, 0);
    }
    TsMeDGrNodeTsMeDbRefArray given;
    given.append(mBridge);
    given.append(mF); // no bridge: starts nothing, but as a given node it is a dependent
    withMgr([&](TsFwDepMgr* m) {
        auto* edited = TsFwDepMgr::makeStateObject(FwModelState::UpdateOnly);
        edited->setDepMgr(m->objectId());
        ASSERT_EQ(m->changeState(edited), Fw::eOk);
        EXPECT_EQ(m->unload(given, true), Fw::eGenericError);
        EXPECT_EQ(exclusion(flags(mBridge)), "-") << "refused: nothing changed";
        EXPECT_EQ(m->unload(given, false), Fw::eOk);
    });
    EXPECT_EQ(exclusion(flags(mBridge)), "SD");
    EXPECT_EQ(exclusion(flags(mF)), "SD");
    EXPECT_EQ(flags(mG) & TsFwDepNode::kAllExclusion, TsFwDepNode::kVersioned) << "a versioned node stays as it is";
}

// A part that combines the part of a reference cannot be scaled, loaded or not:
// the message says why and the part keeps its body.
TEST_F(XrefParts, APartWhoseToolBodyLiesInAReferenceRefusesToBeScaled)
{
    buildCombine();
    installAtEnd(mLocal, mF);
    for (const bool unloaded : {false, true}) {
        SCOPED_TRACE(unloaded ? "unloaded" : "loaded");
        if (unloaded)
            ASSERT_TRUE(command({"XREF", "U", "a"}));
        {
            DbRefTsMeValArray<TsFwPart> tools;
            DbRef__TsFwPart(mLocal.id(), TsDb::kForRead)->getToolBodies(tools);
            ASSERT_EQ(tools.length(), 1);
            EXPECT_EQ(tools[0].isUnloaded(), unloaded);
        }
        TsRnOutput::instance().clear();
        {
            DbRef__TsFwPart p(mLocal.id(), TsDb::kForWrite);
            EXPECT_EQ(p->transformBy(TsGeMatrix3d::scaling(2.0, TsGePoint3d())), Tsrn::eOk);
        }
        EXPECT_NE(TsRnOutput::instance().text().find(
                      "Scaling is not allowed on Parts with non-local or non-native toolbodies."),
                  std::string::npos);
        EXPECT_NEAR(volume(DbRef__TsFwPart(mLocal.id(), TsDb::kForRead)->physicalBody()), 1.0, 1e-9);
    }
}

TEST_F(XrefParts, TheBridgeNodeFilesItsBodyAcrossSaveAndReopenAndAnUndoRecord)
{
    buildCombine();
    ASSERT_EQ(db()->saveAs(file("b.dwg").c_str()), Tsrn::eOk);
    const TsDbHandle handle = mBridge.handle();
    TsApDocManager::instance().closeAll();
    std::string error;
    ASSERT_NE(TsApDocManager::instance().openDocument(file("b.dwg"), &error), nullptr) << error;
    TsDbObjectId bridge;
    ASSERT_EQ(db()->getTsDbObjectId(bridge, false, handle), Tsrn::eOk);
    const auto* node = TsFwBridgeNode::cast(tsmePeekNode(bridge));
    ASSERT_NE(node, nullptr);
    const TsDbObjectId block = db()->blockId("a");
    const TsDbObjectId body = referencedPart(block);
    EXPECT_EQ(node->part().id(), body) << "the reference resolves in the drawing loaded again";
    EXPECT_EQ(bridgeOf(body, 0), bridge) << "read bridges are registered";
}

TEST_F(XrefParts, AuditErasesABridgeWhoseEveryLinkDangles)
{
    buildCombine();
    {
        // F forgets the bridge without the bridge knowing.
        TsMeWriteAccess access(mF);
        auto* f = TsMeDGrNode::cast(access.object());
        f->setPredecessors({});
    }
    TsMeAuditContext context;
    {
        TsMeWriteAccess access(mBridge);
        EXPECT_EQ(TsFwBridgeNode::cast(access.object())->audit(context), 0);
    }
    EXPECT_EQ(context.numErrors(), 1);
    EXPECT_EQ(context.numFixes(), 1);
    EXPECT_TRUE(mBridge.isErased());
    EXPECT_TRUE(bridgeOf(mBody, 0).isNull()) << "an erased bridge leaves the map";
}

TEST_F(XrefParts, TranslationRefusesBadEntriesWithNothingChanged)
{
    buildCombine();
    struct Case {
        const char* what;
        TsDbObjectId part;
        Fw::Status expected;
    };
    for (const Case& c : {Case{"null", TsDbObjectId(), Fw::eInvalidToolBody},
                          Case{"not a part", mF, Fw::eInvalidToolBody},
                          Case{"part of another manager", mBody, Fw::eNotInWorkingDrawing}}) {
        SCOPED_TRACE(c.what);
        TsFwDepMgr::PartArray parts;
        parts.append(mLocal.id());
        parts.append(c.part);
        withMgr([&](TsFwDepMgr* m) {
            EXPECT_EQ(m->translateParts(parts), c.expected);
            EXPECT_EQ(m->modelState(), FwModelState::Stable);
            EXPECT_EQ(m->nbrChangedNodes(), 0);
        });
    }
}

TEST_F(XrefParts, TranslationRecomputesPartsFromTheirBasesAndEndsStable)
{
    const DbRef__TsFwPart part = boxPart("0,0,0", "2,2,2");
    ASSERT_FALSE(part.isNull());
    double before = -1;
    {
        DbRef__TsFwPart p(part.id(), TsDb::kForRead);
        ASSERT_FALSE(p->base().isNull());
        before = volume(p->physicalBody());
    }
    settle();
    withMgr([&](TsFwDepMgr* m) {
        EXPECT_EQ(m->translatePart(part), Fw::eOk);
        EXPECT_EQ(m->modelState(), FwModelState::Stable);
    });
    DbRef__TsFwPart p(part.id(), TsDb::kForRead);
    EXPECT_NEAR(volume(p->physicalBody()), before, 1e-6) << "the part keeps its body";
}

TEST_F(XrefParts, ATranslationWhoseNodeReportsAFailedComputeFailsAndLeavesTheBodies)
{
    const DbRef__TsFwPart part = boxPart("0,0,0", "2,2,2");
    double before = -1;
    TsDbObjectId base;
    {
        DbRef__TsFwPart p(part.id(), TsDb::kForRead);
        before = volume(p->physicalBody());
        base = p->base().id();
    }
    const TsDbObjectId failing = graphNode(part);
    connect(failing, base, false);
    settle();
    {
        // Set after the settle: a node that failed there would be left out of the translation.
        TsMeWriteAccess access(failing);
        auto* f = static_cast<FwPartTestFeature*>(access.object());
        f->mComputeStatus = Fw::eUpdateFailed;
        f->mNotifiesEnd = true;
    }
    withMgr([&](TsFwDepMgr* m) {
        EXPECT_EQ(m->translatePart(part), Fw::eTranslateFailed);
        EXPECT_EQ(m->modelState(), FwModelState::Stable);
    });
    DbRef__TsFwPart p(part.id(), TsDb::kForRead);
    EXPECT_NEAR(volume(p->physicalBody()), before, 1e-6) << "the part keeps its body";
}

} // namespace

namespace {

// A block of the drawing that is an external reference, placed once in its model space.
void addReferenceBlock(TsDbDatabase& db, const char* name, const std::string& path)
{
    TsDbBlockTable* table = nullptr;
    ASSERT_EQ(db.getBlockTable(table, TsDb::kForWrite), Tsrn::eOk);
    auto* block = new TsDbBlockTableRecord;
    block->setName(name);
    block->setIsFromExternalReference(true);
    block->setPathName(path.c_str());
    TsDbObjectId id;
    ASSERT_EQ(table->add(id, block), Tsrn::eOk);
    block->close();
    table->close();
    auto* reference = new TsDbBlockReference(TsGePoint3d(0, 0, 0), id);
    TsDbBlockTableRecord* space = nullptr;
    ASSERT_EQ(tsdbOpenObject(space, db.modelSpaceId(), TsDb::kForWrite), Tsrn::eOk);
    ASSERT_EQ(space->appendTsDbEntity(reference), Tsrn::eOk);
    reference->close();
    space->close();
}

// The end of an insert that cloned a bridge node: the node joins its manager's
// bridge map; when the insert brought no reference the nodes using the bridge are
// suppressed (the drawing they stand for is not here), when it brought one the
// references are refreshed instead and nothing is suppressed.
class XrefInsertEnd : public XrefFixture {
protected:
    void endInsertOfBridge(bool brought)
    {
        buildCombine();
        if (brought) {
            TsDbDatabase source;
            addReferenceBlock(source, "OTHER", file("other.dwg"));
            TsDbObjectId block;
            ASSERT_EQ(db()->insert(block, "SOURCE", &source), Tsrn::eOk);
        }
        withMgr([&](TsFwDepMgr* m) { ASSERT_EQ(m->localizePart(DbRef__TsFwPart(mBody)), Fw::eOk); });
        ASSERT_TRUE(bridgeOf(mBody, 0).isNull());
        TsDbIdMapping map(db(), db(), TsDb::kDcInsert);
        map.assign(TsDbIdPair(mBridge, mBridge, true, true, true));
        TsEditor::instance().notify([&](TsEditorReactor* r) { r->beginInsert(db(), "SOURCE", db()); });
        TsEditor::instance().notify([&](TsEditorReactor* r) { r->beginDeepClone(db(), map); });
        TsEditor::instance().notify([&](TsEditorReactor* r) { r->endInsert(db()); });
        EXPECT_EQ(bridgeOf(mBody, 0), mBridge);
        EXPECT_EQ(exclusion(flags(mF)), brought ? "-" : "SC");
        EXPECT_EQ(exclusion(flags(mG)), brought ? "-" : "SC");
    }
};

TEST_F(XrefInsertEnd, WithoutReferencesTheBridgesRegisterAndTheirUsersAreSuppressed) { endInsertOfBridge(false); }

TEST_F(XrefInsertEnd, WithAReferenceTheBridgesRegisterAndNothingIsSuppressed) { endInsertOfBridge(true); }

} // namespace
