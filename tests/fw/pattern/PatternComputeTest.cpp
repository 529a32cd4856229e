// The pattern's compute on a real part: a 100 x 60 x 10 plate with a hole of
// radius 5 cut through at (10, 10), patterned by a small grid schedule of the
// test (columns along x, rows along y). Volumes are worked out by hand.
#include "../feature/PartTestSupport.h"

#include "app/TsFwAppl.h"
#include "depid/ATTRIB_STAG.h"
#include "depmgr/TsFwComputeAsNormalContext.h"
#include "depmgr/TsFwDepNodeDbContext.h"
#include "depmgr/TsFwErrorMgr.h"
#include "feature/FwObjectRead.h"
#include "feature/TsFwArrayParentFeatureId.h"
#include "feature/extrude/TsFwBasicExtrusion.h"
#include "feature/extrude/TsFwExtrusionTraits.h"
#include "feature/extrude/TsFwThruExtrusion.h"
#include "feature/pattern/TsFwInstanceSchedule.h"
#include "feature/pattern/TsFwPatternComputeData.h"
#include "feature/pattern/TsFwPatternFeat.h"
#include "feature/pattern/TsFwPatternTraits.h"
#include "feature/pattern/TsFwPolarInstSchedTraits.h"
#include "feature/pattern/TsFwRectangularInstSchedTraits.h"
#include "feature/TsFwSketchFeat.h"
#include "feature/work/TsFwDatumOrientedPlane.h"
#include "params/TsFwParam.h"
#include "feature/volume/TsFwVolFeatWithTrim.h"
#include "part/FwPartTags.h"
#include "part/TsFwPart.h"
#include "part/TsFwPartInstance.h"
#include "profile/TsFwClosedProfile2d.h"
#include "sketch/commands/FwSketchCommand.h"

#include <gkr/api.h>
#include <gkr/geometry.h>
#include <gkr/topology.h>
#include <gtest/gtest.h>
#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/TsRxClass.h>
#include <tsdb/entities/TsDbCircle.h>
#include <tsdb/entities/TsDbLine.h>
#include <tsme/TsMeDGrNode.h>
#include <tsme/TsMeWriteAccess.h>
#include <tsrn/TsRnOutput.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

// A grid of rows x columns numbered 1.. row by row, columns dx apart along x and
// rows dy apart along y; instance `failAt` cannot be placed (its transform fails).
class FwTestGridSched : public TsFwInstanceSchedule {
    FW_DECLARE_MEMBERS(FwTestGridSched);

    FwTestGridSched() = default;
    FwTestGridSched(int rows, int columns, double dx, double dy) : mRows(rows), mColumns(columns), mDx(dx), mDy(dy) {}

    std::uint32_t last() const { return std::uint32_t(mRows * mColumns); }
    int numberOfInstances(bool all) const override
    {
        int n = int(last());
        if (!all)
            for (std::uint32_t id = 1; id <= last(); ++id)
                n -= isInstSuppressed(id) ? 1 : 0;
        return n;
    }
    std::uint32_t firstInstId(bool all) const override { return all ? 1 : firstInRange(1, last(), false); }
    std::uint32_t lastInstId(bool all) const override { return lastInRange(1, last(), all); }
    std::uint32_t nextInstId(std::uint32_t id, bool all) const override
    {
        return id >= last() ? NullInstId : firstInRange(id + 1, last(), all);
    }
    Fw::Status getInstTransform(std::uint32_t id, TsGeMatrix3d& xform) const override
    {
        if (id == mFailAt)
            return Fw::Status(5032);
        const int k = int(id) - 1;
        xform = TsGeMatrix3d::translation(TsGeVector3d(mDx * (k % mColumns), mDy * (k / mColumns), 0));
        return Fw::eOk;
    }
    Tsrn::ErrorStatus setScaleFlag() override { return Tsrn::eOk; }
    TsRxClass* instSchedClassDesc() const override { return desc(); }
    TsFwInstanceScheduleTraits* createDefaultTraits(TsFwPatternTraits*) const override { return nullptr; }
    TsMeDBString userName() const override { return TsMeDBString("Test grid"); }
    const char* uiName() const override { return "Test grid"; }
    unsigned long customFilter() const override { return 0; }
    void list() const override {}
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer, TsDbDatabase* db) const override
    {
        TsFwInstanceSchedule::dwgOutFields(filer, db);
        filer->writeInt32(mRows);
        filer->writeInt32(mColumns);
        filer->writeDouble(mDx);
        filer->writeDouble(mDy);
        return filer->filerStatus();
    }
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer, TsDbDatabase* db) override
    {
        TsFwInstanceSchedule::dwgInFields(filer, db);
        std::int32_t r = 0, c = 0;
        filer->readInt32(&r);
        filer->readInt32(&c);
        filer->readDouble(&mDx);
        filer->readDouble(&mDy);
        mRows = r;
        mColumns = c;
        return filer->filerStatus();
    }
    void suppress(std::uint32_t id) { rSuppressedIds().add(std::int32_t(id)); }

    int mRows = 1, mColumns = 1;
    double mDx = 0, mDy = 0;
    std::uint32_t mFailAt = NullInstId;
};
FW_DEFINE_CONSTRUCTIBLE(FwTestGridSched, TsFwInstanceSchedule)

