// The pattern's compute on a real part: a 100 x 60 x 10 plate with a hole of
// radius 5 cut through at (10, 10), patterned by a small grid schedule of the
// test (columns along x, rows along y). Volumes are worked out by hand.
#include "PatternPlate.h"

FW_DEFINE_CONSTRUCTIBLE(FwTestGridSched, TsFwInstanceSchedule)

TEST(PatternCompute, AThroughHoleOnAGridIsCutOnceAtEveryInstance)
{
    PatternPlate f;
    ASSERT_FALSE(f.hole.isNull());
    ASSERT_NEAR(f.volume(), kPlate - kHole, 1e-4);
    // 3 rows x 5 columns, 20 apart: 60000 - 15 x 250 pi = 48219.0275
    ASSERT_EQ(f.makePattern({f.hole}, new FwTestGridSched(3, 5, 20, 20)), Fw::eOk);
    EXPECT_NEAR(f.volume(), 48219.0275, 1e-3);
    ENTITY_LIST lumps;
    DbRef<TsFwPart> p(f.part, TsDb::kForRead);
    api_get_lumps(p->getBody(), lumps);
    EXPECT_EQ(lumps.count(), 1);
    // every instance hole is a cylinder face of its own: 15 of them
    int cylinders = 0;
    for (ENTITY* face : p->getBody()->entities(GK_FACE)) {
        const box b = get_face_box(static_cast<FACE*>(face));
        cylinders +=
            std::fabs(b.high().x() - b.low().x() - 10) < 1e-6 && std::fabs(b.high().z() - b.low().z() - 10) < 1e-6;
    }
    EXPECT_EQ(cylinders, 15);
}

TEST(PatternCompute, InstanceFacesNameThePatternAndTheirInstanceFirst)
{
    PatternPlate f;
    ASSERT_EQ(f.makePattern({f.hole}, new FwTestGridSched(1, 3, 30, 0)), Fw::eOk);
    EXPECT_NEAR(f.volume(), kPlate - 3 * kHole, 1e-4);
    DbRef<TsFwPart> p(f.part, TsDb::kForRead);
    std::set<long> instances;
    for (ENTITY* face : p->getBody()->entities(GK_FACE)) {
        const box b = get_face_box(static_cast<FACE*>(face));
        if (!(std::fabs(b.high().x() - b.low().x() - 10) < 1e-6 && b.low().x() > 30))
            continue; // the seed's hole and the plate's faces
        ENTITY_LIST tags;
        collectStagAttribs(static_cast<FACE*>(face)->geometry(), tags);
        ASSERT_GT(tags.count(), 0);
        const TsFwParentFeatureIdList& parents = static_cast<ATTRIB_STAG*>(tags[0])->featureId().parentFeatures();
        ASSERT_NE(parents.start(), nullptr);
        ASSERT_TRUE(parents.start()->isArrayParent());
        EXPECT_EQ(parents.start()->feature().id(), f.pattern);
        const long id = static_cast<TsFwArrayParentFeatureId*>(parents.start())->instanceId();
        // instance 2 stands at x = 40, instance 3 at x = 70
        EXPECT_EQ(id, b.low().x() < 50 ? 2 : 3);
        instances.insert(id);
    }
    EXPECT_EQ(instances, (std::set<long>{2, 3}));
}

TEST(PatternCompute, ASeedOnlyScheduleFailsWithAllInstancesFailedAndLeavesThePart)
{
    PatternPlate f;
    auto* seedOnly = new FwTestGridSched(1, 3, 30, 0);
    seedOnly->suppress(2);
    seedOnly->suppress(3);
    TsRnOutput::instance().clear();
    EXPECT_NE(f.makePattern({f.hole}, seedOnly, 1), Fw::eOk);
    EXPECT_NE(f.output().find("All instances of the pattern's features failed to compute."), std::string::npos)
        << f.output();
    EXPECT_NEAR(f.volume(), kPlate - kHole, 1e-4);
}

TEST(PatternCompute, ComputeDataCountsFailuresPerFeature)
{
    TsFwPatternComputeData data(TsDbObjectId(), 2, 3);
    EXPECT_FALSE(data.allFeatureInstancesFailed());
    for (int k = 0; k < 3; ++k)
        EXPECT_EQ(data.addFailureAtIndex(0), Fw::eOk);
    EXPECT_EQ(data.addFailureAtIndex(2), Fw::eGenericError);
    EXPECT_EQ(data.getNumFailuresAtIndex(0), 3);
    EXPECT_EQ(data.getNumFailuresAtIndex(-1), -1);
    EXPECT_FALSE(data.allFeatureInstancesFailed());
    for (int k = 0; k < 3; ++k)
        data.addFailureAtIndex(1);
    EXPECT_TRUE(data.allFeatureInstancesFailed());
    // nothing processed: every feature failed everywhere it was tried
    EXPECT_TRUE(TsFwPatternComputeData(TsDbObjectId(), 1, 0).allFeatureInstancesFailed());
}

