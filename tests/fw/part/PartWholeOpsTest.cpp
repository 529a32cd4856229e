// Operations on a whole part: its density, features by kind, root nodes, the
// upgrade of an older part, copies through the osnap cache, a new base made
// from the current solid, and the base feature's erase, transform and
// compute without a body.
#include "PartFixture.h"

#include "app/TsFwAppl.h"
#include "depmgr/TsFwComputeAsInstanceContext.h"
#include "depmgr/TsFwComputeAsNormalContext.h"
#include "depmgr/TsFwDepMgr.h"
#include "part/FwPartTags.h"
#include "part/TsFwBase.h"

#include <gkr/api.h>
#include <tsme/TsMeQueues.h>

#include <cmath>
#include <limits>

namespace {

// Whole-part operations are run on small box parts whose volumes and centroids are easy to work
// out by hand. Most tests change a part or its base through a handle open for write, then look at
// the result through the part. Where a test needs the solid rebuilt, it calls update, which runs
// the drawing's dependency manager; baseOf supplies the id of the part's present base.
class PartWholeOpsTest : public PartFixture {
protected:
    Fw::Status update()
    {
        // The manager must be open for write to update the model; if it does not open, the caller
        // sees eGenericError, as for a failed update.
        DbRef<TsFwDepMgr> mgr(TsFwAppl::getDepMgr(db()).id(), TsDb::kForWrite);
        return mgr.isOpen() ? mgr->updateModel(1, 0, nullptr) : Fw::eGenericError;
    }
    TsDbObjectId baseOf(const DbRef__TsFwPart& part)
    {
        DbRef__TsFwPart p(part.id(), TsDb::kForRead);
        return p.isOpen() ? p->base().id() : TsDbObjectId();
    }
};

position centroidOf(BODY* body)
{
    mass_props p;
    // The null check comes first, so a missing body fails the expectation without reaching the
    // kernel call. The function still returns a point, because EXPECT does not stop the test.
    EXPECT_TRUE(body && api_body_mass_pr(body, p).ok());
    return p.centroid;
}

} // namespace

TEST_F(PartWholeOpsTest, DensityIsOneUntilSetAndRefusesWhatIsNoDensity)
{
    DbRef__TsFwPart part = boxPart("0,0,0", "1,1,1");
    DbRef__TsFwPart p(part.id(), TsDb::kForWrite);
    ASSERT_TRUE(p.isOpen());
    EXPECT_EQ(p->density(), 1.0);
    EXPECT_EQ(p->setDensity(1.0), Fw::eOk);
    EXPECT_TRUE(p->xData().items().empty()) << "1.0 on a part without density adds none";
    EXPECT_EQ(p->setDensity(7.85), Fw::eOk);
    EXPECT_DOUBLE_EQ(p->density(), 7.85);
    EXPECT_EQ(p->setDensity(1.0), Fw::eOk) << "an existing density takes 1.0";
    EXPECT_DOUBLE_EQ(p->density(), 1.0);
    // Zero, negative, NaN and infinite values are each refused, and the density stays at the 1.0
    // set just before.
    for (double bad : {0.0, -2.0, std::nan(""), std::numeric_limits<double>::infinity()}) {
        EXPECT_EQ(p->setDensity(bad), Fw::eGenericError) << bad;
        EXPECT_DOUBLE_EQ(p->density(), 1.0) << bad;
    }
}

TEST_F(PartWholeOpsTest, FeatureQueriesSeeTheBaseAsTheFirstVolumeAndRootFeature)
{
    DbRef__TsFwPart part = boxPart("0,0,0", "1,1,1");
    const DbRef__TsFwFeature extra = addFeature(part, "Extra1");
    const TsDbObjectId base = baseOf(part);
    DbRef__TsFwPart p(part.id(), TsDb::kForRead);
    ASSERT_TRUE(p.isOpen());
    EXPECT_EQ(p->firstVolumeFeatureIndex(), 0);
    // The base answers no kind bit: only "every feature" returns it.
    TsFwFeatureTsMeDbRefArray all, none;
    EXPECT_EQ(p->getFeatures(TsFwPart::kAllFeatures, all, false, false), Fw::eOk);
    ASSERT_EQ(all.length(), 2);
    EXPECT_EQ(all[0].id(), base);
    EXPECT_EQ(all[1].id(), extra.id());
    // A single kind bit matches neither the base nor the extra feature, so the array stays empty.
    p->getFeatures(0x1, none, true, true);
    EXPECT_TRUE(none.isEmpty());
    DbRef__TsFwFeature first, second, third;
    p->getFirstUserCreatedFeature(first);
    p->getNextUserCreatedFeature(first, second);
    // The walk passes the previous feature in and gets the next one out; a null reference marks
    // the end after base and extra.
    p->getNextUserCreatedFeature(second, third);
    EXPECT_EQ(first.id(), base);
    EXPECT_EQ(second.id(), extra.id());
    EXPECT_TRUE(third.isNull());
    TsMeDGrNodeTsMeDbRefArray roots;
    p->getAllRootNodes(roots);
    // Only the first root is fixed: the base. The length is asserted first because the next line
    // indexes the array.
    ASSERT_GE(roots.length(), 1);
    EXPECT_EQ(roots[0].id(), base);
    EXPECT_EQ(p->usedAsToolbody(), 0);
}

