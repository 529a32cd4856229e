// Shadow drafts through the update: a 60 x 40 x 20 plate joined with a cylinder of radius
// 5 lying along x (axis at y = 20, z = 24, sunk 1 into the plate). By hand, as the
// kernel's plate of height 10 plus 60 x 40 x 10: 52467.1373, drafted at 5 degrees
// 52840.1836, at 10 degrees 52925.4684. The names of the faces the draft makes, the
// records of two faces on one surface, and the hooks and tags every failure leaves.
#include "DraftTestSupport.h"

#include "app/TsFwDocInfo.h"
#include "depid/ATTRIB_SMODTAG.h"
#include "feature/FwObjectRead.h"
#include "feature/toolbody/TsFwSplitFaces.h"
#include "feature/toolbody/TsFwSplitFeatTraits.h"
#include "part/FwPartTags.h"
#include "part/TsFwStaticData.h"

#include <tsdb/entities/TsDbCircle.h>
#include <tsme/TsMeService.h>
#include <tsrn/TsRnInput.h>

#include <gkr/taper.h>

#include <algorithm>

namespace {

constexpr double kDeg = 0.017453292519943295;

struct CylinderPlate : DraftPlate {
    // With dimensionRadius the circle's radius is a parameter of the part (radius).
    explicit CylinderPlate(bool dimensionRadius = false) : DraftPlate(60, 40)
    {
        // A circle on the plane x = 0 (sketch x along y, y along z).
        std::vector<TsDbObjectId> circle{add(new TsDbCircle(TsGePoint3d(0, 20, 24), TsGeVector3d(1, 0, 0), 5))};
        TsGeMatrix3d onPlane;
        onPlane.setCoordSystem(TsGePoint3d(0, 0, 0), TsGeVector3d(0, 1, 0), TsGeVector3d(0, 0, 1),
                               TsGeVector3d(1, 0, 0));
        DbRef<TsFwClosedProfile2d> sketch;
        EXPECT_EQ(makeSketchFromCurves(circle, sketch, nullptr, TsDbObjectId(), onPlane), Fw::eOk) << printed();
        std::string why;
        if (dimensionRadius)
            EXPECT_TRUE(dimensionByAnswers(db, {circle[0].handle().toString(), "", "30,20", "r", "5", ""}, radius, why))
                << why;
        TsFwExtrusionTraits t(DbRef__TsFwPart(part), 0);
        t.setProfile(DbRef<TsFwClosedProfile2d>(sketch.id()));
        t.setTrimType(TsFwVolFeatWithTrim::kBlind);
        t.setOperationType(TsFwVolumeFeat::kJoin);
        t.setDepth("60");
        t.setDraftAngle("0");
        DbRef<TsFwVolFeatWithTrim> feature;
        EXPECT_EQ(TsFwVolFeatWithTrim::make(t, feature), Fw::eOk);
        EXPECT_EQ(update(), Fw::eOk) << printed();
        cylinder = feature.id();
    }
    std::vector<FACE*> facesOfType(int type) const
    {
        std::vector<FACE*> out;
        for (ENTITY* e : body()->entities(GK_FACE))
            if (static_cast<FACE*>(e)->geometry()->equation().type() == type)
                out.push_back(static_cast<FACE*>(e));
        return out;
    }
    // Planar faces leaning by the angle from the pull (+z): the draft faces.
    std::vector<FACE*> leaning(double degrees) const
    {
        std::vector<FACE*> out;
        for (FACE* f : facesOfType(plane_type)) {
            const auto& p = static_cast<const plane&>(f->geometry()->equation());
            if (std::fabs(std::fabs(p.normal % unit_vector(0, 0, 1)) - std::sin(degrees * kDeg)) < 1e-9)
                out.push_back(f);
        }
        return out;
    }
    // A shadow draft of the faces pulled up from the bottom face (or the face given).
    TsDbObjectId shadow(const std::vector<FACE*>& faces, const char* angle = "5", FACE* plane = nullptr)
    {
        TsFwFaceTaperTraits t(DbRef__TsFwPart(part), 0);
        t.setDraftType(TsFwFaceTaperTraits::kShadowDraft);
        EXPECT_EQ(t.setDraftPlane(plane != nullptr ? plane : bottom(), DbRef<TsFwDatumPlane>()), Fw::eOk);
        t.setDrawDirection(0);
        t.setChaseTangency(0);
        t.setAngle(angle, 0);
        for (FACE* f : faces)
            EXPECT_EQ(t.addDraftFace(f, 0), Fw::eOk);
        DbRef<TsFwFaceTaperFeat> made;
        EXPECT_EQ(TsFwFaceTaperFeat::make(t, made), Fw::eOk);
        return made.id();
    }
    TsDbObjectId cylinder;
    DbRef<TsFwParam> radius;
};

std::vector<TsFwFeatureId> surfaceIds(FACE* face)
{
    std::vector<TsFwFeatureId> out;
    for (StagCursor c(face->geometry()); !c.attribIteratorAtEnd(); c.next())
        out.push_back(c.featureId());
    return out;
}

void expectNoHookSet()
{
    DraftPlate::expectNothingLeftSet();
    EXPECT_EQ(gkr_shadow_hooks_set(), 0);
}

} // namespace

