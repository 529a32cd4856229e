// The manager's audit of a sound graph: links to nodes outside the graph, and
// nodes whose part is gone together with what was computed from them.
#include "UpdateTestSupport.h"

#include <tsme/TsMeAuditContext.h>
#include <tsme/TsMeWriteAccess.h>
#include <tsrn/TsRnOutput.h>

#include <gtest/gtest.h>

namespace {

int auditOnce(UpdateFixture& f, TsMeAuditContext& context)
{
    int verdict = -1;
    f.withMgr([&](TsFwDepMgr* m) { verdict = m->audit(context); });
    return verdict;
}

bool gone(const TsDbObjectId& id) { return tsmePeekObject(id) == nullptr || id.isErased(); }

} // namespace

TEST(ManagerAudit, ANodeLinkedButOutsideTheGraphJoinsIt)
{
    UpdateFixture f;
    const TsDbObjectId a = f.addBlock("a"), b = f.addBlock("b");
    ASSERT_EQ(f.connect(b, a), Fw::eOk);
    f.settle();
    f.withMgr([&](TsFwDepMgr* m) { ASSERT_EQ(m->deleteGraphNode(DbRef<TsMeDGrNode>(a)), TsMe::eOk); });
    TsMeAuditContext context;
    EXPECT_EQ(auditOnce(f, context), 1);
    EXPECT_TRUE(f.peekMgr()->isGraphNode(a));
    EXPECT_GE(context.numErrors(), 1);
    EXPECT_EQ(context.numErrors(), context.numFixes());
}

TEST(ManagerAudit, NodesOfAGonePartGoWithTheirDependentsAndTheModelWaitsForAnUpdate)
{
    UpdateFixture f;
    const TsDbObjectId a = f.addBlock("a"), b = f.addBlock("b"), c = f.addBlock("c"), d = f.addBlock("d");
    ASSERT_EQ(f.connect(b, a), Fw::eOk);
    ASSERT_EQ(f.connect(c, b), Fw::eOk);
    const TsDbObjectId lost = f.otherPart({a});
    f.otherPart({b, c, d});
    f.settle();
    f.withMgr([&](TsFwDepMgr* m) { m->addChangedNode(DbRef__TsFwDepNode(d)); });
    {
        TsMeWriteAccess access(lost);
        ASSERT_NE(access.object(), nullptr);
        access.object()->erase();
    }
    TsRnOutput::instance().clear();
    TsMeAuditContext context;
    EXPECT_EQ(auditOnce(f, context), 1);
    const std::string printed = TsRnOutput::instance().text();
    EXPECT_NE(printed.find("\nIncomplete part data was detected."), std::string::npos) << printed;
    // a lost its part; b and c were computed from it. d stays.
    EXPECT_TRUE(gone(a));
    EXPECT_TRUE(gone(b));
    EXPECT_TRUE(gone(c));
    EXPECT_FALSE(gone(d));
    // What the erased part left behind (it took its own nodes and left the
    // local parts itself).
    EXPECT_GE(context.numErrors(), 1);
    EXPECT_EQ(context.numErrors(), context.numFixes());
    EXPECT_EQ(f.state(), FwModelState::UpdateOnly);
}