namespace {
constexpr double kPlate = 100.0 * 60.0 * 10.0;
constexpr double kHole = M_PI * 25.0 * 10.0; // radius 5 through 10

double bodyVolume(BODY* body)
{
    mass_props m;
    return body != nullptr && api_body_mass_pr(body, m).ok() ? m.volume : -1;
}

struct PatternPlate : GraphFixture {
    TsDbObjectId part;
    TsDbObjectId hole;
    TsDbObjectId pattern;

    TsDbObjectId add(TsDbEntity* e)
    {
        TsDbBlockTableRecord* ms = nullptr;
        tsdbOpenObject(ms, db->modelSpaceId(), TsDb::kForWrite);
        TsDbObjectId id;
        ms->appendTsDbEntity(id, e);
        e->close();
        ms->close();
        return id;
    }
    Fw::Status update(int report = 0)
    {
        Fw::Status st = Fw::eGenericError;
        withMgr([&](TsFwDepMgr* m) { st = m->updateModel(1, report, nullptr); });
        return st;
    }
    TsDbObjectId extrude(const std::vector<TsDbObjectId>& curves, int kind, int op, const char* d)
    {
        DbRef<TsFwClosedProfile2d> sketch;
        if (makeSketchFromCurves(curves, sketch) != Fw::eOk)
            return TsDbObjectId();
        TsFwExtrusionTraits traits(DbRef__TsFwPart(part), 0);
        traits.setProfile(DbRef<TsFwClosedProfile2d>(sketch.id()));
        traits.setTrimType(kind);
        traits.setOperationType(op);
        traits.setDepth(d);
        traits.setDraftAngle("0");
        DbRef<TsFwVolFeatWithTrim> feature;
        if (TsFwVolFeatWithTrim::make(traits, feature) != Fw::eOk || update() != Fw::eOk)
            return TsDbObjectId();
        return feature.id();
    }
    TsDbObjectId circle(double x, double y, double r, int kind = TsFwVolFeatWithTrim::kThrough,
                        int op = TsFwVolumeFeat::kCut, const char* depth = "1")
    {
        return extrude({add(new TsDbCircle(TsGePoint3d(x, y, 0), TsGeVector3d(0, 0, 1), r))}, kind, op, depth);
    }
    PatternPlate()
    {
        static const bool registered =
            (TsFwClosedProfile2d::desc(), TsFwBlindExtrusion::desc(), TsFwThruExtrusion::desc(),
             TsFwExtrusionTraits::desc(), FwTestGridSched::rxInit(), tsrxBuildClassHierarchy(), true);
        (void)registered;
        {
            TsFwDepNodeDbContext ctx(db, nullptr, 1);
            part = TsFwPart::make(&ctx, nullptr, db->modelSpaceId()).id();
        }
        update();
        {
            DbRef<TsFwAppl> appl = TsFwAppl::getAppl(db);
            appl.open(TsDb::kForWrite);
            appl->setActivePart(TsFwPartInstance(DbRef__TsFwPart(part)), 0);
        }
        const TsGePoint3d c[] = {{0, 0, 0}, {100, 0, 0}, {100, 60, 0}, {0, 60, 0}};
        std::vector<TsDbObjectId> rect;
        for (int k = 0; k < 4; ++k)
            rect.push_back(add(new TsDbLine(c[k], c[(k + 1) % 4])));
        extrude(rect, TsFwVolFeatWithTrim::kBlind, TsFwVolumeFeat::kBase, "10");
        hole = circle(10, 10, 5);
    }
    // A pattern of the features by the schedule, added after them and depending on them.
    Fw::Status makePattern(const std::vector<TsDbObjectId>& features, FwTestGridSched* schedule, int report = 0)
    {
        auto* p = new TsFwPatternFeat(DbRef__TsFwPart(part), true);
        if (p->addToDatabase(1, nullptr, 1) == nullptr) {
            delete p;
            return Fw::eGenericError;
        }
        TsFwConstructionFeatTsMeDbRefArray list;
        for (const TsDbObjectId& f : features)
            list.append(f);
        p->setSchedule(schedule);
        p->setInstancedFeatures(list);
        pattern = p->objectId();
        p->close();
        // The pattern follows its features in the part's chain already; it depends on them too.
        for (const TsDbObjectId& f : features)
            connect(pattern, f);
        return update(report);
    }
    double volume() const
    {
        DbRef<TsFwPart> p(part, TsDb::kForRead);
        return p.isOpen() ? bodyVolume(p->getBody()) : -1;
    }
    std::string output() const { return TsRnOutput::instance().text(); }
};
} // namespace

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