TEST(ShadowDraft, LyingCylinderDraftedAndItsFacesNamedFromIt)
{
    CylinderPlate g;
    EXPECT_NEAR(g.volume(), 52467.1373, 5e-3);
    FACE* cyl = g.facesOfType(cone_type).at(0);
    const std::vector<TsFwFeatureId> before = surfaceIds(cyl);
    ASSERT_FALSE(before.empty());
    const TsDbObjectId f = g.shadow({cyl});
    ASSERT_EQ(g.update(), Fw::eOk) << DraftPlate::printed();
    EXPECT_NEAR(g.volume(), 52840.1836, 5e-3);
    EXPECT_TRUE(g.named());
    expectNoHookSet();
    // The lit half keeps its name and is marked modified by the draft.
    FACE* lit = g.facesOfType(cone_type).at(0);
    EXPECT_EQ(surfaceIds(lit), before);
    EXPECT_TRUE(hasSurfModTagOf(lit->geometry(), DbRef__TsFwFeature(f)));
    // Each draft face: the cylinder's surface id with the draft's link added at the end
    // of the parents and its running number 1 or 2 as vertex name.
    const std::vector<FACE*> drafts = g.leaning(5);
    ASSERT_EQ(drafts.size(), 2u);
    std::vector<long> numbers;
    for (FACE* d : drafts) {
        const std::vector<TsFwFeatureId> ids = surfaceIds(d);
        ASSERT_EQ(ids.size(), 1u);
        const TsFwFeatureId& id = ids[0];
        EXPECT_EQ(id.leafFeature().id(), before[0].leafFeature().id());
        EXPECT_EQ(id.surfaceId(), before[0].surfaceId());
        EXPECT_EQ(id.parentFeatures().nbrParents(), before[0].parentFeatures().nbrParents() + 1);
        ASSERT_NE(id.parentFeatures().end(), nullptr);
        EXPECT_EQ(id.parentFeatures().end()->feature().id(), f);
        ASSERT_EQ(id.vertexNames().length(), 1);
        numbers.push_back(id.vertexNames()[0]);
    }
    std::sort(numbers.begin(), numbers.end());
    EXPECT_EQ(numbers, (std::vector<long>{1, 2}));
}

TEST(ShadowDraft, TheAngleChangesAndTheFacesKeepTheirNames)
{
    CylinderPlate g;
    const TsDbObjectId f = g.shadow({g.facesOfType(cone_type).at(0)});
    ASSERT_EQ(g.update(), Fw::eOk) << DraftPlate::printed();
    std::vector<std::vector<TsFwFeatureId>> names;
    for (FACE* d : g.leaning(5))
        names.push_back(surfaceIds(d));
    DbRef<TsFwParam> angle;
    {
        FwObjectRead<TsFwFaceTaperFeat> feature(f);
        angle = feature->getAngle();
    }
    {
        DbRef<TsFwParam> w(angle.id(), TsDb::kForWrite);
        ASSERT_EQ(w->setNewValue("10", 1), Fw::eOk);
    }
    ASSERT_EQ(g.update(), Fw::eOk) << DraftPlate::printed();
    EXPECT_NEAR(g.volume(), 52925.4684, 5e-3);
    EXPECT_TRUE(g.named());
    std::vector<std::vector<TsFwFeatureId>> again;
    for (FACE* d : g.leaning(10))
        again.push_back(surfaceIds(d));
    ASSERT_EQ(again.size(), 2u);
    EXPECT_TRUE(std::is_permutation(again.begin(), again.end(), names.begin()));
    expectNoHookSet();
}