TEST(PatternCompute, AToNextCutIsComputedOncePerInstanceAndItsFailuresAreCounted)
{
    PatternPlate f;
    const TsDbObjectId toNext = f.circle(50, 30, 5, TsFwVolFeatWithTrim::kToNext);
    ASSERT_FALSE(toNext.isNull());
    ASSERT_NEAR(f.volume(), kPlate - 2 * kHole, 1e-4);
    TsRnOutput::instance().clear();
    // instance 2 at x = 80 meets the plate, instance 3 at x = 110 stands beside it
    ASSERT_EQ(f.makePattern({toNext}, new FwTestGridSched(1, 3, 30, 0)), Fw::eOk);
    EXPECT_NEAR(f.volume(), kPlate - 3 * kHole, 1e-4);
    EXPECT_NE(f.output().find("1 instances of"), std::string::npos) << f.output();
}

TEST(PatternCompute, AnInstanceThatCannotBePlacedFailsThePatternWithItsStatus)
{
    PatternPlate f;
    auto* schedule = new FwTestGridSched(1, 3, 30, 0);
    schedule->mFailAt = 3;
    TsRnOutput::instance().clear();
    EXPECT_NE(f.makePattern({f.hole}, schedule, 1), Fw::eOk);
    // the schedule's status (a bad value) is what the update reports
    EXPECT_NE(f.output().find(TsFwErrorMgr::getErrorMessage(Fw::Status(5032)).c_str()), std::string::npos)
        << f.output();
    // nothing of the pattern stays: not even the instance placed before
    EXPECT_NEAR(f.volume(), kPlate - kHole, 1e-4);
}

TEST(PatternCompute, AJoinAndACutPatternedTogetherMeetThePartGroupByGroup)
{
    PatternPlate f;
    // a boss of radius 3 and 5 high on the plate's top, then a hole of radius 2 through it
    const TsDbObjectId boss = f.circle(30, 50, 3, TsFwVolFeatWithTrim::kBlind, TsFwVolumeFeat::kJoin, "15");
    ASSERT_FALSE(boss.isNull());
    const TsDbObjectId bore = f.circle(30, 50, 2, TsFwVolFeatWithTrim::kThrough);
    ASSERT_FALSE(bore.isNull());
    const double one = M_PI * 9 * 5 - M_PI * 4 * 15;
    ASSERT_NEAR(f.volume(), kPlate - kHole + one, 1e-3);
    ASSERT_EQ(f.makePattern({boss, bore}, new FwTestGridSched(1, 3, 20, 0)), Fw::eOk);
    EXPECT_NEAR(f.volume(), kPlate - kHole + 3 * one, 1e-3);
}

TEST(PatternCompute, APatternOfAPatternPlacesEveryInnerInstanceAtEveryOuterOne)
{
    PatternPlate f;
    ASSERT_EQ(f.makePattern({f.hole}, new FwTestGridSched(1, 2, 20, 0)), Fw::eOk);
    const TsDbObjectId inner = f.pattern;
    ASSERT_NEAR(f.volume(), kPlate - 2 * kHole, 1e-4);
    ASSERT_EQ(f.makePattern({inner}, new FwTestGridSched(2, 1, 0, 30)), Fw::eOk);
    EXPECT_NEAR(f.volume(), kPlate - 4 * kHole, 1e-4);
}

TEST(PatternCompute, ANestedPatternStopsAtItsOperationChangeAndResumes)
{
    PatternPlate f;
    const TsDbObjectId boss = f.circle(30, 50, 3, TsFwVolFeatWithTrim::kBlind, TsFwVolumeFeat::kJoin, "15");
    const TsDbObjectId bore = f.circle(30, 50, 2, TsFwVolFeatWithTrim::kThrough);
    ASSERT_FALSE(bore.isNull());
    const double one = M_PI * 9 * 5 - M_PI * 4 * 15;
    ASSERT_EQ(f.makePattern({boss, bore}, new FwTestGridSched(1, 2, 20, 0)), Fw::eOk);
    ASSERT_NEAR(f.volume(), kPlate - kHole + 2 * one, 1e-3);
    // the inner pattern's join group goes first, then it resumes at its cut
    ASSERT_EQ(f.makePattern({f.pattern}, new FwTestGridSched(2, 1, 0, -30)), Fw::eOk);
    EXPECT_NEAR(f.volume(), kPlate - kHole + 4 * one, 1e-3);
}

