// A combine whose tool is the part of an attached drawing: a.dwg holds a 2 cube
// from the origin, attached at the origin; this drawing's own part, a 2 cube
// from (1,1,1), is cut by it (8 - 1 = 7).
#include "XrefFixture.h"

#include "depmgr/TsFwBridgeNode.h"
#include "feature/toolbody/TsFwParametricBoolean.h"
#include "part/TsFwPartInstance.h"

#include <tsme/TsMeWriteAccess.h>

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// Tests a combine in this drawing whose tool body lives in an attached one. Each test first calls
// build(), which saves and attaches the reference, adds the combine and runs one model update; the
// tests then read the ids it leaves in the fixture. They check the result through the local part's
// volume and the dependency link through the combine's ordering predecessor, first after the plain
// build, then across unload and reload, and last in a database written out by wblock.
class CombineXref : public XrefFixture {
protected:
    // Returns void because the ASSERT macros leave a function with a plain return.
    void build()
    {
        saveReference("a.dwg");
        mBlock = attach("a.dwg");
        ASSERT_FALSE(mBlock.isNull());
        // Read straight after the attach, before boxPart makes another part.
        reference = lastEntity();
        mBody = referencedPart(mBlock);
        ASSERT_FALSE(mBody.isNull());
        mLocal = boxPart("1,1,1", "3,3,3");
        ASSERT_FALSE(mLocal.isNull());
        // The path runs from the body to the reference that holds it, so the body is at the front
        // of idArray().
        const TsFwPartInstance tool(DbRef__TsFwPart(mBody), {mBody, reference});
        auto* c = new TsFwParametricBoolean(TsFwPartInstance(mLocal), tool, TsFwVolumeFeat::kCut);
        ASSERT_NE(c->addToDatabase(1), nullptr);
        combine = c->objectId();
        c->close();
        ASSERT_EQ(update(), Fw::eOk);
    }
    Fw::Status update() const
    {
        // Starts as an error, so an update whose callback never runs can't pass as eOk.
        Fw::Status st = Fw::eGenericError;
        withMgr([&](TsFwDepMgr* m) { st = m->updateModel(1, 0, nullptr); });
        return st;
    }
    double localVolume() const
    {
        DbRef__TsFwPart p(mLocal.id(), TsDb::kForRead);
        // No volume is negative, so a part that fails to open can't match the expected 7.
        return p.isOpen() ? volume(p->getBody()) : -2;
    }
    // Gives a null id when the combine isn't a graph node or has no predecessor along these edges.
    TsDbObjectId orderingPredecessor() const
    {
        TsMeDGrNodeTsMeDbRefArray before;
        if (const auto* n = TsMeDGrNode::cast(tsmePeekObject(combine)))
            n->getPredecessors(&TsFwDepMgr::bParametricBooleanOrderingEdges, before, 0);
        return before.isEmpty() ? TsDbObjectId() : before[0].id();
    }

    TsDbObjectId reference, combine;
};

TEST_F(CombineXref, TheReferencedPartCutsThroughABridgeNode)
{
    build();
    EXPECT_NEAR(localVolume(), 7, 1e-9);
    const auto* bridge = TsFwBridgeNode::cast(tsmePeekNode(orderingPredecessor()));
    ASSERT_NE(bridge, nullptr);
    EXPECT_EQ(bridge->body().id(), mBody);
    DbRef<TsFwParametricBoolean> c(combine, TsDb::kForRead);
    ASSERT_TRUE(c.isOpen());
    EXPECT_FALSE(c->xrefUnloaded());
    EXPECT_EQ(c->xrefDatabase(), mBody.database());
    EXPECT_NE(c->xrefDatabase(), db());
}

TEST_F(CombineXref, UnloadSuppressesTheCombineAndReloadReseatsItsTool)
{
    build();
    ASSERT_TRUE(command({"XREF", "U", "a"}));
    EXPECT_TRUE(DbRef<TsFwParametricBoolean>(combine, TsDb::kForRead)->xrefUnloaded());
    EXPECT_EQ(exclusion(flags(combine)), "SC");
    // The part keeps the cut body while its tool is away.
    EXPECT_NEAR(localVolume(), 7, 1e-9);

    ASSERT_TRUE(command({"XREF", "R", "a"}));
    // Looked up again, since mBody holds the id from before the reload.
    const TsDbObjectId newBody = referencedPart(mBlock);
    ASSERT_FALSE(newBody.isNull());
    EXPECT_EQ(exclusion(flags(combine)), "-");
    DbRef<TsFwParametricBoolean> c(combine, TsDb::kForRead);
    ASSERT_TRUE(c.isOpen());
    EXPECT_FALSE(c->xrefUnloaded());
    EXPECT_EQ(c->rToolBody().id(), newBody);
    ASSERT_FALSE(c->toolBodyInst().idArray().empty());
    EXPECT_EQ(c->toolBodyInst().idArray().front(), newBody);
    // Ends the read access before the same combine is opened for write below.
    c.release();
    {
        TsMeWriteAccess access(combine);
        // Marks the combine as edited so the update has cause to run it again; the volume was
        // already 7 before the reload, so an unchanged body would prove nothing.
        if (auto* f = TsFwParametricBoolean::cast(access.object()))
            f->setFeatureEdited(true);
    }
    ASSERT_EQ(update(), Fw::eOk);
    EXPECT_NEAR(localVolume(), 7, 1e-9);
}

TEST_F(CombineXref, AWblockOfThePartGivesTheCopyABridgeOfItsOwnForTheReferencedTool)
{
    build();
    TsDbDatabase* raw = nullptr;
    ASSERT_EQ(db()->wblock(raw, std::vector<TsDbObjectId>{mLocal.id()}), Tsrn::eOk);
    // Takes ownership of the new database, which is deleted when the test ends.
    std::unique_ptr<TsDbDatabase> out(raw);
    ASSERT_NE(out, nullptr);
    std::vector<TsDbObjectId> copies;
    for (const TsDbObjectId& id : out->objectIds())
        if (TsFwParametricBoolean::cast(tsmePeekObject(id)) != nullptr && !id.isErased())
            copies.push_back(id);
    // Stops here unless there is exactly one copy, as copies[0] is used next.
    ASSERT_EQ(copies.size(), 1u);
    TsMeDGrNodeTsMeDbRefArray before;
    TsMeDGrNode::cast(tsmePeekObject(copies[0]))->getPredecessors(&TsFwDepMgr::bParametricBooleanOrderingEdges, before, 0);
    ASSERT_EQ(before.length(), 1);
    // A node of the new drawing's own stands for the referenced body (the new
    // drawing attaches no reference yet, so it finds no body through it).
    EXPECT_NE(TsFwBridgeNode::cast(tsmePeekNode(before[0].id())), nullptr);
    EXPECT_EQ(before[0].id().database(), out.get());
    // The source keeps its own.
    const TsDbObjectId source = orderingPredecessor();
    EXPECT_NE(TsFwBridgeNode::cast(tsmePeekNode(source)), nullptr);
    EXPECT_EQ(source.database(), db());
}

} // namespace