TEST_F(PartWholeOpsTest, UpgradeDropsLostFeaturesForgetsHistoryStatesAndClearsTransientFlags)
{
    DbRef__TsFwPart part = boxPart("0,0,0", "1,1,1");
    const DbRef__TsFwFeature extra = addFeature(part, "Extra1");
    DbRef__TsFwPart p(part.id(), TsDb::kForWrite);
    ASSERT_TRUE(p.isOpen());
    TsFwFeatureTsMeDbRefArray lost;
    lost.append(DbRef__TsFwFeature());
    // A null reference goes in at index 1, making the list base, null, extra. The upgrade removes
    // it, so extra moves back from index 2 to index 1.
    p->installAtFeatureIdx(1, lost);
    ASSERT_EQ(p->getAllFeatures().length(), 3);
    p->markShallowCopy(); // bit 0 stays
    p->upGrade();
    EXPECT_EQ(p->getAllFeatures().length(), 2);
    EXPECT_EQ(p->getAllFeatures()[1].id(), extra.id());
    EXPECT_EQ(p->partFlags() & TsFwPart::kObsoleteFlags, 0);
    EXPECT_TRUE(p->isShallowCopy());
}

TEST_F(PartWholeOpsTest, CopiesWithinACommandShareOneAttributeFreeCacheGoneAtTheEnd)
{
    DbRef__TsFwPart part = boxPart("0,0,0", "2,3,4");
    ASSERT_EQ(update(), Fw::eOk); // the body now carries the base's face tags
    TsFwPart* first = newPart();
    ASSERT_NE(first, nullptr);
    // The pointer outlives the block so that the second copy can be checked against the same cache
    // object.
    const TsFwPart* cache = nullptr;
    {
        DbRef__TsFwPart source(part.id(), TsDb::kForRead);
        ASSERT_EQ(first->copyFrom(source.get()), Tsrn::eOk);
        cache = source->osnapCache();
        ASSERT_NE(cache, nullptr);
        ENTITY_LIST surfaces, tags;
        get_all_surfaces(cache->getBody(), surfaces);
        for (int i = 0; i < surfaces.count(); ++i)
            collectStagAttribs(surfaces[i], tags);
        EXPECT_EQ(tags.iteration_count(), 0);
    }
    EXPECT_TRUE(first->isShallowCopy());
    // The 2 by 3 by 4 box has volume 24, so the copy has the full solid although it is marked as a
    // shallow copy.
    EXPECT_NEAR(volume(first->getBody()), 24.0, 1e-6);
    first->close();
    TsFwPart* second = newPart();
    ASSERT_NE(second, nullptr);
    {
        DbRef__TsFwPart source(part.id(), TsDb::kForRead);
        ASSERT_EQ(second->copyFrom(source.get()), Tsrn::eOk);
        EXPECT_EQ(source->osnapCache(), cache) << "the second copy reuses the cache";
    }
    second->close();
    // The cache lives until the end-of-command queue runs; after that the source part holds none.
    tsmeRunEndOfCommandQueue();
    DbRef__TsFwPart source(part.id(), TsDb::kForRead);
    EXPECT_EQ(source->osnapCache(), nullptr);
}