namespace {
// The sketch plane the feature was sketched on.
TsDbObjectId sketchPlaneOf(const TsDbObjectId& feature)
{
    TsFwFeatureTsMeDbRefArray sketches;
    DbRef<TsFwFeature> f(feature, TsDb::kForRead);
    if (!f.isOpen() || f->getConsumedSketch(sketches) != Fw::eOk || sketches.length() == 0)
        return TsDbObjectId();
    DbRef<TsFwFeature> s(sketches[0].id(), TsDb::kForRead);
    const auto* sketch = s.isOpen() ? TsFwSketchFeat::cast(s.get()) : nullptr;
    return sketch != nullptr ? sketch->sketchPlane() : TsDbObjectId();
}

// The pattern's traits as an edit gets them; runs fn on them and applies them.
Fw::Status editPattern(const TsDbObjectId& pattern, const std::function<void(TsFwPatternTraits&)>& fn)
{
    TsMeWriteAccess access(pattern);
    auto* p = TsFwPatternFeat::cast(access.object());
    if (p == nullptr)
        return Fw::eGenericError;
    TsFwPatternTraits traits(p->part(), 1, true);
    if (Fw::Status st = p->getTraits(traits, 0); st != Fw::eOk)
        return st;
    fn(traits);
    return p->applyTraits(traits, false);
}
} // namespace

TEST(PatternEdit, APatternMadeFromTraitsFollowsItsEditsAndKeepsItsKind)
{
    PatternPlate f;
    TsFwPatternTraits traits(DbRef__TsFwPart(f.part), 0, false);
    ASSERT_EQ(traits.addFeature(DbRef<TsFwConstructionFeat>(f.hole)), Fw::eOk);
    // The same feature twice is refused.
    EXPECT_EQ(traits.addFeature(DbRef<TsFwConstructionFeat>(f.hole)), Fw::eGenericError);
    auto* rect = dynamic_cast<TsFwRectangularInstSchedTraits*>(traits.scheduleTraits());
    ASSERT_NE(rect, nullptr);
    rect->setSketchPlane(DbRef<TsFwDatumOrientedPlane>(sketchPlaneOf(f.hole)));
    rect->setNumRows("3");
    rect->setNumColumns("5");
    rect->setRowSpacing("20");
    rect->setColumnSpacing("20");
    DbRef<TsFwPatternFeat> made;
    ASSERT_EQ(TsFwPatternFeat::make(traits, made), Fw::eOk);
    f.pattern = made.id();
    ASSERT_EQ(f.update(), Fw::eOk);
    // 60000 - 15 x 250 pi
    EXPECT_NEAR(f.volume(), 48219.0275, 1e-3);

    // 4 columns: 60000 - 12 x 250 pi; an edit that changes nothing leaves the traits clean.
    bool dirty = true;
    ASSERT_EQ(editPattern(f.pattern, [&](TsFwPatternTraits& t) { dirty = t.isTraitsDirty(); }), Fw::eOk);
    EXPECT_FALSE(dirty);
    ASSERT_EQ(f.update(), Fw::eOk);
    EXPECT_NEAR(f.volume(), 48219.0275, 1e-3);
    ASSERT_EQ(editPattern(f.pattern,
                          [](TsFwPatternTraits& t) {
                              auto* r = dynamic_cast<TsFwRectangularInstSchedTraits*>(t.scheduleTraits());
                              ASSERT_NE(r, nullptr);
                              EXPECT_EQ(r->numColumns(), "5");
                              r->setNumColumns("4");
                          }),
              Fw::eOk);
    ASSERT_EQ(f.update(), Fw::eOk);
    EXPECT_NEAR(f.volume(), 50575.2220, 1e-3);

    // Instance (2, 3) left out: one hole fewer.
    ASSERT_EQ(editPattern(f.pattern,
                          [](TsFwPatternTraits& t) {
                              EXPECT_EQ(t.scheduleTraits()->suppressInst(TsMeInstanceSchedule::makeInstId(2, 3)),
                                        Fw::eOk);
                          }),
              Fw::eOk);
    ASSERT_EQ(f.update(), Fw::eOk);
    EXPECT_NEAR(f.volume(), 51360.6202, 1e-3);

    // An existing pattern never changes its kind; a count beyond the ids is refused.
    EXPECT_EQ(
        editPattern(f.pattern, [](TsFwPatternTraits& t) { t.setInstanceScheduleType(TsFwPatternTraits::kPolar); }),
        Fw::eGenericError);
    EXPECT_EQ(editPattern(f.pattern,
                          [](TsFwPatternTraits& t) {
                              static_cast<TsFwRectangularInstSchedTraits*>(t.scheduleTraits())->setNumRows("65536");
                          }),
              Fw::eGenericError);
}

