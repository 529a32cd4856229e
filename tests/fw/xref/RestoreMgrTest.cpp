// The engine's restore manager over nested references: the drawings between
// the document's drawing and a reference block, the scope graph the refresh
// checks for a deep update, and the terminals the external constraints refresh.
#include "XrefFixture.h"

#include "app/TsFwDocInfo.h"
#include "app/TsFwEditorReactor.h"
#include "app/TsFwInternalApi.h"
#include "part/TsFwStaticData.h"

#include <asm/TsAsmService.h>
#include <tsdb/TsDbBlockTableRecord.h>
#include <tsme/TsMeDatabase.h>
#include <tsme/TsMeDoc.h>
#include <tsme/TsMeRegistry.h>
#include <tsme/TsMeRestoreMgr.h>
#include <tsme/TsMeService.h>
#include <tsme/TsMeStatus.h>
#include <tsrn/TsApDocManager.h>

#include <gtest/gtest.h>

namespace {

class RestoreMgr : public XrefFixture {
protected:
    void TearDown() override
    {
        TsMeRegistry::config("Assembly").set("Update External Constraints", 0);
        XrefFixture::TearDown();
    }

    // c holds a part; a attaches c; this drawing attaches a.
    void buildNested()
    {
        saveReference("c.dwg");
        ASSERT_FALSE(attach("c.dwg").isNull());
        ASSERT_EQ(db()->saveAs(file("a.dwg").c_str()), Tsrn::eOk);
        TsApDocument* saved = TsApDocManager::instance().curDocument();
        ASSERT_NE(TsApDocManager::instance().newDocument(), nullptr);
        ASSERT_EQ(TsApDocManager::instance().closeDocument(saved), Tsrn::eOk);
        mA = attach("a.dwg");
        ASSERT_FALSE(mA.isNull());
        mADb = xrefDb(mA);
        ASSERT_NE(mADb, nullptr);
        mNestedC = mADb->blockId("c");
        ASSERT_FALSE(mNestedC.isNull());
        mCDb = xrefDb(mNestedC);
        ASSERT_NE(mCDb, nullptr);
    }
    static TsDbDatabase* xrefDb(const TsDbObjectId& block)
    {
        TsDbBlockTableRecord* btr = nullptr;
        if (tsdbOpenObject(btr, block, TsDb::kForRead) != Tsrn::eOk)
            return nullptr;
        TsDbDatabase* x = btr->xrefDatabase();
        btr->close();
        return x;
    }
    static TsMeRestoreMgr restoreMgr() { return TsMeService::currentDoc().restoreMgr(); }
    static TsFwStaticData& staticData() { return TsFwDocInfo::getDocInfo(TsMeService::currentDoc())->staticData(); }

    TsDbObjectId mA, mNestedC;
    TsDbDatabase* mADb = nullptr;
    TsDbDatabase* mCDb = nullptr;
};

TEST_F(RestoreMgr, APartInAReferenceOfAReferenceFindsItsScopeUnderThatReference)
{
    buildNested();
    const TsDbObjectId part = referencedPart(mNestedC);
    ASSERT_FALSE(part.isNull());
    ASSERT_EQ(part.database(), mCDb);

    TsMeScopeGraph graph;
    ASSERT_EQ(restoreMgr().getActiveScopeGraph(graph, true), TsMe::eOk);
    EXPECT_EQ(graph.numNodes(), 3);
    const TsMeScopeNode* host = graph.findScope(db());
    const TsMeScopeNode* c = graph.findScope(part.database());
    ASSERT_NE(host, nullptr);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(graph.node(0), host);
    EXPECT_EQ(c->scope(), TsMeDatabase::getScope(mCDb));
    EXPECT_EQ(graph.findScope(mNestedC), c);
    ASSERT_EQ(c->numPredecessors(), 1);
    EXPECT_EQ(c->predecessor(0), graph.findScope(mA));
    EXPECT_EQ(c->predecessor(0)->scope(), TsMeDatabase::getScope(mADb));
    EXPECT_TRUE(c->predecessor(0)->hasPredecessor(host));
    EXPECT_FALSE(c->hasPredecessor(host));

    // The drawings down to the nested block, each after the one that refers to it.
    std::vector<TsMeAncestralDb> list;
    ASSERT_EQ(restoreMgr().getAncestralDbList({mNestedC}, list, true), TsMe::eOk);
    ASSERT_EQ(list.size(), 3u);
    EXPECT_EQ(list[0].database, db());
    EXPECT_TRUE(list[0].xrefBlockId.isNull());
    EXPECT_EQ(list[1].database, mADb);
    EXPECT_EQ(list[1].xrefBlockId, mA);
    EXPECT_EQ(list[2].database, mCDb);
    EXPECT_EQ(list[2].xrefBlockId, mNestedC);
    // Naming both blocks lists each drawing once; without the host it is left out.
    ASSERT_EQ(restoreMgr().getAncestralDbList({mA, mNestedC, mA}, list, false), TsMe::eOk);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[0].database, mADb);
    EXPECT_EQ(list[1].database, mCDb);

