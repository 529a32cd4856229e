// The part's feature-ordering chain, the tool-body edges moved onto its
// bridge, and its suppressed nodes.
#include "PartFixture.h"

#include "depmgr/TsFwDepEdgeFeatureOrdering.h"
#include "depmgr/TsFwDepEdgeParametricBooleanOrdering.h"
#include "depmgr/TsFwDepMgr.h"
#include "depmgr/TsFwDepNodeDbContext.h"

#include <tsdb/TsRxClass.h>
#include <tsme/TsMeStatus.h>
#include <tsme/TsMeWriteAccess.h>

#include <map>
#include <string>

namespace {

// Registers a test feature class under `parent`, registering `parent` itself
// below TsFwFeature when the module does not define it.
TsRxClass* registerUnder(const char* name, const char* parent)
{
    if (TsRxClass* cls = tsrxClassByName(name); cls != nullptr && !cls->isRemoved())
        return cls;
    if (tsrxClassByName(parent) == nullptr)
        newTsRxClass(parent, "TsFwFeature", 0, nullptr);
    TsRxClass* cls = newTsRxClass(name, parent, 0, nullptr);
    tsrxBuildClassHierarchy();
    return cls;
}

} // namespace

// A feature that takes part in the ordering chain (a construction feature).
class OrderedTestFeature : public FwPartTestFeature {
    TSRX_DECLARE_MEMBERS(OrderedTestFeature);
};
TsRxClass* OrderedTestFeature::gpDesc = nullptr;
void OrderedTestFeature::rxInit() { gpDesc = registerUnder("OrderedTestFeature", "TsFwConstructionFeat"); }
TsRxClass* OrderedTestFeature::desc()
{
    rxInit();
    return gpDesc;
}
TsRxClass* OrderedTestFeature::isA() const { return desc(); }

// A 3D path feature of a given path kind.
class PathTestFeature : public FwPartTestFeature {
    TSRX_DECLARE_MEMBERS(PathTestFeature);
    int pathType = 0;
};
TsRxClass* PathTestFeature::gpDesc = nullptr;
void PathTestFeature::rxInit() { gpDesc = registerUnder("PathTestFeature", "TsFwPath3dFeat"); }
TsRxClass* PathTestFeature::desc()
{
    rxInit();
    return gpDesc;
}
TsRxClass* PathTestFeature::isA() const { return desc(); }

class PartOrderingTest : public PartFixture {
protected:
    void SetUp() override
    {
        PartFixture::SetUp();
        TsFwPart::pathTypeQuery = [](const TsDbObject* f) {
            const auto* path = dynamic_cast<const PathTestFeature*>(f);
            return path != nullptr ? path->pathType : -1;
        };
        mPart = boxPart("0,0,0", "10,10,10");
        ASSERT_FALSE(mPart.isNull());
    }
    void TearDown() override
    {
        TsFwPart::pathTypeQuery = nullptr;
        PartFixture::TearDown();
    }

    // A feature node of kind 'o' ordered, 's' plain (a sketch), 'e' a path
    // along model edges, 'h' a helix; joined to the manager's graph.
    TsDbObjectId make(char kind, const char* name)
    {
        FwPartTestFeature* f = nullptr;
        if (kind == 'o') {
            f = new OrderedTestFeature;
        } else if (kind == 'e' || kind == 'h') {
            auto* p = new PathTestFeature;
            p->pathType = kind == 'e' ? 1 : 0;
            f = p;
        } else {
            f = new FwPartTestFeature;
        }
        f->mPart = mPart;
        TsFwDepNodeDbContext ctx(db(), nullptr, 1);
        EXPECT_NE(f->addToDatabase(&ctx), nullptr);
        const TsDbObjectId id = f->objectId();
        f->setName(name);
        f->close();
        mNames[id] = name;
        return id;
    }
    // Makes features of the kinds and installs them before `at`.
    std::vector<TsDbObjectId> install(int at, const std::string& kinds)
    {
        std::vector<TsDbObjectId> ids;
        TsFwFeatureTsMeDbRefArray list;
        for (char k : kinds) {
            ids.push_back(make(k, (std::string(1, k) + std::to_string(mNames.size())).c_str()));
            list.append(ids.back());
        }
        DbRef__TsFwPart p(mPart.id(), TsDb::kForWrite);
        p->installAtFeatureIdx(at, list);
        return ids;
    }
    // The chain from the first ordered feature along ordering successors.
    std::string chain(const TsDbObjectId& first) const
    {
        std::string out;
        TsDbObjectId cur = first;
        for (int guard = 0; !cur.isNull() && guard < 50; ++guard) {
            out += (out.empty() ? "" : ">") + name(cur);
            TsMeDGrNodeTsMeDbRefArray succ;
            tsmePeekNode(cur)->getSuccessors(&TsFwDepMgr::bFeatureOrderingEdges, succ);
            cur = succ.length() == 1 ? succ[0].id() : TsDbObjectId();
        }
        return out;
    }
    std::string name(const TsDbObjectId& id) const
    {
        auto it = mNames.find(id);
        return it == mNames.end() ? "?" : it->second;
    }
    int orderingPreds(const TsDbObjectId& id) const
    {
        TsMeDGrNodeTsMeDbRefArray pred;
        tsmePeekNode(id)->getPredecessors(&TsFwDepMgr::bFeatureOrderingEdges, pred);
        return pred.length();
    }
    static void setFlags(const TsDbObjectId& id, std::uint32_t bits)
    {
        TsMeWriteAccess access(id);
        TsMeDGrNode::cast(access.object())->setFlagBitOn(bits);
    }