// The cylinder's radius made 6 after the draft: the parting lines move out and down with
// the axis staying at z = 24, 48000 + 60 (18 pi + 4 (12 + 12 + 8 tan 5) / 2) = 54356.9092;
// the draft faces keep their names, the lit face its own.
TEST(ShadowDraft, TheRadiusChangesAndTheFacesKeepTheirNames)
{
    CylinderPlate g(true);
    ASSERT_FALSE(g.radius.isNull());
    FACE* cyl = g.facesOfType(cone_type).at(0);
    const std::vector<TsFwFeatureId> source = surfaceIds(cyl);
    g.shadow({cyl});
    ASSERT_EQ(g.update(), Fw::eOk) << DraftPlate::printed();
    EXPECT_NEAR(g.volume(), 52840.1836, 5e-3);
    std::vector<std::vector<TsFwFeatureId>> names;
    for (FACE* d : g.leaning(5))
        names.push_back(surfaceIds(d));
    ASSERT_EQ(names.size(), 2u);
    {
        DbRef<TsFwParam> w(g.radius.id(), TsDb::kForWrite);
        ASSERT_EQ(w->setNewValue("6", 1), Fw::eOk);
    }
    ASSERT_EQ(g.update(), Fw::eOk) << DraftPlate::printed();
    EXPECT_NEAR(g.volume(), 48000 + 60 * (18 * M_PI + 2 * (24 + 8 * std::tan(5 * kDeg))), 5e-3);
    EXPECT_TRUE(g.named());
    std::vector<std::vector<TsFwFeatureId>> again;
    for (FACE* d : g.leaning(5))
        again.push_back(surfaceIds(d));
    ASSERT_EQ(again.size(), 2u);
    EXPECT_TRUE(std::is_permutation(again.begin(), again.end(), names.begin()));
    const std::vector<FACE*> lit = g.facesOfType(cone_type);
    ASSERT_EQ(lit.size(), 1u);
    EXPECT_EQ(surfaceIds(lit[0]), source);
    expectNoHookSet();
}

// The cylinder's face split in two at x = 30 by the split faces: both halves lie on one
// surface and are drafted; the second record takes the first one's id, so the four draft
// faces are numbered 1 to 4 from the first half's name and the surface gets its tags once.
TEST(ShadowDraft, TwoFacesOnOneSurfaceAreNamedFromTheFirst)
{
    CylinderPlate g;
    static const bool registered =
        (TsFwSplitFeatTraits::desc(), TsFwSplitFaces::desc(), tsrxBuildClassHierarchy(), true);
    (void)registered;
    TsFwSplitFeatTraits split(DbRef__TsFwPart(g.part), 0);
    split.setSplitBody(0);
    split.setSplitAllFaces();
    split.setSplitingPlane(g.workPlane(position(30, 0, 0), unit_vector(1, 0, 0)));
    DbRef<TsFwSplitFaces> made;
    ASSERT_EQ(TsFwSplitFaces::make(made, split), Fw::eOk);
    ASSERT_EQ(g.update(), Fw::eOk) << DraftPlate::printed();
    const std::vector<FACE*> halves = g.facesOfType(cone_type);
    ASSERT_EQ(halves.size(), 2u);
    ASSERT_EQ(halves[0]->geometry(), halves[1]->geometry());
    g.shadow(halves, "5", g.faceAt({15, 20, 0}));
    ASSERT_EQ(g.update(), Fw::eOk) << DraftPlate::printed();
    EXPECT_NEAR(g.volume(), 52840.1836, 5e-3);
    EXPECT_TRUE(g.named());
    const std::vector<FACE*> drafts = g.leaning(5);
    ASSERT_EQ(drafts.size(), 4u);
    std::vector<long> numbers;
    TsFwFeatureId first;
    for (FACE* d : drafts) {
        const std::vector<TsFwFeatureId> ids = surfaceIds(d);
        ASSERT_EQ(ids.size(), 1u);
        ASSERT_EQ(ids[0].vertexNames().length(), 1);
        numbers.push_back(ids[0].vertexNames()[0]);
        if (first.isNull())
            first = ids[0];
        EXPECT_EQ(ids[0].surfaceId(), first.surfaceId());
    }
    std::sort(numbers.begin(), numbers.end());
    EXPECT_EQ(numbers, (std::vector<long>{1, 1, 2, 2}));
    // The shared surface has its tags back once.
    const std::vector<FACE*> lit = g.facesOfType(cone_type);
    ASSERT_EQ(lit.size(), 2u);
    EXPECT_EQ(lit[0]->geometry(), lit[1]->geometry());
    EXPECT_EQ(surfaceIds(lit[0]).size(), 1u);
    expectNoHookSet();
}

