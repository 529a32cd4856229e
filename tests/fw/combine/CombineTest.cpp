// Combines of the 40 x 40 x 10 plate part (centred at the origin) with a tool
// part: a cylinder of radius 5 from z = -20 to 20 about the line x = 10, y = 0,
// so that 10 of its length lie in the plate.
#include "SolidPartSupport.h"

#include "app/TsFwInternalApi.h"
#include "depid/ATTRIB_STAG.h"
#include "depmgr/TsFwComputeAsNormalContext.h"
#include "depmgr/TsFwDepEdgeParametricBooleanOrdering.h"
#include "depmgr/TsFwDepMgrState.h"
#include "depmgr/TsFwDepNodeDbContext.h"
#include "feature/FwArrayCopyOwner.h"
#include "feature/FwCombineQueries.h"
#include "feature/TsFwPickNestedFeature.h"
#include "feature/TsFwPickPrimitiveFeature.h"
#include "sketch/TsFwSketchGeomRes.h"
#include "feature/toolbody/TsFwParametricBoolean.h"
#include "feature/pattern/TsFwRectangularFeatArray.h"
#include "feature/work/TsFwDatumOrientedPlane.h"
#include "part/FwArrayInput.h"
#include "part/FwPartTags.h"
#include "part/TsFwPart.h"
#include "part/TsFwPartInstance.h"

#include <gkr/api.h>
#include <gkr/box.h>
#include <gkr/primitives.h>
#include <gkr/transf.h>
#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/TsDbIdMapping.h>
#include <tsdb/TsDbSymbolTable.h>
#include <tsdb/entities/TsDbBlockReference.h>
#include <tsdb/entities/TsDbEntity.h>
#include <tsme/TsMeAuditContext.h>
#include <tsme/TsMeWriteAccess.h>
#include <tsrn/TsEdSelection.h>

#include <gtest/gtest.h>

namespace {

// The full tool: radius 5 gives an area of 25 pi, times its length of 40, about 3141.59.
constexpr double kCylinder = kPi * 25 * 40;
// The share of the tool within the plate's thickness: 25 pi times 10, about 785.40. A cut should
// take this much from the plate's 40 x 40 x 10 = 16000, leaving about 15214.60.
constexpr double kInside = kPi * 25 * 10;

// Holds the plate part from PartFixture and the tool part, both brought up to date by the
// constructor. Adding a combine and recomputing are separate steps: combine() leaves the new
// feature waiting and update() computes it, so a test can look at the state in between.
struct CombineFixture : PartFixture {
    TsDbObjectId tool;

    CombineFixture()
    {
        // The comma operator fixes the order: the class descriptor exists before the class
        // hierarchy is built. Being a static local, it runs once however many fixtures the tests
        // make.
        static const bool registered = (TsFwParametricBoolean::desc(), tsrxBuildClassHierarchy(), true);
        (void)registered;
        BODY* body = nullptr;
        EXPECT_TRUE(make_cylinder(40, 5, 5, body).ok());
        // The cylinder is made centred on the origin, so this puts it at x from 5 to 15, well
        // inside the plate's -20 to 20. No side of the plate clips it, which keeps the hand-worked
        // volumes simple.
        EXPECT_TRUE(api_apply_transf(body, translate_transf(vector(10, 0, 0))).ok());
        // With null as the new transform the body keeps none of its own, and the move is carried
        // in its geometry.
        EXPECT_TRUE(api_change_body_trans(body, nullptr).ok());
        TsFwDepNodeDbContext ctx(db, nullptr, 1);
        tool = TsFwPart::make(&ctx, body, db->modelSpaceId()).id();
        EXPECT_FALSE(tool.isNull());
        update();
    }

    // Expects the whole model to update without error, so a feature that refuses fails the test
    // here. Tests that want a refusal call compute() on the combine themselves.
    void update()
    {
        withMgr([](TsFwDepMgr* m) { EXPECT_EQ(m->updateModel(1, 0, nullptr), Fw::eOk); });
    }

    // Adds a combine of the plate with the given part, or with the fixture's own tool when the id
    // is null, and returns its id. The plate's body is not recomputed here; call update() before
    // measuring it.
    TsDbObjectId combine(TsFwVolumeFeat::OperationType op, const TsDbObjectId& with = TsDbObjectId())
    {
        const TsFwPartInstance blank{DbRef__TsFwPart(part)};
        const TsFwPartInstance toolInst{DbRef__TsFwPart(with.isNull() ? tool : with)};
        auto* c = new TsFwParametricBoolean(blank, toolInst, op);
        EXPECT_NE(c->addToDatabase(1), nullptr);
        const TsDbObjectId id = c->objectId();
        // The new feature is closed before its id is handed out, because callers open it again by
        // that id.
        c->close();
        return id;
    }

    // A further part on a cylinder of radius 5 about x = 10, y = 0 from z = z0 to z1.
    TsDbObjectId cylinderPart(double z0, double z1)
    {
        BODY* body = nullptr;
        EXPECT_TRUE(make_cylinder(z1 - z0, 5, 5, body).ok());
        // The cylinder is made centred, so it moves to the middle of the wanted range. For z0 = 3
        // and z1 = 40 the height is 37 and the centre 21.5, which gives 21.5 - 18.5 = 3 up to 21.5
        // + 18.5 = 40.
        EXPECT_TRUE(api_apply_transf(body, translate_transf(vector(10, 0, (z0 + z1) / 2))).ok());
        EXPECT_TRUE(api_change_body_trans(body, nullptr).ok());
        TsFwDepNodeDbContext ctx(db, nullptr, 1);
        const TsDbObjectId id = TsFwPart::make(&ctx, body, db->modelSpaceId()).id();
        // Brings the new part up to date first, so that what a test sees later comes from its
        // combine and not from this part still waiting.
        update();
        return id;
    }