TEST_F(PartWholeOpsTest, MakeBaseTurnsTheCurrentSolidIntoANewBaseWithoutFeatures)
{
    DbRef__TsFwPart part = boxPart("0,0,0", "2,2,2");
    addFeature(part, "Extra1");
    // The part needs an up-to-date solid first, since makeBase takes the current body as the new
    // base.
    ASSERT_EQ(update(), Fw::eOk);
    const TsDbObjectId oldBase = baseOf(part);
    {
        DbRef__TsFwPart p(part.id(), TsDb::kForWrite);
        ASSERT_TRUE(p.isOpen());
        // The write handle is confined to this block, so the part is released before the update
        // that follows.
        EXPECT_EQ(p->makeBase(), Fw::eOk);
    }
    ASSERT_EQ(update(), Fw::eOk);
    const TsDbObjectId newBase = baseOf(part);
    EXPECT_NE(newBase, oldBase);
    EXPECT_TRUE(oldBase.isErased());
    DbRef__TsFwPart p(part.id(), TsDb::kForRead);
    // Only the new base is left: the old base is erased and Extra1 is gone from the list, while
    // the volume stays 2 x 2 x 2 = 8.
    ASSERT_EQ(p->getAllFeatures().length(), 1);
    EXPECT_EQ(p->getAllFeatures()[0].id(), newBase);
    EXPECT_FALSE(p->bodyId().isNull());
    EXPECT_NEAR(volume(p->getBody()), 8.0, 1e-6);
    DbRef__TsFwBase b(newBase, TsDb::kForRead);
    EXPECT_NEAR(volume(b->getBaseBody()), 8.0, 1e-6);
}

TEST_F(PartWholeOpsTest, ErasingTheBaseLosesItsBodyAndThePartForgetsIt)
{
    DbRef__TsFwPart part = boxPart("0,0,0", "1,1,1");
    const TsDbObjectId base = baseOf(part);
    {
        DbRef__TsFwBase b(base, TsDb::kForWrite);
        ASSERT_TRUE(b.isOpen());
        ASSERT_EQ(b->erase(), Tsrn::eOk);
        // The erased base can still be asked through the open handle, and it has already let go of
        // its body.
        EXPECT_EQ(b->getBaseBody(), nullptr);
    }
    DbRef__TsFwPart p(part.id(), TsDb::kForRead);
    EXPECT_TRUE(p->base().isNull());
    // An index of -1 means the part does not list the feature.
    EXPECT_EQ(p->featureIndex(base), -1);
}

TEST_F(PartWholeOpsTest, TransformingTheBaseMovesItsBody)
{
    DbRef__TsFwPart part = boxPart("0,0,0", "2,2,2");
    DbRef__TsFwBase b(baseOf(part), TsDb::kForWrite);
    ASSERT_TRUE(b.isOpen());
    TsGeMatrix3d shift;
    shift.setToTranslation(TsGeVector3d(100, 0, 0));
    EXPECT_EQ(b->transformBy(shift), Fw::eOk);
    const position c = centroidOf(b->getBaseBody());
    // The box spans 0 to 2, so its centroid starts at 1 on each axis; the shift of 100 along x
    // gives 101 and leaves y at 1.
    EXPECT_NEAR(c.x(), 101.0, 1e-6);
    EXPECT_NEAR(c.y(), 1.0, 1e-6);
}

TEST_F(PartWholeOpsTest, ABaseWithoutBodyEmptiesThePartOnlyInANormalCompute)
{
    DbRef__TsFwPart part = boxPart("0,0,0", "1,1,1");
    DbRef__TsFwBase b(baseOf(part), TsDb::kForWrite);
    ASSERT_TRUE(b.isOpen());
    b->setBaseBody(nullptr);
    EXPECT_EQ(b->isUserCreated(), 0);
    // Computing as an instance fails without a base body and must leave the part's existing body
    // alone.
    EXPECT_EQ(b->compute(TsFwComputeAsInstanceContext()), Fw::eGenericError);
    {
        DbRef__TsFwPart p(part.id(), TsDb::kForRead);
        EXPECT_NE(p->getBody(), nullptr);
    }
    // In a normal compute the missing body is a valid result: the call succeeds and the part's
    // body becomes null. The read handle above is confined to its block, so the part is not held
    // open while this changes it.
    EXPECT_EQ(b->compute(TsFwComputeAsNormalContext::defaultContext()), Fw::eOk);
    DbRef__TsFwPart p(part.id(), TsDb::kForRead);
    EXPECT_EQ(p->getBody(), nullptr);
}
