// The pattern's compute on a real part: a 100 x 60 x 10 plate with a hole of
// radius 5 cut through at (10, 10), patterned by a small grid schedule of the
// test (columns along x, rows along y). Volumes are worked out by hand.
#include "../depmgr/DrawingRowDamage.h"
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
#include "feature/TsFwInstanceScheduleTraits.h"
#include "feature/TsFwSketchFeat.h"
#include "feature/pattern/TsFwPatternFeat.h"
#include "feature/pattern/TsFwPatternTraits.h"
#include "feature/pattern/TsFwPolarInstSchedTraits.h"
#include "feature/pattern/TsFwRectangularInstSched.h"
#include "feature/pattern/TsFwRectangularInstSchedTraits.h"
#include "feature/work/TsFwDatumOrientedPlane.h"
#include "params/TsFwParam.h"
#include "params/TsFwParamScope.h"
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
#include <tsdb/TsDbAuditInfo.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/TsRxClass.h>
#include <tsdb/entities/TsDbCircle.h>
#include <tsdb/entities/TsDbLine.h>
#include <tsme/TsMeDGrNode.h>
#include <tsrn/TsRnInput.h>
#include <tsme/TsMeWriteAccess.h>
#include <tsrn/TsRnOutput.h>

#include <cmath>
#include <functional>
#include <set>
#include <string>
#include <vector>

#include "PatternPlate.h"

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
    // it needs the part's faces: no tool body of it; a through cut makes one
    EXPECT_EQ(computeAsToolBody(toNext), Fw::Status(5143));
    EXPECT_EQ(computeAsToolBody(f.hole), Fw::eOk);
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
// The plate with its hole patterned by a rectangular schedule of the part's
// parameters: 1 row of 3 columns 30 apart along x, saved. `suppressed` goes to
// the schedule as it is (a damaged drawing may hold any ids).
struct SavedRectangularPattern {
    std::string path;
    // handles: ids do not outlive their database
    TsDbHandle pattern, columns;

    explicit SavedRectangularPattern(const std::string& name, const std::vector<std::uint32_t>& suppressed = {})
        : path(tempDir() + "/" + name)
    {
        PatternPlate f;
        const TsDbObjectId hole = f.hole;
        DbRef<TsFwPart> p(f.part, TsDb::kForRead);
        const DbRef<TsFwParamScope> scope = p->paramScope();
        p.release();
        auto param = [&](const char* name, const char* text) {
            DbRef<TsFwParam> made;
            EXPECT_EQ(TsFwParam::make(made, name, scope, text), Fw::eOk) << name;
            return made;
        };
        TsDbObjectId plane;
        {
            DbRef<TsFwVolFeatWithTrim> h(hole, TsDb::kForRead);
            FwObjectRead<TsFwSketchFeat> sketch(h->computation()->profile().id());
            plane = sketch->sketchPlane();
        }
        auto* s = new TsFwRectangularInstSched;
        const DbRef<TsFwParam> cols = param("columns", "3");
        columns = cols.id().handle();
        s->setParameters(param("rows", "1"), cols, param("rowSpacing", "30"), param("columnSpacing", "30"));
        s->setSketchPlane(DbRef<TsFwDatumOrientedPlane>(plane));
        s->setColumnAngle(param("columnAngle", "90"));
        TsFwInstanceScheduleTraits t;
        for (std::uint32_t id : suppressed)
            t.suppressInst(id);
        s->takeSuppressedIds(t);
        TsDbObjectId made;
        EXPECT_EQ(makeTestPattern(f, f.part, {hole}, s, made), Fw::eOk) << f.output();
        pattern = made.handle();
        EXPECT_EQ(f.db->saveAs(path.c_str()), Tsrn::eOk);
    }
};

TsDbObjectId idOf(GraphFixture& g, const TsDbHandle& handle)
{
    TsDbObjectId id;
    g.db->getTsDbObjectId(id, false, handle);
    return id;
}

// The part of the drawing and its volume; -1 without one.
double partVolume(GraphFixture& g)
{
    TsDbBlockTableRecord* ms = nullptr;
    if (tsdbOpenObject(ms, g.db->modelSpaceId(), TsDb::kForRead) != Tsrn::eOk)
        return -1;
    double volume = -1;
    for (const TsDbObjectId& id : ms->entityIds())
        if (DbRef<TsFwPart> part(id, TsDb::kForRead); part.isOpen())
            volume = bodyVolume(part->getBody());
    ms->close();
    return volume;
}

// An update with the pattern computed again.
Fw::Status updatePattern(GraphFixture& g, const TsDbObjectId& pattern)
{
    {
        DbRef<TsFwPatternFeat> p(pattern, TsDb::kForWrite);
        if (!p.isOpen())
            return Fw::eGenericError;
        p->setFeatureEdited(true);
    }
    Fw::Status st = Fw::eGenericError;
    g.withMgr([&](TsFwDepMgr* m) { st = m->updateModel(1, 1, nullptr); });
    return st;
}