    // Answers a default box when the part can't be opened or has no body, so a null body is never
    // passed to the kernel.
    box bodyBox(const TsDbObjectId& p) const
    {
        DbRef<TsFwPart> r(p, TsDb::kForRead);
        return r.isOpen() && r->getBody() != nullptr ? get_body_box(r->getBody()) : box();
    }

    // Sets the flag alone and recomputes nothing; a test that needs the effect in a body runs
    // update() afterwards. Write access ends with the function's scope, before the part is opened
    // again elsewhere.
    void setMirrored(const TsDbObjectId& p, bool on)
    {
        TsMeWriteAccess access(p);
        if (auto* part = TsFwPart::cast(access.object()))
            part->setMirrored(on);
    }

    // Moves the part through its own transformBy, the route by which a combine on the part gets to
    // carry its tool along. Changing the body directly, as the disjoint cut test does, is a
    // different operation.
    void transformPart(const TsDbObjectId& p, const TsGeMatrix3d& m)
    {
        TsMeWriteAccess access(p);
        auto* part = TsFwPart::cast(access.object());
        // ASSERT returns from the function at once, so the null pointer is not used below. It
        // compiles here because the function returns void.
        ASSERT_NE(part, nullptr);
        EXPECT_EQ(part->transformBy(m), Tsrn::eOk);
    }

    // A part that can't be opened gives -2, which no expected volume comes near, so the comparison
    // fails instead of the test crashing.
    double volume(const TsDbObjectId& p) const
    {
        DbRef<TsFwPart> r(p, TsDb::kForRead);
        return r.isOpen() ? volumeOf(r->getBody()) : -2;
    }

    // True needs both an opened part and visible state; a tool that can't be opened counts as not
    // shown.
    bool toolShown() const
    {
        DbRef<TsFwPart> r(tool, TsDb::kForRead);
        return r.isOpen() && r->visibility() == TsDb::kVisible;
    }

    // The id of the bridge the tool part currently names, or null when the part can't be opened.
    // Tests compare it with orderingPredecessor() to see whether the combine waits on the tool's
    // bridge or on a later feature.
    TsDbObjectId bridgeOfTool() const
    {
        DbRef<TsFwPart> r(tool, TsDb::kForRead);
        return r.isOpen() ? r->bridge().id() : TsDbObjectId();
    }

