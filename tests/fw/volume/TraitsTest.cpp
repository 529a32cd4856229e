// Traits own their trim body, thin info and compute record: copies are deep,
// replacing one deletes the one held, and applying traits hands the tool body
// to the feature's computation object exactly once.
#include "VolumeTestSupport.h"

#include "feature/volume/TsFwThinInfo.h"
#include "feature/volume/TsFwTrimBrep.h"
#include "feature/volume/TsFwVolTrimComputeData.h"

#include <gkr/api.h>
#include <gkr/graph.h>

#include <memory>

namespace {

// Each call makes a separate body that belongs to the caller. The expectation does not stop the
// test, so b stays null if the kernel gave nothing back.
BODY* cube()
{
    BODY* b = nullptr;
    EXPECT_TRUE(api_make_cuboid(1, 1, 1, b).ok());
    return b;
}

TEST(VolumeTraits, ACopyHasItsOwnTrimBodyAndThinInfoAndSharesTheAlternative)
{
    FwTestSweepTraits traits;
    traits.setTrimType(3);
    traits.setOperationType(TsFwVolumeFeat::kIntersect);
    traits.rect.depth = 42;
    TsFwTrimBrep* trim = nullptr;
    ASSERT_EQ(TsFwTrimBrep::make(&traits, DbRef__TsFwFeature(), trim), Fw::eOk);
    // From here the traits are responsible for trim. The raw pointer is kept so that its address
    // can be compared with the copy's while the original is still alive, which rules out a match
    // or mismatch through reused memory.
    traits.setTrimBrep(trim);
    TsFwThinInfo* thin = nullptr;
    ASSERT_EQ(TsFwThinInfo::make(TsFwThinInfo::kMidplane, thin), Fw::eOk);
    traits.setThinInfo(thin);

    TsFwVolWithTrimTraits* made = nullptr;
    ASSERT_EQ(traits.makeCopy(made), Fw::eOk);
    // Taken over at once, because a failing ASSERT below returns from the test and would otherwise
    // leak the copy.
    std::unique_ptr<TsFwVolWithTrimTraits> copy(made);
    // The call went through the derived traits, so the object made must be of the derived class
    // too. Otherwise the rectangle, here depth 42, would be lost.
    auto* typed = dynamic_cast<FwTestSweepTraits*>(made);
    ASSERT_NE(typed, nullptr);
    EXPECT_EQ(typed->rect.depth, 42);
    EXPECT_EQ(made->getTrimType(), 3);
    EXPECT_EQ(made->getOperationType(), TsFwVolumeFeat::kIntersect);
    ASSERT_NE(made->trimBrep(), nullptr);
    EXPECT_NE(made->trimBrep(), trim);
    TsFwThinInfo* copiedThin = nullptr;
    ASSERT_EQ(made->getThinInfo(copiedThin), Fw::eOk);
    EXPECT_NE(copiedThin, thin);
    EXPECT_EQ(copiedThin->getThinType(), TsFwThinInfo::kMidplane);

    FwTestSweepTraits bare;
    ASSERT_EQ(bare.makeCopy(made), Fw::eOk);
    // Copying from traits without parts must give none, not empty ones. The first copy stays in
    // the smart pointer while made is overwritten, and reset then deletes it, so copiedThin must
    // not be used after this.
    copy.reset(made);
    EXPECT_EQ(made->trimBrep(), nullptr);
    EXPECT_FALSE(made->isThinInfoPresent());
}

TEST(VolumeTraits, ReplacingOrResettingOwnedPartsDeletesTheOnesHeld)
{
    // Run under the sanitizer: a part that is dropped and not deleted leaks.
    FwTestSweepTraits traits;
    // The first pass fills empty slots and the second replaces what they hold. Of the two trims
    // and two thin infos made, the setters have to delete the first pair and setToDefault the
    // second.
    for (int i = 0; i < 2; ++i) {
        TsFwTrimBrep* trim = nullptr;
        ASSERT_EQ(TsFwTrimBrep::make(&traits, DbRef__TsFwFeature(), trim), Fw::eOk);
        traits.setTrimBrep(trim);
        TsFwThinInfo* thin = nullptr;
        ASSERT_EQ(TsFwThinInfo::make(TsFwThinInfo::kOneSide, thin), Fw::eOk);
        traits.setThinInfo(thin);
    }
    traits.setToDefault();
    EXPECT_EQ(traits.trimBrep(), nullptr);
    EXPECT_FALSE(traits.isThinInfoPresent());
}

TEST(ComputeRecord, OwnsItsBodiesWhileACopyBorrowsThem)
{
    BODY* tool = cube();
    BODY* wire = cube();
    {
        TsFwVolTrimComputeData record;
        record.setToolBody(tool);
        record.addWireBody(wire);
        generic_graph* cells = new generic_graph;
        // This setter adds its own reference, so the count goes from 1 to 2 and the test has to
        // give up the one it got from new.
        record.setPartToolGraph(cells);
        cells->remove();  // the record holds the only reference now
        std::vector<generic_graph*> paths{new generic_graph};
        generic_graph* path = paths[0];
        // Here the record takes over the reference from new: the test releases nothing, yet the
        // count is back at 1 once the copy is gone.
        record.setShortestPathsGraph(paths);
        {
            // The inner scope ends the copy before the record. Graphs are counted, so each goes
            // from 1 to 2 and back, while the bodies have no count and must simply survive the
            // copy's destructor.
            TsFwVolTrimComputeData copy;
            ASSERT_EQ(record.makeCopy(copy), Fw::eOk);
            EXPECT_EQ(copy.toolBody(), tool);
            EXPECT_EQ(path->ref_count(), 2);
            EXPECT_EQ(cells->ref_count(), 2);
        }
        EXPECT_FALSE(tool->is_deleted());
        EXPECT_EQ(path->ref_count(), 1);
        EXPECT_EQ(cells->ref_count(), 1);
        EXPECT_TRUE(record.isSelectiveBooleanStage1Done());
    }
    // The bodies are asked after the record's destructor has run, so this needs deleted entities
    // to stay readable.
    EXPECT_TRUE(tool->is_deleted());
    EXPECT_TRUE(wire->is_deleted());
}

TEST(ComputeRecord, ForgetsWhatWasHandedOnAndLeavesGettersOutputsAloneWhenEmpty)
{
    BODY* tool = cube();
    {
        TsFwVolTrimComputeData record;
        record.setToolBody(tool);
        // After this the record no longer knows the tool, so its destructor leaves it alone and
        // the test must delete it at the end.
        record.clearResult();
        std::vector<generic_graph*> paths;
        EXPECT_EQ(record.getShortestPathsGraph(paths), Fw::Status(5000));
        ENTITY_LIST start, end;
        EXPECT_EQ(record.getStartAndEndEntities(start, end), Fw::Status(5000));
    }
    EXPECT_FALSE(tool->is_deleted());
    api_del_entity(tool);
}

TEST(VolumeTraits, ApplyingTraitsWithAToolBodyHandsItToTheFeatureOnce)
{
    VolumeFixture f;
    TsDbObjectId feature;
    ASSERT_EQ(f.make({-5, -5, 5, 5, 5, 10}, TsFwVolumeFeat::kJoin, feature), Fw::eOk);
    ASSERT_EQ(f.update(), Fw::eOk);
    BODY* tool = cube();
    FwTestSweepTraits traits{DbRef__TsFwPart(f.part)};
    // Filling the traits from the feature first means that applying them again changes just the
    // trim part.
    ASSERT_EQ(f.with<TsFwVolFeatWithTrim>(feature, [&](TsFwVolFeatWithTrim* v) { return v->getTraits(traits, 0); }),
              Fw::eOk);
    TsFwTrimBrep* trim = nullptr;
    ASSERT_EQ(TsFwTrimBrep::make(&traits, DbRef__TsFwFeature(), trim), Fw::eOk);
    traits.setTrimBrep(trim);
    TsFwVolTrimComputeData* record = nullptr;
    // The pointer leads to the record inside the trim, so a tool body set through it is what apply
    // finds.
    trim->getComputeData(record);
    record->setToolBody(tool);
    ASSERT_EQ(f.with<TsFwVolFeatWithTrim>(feature, [&](TsFwVolFeatWithTrim* v) { return v->apply(traits, 0); }),
              Fw::eOk);
    // The traits let go of the body; the feature's object holds it for its next compute.
    EXPECT_FALSE(trim->isToolBodyPresent());
    // No update runs after apply, so the body is still waiting in the feature's record and has not
    // been used up by a compute.
    TsFwVolTrimComputeData* held = nullptr;
    f.with<TsFwVolFeatWithTrim>(feature, [&](TsFwVolFeatWithTrim* v) { return v->computation()->getComputeData(held); });
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->toolBody(), tool);
    EXPECT_FALSE(tool->is_deleted());
}

} // namespace
