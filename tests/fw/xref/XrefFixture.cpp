/*
 * Builds the drawings and graph nodes that the reference tests start from. One group of helpers
 * saves a box part to a file, attaches that file to the current drawing and finds the part in the
 * loaded reference. Another works on the current drawing's dependency manager, making bridges and
 * edges and reading back flags and node counts. buildCombine chains both groups into one model,
 * settled last so that a test sees only the changes it causes itself.
 */
#include "XrefFixture.h"

#include "app/TsFwAppl.h"
#include "depmgr/TsFwDepEdgeParametricBooleanOrdering.h"
#include "depmgr/TsFwDepMgrStateStable.h"
#include "depmgr/TsFwDepNode.h"

#include <asm/TsAsmService.h>
#include <tsdb/TsDbBlockTableRecord.h>
#include <tsme/TsMeStatus.h>
#include <tsme/TsMeWriteAccess.h>
#include <tsrn/TsApDocManager.h>

void XrefFixture::SetUp()
{
    PartFixture::SetUp();
    ASSERT_TRUE(TsAsmService::registerService());
}

void XrefFixture::TearDown()
{
    PartFixture::TearDown();
    TsAsmService::removeService();
    // The recorded calls outlive the service's removal, so they are cleared here to keep them out
    // of the next test.
    TsAsmService::instance()->clearXrefCalls();
}

// Saves the whole current drawing, so parts made before the call go into the file too. A failed
// ASSERT leaves only this helper; the calling test runs on.
void XrefFixture::saveReference(const char* name, const char* corner, const char* opposite)
{
    ASSERT_FALSE(boxPart(corner, opposite).isNull());
    ASSERT_EQ(db()->saveAs(file(name).c_str()), Tsrn::eOk);
    // The saved drawing's document closes: an open document holds its file's lock.
    TsApDocument* saved = TsApDocManager::instance().curDocument();
    TsApDocument* next = TsApDocManager::instance().newDocument();
    ASSERT_NE(next, nullptr);
    ASSERT_EQ(TsApDocManager::instance().closeDocument(saved), Tsrn::eOk);
    ASSERT_EQ(TsApDocManager::instance().curDocument(), next);
}

TsDbObjectId XrefFixture::attach(const char* name)
{
    EXPECT_TRUE(command({"XREF", "A", file(name), "0,0"}));
    // The block is looked up by the file's stem: "a.dwg" gives "a".
    return db()->blockId(std::filesystem::path(name).stem().string().c_str());
}

TsDbObjectId XrefFixture::referencedPart(const TsDbObjectId& block) const
{
    TsDbBlockTableRecord* btr = nullptr;
    if (tsdbOpenObject(btr, block, TsDb::kForRead) != Tsrn::eOk)
        return TsDbObjectId();
    TsDbDatabase* xdb = btr->xrefDatabase();
    btr->close();
    if (xdb == nullptr)
        return TsDbObjectId();
    // The first part in id order wins; a reference with several parts needs its own search for the
    // others.
    for (const TsDbObjectId& id : xdb->objectIds())
        if (TsFwPart::cast(tsmePeekObject(id)) != nullptr)
            return id;
    return TsDbObjectId();
}

TsDbObjectId XrefFixture::mgrId() const { return TsFwAppl::getDepMgr(db()).id(); }

// Write access lasts only while fn runs, so fn must not keep the pointer.
void XrefFixture::withMgr(const std::function<void(TsFwDepMgr*)>& fn) const
{
    TsMeWriteAccess access(mgrId());
    auto* mgr = TsFwDepMgr::cast(access.object());
    ASSERT_NE(mgr, nullptr);
    fn(mgr);
}

// With create 0 and no bridge registered for the body, the result is a null id.
TsDbObjectId XrefFixture::bridgeOf(const TsDbObjectId& body, int create) const
{
    DbRef__TsFwDepNode out;
    withMgr([&](TsFwDepMgr* m) { EXPECT_EQ(m->bridge(DbRef__TsFwPart(body), out, create), Fw::eOk); });
    return out.id();
}

void XrefFixture::connect(const TsDbObjectId& user, const TsDbObjectId& input, bool booleanEdge) const
{
    TsDbObjectId edgeId;
    if (booleanEdge) {
        auto* edge = new TsFwDepEdgeParametricBooleanOrdering;
        ASSERT_EQ(db()->addTsDbObject(edgeId, edge), Tsrn::eOk);
        edge->close();
    }
    TsMeWriteAccess access(user);
    auto* n = TsMeDGrNode::cast(access.object());
    ASSERT_NE(n, nullptr);
    const int st = booleanEdge ? n->connectNode(DbRef<TsMeDGrEdgeNode>(edgeId), DbRef<TsMeDGrNode>(input))
                               : n->connectNode(DbRef<TsMeDGrNode>(input));
    ASSERT_EQ(st, TsMe::eOk);
}

void XrefFixture::settle() const
{
    withMgr([](TsFwDepMgr* m) {
        m->clearChangedNodes();
        auto* stable = new TsFwDepMgrStateStable(DbRef__TsFwDepMgr(m->objectId()));
        // A refused state was not taken over by the manager, so it is still ours to delete.
        if (m->changeState(stable) != Fw::eOk)
            delete stable;
    });
}

std::uint32_t XrefFixture::flags(const TsDbObjectId& node) const
{
    const TsMeDGrNode* n = tsmePeekNode(node);
    // All bits set marks a node that cannot be read, which exclusion() prints as "gone".
    return n != nullptr ? n->flagWord() : 0xFFFFFFFFu;
}

int XrefFixture::graphSize() const
{
    const auto* m = TsFwDepMgr::cast(tsmePeekObject(mgrId()));
    return m != nullptr ? m->getGraphNodes().length() : -1;
}

void XrefFixture::buildCombine()
{
    saveReference("a.dwg");
    mBlock = attach("a.dwg");
    ASSERT_FALSE(mBlock.isNull());
    mBody = referencedPart(mBlock);
    ASSERT_FALSE(mBody.isNull());
    mLocal = boxPart("5,5,5", "6,6,6");
    ASSERT_FALSE(mLocal.isNull());
    mBridge = bridgeOf(mBody);
    ASSERT_FALSE(mBridge.isNull());
    mF = graphNode(mLocal);
    mG = graphNode(mLocal);
    // G hangs on the bridge only through F, so an unload has to travel two edges to reach it.
    connect(mF, mBridge, true);
    connect(mG, mF, false);
    settle();
}

std::string exclusion(std::uint32_t f)
{
    // Tested first because this value has every bit set and would otherwise read "SDC". Suppressed
    // plus combine-excluded gives "SC".
    if (f == 0xFFFFFFFFu)
        return "gone";
    std::string s;
    if (f & TsFwDepNode::kSuppressed)
        s += "S";
    if (f & TsFwDepNode::kComputeExcluded)
        s += "D";
    if (f & TsFwDepNode::kCombineExcluded)
        s += "C";
    return s.empty() ? "-" : s;
}
