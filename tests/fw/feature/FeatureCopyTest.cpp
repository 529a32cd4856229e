// Features copied into another part, shown where nobody picked, highlighted on
// the part, and the cosmetic feature base.
#include "PartTestSupport.h"

#include "depmgr/DepResolverDb.h"
#include "depmgr/TsFwDepEdgeFeatureOrdering.h"
#include "depmgr/TsFwDepNodeDbContext.h"
#include "depmgr/TsFwUpdateFailureInfo.h"
#include "depid/ATTRIB_STAG.h"
#include "feature/FwFeatureFaces.h"
#include "feature/FwFeatureListUtil.h"
#include "feature/TsFwCosmeticFeat.h"
#include "feature/TsFwSketchFeat.h"
#include "part/TsFwPartInstance.h"

#include <gkr/api.h>
#include <tsdb/TsRxClass.h>
#include <tsme/TsMeStatus.h>
#include <vmekcom/FwCustomFilters.h>

#include <gtest/gtest.h>

// A sketch feature for the tests. Its compute goes directly to TsFwFeature and passes over
// whatever TsFwSketchFeat does there.
class FwTestSketch : public TsFwSketchFeat {
    TSRX_DECLARE_MEMBERS(FwTestSketch);

public:
    FwTestSketch() = default;
    FwTestSketch(const DbRef__TsFwPart& part, const TsDbObjectId& plane) : TsFwSketchFeat(part, plane) {}
    Fw::Status compute(const TsFwComputeContext& ctx) override { return TsFwFeature::compute(ctx); }
};

// The same arrangement for a cosmetic feature: only compute is redirected, so the filter and the
// erase under test are those of the base classes.
class FwTestThread : public TsFwCosmeticFeat {
    TSRX_DECLARE_MEMBERS(FwTestThread);

public:
    FwTestThread() = default;
    explicit FwTestThread(const DbRef__TsFwPart& part) : TsFwCosmeticFeat(part, true) {}
    Fw::Status compute(const TsFwComputeContext& ctx) override { return TsFwFeature::compute(ctx); }
};

TSRX_DXF_DEFINE_MEMBERS(FwTestSketch, TsFwSketchFeat, 25, 0, 0, "FWTESTSKETCH", "FwFeatureTests");
TSRX_DXF_DEFINE_MEMBERS(FwTestThread, TsFwCosmeticFeat, 25, 0, 0, "FWTESTTHREAD", "FwFeatureTests");

namespace {

// A part whose block feature has computed (and so has faces, edges and a
// history state), and a second part to copy into.
struct CopyFixture : PartFixture {
    TsDbObjectId block, other;