    TsDbObjectIdArray terminals;
    ASSERT_EQ(restoreMgr().getXrefTerminals(terminals), TsMe::eOk);
    EXPECT_EQ(terminals, TsDbObjectIdArray{mNestedC});

    // Unloaded, a is kept (without a scope) only when unloaded references are
    // asked for; the drawing it brought in is gone with it.
    ASSERT_TRUE(command({"XREF", "U", "a"}));
    ASSERT_EQ(restoreMgr().getActiveScopeGraph(graph, true), TsMe::eOk);
    ASSERT_EQ(graph.numNodes(), 2);
    ASSERT_NE(graph.findScope(mA), nullptr);
    EXPECT_EQ(graph.findScope(mA)->scope(), nullptr);
    ASSERT_EQ(restoreMgr().getActiveScopeGraph(graph, false), TsMe::eOk);
    EXPECT_EQ(graph.numNodes(), 1);
    ASSERT_EQ(restoreMgr().getAncestralDbList({mA}, list, true), TsMe::eOk);
    ASSERT_EQ(list.size(), 2u);
    EXPECT_EQ(list[1].database, nullptr);
    EXPECT_EQ(list[1].xrefBlockId, mA);
}

// With "Update External Constraints" off, a refreshed reference that does not
// hang under the drawing alone (nested, or reached twice) asks for a deep update.
TEST_F(RestoreMgr, ARefreshAsksForADeepUpdateForAReferenceNotDirectlyUnderTheDrawing)
{
    buildNested();
    struct Row {
        const char* name;
        TsDbObjectIdArray blocks;
        bool deep;
    };
    const auto check = [&](const std::vector<Row>& rows) {
        for (const Row& row : rows) {
            SCOPED_TRACE(row.name);
            staticData().setDeepUpdateRequired(false);
            TsFwEditorReactor::refreshXrefs(row.blocks, 0, 1);
            EXPECT_EQ(staticData().deepUpdateRequired(), row.deep);
        }
    };
    check({{"a under the drawing", {mA}, false}, {"c under a", {mNestedC}, true}, {"both", {mA, mNestedC}, true}});
    // c attached directly as well: one drawing reached from two.
    const TsDbObjectId c = attach("c.dwg");
    ASSERT_FALSE(c.isNull());
    check({{"a still", {mA}, false}, {"c reached twice", {c}, true}});
    // The unload's check is the same.
    staticData().setDeepUpdateRequired(false);
    TsFwEditorReactor::unloadXrefs({mA}, 1);
    EXPECT_FALSE(staticData().deepUpdateRequired());
    TsFwEditorReactor::unloadXrefs({c}, 1);
    EXPECT_TRUE(staticData().deepUpdateRequired());
}

// A pending deep update refreshes the terminals of the graph once, bringing
// the drawings above them along, when the setting is on.
TEST_F(RestoreMgr, ExternalConstraintsRefreshTheTerminalsOnceWhenADeepUpdateWaits)
{
    buildNested();
    TsFwInternalApi api;
    staticData().setDeepUpdateRequired(true);
    TsAsmService::instance()->clearXrefCalls();
    EXPECT_EQ(api.updateExternalConstraints(0), TsMe::eOk);
    EXPECT_TRUE(TsAsmService::instance()->referenceCalls().empty()) << "setting off";
    EXPECT_TRUE(staticData().deepUpdateRequired());

    ASSERT_TRUE(TsMeRegistry::config("Assembly").set("Update External Constraints", 1));
    EXPECT_EQ(api.updateExternalConstraints(1), TsMe::eOk);
    EXPECT_FALSE(staticData().deepUpdateRequired());
    const auto& calls = TsAsmService::instance()->referenceCalls();
    // a is brought up to date for c, the drawing for a and c.
    ASSERT_EQ(calls.size(), 3u);
    EXPECT_EQ(calls[0].db, mADb);
    EXPECT_EQ(calls[0].block, mNestedC);
    EXPECT_EQ(calls[1].db, db());
    EXPECT_EQ(calls[1].block, mA);
    EXPECT_EQ(calls[2].block, mNestedC);
    ASSERT_FALSE(TsAsmService::instance()->externalConstraintCalls().empty());
    TsAsmService::instance()->clearXrefCalls();
    EXPECT_EQ(api.updateExternalConstraints(1), TsMe::eOk);
    EXPECT_TRUE(TsAsmService::instance()->referenceCalls().empty()) << "nothing waits";
}

} // namespace