// The drawing's audit of one object, as AUDIT runs it.
std::vector<std::string> auditObject(const TsDbObjectId& id, bool fix)
{
    TsDbAuditInfo info(fix);
    TsDbObject* obj = nullptr;
    if (tsdbOpenObject(obj, id, TsDb::kForRead) != Tsrn::eOk)
        return {"cannot be opened"};
    obj->preAudit();
    obj->audit(&info);
    obj->close();
    return info.lines();
}

bool loadProblemNames(GraphFixture& g, const std::string& text)
{
    for (const TsDbLoadProblem& p : g.db->loadProblems())
        if (p.message.find(text) != std::string::npos)
            return true;
    return false;
}
} // namespace

TEST(DamagedPattern, AnUnknownScheduleKindKeepsThePatternWhichFailsNamingIt)
{
    SavedRectangularPattern saved("pattern_unknown_kind.dwg");
    damageRow(saved.path, saved.pattern, [](std::string& data) {
        const std::size_t at = data.find("TsFwRectangularInstSched");
        ASSERT_NE(at, std::string::npos);
        data.replace(at, 24, "TsFwRectangularInstSchex");
    });
    GraphFixture g(saved.path);
    ASSERT_NE(g.db, nullptr);
    // the record reads whole: nothing is left out
    EXPECT_TRUE(g.db->loadProblems().empty()) << g.db->loadProblems().front().message;
    {
        FwObjectRead<TsFwPatternFeat> pattern(idOf(g, saved.pattern));
        ASSERT_TRUE(pattern);
        EXPECT_EQ(pattern->schedule(), nullptr);
        EXPECT_EQ(pattern->unknownScheduleName(), "TsFwRectangularInstSchex");
        EXPECT_EQ(pattern->instancedFeatures().length(), 1);
    }
    TsRnOutput::instance().clear();
    updatePattern(g, idOf(g, saved.pattern));
    EXPECT_NE(TsRnOutput::instance().text().find("instance schedule is of an unknown kind (TsFwRectangularInstSchex)"),
              std::string::npos)
        << TsRnOutput::instance().text();
}

TEST(DamagedPattern, SuppressedIdsOutsideTheCountsCountForNothingAndTheAuditDropsThem)
{
    using S = TsMeInstanceSchedule;
    // (1, 2) suppressed; (1, 7) and (2, 1) lie outside 1 x 3
    SavedRectangularPattern saved("pattern_outside_ids.dwg",
                                  {S::makeInstId(1, 2), S::makeInstId(1, 7), S::makeInstId(2, 1)});
    GraphFixture g(saved.path);
    ASSERT_NEAR(partVolume(g), kPlate - 2 * kHole, 1e-4);
    {
        FwObjectRead<TsFwPatternFeat> pattern(idOf(g, saved.pattern));
        ASSERT_TRUE(pattern);
        EXPECT_EQ(pattern->schedule()->numberOfInstances(false), 2);
    }
    // found without fixing; then fixed, one line for each
    EXPECT_TRUE(auditObject(idOf(g, saved.pattern), false).empty());
    const std::vector<std::string> lines = auditObject(idOf(g, saved.pattern), true);
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_NE(lines[0].find("suppresses instance 00010007, which its schedule does not have; it was dropped"),
              std::string::npos)
        << lines[0];
    {
        FwObjectRead<TsFwPatternFeat> pattern(idOf(g, saved.pattern));
        EXPECT_EQ(pattern->schedule()->suppressedIds().values(),
                  std::vector<std::int32_t>({std::int32_t(S::makeInstId(1, 2))}));
    }
    TsRnOutput::instance().clear();
    EXPECT_EQ(updatePattern(g, idOf(g, saved.pattern)), Fw::eOk);
    EXPECT_EQ(TsRnOutput::instance().text().find("Failed"), std::string::npos) << TsRnOutput::instance().text();
    EXPECT_NEAR(partVolume(g), kPlate - 2 * kHole, 1e-4);
}

TEST(DamagedPattern, AScheduleParameterErasedFromTheFileFailsThePatternAndTheRestComputes)
{
    SavedRectangularPattern saved("pattern_erased_param.dwg");
    execSql(saved.path, "DELETE FROM objects WHERE handle=" + std::to_string(saved.columns.value()));
    GraphFixture g(saved.path);
    ASSERT_NE(g.db, nullptr);
    EXPECT_TRUE(loadProblemNames(g, "the reference was cleared"));
    TsRnOutput::instance().clear();
    updatePattern(g, idOf(g, saved.pattern));
    EXPECT_NE(TsRnOutput::instance().text().find(
                  "Rectangular: a count, spacing or angle of its instance schedule is missing, cannot be read or is "
                  "refused.\nFailed to compute Rectangular."),
              std::string::npos)
        << TsRnOutput::instance().text();
    // the plate and its hole are still there
    EXPECT_NEAR(partVolume(g), kPlate - kHole, 1e-4);
}