TEST(ShadowDraft, RefusedFacesLeaveTheBodyAndNoHookBehind)
{
    struct Case {
        const char* what;
        bool planar;
        const char* angle;
        const char* says;
    };
    const Case cases[] = {
        {"planar face", true, "5", "is planar"},
        {"90 degrees", false, "90", "cannot be drafted"},
        {"1e300", false, "1e300", "cannot be drafted"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CylinderPlate g;
        FACE* face = c.planar ? g.bottom() : g.facesOfType(cone_type).at(0);
        ASSERT_NE(face, nullptr);
        const TsDbObjectId f = g.shadow({face}, c.angle);
        DraftPlate::printed();
        EXPECT_NE(g.update(), Fw::eOk);
        EXPECT_NEAR(g.volume(), 52467.1373, 5e-3);
        DraftPlate::printed();
        EXPECT_EQ(g.statusOf(f), Fw::eAcisError);
        EXPECT_NE(DraftPlate::printed().find(c.says), std::string::npos);
        expectNoHookSet();
    }
}

// A user break while the kernel drafts ends the compute with 5014: the body, the source
// face's tags and the hooks as they were, and the next update drafts.
TEST(ShadowDraft, AUserBreakEndsTheComputeAndLeavesTheBody)
{
    CylinderPlate g;
    FACE* cyl = g.facesOfType(cone_type).at(0);
    const std::vector<TsFwFeatureId> before = surfaceIds(cyl);
    const TsDbObjectId f = g.shadow({cyl});
    TsFwDocInfo* doc = TsFwDocInfo::getDocInfo(TsMeService::currentDoc());
    ASSERT_NE(doc, nullptr);
    // The poll asks the host on every 16th call: the next is the 16th.
    doc->staticData().setProgressPollRate(15);
    TsRnInput::instance().setUserBreak(true);
    const Fw::Status st = g.statusOf(f);
    TsRnInput::instance().setUserBreak(false);
    EXPECT_EQ(st, Fw::Status(5014));
    EXPECT_NEAR(g.volume(), 52467.1373, 5e-3);
    EXPECT_EQ(surfaceIds(cyl), before);
    expectNoHookSet();
    ASSERT_EQ(g.update(), Fw::eOk) << DraftPlate::printed();
    EXPECT_NEAR(g.volume(), 52840.1836, 5e-3);
}

// A hundred bosses of radius 4 lying along x on a 60 x 1000 x 20 plate (axes at z = 22,
// y = 5 + 10 k, sunk 2): each 60 (16 pi - (16 acos(1/2) - 2 sqrt 12)) over the plate. All
// hundred faces in one shadow draft; a user break while the kernel works ends the compute
// with 5014 and leaves the body, its faces and tags, and the hooks as they were.
TEST(ShadowDraft, AHundredFacesAreBrokenOffAndLeaveTheBody)
{
    constexpr int n = 100;
    DraftPlate g(60, 10 * n);
    std::vector<TsDbObjectId> circles;
    for (int k = 0; k < n; ++k)
        circles.push_back(g.add(new TsDbCircle(TsGePoint3d(0, 5 + 10 * k, 22), TsGeVector3d(1, 0, 0), 4)));
    TsGeMatrix3d onPlane;
    onPlane.setCoordSystem(TsGePoint3d(0, 0, 0), TsGeVector3d(0, 1, 0), TsGeVector3d(0, 0, 1), TsGeVector3d(1, 0, 0));
    DbRef<TsFwClosedProfile2d> sketch;
    ASSERT_EQ(makeSketchFromCurves(circles, sketch, nullptr, TsDbObjectId(), onPlane), Fw::eOk);
    TsFwExtrusionTraits t(DbRef__TsFwPart(g.part), 0);
    t.setProfile(DbRef<TsFwClosedProfile2d>(sketch.id()));
    t.setTrimType(TsFwVolFeatWithTrim::kBlind);
    t.setOperationType(TsFwVolumeFeat::kJoin);
    t.setDepth("60");
    t.setDraftAngle("0");
    DbRef<TsFwVolFeatWithTrim> bosses;
    ASSERT_EQ(TsFwVolFeatWithTrim::make(t, bosses), Fw::eOk);
    ASSERT_EQ(g.update(), Fw::eOk) << DraftPlate::printed();
    const double each = 60 * (16 * M_PI - (16 * std::acos(0.5) - 2 * std::sqrt(12.0)));
    const double before = 60.0 * 10 * n * 20 + n * each;
    ASSERT_NEAR(g.volume(), before, 1e-6 * before);
    std::vector<FACE*> faces;
    for (ENTITY* e : g.body()->entities(GK_FACE))
        if (static_cast<FACE*>(e)->geometry()->equation().type() == cone_type)
            faces.push_back(static_cast<FACE*>(e));
    ASSERT_EQ(faces.size(), static_cast<size_t>(n));
    const std::vector<TsFwFeatureId> firstIds = surfaceIds(faces.front()), lastIds = surfaceIds(faces.back());
    const std::vector<ENTITY*> facesBefore = g.body()->entities(GK_FACE);
    ENTITY_LIST list;
    for (FACE* face : faces)
        list.add(face);
    const TsDbObjectId f = g.draft(list, "5", TsFwFaceTaperTraits::kShadowDraft);
    TsFwDocInfo* doc = TsFwDocInfo::getDocInfo(TsMeService::currentDoc());
    ASSERT_NE(doc, nullptr);
    doc->staticData().setProgressPollRate(15);
    TsRnInput::instance().setUserBreak(true);
    const Fw::Status st = g.statusOf(f);
    TsRnInput::instance().setUserBreak(false);
    EXPECT_EQ(st, Fw::Status(5014));
    EXPECT_NEAR(g.volume(), before, 1e-6 * before);
    EXPECT_EQ(g.body()->entities(GK_FACE), facesBefore);
    EXPECT_EQ(surfaceIds(faces.front()), firstIds);
    EXPECT_EQ(surfaceIds(faces.back()), lastIds);
    expectNoHookSet();
}

namespace {

// A shadow draft whose compute fails after its hooks are installed and before the kernel
// is asked (as a failure of the mergeable-edge step would).
class FailingShadow : public TsFwShadowTaper {
public:
    explicit FailingShadow(const DbRef<TsFwFaceTaperFeat>& feature) : TsFwShadowTaper(feature) {}
    Fw::Status tweakTheBody(BODY*, const ENTITY_LIST&, const TsFwComputeContext&) override
    {
        hooksDuringCompute = gkr_shadow_hooks_set();
        return Fw::eGenericError;
    }
    int hooksDuringCompute = 0;
};

} // namespace

TEST(ShadowDraft, AComputeFailingBeforeTheKernelLeavesNoHook)
{
    CylinderPlate g;
    const TsDbObjectId f = g.shadow({g.facesOfType(cone_type).at(0)});
    ASSERT_EQ(g.update(), Fw::eOk);
    FailingShadow failing{DbRef<TsFwFaceTaperFeat>(f)};
    api_bb_begin();
    EXPECT_NE(failing.compute(TsFwComputeAsNormalContext::defaultContext()), Fw::eOk);
    outcome undo(GKR_NOT_SUPPORTED);
    api_bb_end(undo);
    EXPECT_EQ(failing.hooksDuringCompute, 5);
    expectNoHookSet();
}

// The source face's tags are taken off its surface while the kernel works: a kernel
// failure after that (here the class-two hook, which finds no draft being computed)
// rolls back and the surface has them again.
TEST(ShadowDraft, AKernelFailureGivesTheSourceFaceItsTagsBack)
{
    CylinderPlate g;
    FACE* cyl = g.facesOfType(cone_type).at(0);
    const std::vector<TsFwFeatureId> before = surfaceIds(cyl);
    ENTITY_LIST smods;
    const int smodsBefore = collectSmodTagAttribs(cyl->geometry(), smods);
    ASSERT_FALSE(before.empty());
    TsFwShadowTaper::installShadowHooks();
    FACE* faces[] = {cyl};
    const outcome r =
        api_shadow_taper_faces(1, faces, unit_vector(0, 0, 1), 5 * kDeg, position(0, 0, 0), position(0, 0, 0));
    TsFwShadowTaper::resetShadowHooks();
    const bool recorded = !TsFwShadowTaper::mShadowFaceData.empty();
    TsFwShadowTaper::mShadowFaceData.clear();
    EXPECT_EQ(r.error_number(), GKR_CHECK_FAILED);
    EXPECT_TRUE(recorded); // the source-face hook ran and took the tags off
    EXPECT_EQ(surfaceIds(cyl), before);
    ENTITY_LIST after;
    EXPECT_EQ(collectSmodTagAttribs(cyl->geometry(), after), smodsBefore);
    EXPECT_NEAR(g.volume(), 52467.1373, 5e-3);
}

// The id of a new face: the record's id with the draft's link added at the end of its
// parents, or for an array member before the last link (in place of a null last link).
TEST(ShadowDraft, NewFaceIdsPutTheDraftsLinkByArrayMembership)
{
    CylinderPlate g;
    const TsDbObjectId f = g.shadow({g.facesOfType(cone_type).at(0)});
    const DbRef__TsFwFeature draft(f), plate(g.plate), cyl(g.cylinder);
    struct Case {
        bool inArray;
        bool nullLast;
        std::vector<TsDbObjectId> want;
    };
    const Case cases[] = {
        {false, false, {g.plate, g.cylinder, f}},
        {true, false, {g.plate, f, g.cylinder}},
        {true, true, {g.plate, f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.inArray << c.nullLast);
        {
            DbRef<TsFwFaceTaperFeat> w(f, TsDb::kForWrite);
            ASSERT_TRUE(w.isOpen());
            if (c.inArray)
                w->setIsInArray();
            else
                w->clearIsInArray();
        }
        TsFwParentFeatureIdList parents;
        parents.push(TsFwParentFeatureId(plate));
        parents.push(TsFwParentFeatureId(c.nullLast ? DbRef__TsFwFeature() : cyl));
        const TsFwFeatureId from(parents, cyl, 7);
        FwObjectRead<TsFwFaceTaperFeat> feature(f);
        const auto* taper = TsFwShadowTaper::cast(feature->taper());
        ASSERT_NE(taper, nullptr);
        const TsFwFeatureId id = taper->newFaceId(from, 3);
        std::vector<TsDbObjectId> got;
        for (TsFwParentFeatureId* l = id.parentFeatures().start(); l != nullptr; l = l->next())
            got.push_back(l->feature().id());
        EXPECT_EQ(got, c.want);
        EXPECT_EQ(id.leafFeature().id(), g.cylinder);
        EXPECT_EQ(id.surfaceId(), 7);
        ASSERT_EQ(id.vertexNames().length(), 1);
        EXPECT_EQ(id.vertexNames()[0], 3);
    }
}