TEST(PatternEdit, SetParameterMakesChangesOrKeepsTheSchedulesParameters)
{
    PatternPlate f;
    ASSERT_EQ(f.makePattern({f.hole}, new FwTestGridSched(1, 2, 0, 30)), Fw::eOk);
    TsMeWriteAccess access(f.pattern);
    auto* p = TsFwPatternFeat::cast(access.object());
    ASSERT_NE(p, nullptr);
    DbRef<TsFwParam> param;
    EXPECT_EQ(p->setParameter("", param), Fw::Status(5032));
    ASSERT_EQ(p->setParameter("3", param), Fw::eOk);
    ASSERT_FALSE(param.isNull());
    const TsDbObjectId made = param.id();
    EXPECT_EQ(p->setParameter("3", param), Fw::eOk);
    EXPECT_EQ(param.id(), made);
    EXPECT_EQ(p->setParameter("nosuch + 1", param), Fw::Status(5005));
    ASSERT_EQ(p->setParameter("4", param), Fw::eOk);
    DbRef<TsFwParam> read(made, TsDb::kForRead);
    EXPECT_EQ(read->valueString(), "4");
}

TEST(PatternEdit, APickedAxisFaceIsFoundAgainAfterThePartRecomputes)
{
    PatternPlate f;
    TsFwPatternTraits traits(DbRef__TsFwPart(f.part), 0, false);
    ASSERT_EQ(traits.setInstanceScheduleType(TsFwPatternTraits::kPolar), Fw::eOk);
    auto* polar = dynamic_cast<TsFwPolarInstSchedTraits*>(traits.scheduleTraits());
    ASSERT_NE(polar, nullptr);
    FACE* cylinder = nullptr;
    FACE* planar = nullptr;
    {
        DbRef<TsFwPart> p(f.part, TsDb::kForRead);
        for (ENTITY* e : p->getBody()->entities(GK_FACE)) {
            auto* face = static_cast<FACE*>(e);
            const int type = face->geometry()->equation().type();
            (type == cone_type ? cylinder : planar) = face;
        }
    }
    ASSERT_NE(cylinder, nullptr);
    // A planar face gives no axis and changes nothing.
    const std::uint32_t before = polar->bitFlags();
    EXPECT_EQ(polar->setAxisFace(planar), Fw::eGenericError);
    EXPECT_EQ(polar->bitFlags(), before);
    ASSERT_EQ(polar->setAxisFace(cylinder), Fw::eOk);
    // The body is made again: the picked face is found in the new one by its name.
    {
        TsMeWriteAccess access(f.hole);
        TsFwFeature::cast(access.object())->queueForUpdate();
    }
    ASSERT_EQ(f.update(), Fw::eOk);
    FACE* again = polar->axisFace();
    ASSERT_NE(again, nullptr);
    DbRef<TsFwPart> p(f.part, TsDb::kForRead);
    bool inBody = false;
    for (ENTITY* e : p->getBody()->entities(GK_FACE))
        inBody = inBody || e == again;
    EXPECT_TRUE(inBody);
    TsGePoint3d at;
    TsGeVector3d dir;
    ASSERT_EQ(polar->getAxisDirection(at, dir), Fw::eOk);
    EXPECT_NEAR(at.x, 10, 1e-9);
    EXPECT_NEAR(at.y, 10, 1e-9);
    EXPECT_NEAR(std::fabs(dir.z), 1, 1e-12);
}