TEST(DamagedPattern, APatternedEntryThatIsNoFeatureFailsThePatternUntilTheAuditDropsIt)
{
    SavedRectangularPattern saved("pattern_not_a_feature.dwg");
    {
        // the drawing as a damaged file gives it: the list also names a parameter
        GraphFixture g(saved.path);
        DbRef<TsFwPatternFeat> pattern(idOf(g, saved.pattern), TsDb::kForWrite);
        ASSERT_TRUE(pattern.isOpen());
        TsFwConstructionFeatTsMeDbRefArray list = pattern->instancedFeatures();
        list.append(idOf(g, saved.columns));
        pattern->setInstancedFeatures(list);
        pattern.release();
        ASSERT_EQ(g.db->saveAs(saved.path.c_str()), Tsrn::eOk);
    }
    GraphFixture g(saved.path);
    TsRnOutput::instance().clear();
    updatePattern(g, idOf(g, saved.pattern));
    EXPECT_NE(TsRnOutput::instance().text().find("Collection of instanced features cannot be patterned."),
              std::string::npos)
        << TsRnOutput::instance().text();
    const std::vector<std::string> lines = auditObject(idOf(g, saved.pattern), true);
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_NE(lines[0].find("for a patterned feature, but it is a TsFwParam; it left the pattern"), std::string::npos)
        << lines[0];
    TsRnOutput::instance().clear();
    EXPECT_EQ(updatePattern(g, idOf(g, saved.pattern)), Fw::eOk);
    EXPECT_EQ(TsRnOutput::instance().text().find("Failed"), std::string::npos) << TsRnOutput::instance().text();
    EXPECT_NEAR(partVolume(g), kPlate - 3 * kHole, 1e-4);
}
// Edited alone (its spacing, say), the pattern recomputes its features as
// tool bodies while the update holds the part, in the session and reopened.
TEST(PatternCompute, APatternEditedAloneComputesAgainBeforeAndAfterASave)
{
    PatternPlate f;
    ASSERT_EQ(f.makePattern({f.hole}, new FwTestGridSched(1, 3, 30, 0)), Fw::eOk);
    TsRnOutput::instance().clear();
    EXPECT_EQ(updatePattern(f, f.pattern), Fw::eOk);
    EXPECT_EQ(f.output().find("Failed"), std::string::npos) << f.output();
    EXPECT_NEAR(f.volume(), kPlate - 3 * kHole, 1e-4);
    const std::string path = tempDir() + "/pattern_edited.dwg";
    ASSERT_EQ(f.db->saveAs(path.c_str()), Tsrn::eOk);
    GraphFixture g(path);
    TsRnOutput::instance().clear();
    EXPECT_EQ(updatePattern(g, idOf(g, f.pattern.handle())), Fw::eOk);
    EXPECT_EQ(TsRnOutput::instance().text().find("Failed"), std::string::npos) << TsRnOutput::instance().text();
    EXPECT_NEAR(partVolume(g), kPlate - 3 * kHole, 1e-4);
}

// A user break while a large schedule's copies are made and merged cancels the
// update (5014) and leaves no part of the new instances on the part; the
// pattern stays queued, so the next update, with nothing edited in between,
// places them all.
TEST(PatternCompute, AUserBreakDuringTheCombinationCancelsAndLeavesNoPartOfIt)
{
    PatternPlate f;
    ASSERT_EQ(f.makePattern({f.hole}, new FwTestGridSched(1, 3, 30, 0)), Fw::eOk);
    ASSERT_NEAR(f.volume(), kPlate - 3 * kHole, 1e-4);
    {
        // 5 rows of 9 holes 10 apart: 45 copies and 44 merges
        DbRef<TsFwPatternFeat> p(f.pattern, TsDb::kForWrite);
        auto* grid = FwTestGridSched::cast(p->schedule());
        ASSERT_NE(grid, nullptr);
        grid->mRows = 5;
        grid->mColumns = 9;
        grid->mDx = grid->mDy = 10;
        // the break comes while the copies are placed
        grid->mBreakAt = 20;
    }
    TsRnOutput::instance().clear();
    EXPECT_EQ(updatePattern(f, f.pattern), Fw::eCancelled) << f.output();
    TsRnInput::instance().setUserBreak(false);
    {
        DbRef<TsFwPatternFeat> p(f.pattern, TsDb::kForWrite);
        FwTestGridSched::cast(p->schedule())->mBreakAt = TsMeInstanceSchedule::NullInstId;
    }
    // the part holds whole holes, no more than before
    const double holes = (kPlate - f.volume()) / kHole;
    EXPECT_NEAR(holes, std::round(holes), 1e-6);
    EXPECT_LE(holes, 3 + 1e-6);
    TsRnOutput::instance().clear();
    EXPECT_EQ(f.update(1), Fw::eOk) << f.output();
    EXPECT_NEAR(f.volume(), kPlate - 45 * kHole, 1e-3);
}