    DbRef__TsFwPart mPart;
    std::map<TsDbObjectId, std::string> mNames;
};

TEST_F(PartOrderingTest, OnlyOrderedFeaturesAreChainedAndInsertionsFollowArrayOrder)
{
    // Sketches and a helix between ordered features get no edge; a path
    // along model edges is chained.
    // Everything goes after the part's base feature at index 0.
    const auto first = install(1, "oshe");
    const auto last = install(5, "o");
    EXPECT_EQ(chain(first[0]), "o0>e3>o4");
    EXPECT_EQ(orderingPreds(first[1]), 0);
    EXPECT_EQ(orderingPreds(first[2]), 0);
    // Two features inserted in the middle are rewired in place.
    const auto middle = install(2, "os");
    const auto more = install(4, "o");
    EXPECT_EQ(chain(first[0]), "o0>o5>o7>e3>o4");
    EXPECT_EQ(orderingPreds(last[0]), 1);
    EXPECT_EQ(orderingPreds(more[0]), 1);
    (void)middle;
}

TEST_F(PartOrderingTest, ToolBodyEdgesMoveToTheLastConstructionFeature)
{
    const auto own = install(1, "oo"); // after the base
    // A consumer feature of another part fed by the older feature.
    DbRef__TsFwPart other = boxPart("20,0,0", "30,10,10");
    const TsDbObjectId consumer = make('s', "consumer");
    auto* edge = new TsFwDepEdgeParametricBooleanOrdering;
    TsDbObjectId edgeId;
    ASSERT_EQ(db()->addTsDbObject(edgeId, edge), Tsrn::eOk);
    edge->close();
    {
        TsMeWriteAccess access(consumer);
        ASSERT_EQ(TsMeDGrNode::cast(access.object())
                      ->connectNode(DbRef<TsMeDGrEdgeNode>(edgeId), DbRef<TsMeDGrNode>(own[0])),
                  TsMe::eOk);
    }
    {
        DbRef__TsFwPart p(mPart.id(), TsDb::kForWrite);
        EXPECT_EQ(p->bridge().id(), own[1]);
        p->fixupParametricBooleanOrderingEdges(nullptr);
    }
    TsMeDGrNodeTsMeDbRefArray tools;
    tsmePeekNode(consumer)->getPredecessors(&TsFwDepMgr::bParametricBooleanOrderingEdges, tools);
    ASSERT_EQ(tools.length(), 1);
    EXPECT_EQ(tools[0].id(), own[1]);
    EXPECT_TRUE(edgeId.isErased());
    (void)other;
}

TEST_F(PartOrderingTest, SuppressedNodesAreCollectedAndUnsuppressNeedsABaseFeature)
{
    const auto ids = install(0, "oso");
    setFlags(ids[1], TsFwDepNode::kSuppressed);
    setFlags(ids[2], TsFwDepNode::kSuppressed | TsFwDepNode::kComputeExcluded);
    DbRef__TsFwPart p(mPart.id(), TsDb::kForWrite);
    TsMeDGrNodeTsMeDbRefArray all, own;
    all.append(ids[0]); // the output is not cleared first
    p->getAllSuppressedNodes(all, true, false);
    p->getAllSuppressedNodes(own, false, true);
    EXPECT_EQ(all.length(), 3);
    EXPECT_TRUE(all.contains(ids[1]) && all.contains(ids[2]));
    ASSERT_EQ(own.length(), 1);
    EXPECT_EQ(own[0].id(), ids[1]);
    if (p->base().isNull())
        EXPECT_EQ(p->unsuppressNodes(false, false), Fw::eGenericError);
}