    // Follows just the edges that bParametricBooleanOrderingEdges accepts, so other inputs of the
    // combine are left out, and answers the first node found or null. This is the node in the tool
    // part that the combine is ordered after: its bridge at first, or a feature added later.
    TsDbObjectId orderingPredecessor(const TsDbObjectId& c) const
    {
        TsMeDGrNodeTsMeDbRefArray before;
        if (const auto* n = TsMeDGrNode::cast(tsmePeekObject(c)))
            n->getPredecessors(&TsFwDepMgr::bParametricBooleanOrderingEdges, before, 0);
        return before.isEmpty() ? TsDbObjectId() : before[0].id();
    }
};

// An operation and the volume the plate part should have after it.
struct OperationCase {
    TsFwVolumeFeat::OperationType op;
    double volume;
};

TEST(Combine, OperationsOnRealBodies)
{
    // With the plate at 16000, the base operation replaces it by the tool (3141.59), the cut
    // leaves 15214.60, the join gives 16000 + 3141.59 - 785.40 = 18356.19, since the shared piece
    // counts once, and the intersection keeps 785.40.
    const OperationCase cases[] = {
        {TsFwVolumeFeat::kBase, kCylinder},
        {TsFwVolumeFeat::kCut, kPlate - kInside},
        {TsFwVolumeFeat::kJoin, kPlate + kCylinder - kInside},
        {TsFwVolumeFeat::kIntersect, kInside},
    };
    for (const OperationCase& c : cases) {
        SCOPED_TRACE(int(c.op));
        // A new fixture for each operation, because a combine changes the plate that the next one
        // would start from.
        CombineFixture f;
        const TsDbObjectId id = f.combine(c.op);
        f.update();
        EXPECT_NEAR(f.volume(f.part), c.volume, 1e-3);
        // The tool part keeps its own body.
        EXPECT_NEAR(f.volume(f.tool), kCylinder, 1e-3);
        DbRef<TsFwParametricBoolean> feature(id, TsDb::kForRead);
        ASSERT_TRUE(feature.isOpen());
        EXPECT_FALSE(feature->computeFailed());
        DbRef<TsFwPart> p(f.part, TsDb::kForRead);
        EXPECT_TRUE(p->isCombined());
    }
}

// The combine is made after the hole, so it is ordered after the hole and not after the bridge.
// Later the hole alone is edited; the plate can come out right only if the update carries that
// change through the ordering edge to the combine.
TEST(Combine, FollowsTheToolPartWhenItChanges)
{
    CombineFixture f;
    // The plate recomputes from its history, rolled back before the combine.
    f.keepPersistentHistory();
    // A hole of diameter 4 down the cylinder's axis: the plate keeps that core.
    const TsDbObjectId hole = f.addFeature(new FwTestSolidFeature(DbRef__TsFwPart(f.tool), true, 10, 0, 4));
    f.update();
    // Diameter 4 is radius 2, so the hole takes 4 pi x 40, about 502.65, from the tool.
    ASSERT_NEAR(f.volume(f.tool), kCylinder - kPi * 4 * 40, 1e-3);
    const TsDbObjectId id = f.combine(TsFwVolumeFeat::kCut);
    f.update();
    EXPECT_EQ(f.orderingPredecessor(id), hole);
    // The tool has no material in its hole, so the cut leaves a core of 4 pi x 10, about 125.66,
    // standing in the plate: 15214.60 + 125.66, about 15340.27.
    EXPECT_NEAR(f.volume(f.part), kPlate - kInside + kPi * 4 * 10, 1e-3);
    // The tool's hole shrinks to diameter 2: the update brings the tool, then the plate.
    f.with<FwTestSolidFeature>(hole, [](FwTestSolidFeature* h) {
        h->setSize(2);
        // Marks the hole as edited so that the update recomputes it; nothing is marked on the
        // combine.
        h->setFeatureEdited(true);
    });
    f.update();
    // Radius 1 now: the hole takes 40 pi from the tool, and the core left in the plate shrinks to
    // 10 pi, about 31.42.
    EXPECT_NEAR(f.volume(f.tool), kCylinder - kPi * 1 * 40, 1e-3);
    EXPECT_NEAR(f.volume(f.part), kPlate - kInside + kPi * 1 * 10, 1e-3);
}

TEST(Combine, FeatureAddedToTheToolLaterMovesTheEdgeAndRecomputes)
{
    CombineFixture f;
    f.keepPersistentHistory();
    const TsDbObjectId id = f.combine(TsFwVolumeFeat::kCut);
    f.update();
    ASSERT_NEAR(f.volume(f.part), kPlate - kInside, 1e-3);
    // A hole of diameter 4 down the tool's axis, added after the combine: the
    // combine now follows it, and the next update brings the plate the core back.
    // Inserted as the commands insert the features they make.
    auto* added = new FwTestSolidFeature(DbRef__TsFwPart(f.tool), true, 10, 0, 4);
    // The qualified call runs TsFwConstructionFeat's own version, whatever override the test
    // feature's class may have.
    ASSERT_NE(added->TsFwConstructionFeat::addToDatabase(1), nullptr);
    const TsDbObjectId hole = added->objectId();
    added->close();
    // Checked before the update: inserting the feature is what moves the edge from the bridge to
    // the hole. The recompute below depends on that order.
    EXPECT_EQ(f.orderingPredecessor(id), hole);
    f.update();
    EXPECT_NEAR(f.volume(f.tool), kCylinder - kPi * 4 * 40, 1e-3);
    EXPECT_NEAR(f.volume(f.part), kPlate - kInside + kPi * 4 * 10, 1e-3);
}

// A face copied from the tool keeps its leaf feature, which lives in the tool part, and has the
// combine as the first entry of its parent list. The loop counts tags by that first parent, so the
// plate's own faces don't enter the count.
TEST(Combine, CopiedFacesNameTheCombineAsParent)
{
    CombineFixture f;
    const TsDbObjectId id = f.combine(TsFwVolumeFeat::kCut);
    f.update();
    // The tool's faces are named by its base feature; in the plate they gain the combine.
    DbRef<TsFwPart> p(f.part, TsDb::kForRead);
    ENTITY_LIST surfaces;
    get_all_surfaces(p->getBody(), surfaces);
    int fromTool = 0;
    for (int i = 0; i < surfaces.count(); ++i) {
        ENTITY_LIST tags;
        collectStagAttribs(surfaces[i], tags);
        for (int k = 0; k < tags.count(); ++k) {
            const auto* tag = static_cast<const ATTRIB_STAG*>(tags[k]);
            const TsFwParentFeatureId* first = tag->featureId().parentFeatures().start();
            if (first != nullptr && first->feature().id() == id) {
                ++fromTool;
                const auto* leaf = TsFwFeature::cast(tsmePeekObject(tag->featureId().leafFeature().id()));
                // Stops the test before the next line would read through a null leaf.
                ASSERT_NE(leaf, nullptr);
                EXPECT_EQ(leaf->partId(), f.tool);
            }
        }
    }
    // The cylinder's side face cut from the plate.
    EXPECT_GE(fromTool, 1);
}

// With no feature added to the tool, the combine is ordered after the tool part's bridge. Both
// parts were made in place and neither has been moved, so the offset between them is the identity.
TEST(Combine, BridgeEdgeMadeAndErasedWithTheCombine)
{
    CombineFixture f;
    const TsDbObjectId id = f.combine(TsFwVolumeFeat::kCut);
    f.update();
    const TsDbObjectId bridge = f.orderingPredecessor(id);
    EXPECT_FALSE(bridge.isNull());
    EXPECT_EQ(bridge, f.bridgeOfTool());
    TsFwPartInstance inst;
    EXPECT_TRUE(FwCombineQueries::toolBodyInst(id, inst));
    EXPECT_EQ(inst.part().id(), f.tool);
    TsGeMatrix3d m;
    EXPECT_TRUE(FwCombineQueries::offsetTransform(id, m));
    EXPECT_TRUE(m.isIdentity());
}

// blank() hides the tool part, while releaseToolBody() does two things: it shows the part again
// and drops the combine's reference to it.
TEST(Combine, HidesAndReleasesTheTool)
{
    CombineFixture f;
    const TsDbObjectId id = f.combine(TsFwVolumeFeat::kCut);
    f.update();
    f.with<TsFwParametricBoolean>(id, [](TsFwParametricBoolean* c) { c->blank(); });
    EXPECT_FALSE(f.toolShown());
    f.with<TsFwParametricBoolean>(id, [](TsFwParametricBoolean* c) { c->releaseToolBody(); });
    EXPECT_TRUE(f.toolShown());
    DbRef<TsFwParametricBoolean> c(id, TsDb::kForRead);
    EXPECT_TRUE(c->rToolBody().isNull());
}

// The tool is hidden first, so that finding it visible afterwards must come from erase() and not
// from its initial state.
TEST(Combine, ErasingTheCombineShowsItsToolAgain)
{
    CombineFixture f;
    const TsDbObjectId id = f.combine(TsFwVolumeFeat::kCut);
    f.update();
    f.with<TsFwParametricBoolean>(id, [](TsFwParametricBoolean* c) { c->blank(); });
    ASSERT_FALSE(f.toolShown());
    f.with<TsFwParametricBoolean>(id, [](TsFwParametricBoolean* c) { EXPECT_EQ(c->erase(), Tsrn::eOk); });
    EXPECT_TRUE(f.toolShown());
    // The tool stays a part with its own body, and its bridge (its base) stays.
    EXPECT_NEAR(f.volume(f.tool), kCylinder, 1e-3);
    EXPECT_FALSE(f.bridgeOfTool().isErased());
}

// An empty tool instance is accepted by the setter with eOk; the refusal comes later, from
// compute(). It is called directly because update() expects success.
TEST(Combine, InvalidToolGives5072)
{
    CombineFixture f;
    const TsDbObjectId id = f.combine(TsFwVolumeFeat::kCut);
    f.update();
    f.with<TsFwParametricBoolean>(id, [](TsFwParametricBoolean* c) {
        EXPECT_EQ(c->setNewToolPartInstance(TsFwPartInstance(), false, false), Fw::eOk);
        EXPECT_EQ(c->compute(TsFwComputeAsNormalContext::defaultContext()), Fw::Status(5072));
    });
}

// The base instance has to be of the part the combine belongs to. A refused call must also leave
// the stored instance as it was, which the second check confirms.
TEST(Combine, NewBaseInstanceOfAnotherPartRefused)
{
    CombineFixture f;
    const TsDbObjectId id = f.combine(TsFwVolumeFeat::kCut);
    f.with<TsFwParametricBoolean>(id, [&](TsFwParametricBoolean* c) {
        EXPECT_EQ(c->setNewBasePartInstance(TsFwPartInstance(DbRef__TsFwPart(f.tool))), Fw::Status(5000));
        EXPECT_EQ(c->blankBodyInst().part().id(), f.part);
    });
}

TEST(Combine, DisjointCutIs5026OnlyWhileBehind)
{
    CombineFixture f;
    // Move the tool away from the plate.
    {
        TsMeWriteAccess access(f.tool);
        auto* t = TsFwPart::cast(access.object());
        ASSERT_NE(t, nullptr);
        BODY* b = t->bodyToModify();
        // Moves the tool to x from 105 to 115, while the plate ends at 20, so their boxes can't
        // meet. The body itself is changed here, not the part's placement.
        ASSERT_TRUE(api_apply_transf(b, translate_transf(vector(100, 0, 0))).ok());
        ASSERT_TRUE(api_change_body_trans(b, nullptr).ok());
    }
    const TsDbObjectId id = f.combine(TsFwVolumeFeat::kCut);
    // Behind (the new combine is queued): the disjoint boxes refuse.
    bool behind = false;
    f.withMgr([&](TsFwDepMgr* m) { behind = m->modelState() == FwModelState::Behind; });
    // Must hold before the next check means anything, since the refusal is expected for a model
    // that is behind. No update() has run since the combine was added.
    ASSERT_TRUE(behind);
    f.with<TsFwParametricBoolean>(id, [](TsFwParametricBoolean* c) {
        EXPECT_EQ(c->compute(TsFwComputeAsNormalContext::defaultContext()), Fw::Status(5026));
    });
    // The refused compute must leave the plate's body whole.
    EXPECT_NEAR(f.volume(f.part), kPlate, 1e-3);
}

TEST(Combine, FilesAndReadsItsRecord)
{
    CombineFixture f;
    const TsDbObjectId id = f.combine(TsFwVolumeFeat::kIntersect);
    f.update();
    TsDbDwgFiler out(TsDb::kUndoFiler, f.db);
    {
        DbRef<TsFwParametricBoolean> c(id, TsDb::kForRead);
        ASSERT_EQ(c->dwgOutFields(&out), Tsrn::eOk);
    }
    TsFwParametricBoolean copy;
    // Back to the start, since the filer stands at the end of what was just written. Reading has
    // to take the fields in the order they were written.
    out.seek(0);
    ASSERT_EQ(copy.dwgInFields(&out), Tsrn::eOk);
    EXPECT_EQ(copy.operationType(), TsFwVolumeFeat::kIntersect);
    EXPECT_EQ(copy.toolBodyInst().part().id(), f.tool);
    EXPECT_EQ(copy.blankBodyInst().part().id(), f.part);
}

// The calls answer plain integers: 0 for success, 1008 for an id that is no live combine or for an
// empty base path, and the combine's own status, such as 5000, when the combine itself refuses.
// The path array is rewritten on success and left untouched on refusal.
TEST(Combine, InternalInterfaceInstanceQueriesAndSetters)
{
    CombineFixture f;
    const TsDbObjectId id = f.combine(TsFwVolumeFeat::kCut);
    f.update();
    TsFwInternalApi api;
    // Anything but a combine is refused and the array left alone.
    TsDbObjectIdArray path{f.part};
    EXPECT_EQ(api.toolBodyInstPath(f.part, path), 1008);
    EXPECT_EQ(api.blankBodyInstPath(TsDbObjectId(), path), 1008);
    EXPECT_EQ(path, TsDbObjectIdArray{f.part});
    // The stored path, replacing what the array held (asked twice: not doubled).
    for (int twice = 0; twice < 2; ++twice) {
        EXPECT_EQ(api.toolBodyInstPath(id, path), 0);
        EXPECT_EQ(path, TsDbObjectIdArray{f.tool});
    }
    EXPECT_EQ(api.blankBodyInstPath(id, path), 0);
    EXPECT_EQ(path, TsDbObjectIdArray{f.part});
    // The setters: a base instance of another part is the combine's refusal;
    // a new tool is taken and the combine follows it.
    EXPECT_EQ(api.setBasePartInstance(id, TsDbObjectIdArray{f.tool}), 5000);
    EXPECT_EQ(api.setBasePartInstance(id, TsDbObjectIdArray{}), 1008);
    EXPECT_EQ(api.setToolPartInstance(f.part, TsDbObjectIdArray{f.tool}, 1, 0), 1008);
    BODY* other = nullptr;
    // Centred on the origin, so it runs from z = -20 to 20 and passes right through the plate.
    ASSERT_TRUE(api_make_cuboid(10, 10, 40, other).ok());
    TsFwDepNodeDbContext ctx(f.db, nullptr, 1);
    const TsDbObjectId block = TsFwPart::make(&ctx, other, f.db->modelSpaceId()).id();
    f.update();
    EXPECT_EQ(api.setToolPartInstance(id, TsDbObjectIdArray{block}, 1, 1), 0);
    {
        DbRef<TsFwPart> b(block, TsDb::kForRead);
        // The ordering edge must already lead to the new tool's bridge before the update, or the
        // update could not place the combine after its new tool.
        EXPECT_EQ(f.orderingPredecessor(id), b->bridge().id());
    }
    f.update();
    EXPECT_EQ(api.toolBodyInstPath(id, path), 0);
    // 10 x 10 x 10 = 1000 lies in the plate, so 15000 remains. The cylinder's former cut has to be
    // gone as well, otherwise the volume would be smaller.
    EXPECT_EQ(path, TsDbObjectIdArray{block});
    // The 10 x 10 block through the plate now cuts 1000 from it.
    EXPECT_NEAR(f.volume(f.part), kPlate - 1000, 1e-3);
    // An erased combine is refused.
    f.with<TsFwParametricBoolean>(id, [](TsFwParametricBoolean* c) { c->erase(); });
    // The id is still not null after the erase, so a null check alone would not give this answer.
    EXPECT_EQ(api.toolBodyInstPath(id, path), 1008);
}

TEST(Combine, InstancePathQueryAnswersTheStoredPathEvenWhenItsTransformIsStale)
{
    CombineFixture f;
    const TsDbObjectId id = f.combine(TsFwVolumeFeat::kCut);
    f.update();
    // The tool reached through a block reference at (3,0,0), moved afterwards to
    // (8,0,0) without the combine hearing of it.
    TsDbObjectId block, reference;
    {
        TsDbBlockTable* table = nullptr;
        ASSERT_EQ(f.db->getBlockTable(table, TsDb::kForWrite), Tsrn::eOk);
        auto* rec = new TsDbBlockTableRecord;
        rec->setName("T");
        ASSERT_EQ(table->add(block, rec), Tsrn::eOk);
        rec->close();
        table->close();
        TsDbBlockTableRecord* ms = nullptr;
        ASSERT_EQ(tsdbOpenObject(ms, f.db->modelSpaceId(), TsDb::kForWrite), Tsrn::eOk);
        auto* ref = new TsDbBlockReference(TsGePoint3d(3, 0, 0), block);
        // The block holds no entities; the reference matters here just for the placement it gives.
        ASSERT_EQ(ms->appendTsDbEntity(reference, ref), Tsrn::eOk);
        ref->close();
        ms->close();
    }
    // The path starts with the tool part and goes on to the block reference that places it, so the
    // instance sits 3 along x.
    TsFwPartInstance placed(DbRef__TsFwPart(f.tool), {f.tool, reference});
    f.with<TsFwParametricBoolean>(id, [&](TsFwParametricBoolean* c) {
        EXPECT_EQ(c->setNewToolPartInstance(placed, false, false), Fw::eOk);
    });
    {
        TsDbBlockReference* ref = nullptr;
        ASSERT_EQ(tsdbOpenObject(ref, reference, TsDb::kForWrite), Tsrn::eOk);
        ref->setPosition(TsGePoint3d(8, 0, 0));
        ref->close();
    }
    TsFwInternalApi api;
    // Filled with three entries, more than the answer has, so any left over would show in the
    // comparison.
    TsDbObjectIdArray path{f.part, f.part, f.part};
    EXPECT_EQ(api.toolBodyInstPath(id, path), 0);
    EXPECT_EQ(path, (TsDbObjectIdArray{f.tool, reference}));
    // Asked without writing: the stored transform is still the one at (3,0,0).
    DbRef<TsFwParametricBoolean> c(id, TsDb::kForRead);
    // Element (0, 3) is the shift along x. It would read 8 if the query had refreshed the stored
    // instance from the moved reference.
    EXPECT_NEAR(c->toolBodyInst().cachedTransform()(0, 3), 3, 1e-12);
}

// computeTransform multiplies the offsets of the combines along the chain. Here the one combine
// has an offset of 3 along x, so naming it twice gives 3 + 3 = 6.
TEST(Combine, ChainsOfCombinesPlaceThroughTheirOffsets)
{
    CombineFixture f;
    const TsDbObjectId id = f.combine(TsFwVolumeFeat::kCut);
    f.update();
    // The tool seen through a block reference at (3,0,0): the offset moves by 3.
    TsDbObjectId block, reference;
    {
        TsDbBlockTable* table = nullptr;
        ASSERT_EQ(f.db->getBlockTable(table, TsDb::kForWrite), Tsrn::eOk);
        auto* rec = new TsDbBlockTableRecord;
        rec->setName("T");
        ASSERT_EQ(table->add(block, rec), Tsrn::eOk);
        rec->close();
        table->close();
        TsDbBlockTableRecord* ms = nullptr;
        ASSERT_EQ(tsdbOpenObject(ms, f.db->modelSpaceId(), TsDb::kForWrite), Tsrn::eOk);
        auto* ref = new TsDbBlockReference(TsGePoint3d(3, 0, 0), block);
        ASSERT_EQ(ms->appendTsDbEntity(reference, ref), Tsrn::eOk);
        ref->close();
        ms->close();
    }
    f.with<TsFwParametricBoolean>(id, [&](TsFwParametricBoolean* c) {
        EXPECT_EQ(c->setNewToolPartInstance(TsFwPartInstance(DbRef__TsFwPart(f.tool), {f.tool, reference}), false,
                                            false),
                  Fw::eOk);
    });
    struct ChainCase {
        const char* name;
        FwCombineChain chain;
        int status;
        double x;
    };
    // The null link comes first, so the walk ends before the combine behind it adds its 3 and the
    // result stays at 0. A link that is no combine gives status 1000 with an identity transform.
    const ChainCase cases[] = {
        {"empty", {}, 0, 0},
        {"one combine", {id}, 0, 3},
        {"a combine through a combine", {id, id}, 0, 6},
        {"a null link ends the walk", {TsDbObjectId(), id}, 0, 0},
        {"a link that is no combine", {f.part}, 1000, 0},
    };
    for (const ChainCase& c : cases) {
        SCOPED_TRACE(c.name);
        // Starts away from all the expected values, so a result of 0 proves that the call wrote
        // the matrix even for the empty chain and the failing one.
        TsGeMatrix3d m = TsGeMatrix3d::translation(TsGeVector3d(99, 0, 0));
        EXPECT_EQ(FwCombine::computeTransform(c.chain, m), c.status);
        EXPECT_NEAR(m(0, 3), c.x, 1e-12);
        EXPECT_NEAR(TsFwParametricBoolean::computeTransform(c.chain)(0, 3), c.x, 1e-12);
    }
}

TEST(Combine, TheToolsFacesArePickedAtTheCombineLevelThenAtTheToolsFeature)
{
    CombineFixture f;
    const TsDbObjectId id = f.combine(TsFwVolumeFeat::kCut);
    f.update();
    // A face of the cut named through the combine.
    TsFwFeatureId picked;
    {
        DbRef<TsFwPart> p(f.part, TsDb::kForRead);
        ENTITY_LIST surfaces;
        get_all_surfaces(p->getBody(), surfaces);
        // Stops at the first face found with the combine as first parent; which face it is makes
        // no difference to the levels checked below.
        for (int i = 0; i < surfaces.count() && picked.leafFeature().isNull(); ++i) {
            ENTITY_LIST tags;
            collectStagAttribs(surfaces[i], tags);
            for (int k = 0; k < tags.count(); ++k) {
                const auto* tag = static_cast<const ATTRIB_STAG*>(tags[k]);
                const TsFwParentFeatureId* first = tag->featureId().parentFeatures().start();
                if (first != nullptr && first->feature().id() == id)
                    picked = tag->featureId();
            }
        }
    }
    ASSERT_FALSE(picked.leafFeature().isNull());
    const TsDbObjectId toolFeature = picked.leafFeature().id();
    // One step lies between the combine and the feature that made the face. Level 0 is therefore
    // the combine, level 1 the feature in the tool part, and primitiveFeature() goes straight to
    // the latter.
    EXPECT_EQ(TsFwPickNestedFeature::levelsToPrimitiveFeature(picked), 1);
    EXPECT_EQ(TsFwPickNestedFeature::getFeature(picked, 0).id(), id);
    EXPECT_EQ(TsFwPickNestedFeature::getFeature(picked, 1).id(), toolFeature);
    EXPECT_EQ(TsFwPickPrimitiveFeature::primitiveFeature(picked).id(), toolFeature);
}

// Expected z range of the plate part's body after the combine, for one setting of the two mirror
// flags.
struct MirrorCase {
    const char* name;
    TsFwVolumeFeat::OperationType op;
    bool partMirrored, toolMirrored;
    // Where the tool (z from 3 to 40) lands in the plate's own frame.
    double low, high;
};

TEST(Combine, MirroredPartOrToolReflectsThePlacement)
{
    // Reflection turns the tool's 3 to 40 into -40 to -3. Joined with the plate's -5 to 5, that
    // gives -40 to 5, or -5 to 40 without it. In a join the tool is reflected when exactly one of
    // the parts is mirrored, as two mirrorings cancel. The base rows hold the tool alone: there
    // its own flag reflects it and the plate's does not.
    const MirrorCase cases[] = {
        {"neither", TsFwVolumeFeat::kJoin, false, false, -5, 40},
        {"part mirrored", TsFwVolumeFeat::kJoin, true, false, -40, 5},
        {"tool mirrored", TsFwVolumeFeat::kJoin, false, true, -40, 5},
        {"both mirrored", TsFwVolumeFeat::kJoin, true, true, -5, 40},
        {"base of a mirrored tool", TsFwVolumeFeat::kBase, false, true, -40, -3},
        {"base of a tool as it is", TsFwVolumeFeat::kBase, true, false, 3, 40},
    };
    for (const MirrorCase& c : cases) {
        SCOPED_TRACE(c.name);
        CombineFixture f;
        const TsDbObjectId tool = f.cylinderPart(3, 40);
        // Both flags are set before the combine exists, so its first compute already works with
        // them.
        f.setMirrored(f.part, c.partMirrored);
        f.setMirrored(tool, c.toolMirrored);
        f.combine(c.op, tool);
        f.update();
        const box b = f.bodyBox(f.part);
        EXPECT_NEAR(b.low().z(), c.low, 1e-6);
        EXPECT_NEAR(b.high().z(), c.high, 1e-6);
    }
}

TEST(Combine, ToolFollowsThePartWhenItIsMoved)
{
    CombineFixture f;
    const TsDbObjectId id = f.combine(TsFwVolumeFeat::kCut);
    f.update();
    const TsGeMatrix3d shift = TsGeMatrix3d::translation(TsGeVector3d(7, 0, 0));
    f.transformPart(f.part, shift);
    // The tool started at x = 5, so 12 shows that it was carried along by the 7 the plate moved.
    EXPECT_NEAR(f.bodyBox(f.tool).low().x(), 12, 1e-6);
    // Recomputed where both now are, the cut is the same.
    f.with<TsFwParametricBoolean>(id, [](TsFwParametricBoolean* c) { c->setFeatureEdited(true); });
    f.update();
    EXPECT_NEAR(f.bodyBox(f.part).low().x(), -13, 1e-6);
    EXPECT_NEAR(f.volume(f.part), kPlate - kInside, 1e-3);
    // A tool the command moves itself (it is selected too) is left to the command.
    tds_name ss{};
    // Puts both parts in the selection, by which the combine can tell that the tool is being moved
    // by the command too.
    ASSERT_EQ(tsrnMakeSelection({f.part, f.tool}, ss, true), TSRT_NORM);
    f.transformPart(f.part, shift);
    // Still 12 and not 19: the combine left the tool alone, and transformPart moved just the
    // plate.
    EXPECT_NEAR(f.bodyBox(f.tool).low().x(), 12, 1e-6);
    tsedSSFree(ss);
}

// With 0 as the last argument makeActive succeeds but leaves partDefToWorld at the identity; with
// 1 it stores the given placement. The order of the calls matters, since the first check needs a
// placement not yet set.
TEST(Combine, MakeActivePlacesTheToolOnlyWhenAsked)
{
    CombineFixture f;
    const TsDbObjectId id = f.combine(TsFwVolumeFeat::kCut);
    f.update();
    const TsGeMatrix3d at = TsGeMatrix3d::translation(TsGeVector3d(1, 2, 3));
    f.with<TsFwParametricBoolean>(id, [&](TsFwParametricBoolean* c) {
        EXPECT_EQ(c->makeActive(at, f.db->modelSpaceId(), 1, 0), 0);
        EXPECT_TRUE(c->partDefToWorld().isIdentity());
        EXPECT_EQ(c->makeActive(at, f.db->modelSpaceId(), 1, 1), 0);
        EXPECT_TRUE(c->partDefToWorld() == at);
        // Without a tool there is nothing to activate.
        c->releaseToolBody();
        EXPECT_EQ(c->makeActive(at, f.db->modelSpaceId(), 1, 1), 5072);
    });
}

// The setter takes the wrong path without complaint; refreshXref() is what puts the tool part back
// as its first entry, and it answers 1 here. The tool lives in the same drawing as the plate, so
// there is no external database to report.
TEST(Combine, RefreshReseatsTheToolPathOnItsPart)
{
    CombineFixture f;
    const TsDbObjectId id = f.combine(TsFwVolumeFeat::kCut);
    f.update();
    f.with<TsFwParametricBoolean>(id, [&](TsFwParametricBoolean* c) {
        // A path whose first entry no longer names the tool part.
        TsFwPartInstance stale(DbRef__TsFwPart(f.tool), {f.part});
        EXPECT_EQ(c->setNewToolPartInstance(stale, false, false), Fw::eOk);
        EXPECT_EQ(c->refreshXref(0), 1);
        EXPECT_EQ(c->toolBodyInst().idArray(), std::vector<TsDbObjectId>{f.tool});
        EXPECT_FALSE(c->xrefUnloaded());
        EXPECT_EQ(c->xrefDatabase(), nullptr);
    });
}

// A 1 x 2 array of a Cut combine, the second instance 20 along -x: the copy
// places the tool by the instance transform. A change of tool reaches the
// copy, and the update cuts both places with the new tool.
TEST(Combine, AnArrayOfACombineCutsEachInstanceAndItsCopyFollowsAChangeOfTool)
{
    CombineFixture f;
    f.keepPersistentHistory();
    // The array takes its directions from this plane. Its transform is the identity, so a negative
    // column spacing steps along -x.
    auto* p = new TsFwDatumOrientedPlane(DbRef__TsFwPart(f.part), TsDbObjectId(), TsDbObjectId(), 1, 0, 0);
    ASSERT_EQ(p->setTransform(TsGeMatrix3d()), Tsrn::eOk);
    DbRef<TsFwDatumOrientedPlane> plane;
    plane.setId(f.addFeature(p));
    const TsDbObjectId id = f.combine(TsFwVolumeFeat::kCut);
    f.update();
    ASSERT_NEAR(f.volume(f.part), kPlate - kInside, 1e-3);
    FwRectArrayInput values;
    values.numRows = CI_Str("1");
    values.rowSpacing = CI_Str("10");
    // Two columns -20 apart put the second cut about x = -10, from -15 to -5. It stays inside the
    // plate and clear of the first cut at 5 to 15, so the two volumes simply add up. With a single
    // row the row spacing has no effect.
    values.numColumns = CI_Str("2");
    values.columnSpacing = CI_Str("-20");
    TsFwFeatureTsMeDbRefArray group;
    group.append(DbRef__TsFwFeature(id));
    TsDbObjectId array;
    ASSERT_EQ(TsFwRectangularFeatArray::make(DbRef__TsFwPart(f.part), group, plane, values, array), Fw::eOk);
    f.update();
    // Two cuts of 785.40 leave about 14429.20.
    EXPECT_NEAR(f.volume(f.part), kPlate - 2 * kInside, 1e-3);
    EXPECT_NEAR(f.volume(f.tool), kCylinder, 1e-3);
    const std::vector<FwArrayCopy::ArrayedCopy> copies = FwArrayCopy::arrayedCopies(f.part, "TsFwParametricBoolean");
    // One copy for two instances: the first instance is the combine itself.
    ASSERT_EQ(copies.size(), 1u);
    EXPECT_EQ(copies[0].array, array);
    EXPECT_EQ(copies[0].base, id);
    ASSERT_FALSE(copies[0].copy.isNull());
    // The array is ordered after the tool's bridge, as its base is.
    const auto follows = [](const TsDbObjectId& node, const TsDbObjectId& before) {
        const auto* n = TsMeDGrNode::cast(tsmePeekObject(node));
        return n != nullptr && !before.isNull() && n->hasPredecessor(before);
    };
    // Kept from before the change of tool, so that the end of the test can check that the array no
    // longer waits on it.
    const TsDbObjectId firstBridge = f.bridgeOfTool();
    EXPECT_TRUE(follows(array, firstBridge));
    // A new tool: the cylinder from z = 0 to 20, half as deep in the plate.
    const TsDbObjectId other = f.cylinderPart(0, 20);
    f.with<TsFwParametricBoolean>(id, [&](TsFwParametricBoolean* c) {
        EXPECT_EQ(c->setNewToolPartInstance(TsFwPartInstance{DbRef__TsFwPart(other)}, true, false), Fw::eOk);
    });
    {
        // Read before the update: the copy receives the new tool as part of the setter's call, not
        // through a recompute.
        DbRef<TsFwParametricBoolean> copy(copies[0].copy, TsDb::kForRead);
        ASSERT_TRUE(copy.isOpen());
        EXPECT_EQ(copy->toolBodyInst().part().id(), other);
    }
    // The array's order moves to the new tool's bridge with its base's.
    {
        DbRef<TsFwPart> b(other, TsDb::kForRead);
        ASSERT_TRUE(b.isOpen());
        EXPECT_EQ(f.orderingPredecessor(id), b->bridge().id());
        EXPECT_TRUE(follows(array, b->bridge().id()));
    }
    // The old edge must go as well as the new one appear, or the array would stay ordered after a
    // part it no longer uses.
    EXPECT_FALSE(follows(array, firstBridge));
    f.update();
    // The new cylinder overlaps the plate from z = 0 to 5, so each cut takes 25 pi x 5, about
    // 392.70. The two together make 785.40, the same as one cut with the old tool.
    EXPECT_NEAR(f.volume(f.part), kPlate - kInside, 1e-3);
}

} // namespace