    CopyFixture()
    {
        // Runs once per process: both test classes must be described before the hierarchy is
        // built, and that must be done before objects of them are made.
        static const bool registered = (FwTestSketch::desc(), FwTestThread::desc(), tsrxBuildClassHierarchy(), true);
        (void)registered;
        {
            // The stream and the base body are set up before the block is added and computed. The
            // scope ends this write reference before the part is used again.
            DbRef<TsFwPart> p(part, TsDb::kForWrite);
            p->initHistoryStream();
            p->setBaseBody(p->getBody());
        }
        block = addFeature(new FwTestSolidFeature(DbRef__TsFwPart(part), false, 5, 5, 20), "Block1");
        with<TsFwConstructionFeat>(block, [](TsFwConstructionFeat* f) { f->setFeatureColor(3); });
        TsFwUpdateFailureInfo* info = nullptr;
        // Computes the block. Without this update it would have no faces or edges to pick or
        // highlight, and no history state to compare a copy with.
        withMgr([&](TsFwDepMgr* m) { EXPECT_EQ(m->updateModel(1, 0, &info), Fw::eOk); });
        delete info;
        BODY* body = nullptr;
        EXPECT_TRUE(api_make_cuboid(10, 10, 10, body).ok());
        TsFwDepNodeDbContext ctx(db, nullptr, 1);
        // The second part gets a cuboid of its own and starts as the empty target for copies.
        other = TsFwPart::make(&ctx, body, db->modelSpaceId()).id();
    }
    std::vector<TsDbObjectId> featuresOf(const TsDbObjectId& p) const
    {
        std::vector<TsDbObjectId> out;
        DbRef<TsFwPart> r(p, TsDb::kForRead);
        // isOpen() is tested before the reference is used, so a part that cannot be opened gives
        // an empty list.
        for (int i = 0; r.isOpen() && i < r->getAllFeatures().length(); ++i)
            out.push_back(r->getAllFeatures()[i].id());
        return out;
    }
    // Whether the part shows that face or edge highlighted.
    bool highlighted(ENTITY* e, TsDb::SubentType type) const
    {
        DbRef<TsFwPart> p(part, TsDb::kForRead);
        const std::vector<ENTITY*>& all = p->getBody()->entities(type == TsDb::kFaceSubentType ? GK_FACE : GK_EDGE);
        // A subentity is named by its place in the body's list of that type, counted from 1: the
        // third face has index 2 here and marker 3. An entity not in the list would get a marker
        // one past the last.
        const auto at = std::find(all.begin(), all.end(), e) - all.begin();
        return p->isHighlighted(TsDbFullSubentPath(part, type, at + 1));
    }
};

// Copies the block twice into the second part, once as an existing model and once as a new one.
TEST(FeatureCopy, ACopyKeepsTheNameAndColourAndJoinsTheTargetPart)
{
    CopyFixture f;
    // The original must have a history state, or the -1 expected of the copy would prove nothing.
    ASSERT_GE(f.peek(f.block)->historyStateIndex(), 0);
    for (const int newModel : {0, 1}) {
        SCOPED_TRACE(newModel);
        // Made anew in each pass, so no pair recorded in the first can affect the second.
        DepResolverDb into{DbRef<TsMeDGraph>(f.mgr)};
        into.SetPartRef(DbRef__TsFwPart(f.other));
        into.setNewModelFlag(newModel);
        DbRef<TsMeDGrNode> out;
        ASSERT_EQ(f.peek(f.block)->replicateNode(&into, f.db, out), TsMe::eOk);
        const auto* copy = f.peek<TsFwConstructionFeat>(out.id());
        EXPECT_STREQ(copy->name(), "Block1");
        EXPECT_EQ(copy->historyStateIndex(), -1);
        EXPECT_EQ(copy->partId(), f.other);
        EXPECT_EQ(copy->getFeatureColor(), 3);
        // Only a copy into an existing model joins the part's feature list;
        // a new model lists its features itself.
        const std::vector<TsDbObjectId> listed = f.featuresOf(f.other);
        // Counts this copy's id instead of the list's length, because the copy from the first pass
        // is still listed during the second.
        EXPECT_EQ(std::count(listed.begin(), listed.end(), out.id()), newModel == 0 ? 1 : 0);
    }
    EXPECT_EQ(f.featuresOf(f.part), std::vector<TsDbObjectId>{f.block});
}

// The sketch's plane has to be found through the resolver. Its copy must lie on the paired node
// and not on the original plane.
TEST(FeatureCopy, ACopiedSketchLiesOnTheCopyOfItsPlane)
{
    CopyFixture f;
    const TsDbObjectId plane = f.addNode(), planeCopy = f.addNode();
    auto* s = new FwTestSketch(DbRef__TsFwPart(f.part), plane);
    const TsDbObjectId sketch = f.addFeature(s);

    DepResolverDb into{DbRef<TsMeDGraph>(f.mgr)};
    DbRef<TsMeDGrNode> out;
    // The plane was not copied: no sketch without it.
    EXPECT_EQ(f.peek(sketch)->replicateNode(&into, f.db, out), TsMe::eFail);
    // The same resolver is used again, so the added pair is the only difference between the failed
    // copy and the good one.
    into.addPair(plane, planeCopy);
    ASSERT_EQ(f.peek(sketch)->replicateNode(&into, f.db, out), TsMe::eOk);
    EXPECT_EQ(f.peek<TsFwSketchFeat>(out.id())->sketchPlane(), planeCopy);
}

TEST(FeatureCopy, TheDefaultPickIsOnTheFeaturesOwnGeometry)
{
    CopyFixture f;
    const DbRef__TsFwFeature block(f.block);
    ENTITY_LIST faces, edges;
    FwFeature::getFeatureFaces(block, faces);
    getFeatureEdges(block, edges);
    ASSERT_GT(faces.iteration_count(), 0);
    ASSERT_GT(edges.iteration_count(), 0);

    TsGePoint3d point(-1, -1, -1);
    FACE* face = nullptr;
    // Asks for a pick with no user input and gets back a point and a face, which are checked
    // separately against the block's edges and faces.
    EXPECT_EQ(f.with(f.block, [&](TsFwFeature* x) { return x->makeDefaultPick(point, face); }), Fw::eOk);
    EXPECT_GE(faces.lookup(face), 0);
    // The point is a corner of one of the block's own edges.
    bool onEdge = false;
    // One matching end of one edge is enough. The distance is compared with a small tolerance
    // because the coordinates are floating point.
    for (ENTITY* e = edges.first(); e; e = edges.next())
        for (VERTEX* v : {static_cast<EDGE*>(e)->start(), static_cast<EDGE*>(e)->end()})
            onEdge = onEdge || (v->coords() - position(point.x, point.y, point.z)).len() < 1e-9;
    EXPECT_TRUE(onEdge);

    // A feature that made nothing has nowhere to show.
    const TsDbObjectId empty = f.addNamed("Sketch1");
    // Still holds the face from the first pick; clearing it lets the check below show that a
    // failed call sets no face.
    face = nullptr;
    EXPECT_EQ(f.with(empty, [&](TsFwFeature* x) { return x->makeDefaultPick(point, face); }), Fw::eGenericError);
    EXPECT_EQ(face, nullptr);
}

// Compares all faces of the part with the faces of the feature, since the part's body also holds
// faces the block did not make.
TEST(FeatureCopy, HighlightingShowsTheFeaturesFacesAndEdgesOnThePart)
{
    CopyFixture f;
    const DbRef__TsFwFeature block(f.block);
    ENTITY_LIST faces, edges, all;
    FwFeature::getFeatureFaces(block, faces);
    getFeatureEdges(block, edges);
    {
        DbRef<TsFwPart> p(f.part, TsDb::kForRead);
        api_get_faces(p->getBody(), all);
    }
    TsFwPartInstance instance;
    instance = DbRef__TsFwPart(f.part);

    f.with(f.block, [&](TsFwFeature* x) { x->highlight(instance); });
    for (ENTITY* e = all.first(); e; e = all.next())
        EXPECT_EQ(f.highlighted(e, TsDb::kFaceSubentType), faces.lookup(e) >= 0);
    for (ENTITY* e = edges.first(); e; e = edges.next())
        EXPECT_TRUE(f.highlighted(e, TsDb::kEdgeSubentType));

    f.with(f.block, [&](TsFwFeature* x) { x->unhighlight(instance); });
    for (ENTITY* e = faces.first(); e; e = faces.next())
        EXPECT_FALSE(f.highlighted(e, TsDb::kFaceSubentType));
}

// The thread stands between two blocks in the ordering chain, so erasing it has to close the gap
// as it does for a solid feature.
TEST(FeatureCopy, ACosmeticFeatureIsPickedByItsOwnFilterAndErasesAsAConstructionFeature)
{
    CopyFixture f;
    const TsDbObjectId thread = f.addFeature(new FwTestThread(DbRef__TsFwPart(f.part)), "Thread1");
    const TsDbObjectId after = f.addFeature(new FwTestSolidFeature(DbRef__TsFwPart(f.part), false, 0, 0, 2), "Block2");
    EXPECT_EQ(f.peek(thread)->customFilter(), static_cast<unsigned long>(FW_COSMETIC_FEAT));
    // Block1, Thread1, Block2 in that order: each call makes its first argument follow its second.
    f.connectThrough<TsFwDepEdgeFeatureOrdering>(thread, f.block);
    f.connectThrough<TsFwDepEdgeFeatureOrdering>(after, thread);
    f.with(thread, [](TsFwFeature* x) { EXPECT_EQ(x->erase(true), Tsrn::eOk); });
    TsMeDGrNodeTsMeDbRefArray before;
    f.peek(after)->getPredecessors(&TsFwDepMgr::bFeatureOrderingEdges, before, 0);
    // Exactly one ordering predecessor is left, Block1, so the edge to the erased thread is gone
    // and a single new one replaces it.
    ASSERT_EQ(before.length(), 1);
    EXPECT_EQ(before[0].id(), f.block);
    EXPECT_EQ(f.featuresOf(f.part), (std::vector<TsDbObjectId>{f.block, after}));
}

} // namespace
