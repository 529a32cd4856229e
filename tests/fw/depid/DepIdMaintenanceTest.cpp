// Keeping a dependency id consistent: exclusion only behind an excluded input,
// outside clients' reactors told in order (also through the exclusion
// protocol), and the audit of an id nobody uses.
#include "NamingTestSupport.h"

#include "depid/TsFwDepIdXExclusion.h"
#include "depmgr/TsFwDepNodeDbContext.h"
#include "part/TsFwPart.h"

#include <tsdb/TsRxClass.h>
#include <tsme/TsMeAuditContext.h>
#include <tsme/TsMeExclusionReactor.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Shared by all reactors, so one list shows the order in which different reactors were told, not
// just what each heard. It outlives a test, which is why SetUp empties it.
std::vector<std::string> gHeard;

// Writes "<name>:<notification>" for each call.
class FwTestExclusionReactor : public TsMeExclusionReactor {
    TSRX_DECLARE_MEMBERS(FwTestExclusionReactor);

public:
    std::string name;
    void orphaned(const TsDbObjectId&) override { gHeard.push_back(name + ":orphaned"); }
    void versioned(const TsDbObjectId&) override { gHeard.push_back(name + ":versioned"); }
    void unversioned(const TsDbObjectId&) override { gHeard.push_back(name + ":unversioned"); }
    void suppressed(const TsDbObjectId&) override { gHeard.push_back(name + ":suppressed"); }
    void unsuppressed(const TsDbObjectId&) override { gHeard.push_back(name + ":unsuppressed"); }
};

} // namespace

TSRX_DXF_DEFINE_MEMBERS(FwTestExclusionReactor, TsMeExclusionReactor, 25, 0, 0, "FWTESTEXCLUSIONREACTOR",
                        "FwNamingTests");

namespace {

class DepIdMaintenance : public ::testing::Test, public NamingFixture {
protected:
    void SetUp() override
    {
        // The initialiser of a local static runs once per process, so later tests skip it. The
        // comma expression takes the class descriptor first, then builds the class hierarchy,
        // before any test creates a reactor.
        static const bool registered = (FwTestExclusionReactor::desc(), tsrxBuildClassHierarchy(), true);
        (void)registered;
        gHeard.clear();
        block = addBlock(10, 10, 10);
        hole = addCut(3, 5, 1, block);
        ASSERT_EQ(update(), Fw::eOk);
        top = addFaceId(planarFaces(2, 10).at(0));
    }
    // Makes a database-resident reactor and hands back a reference by id. The raw pointer is
    // closed first and must not be used afterwards.
    DbRef<TsMeExclusionReactor> reactor(const char* name)
    {
        auto* r = new FwTestExclusionReactor;
        r->name = name;
        TsDbObjectId id;
        EXPECT_EQ(db->addTsDbObject(id, r), Tsrn::eOk);
        r->close();
        return DbRef<TsMeExclusionReactor>(id);
    }
    // With kind 1 the request takes effect only if an input is excluded; kind 2 needs no excluded
    // input.
    void exclude(const TsDbObjectId& id, std::uint32_t bit, int kind)
    {
        withNode(id, [&](TsFwDepNode* n) { n->setExclusionFlags(bit, kind, 1); });
    }
    // The mask covers more than one bit: both kSuppressed and kVersioned make this true.
    bool excluded(const TsDbObjectId& id) const { return (flags(id) & TsFwDepNode::kExcluded) != 0; }
    TsDbObjectId block, hole, top;
};

} // namespace