namespace {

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

// A rectangular pattern of a million instances made through the programming
// interface: the user's break (the kernel polls for it while the instances are
// copied and merged) cancels the update with 5014 long before a million bodies
// exist, and the part keeps its body; without the break nothing else is asked.
TEST(PatternCompute, AMillionInstancePatternIsBrokenOffAndLeavesThePartAsItWas)
{
    PatternPlate f;
    const double before = f.volume();
    TsFwPatternTraits traits(DbRef__TsFwPart(f.part), 0, false);
    ASSERT_EQ(traits.addFeature(DbRef<TsFwConstructionFeat>(f.hole)), Fw::eOk);
    auto* rect = dynamic_cast<TsFwRectangularInstSchedTraits*>(traits.scheduleTraits());
    ASSERT_NE(rect, nullptr);
    rect->setSketchPlane(DbRef<TsFwDatumOrientedPlane>(sketchPlaneOf(f.hole)));
    rect->setNumRows("1000");
    rect->setNumColumns("1000");
    rect->setRowSpacing("20");
    rect->setColumnSpacing("20");
    DbRef<TsFwPatternFeat> made;
    ASSERT_EQ(TsFwPatternFeat::make(traits, made), Fw::eOk);
    TsRnInput::instance().setUserBreak(true);
    const Fw::Status st = f.update();
    TsRnInput::instance().setUserBreak(false);
    EXPECT_EQ(st, Fw::eCancelled) << f.output();
    EXPECT_NEAR(f.volume(), before, 1e-6);
}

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

// Queued alone (its features not), a pattern recomputes them as tool bodies
// from the part rolled back to just before it, while the update holds the part
// open: every seed stays, for a join and a cut together, for an outer and an
// inner pattern of a nested pair, and for a "to next" cut computed once per
// instance.
TEST(PatternCompute, APatternRecomputedAloneKeepsEverySeed)
{
    {
        PatternPlate f;
        const TsDbObjectId boss = f.circle(30, 50, 3, TsFwVolFeatWithTrim::kBlind, TsFwVolumeFeat::kJoin, "15");
        const TsDbObjectId bore = f.circle(30, 50, 2, TsFwVolFeatWithTrim::kThrough);
        ASSERT_FALSE(bore.isNull());
        const double one = M_PI * 9 * 5 - M_PI * 4 * 15;
        ASSERT_EQ(f.makePattern({boss, bore}, new FwTestGridSched(1, 3, 20, 0)), Fw::eOk);
        ASSERT_NEAR(f.volume(), kPlate - kHole + 3 * one, 1e-3);
        EXPECT_EQ(updatePattern(f, f.pattern), Fw::eOk) << f.output();
        EXPECT_NEAR(f.volume(), kPlate - kHole + 3 * one, 1e-3) << "a join and a cut";
        const TsDbObjectId inner = f.pattern;
        ASSERT_EQ(f.makePattern({inner}, new FwTestGridSched(2, 1, 0, -30)), Fw::eOk);
        ASSERT_NEAR(f.volume(), kPlate - kHole + 6 * one, 1e-3);
        EXPECT_EQ(updatePattern(f, f.pattern), Fw::eOk) << f.output();
        EXPECT_NEAR(f.volume(), kPlate - kHole + 6 * one, 1e-3) << "the outer pattern";
        EXPECT_EQ(updatePattern(f, inner), Fw::eOk) << f.output();
        EXPECT_NEAR(f.volume(), kPlate - kHole + 6 * one, 1e-3) << "the inner pattern";
    }
    {
        // a hole of radius 3 from the top to the next face: through the plate
        PatternPlate f;
        const TsDbObjectId next = f.circle(50, 30, 3, TsFwVolFeatWithTrim::kToNext, TsFwVolumeFeat::kCut, "1");
        ASSERT_FALSE(next.isNull());
        ASSERT_EQ(f.makePattern({next}, new FwTestGridSched(1, 3, 20, 0)), Fw::eOk);
        ASSERT_NEAR(f.volume(), kPlate - kHole - 3 * M_PI * 9 * 10, 1e-3);
        EXPECT_EQ(updatePattern(f, f.pattern), Fw::eOk) << f.output();
        EXPECT_NEAR(f.volume(), kPlate - kHole - 3 * M_PI * 9 * 10, 1e-3) << "a cut to the next face";
    }
}