namespace {
class FwTestOtherSched : public FwTestGridSched {
    FW_DECLARE_MEMBERS(FwTestOtherSched);
    TsRxClass* instSchedClassDesc() const override { return desc(); }
};
} // namespace
FW_DEFINE_CONSTRUCTIBLE(FwTestOtherSched, FwTestGridSched)

TEST(PatternCompute, TheRecordCarriesFeaturesAndScheduleThroughFileAndUndoFilers)
{
    PatternPlate f;
    FwTestOtherSched::rxInit();
    tsrxBuildClassHierarchy();
    ASSERT_EQ(f.makePattern({f.hole}, new FwTestGridSched(2, 3, 20, 25)), Fw::eOk);
    DbRef<TsFwPatternFeat> p(f.pattern, TsDb::kForWrite);
    ASSERT_TRUE(p.isOpen());
    p->setPatternFlagBitOn(0x40);
    for (TsDb::FilerType kind : {TsDb::kFileFiler, TsDb::kUndoFiler}) {
        SCOPED_TRACE(kind);
        TsDbDwgFiler out(kind, f.db);
        ASSERT_EQ(p->dwgOutFields(&out), Tsrn::eOk);
        // an undo record reaches a pattern whose schedule changed kind: the kind comes back
        TsFwPatternFeat copy;
        copy.setSchedule(new FwTestOtherSched);
        out.seek(0);
        ASSERT_EQ(copy.dwgInFields(&out), Tsrn::eOk);
        EXPECT_TRUE(copy.isPatternFlagBitOn(0x40));
        ASSERT_EQ(copy.instancedFeatures().length(), 1);
        EXPECT_EQ(copy.instancedFeatures()[0].id(), f.hole);
        ASSERT_NE(copy.schedule(), nullptr);
        EXPECT_EQ(copy.schedule()->isA(), FwTestGridSched::desc());
        const auto* grid = static_cast<const FwTestGridSched*>(copy.schedule());
        EXPECT_EQ(grid->mColumns, 3);
        EXPECT_EQ(grid->mDy, 25);
    }
    // without a schedule the marker is written, and read back as no schedule
    TsFwPatternFeat bare;
    TsDbDwgFiler out(TsDb::kUndoFiler, f.db);
    ASSERT_EQ(bare.dwgOutFields(&out), Tsrn::eOk);
    TsFwPatternFeat back;
    back.setSchedule(new FwTestGridSched);
    out.seek(0);
    ASSERT_EQ(back.dwgInFields(&out), Tsrn::eOk);
    EXPECT_EQ(back.schedule(), nullptr);
    EXPECT_NE(std::string(reinterpret_cast<const char*>(out.buffer().data()), out.buffer().size())
                  .find(TsFwPatternFeat::kNoScheduleName),
              std::string::npos);
}

TEST(PatternCompute, ASavedPatternReopensWithItsScheduleAndVolume)
{
    const std::string path = tempDir() + "/pattern_saved.dwg";
    {
        PatternPlate f;
        ASSERT_EQ(f.makePattern({f.hole}, new FwTestGridSched(3, 5, 20, 20)), Fw::eOk);
        ASSERT_NEAR(f.volume(), 48219.0275, 1e-3);
        ASSERT_EQ(f.db->saveAs(path.c_str()), Tsrn::eOk);
    }
    GraphFixture g(path);
    double volume = -1;
    int patterns = 0;
    int columns = 0;
    TsDbBlockTableRecord* ms = nullptr;
    ASSERT_EQ(tsdbOpenObject(ms, g.db->modelSpaceId(), TsDb::kForRead), Tsrn::eOk);
    for (const TsDbObjectId& id : ms->entityIds()) {
        DbRef<TsFwPart> part(id, TsDb::kForRead);
        if (!part.isOpen())
            continue;
        volume = bodyVolume(part->getBody());
        const TsFwFeatureTsMeDbRefArray& all = part->getAllFeatures();
        for (int i = 0; i < all.length(); ++i)
            if (FwObjectRead<TsFwPatternFeat> pattern(all[i].id()); pattern) {
                ++patterns;
                const auto* grid = FwTestGridSched::cast(pattern->schedule());
                columns = grid != nullptr ? grid->mColumns : -1;
            }
    }
    ms->close();
    EXPECT_EQ(patterns, 1);
    EXPECT_EQ(columns, 5);
    EXPECT_NEAR(volume, 48219.0275, 1e-3);
}