TEST_F(DepIdMaintenance, AnIdIsExcludedOnlyBehindAnExcludedInputAndItsReactorsHearInOrder)
{
    TsFwDepIdXExclusion protocol;
    DbRef<TsMeExclusionReactor> a = reactor("A");
    DbRef<TsMeExclusionReactor> b = reactor("B");
    ASSERT_EQ(protocol.attachReactor(top, a), TsMe::eOk);
    ASSERT_EQ(protocol.attachReactor(top, b), TsMe::eOk);
    EXPECT_EQ(protocol.attachReactor(block, a), static_cast<TsMe::Status>(1008)) << "a feature is no dependency id";

    exclude(top, TsFwDepNode::kSuppressed, 1);
    EXPECT_FALSE(excluded(top)) << "its inputs are all active";
    EXPECT_TRUE(gHeard.empty());

    // The bit is set directly on the hole alone. The block stays active, so a single excluded
    // input has to be enough.
    withNode(hole, [](TsFwDepNode* n) { n->setFlagBitOn(TsFwDepNode::kSuppressed); });
    exclude(top, TsFwDepNode::kSuppressed, 1);
    EXPECT_TRUE(excluded(top)) << "one input is excluded";
    EXPECT_EQ(gHeard, (std::vector<std::string>{"A:suppressed", "B:suppressed"}));

    gHeard.clear();
    withNode(hole, [](TsFwDepNode* n) { n->setFlagBitOff(TsFwDepNode::kSuppressed); });
    // Clearing the whole mask reports only what was set: the id was suppressed, so each reactor
    // hears "unsuppressed" and nothing about versions.
    withNode(top, [](TsFwDepNode* n) { n->clearExclusionFlags(TsFwDepNode::kExcluded, 1); });
    withNode(top, [](TsFwDepNode* n) { n->orphaned(); });
    EXPECT_EQ(gHeard, (std::vector<std::string>{"A:unsuppressed", "B:unsuppressed", "A:orphaned", "B:orphaned"}));

    // Excluded because of another part: whatever the inputs say; versioning has its own calls.
    protocol.removeReactor(top, b);
    gHeard.clear();
    // The hole is active again by now, so it is kind 2 that lets this exclusion through.
    exclude(top, TsFwDepNode::kVersioned, 2);
    EXPECT_TRUE(excluded(top));
    EXPECT_EQ(gHeard, (std::vector<std::string>{"A:versioned"}));
}

TEST_F(DepIdMaintenance, TheAuditErasesAnIdNobodyUses)
{
    // Without a base feature the part cannot hold the id's target.
    const TsDbObjectId orphan = addFaceId(planarFaces(2, 10).at(0));
    // The same flag keeps an id at the end of this test; here it does not help, because the base
    // feature is missing.
    withNode(orphan, [](TsFwDepNode* n) { n->setExternalDependents(); });
    TsMeAuditContext first;
    int kept = 1;
    withNode(orphan, [&](TsFwDepNode* n) { kept = static_cast<TsFwDepId*>(n)->audit(first); });
    EXPECT_EQ(kept, 0);
    EXPECT_TRUE(orphan.isErased());
    {
        // The braces release the part from write access before the audit runs.
        DbRef<TsFwPart> p(part, TsDb::kForWrite);
        ASSERT_TRUE(p.isOpen());
        TsFwDepNodeDbContext ctx(db, nullptr, 1);
        p->initializeBaseFeatures(nullptr, &ctx);
    }
    // A fresh context, so the counts below cover the audit of the top id alone: one error, one
    // fix.
    TsMeAuditContext ctx;
    withNode(top, [&](TsFwDepNode* n) { kept = static_cast<TsFwDepId*>(n)->audit(ctx); });
    EXPECT_EQ(kept, 0);
    EXPECT_TRUE(top.isErased());
    EXPECT_EQ(ctx.numErrors(), 1);
    EXPECT_EQ(ctx.numFixes(), 1);

    // With external dependents it stays.
    const TsDbObjectId used = addFaceId(planarFaces(2, 10).at(0));
    // This flag is the only difference from the top id erased above. The variable still holds 0
    // from that audit, so a 1 can only come from this one.
    withNode(used, [](TsFwDepNode* n) { n->setExternalDependents(); });
    TsMeAuditContext again;
    withNode(used, [&](TsFwDepNode* n) { kept = static_cast<TsFwDepId*>(n)->audit(again); });
    EXPECT_EQ(kept, 1);
    EXPECT_FALSE(used.isErased());
}
