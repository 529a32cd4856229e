// Face drafts on the plate of the hole tests (z from 0 to 20): volumes worked out by
// hand, the naming of the drafted body, the record through the filers, the drafts that
// fail and what they leave behind, and the validity answers of the draft input.
#include "DraftTestSupport.h"

#include "app/TrxApi.h"
#include "app/TsFwVersion.h"
#include "feature/FwObjectRead.h"
#include "feature/toolbody/TsFwSplitFaces.h"
#include "feature/toolbody/TsFwSplitFeatTraits.h"

#include <tsdb/TsDbDwgFiler.h>

#include <memory>

TEST(FaceDraft, FourSidesDraftedAboutTheBottomFaceThroughTheUpdate)
{
    for (auto [a, b, want] : {std::tuple{40.0, 30.0, 21631.9629}, std::tuple{100.0, 50.0, 94832.3257}}) {
        SCOPED_TRACE(a);
        DraftPlate g(a, b);
        EXPECT_NEAR(fourSides(a, b, 20, kT5), want, 1e-4);
        const TsDbObjectId f = g.draft(g.sides());
        ASSERT_EQ(g.update(), Fw::eOk) << DraftPlate::printed();
        EXPECT_NEAR(g.volume(), want, 1e-3);
        EXPECT_TRUE(g.named());
        DraftPlate::expectNothingLeftSet();
        // The drafted faces keep the names they had: the box's own ids still find them.
        FwObjectRead<TsFwFaceTaperFeat> feature(f);
        ASSERT_TRUE(feature);
        ASSERT_NE(feature->taper(), nullptr);
        ASSERT_EQ(feature->taper()->draftFaces().size(), 4u);
        for (const TsFwTaperEntity& e : feature->taper()->draftFaces()) {
            auto* face = static_cast<FACE*>(e.getTarget());
            ASSERT_NE(face, nullptr);
            // The drafted face keeps the extrusion's name; the draft numbered none.
            bool byPlate = false;
            for (StagCursor c(face->geometry()); !c.attribIteratorAtEnd(); c.next())
                byPlate = byPlate || c.leafFeature().id() == g.plate;
            EXPECT_TRUE(byPlate);
            std::uint16_t name = 0;
            EXPECT_FALSE(e.getName(name));
        }
    }
}

TEST(FaceDraft, OneSideFollowsItsAngleParameterAndUpdatesAgain)
{
    DraftPlate g;
    ENTITY_LIST one;
    one.add(g.right());
    const TsDbObjectId f = g.draft(one);
    ASSERT_EQ(g.update(), Fw::eOk);
    EXPECT_NEAR(g.volume(), 23475.0680, 1e-3); // 24000 - h^2 t 30 / 2
    DbRef<TsFwParam> angle;
    {
        FwObjectRead<TsFwFaceTaperFeat> feature(f);
        angle = feature->getAngle();
    }
    {
        DbRef<TsFwParam> w(angle.id(), TsDb::kForWrite);
        ASSERT_TRUE(w.isOpen());
        EXPECT_EQ(w->valueString(), "5");
        ASSERT_EQ(w->setNewValue("10", 1), Fw::eOk);
    }
    ASSERT_EQ(g.update(), Fw::eOk);
    EXPECT_NEAR(g.volume(), 24000 - 400 * std::tan(10 * 3.14159265358979323846 / 180) * 30 / 2, 1e-3);
    EXPECT_TRUE(g.named());
}

TEST(FaceDraft, FailedDraftsLeaveTheBodyAndNoHookBehind)
{
    struct Case {
        const char* what;
        const char* angle;
        int type;
        bool top;
        Fw::Status status;
        const char* says;
    };
    const Case cases[] = {
        {"90 degrees", "90", TsFwFaceTaperTraits::kPlaneDraft, false, Fw::eAcisError, "cannot be drafted"},
        {"-90 degrees", "-90", TsFwFaceTaperTraits::kPlaneDraft, false, Fw::eAcisError, "cannot be drafted"},
        {"1e300", "1e300", TsFwFaceTaperTraits::kPlaneDraft, false, Fw::eAcisError, "cannot be drafted"},
        {"shadow draft of a plane", "5", TsFwFaceTaperTraits::kShadowDraft, false, Fw::eAcisError, "is planar"},
        {"face parallel to the plane", "5", TsFwFaceTaperTraits::kPlaneDraft, true, Fw::eGenericError,
         "parallel to the draft plane"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DraftPlate g;
        ENTITY_LIST one;
        one.add(c.top ? g.top() : g.right());
        const TsDbObjectId f = g.draft(one, c.angle, c.type);
        DraftPlate::printed();
        EXPECT_NE(g.update(), Fw::eOk);
        EXPECT_NEAR(g.volume(), 24000, 1e-6);
        DraftPlate::printed();
        EXPECT_EQ(g.statusOf(f), c.status);
        EXPECT_NE(DraftPlate::printed().find(c.says), std::string::npos);
        EXPECT_NEAR(g.volume(), 24000, 1e-6);
        DraftPlate::expectNothingLeftSet();
    }
}

// The plate's faces split at x = 10: the front face's halves lie on one surface. The
// half from x 10 to 40 drafted alone leaves a vent face at x = 10, the triangle between
// the split edge and its tilted image, named from the split edge's record as the first
// segment of that edge: (1 << 16 | g, 2 << 16 | g). A wedge 30 long of section h^2 t / 2
// leaves the body. The plate made 30 high keeps the names.
TEST(FaceDraft, AHalfOfASplitFaceIsDraftedWithANamedVentFace)
{
    DraftPlate g;
    static const bool registered =
        (TsFwSplitFeatTraits::desc(), TsFwSplitFaces::desc(), tsrxBuildClassHierarchy(), true);
    (void)registered;
    TsFwSplitFeatTraits split(DbRef__TsFwPart(g.part), 0);
    split.setSplitBody(0);
    split.setSplitAllFaces();
    split.setSplitingPlane(g.workPlane(position(10, 0, 0), unit_vector(1, 0, 0)));
    DbRef<TsFwSplitFaces> made;
    ASSERT_EQ(TsFwSplitFaces::make(made, split), Fw::eOk);
    ASSERT_EQ(g.update(), Fw::eOk) << DraftPlate::printed();
    FACE* half = g.faceAt({25, 0, 10});
    ASSERT_NE(half, nullptr);
    ASSERT_EQ(half->geometry(), g.faceAt({5, 0, 10})->geometry());
    TsFwFaceTaperTraits t(DbRef__TsFwPart(g.part), 0);
    t.setDraftType(TsFwFaceTaperTraits::kPlaneDraft);
    ASSERT_EQ(t.setDraftPlane(g.faceAt({25, 15, 0}), DbRef<TsFwDatumPlane>()), Fw::eOk);
    t.setDrawDirection(0);
    t.setChaseTangency(0);
    t.setAngle("5", 0);
    ENTITY_LIST one;
    one.add(half);
    ASSERT_EQ(t.addDraftFaces(one, 0), Fw::eOk);
    TsDbObjectId f;
    {
        DbRef<TsFwFaceTaperFeat> draft;
        ASSERT_EQ(TsFwFaceTaperFeat::make(t, draft), Fw::eOk);
        f = draft.id();
    }
    // The vent face: the one face of the body on x = 10; its SURFACE_ID's vertex names.
    const auto ventNames = [&](double h) {
        std::vector<std::pair<int, int>> out;
        for (ENTITY* e : g.body()->entities(GK_FACE)) {
            auto* face = static_cast<FACE*>(e);
            const box b = face->bound();
            if (std::fabs(b.low().x() - 10) > 1e-6 || std::fabs(b.high().x() - 10) > 1e-6)
                continue;
            EXPECT_NEAR(b.high().y(), h * kT5, 1e-6);
            EXPECT_NEAR(b.high().z(), h, 1e-6);
            for (StagCursor c(face->geometry()); !c.attribIteratorAtEnd(); c.next()) {
                const TsFwFeatureId id = c.featureId();
                const auto& v = id.vertexNames();
                EXPECT_EQ(c.leafFeature().id(), f);
                out.emplace_back(v.length() > 0 ? v[0] : -1, v.length() > 1 ? v[1] : -1);
            }
        }
        return out;
    };
    const auto edgeName = [&] {
        FwObjectRead<TsFwFaceTaperFeat> feature(f);
        std::uint16_t name = 0;
        EXPECT_EQ(feature->taper()->mergeableEdges().size(), 1u);
        if (!feature->taper()->mergeableEdges().empty()) {
            EXPECT_TRUE(feature->taper()->mergeableEdges()[0].edge.getName(name));
        }
        return static_cast<int>(name);
    };
    DraftPlate::printed();
    ASSERT_EQ(g.update(), Fw::eOk) << DraftPlate::printed();
    EXPECT_NEAR(g.volume(), 24000 - 30 * 400 * kT5 / 2, 1e-3);  // 23475.0680
    EXPECT_TRUE(g.named());
    DraftPlate::expectNothingLeftSet();
    const int name = edgeName();
    const std::vector<std::pair<int, int>> first = ventNames(20);
    ASSERT_EQ(first, (std::vector<std::pair<int, int>>{{(1 << 16) | name, (2 << 16) | name}}));

    DbRef<TsFwParam> depth;
    {
        FwObjectRead<TsFwVolFeatWithTrim> plate(g.plate);
        ASSERT_EQ(plate->getDepth(depth), Fw::eOk);
    }
    {
        DbRef<TsFwParam> w(depth.id(), TsDb::kForWrite);
        ASSERT_EQ(w->setNewValue("30", 1), Fw::eOk);
    }
    ASSERT_EQ(g.update(), Fw::eOk) << DraftPlate::printed();
    EXPECT_NEAR(g.volume(), 36000 - 30 * 900 * kT5 / 2, 1e-3);  // 34818.9030
    EXPECT_TRUE(g.named());
    EXPECT_EQ(edgeName(), name);
    EXPECT_EQ(ventNames(30), first);
    DraftPlate::expectNothingLeftSet();
}

TEST(FaceDraft, TheRecordComesBackThroughTheFileAndUndoFilers)
{
    DraftPlate g;
    const TsDbObjectId f = g.draft(g.sides());
    ASSERT_EQ(g.update(), Fw::eOk);
    FwObjectRead<TsFwFaceTaperFeat> feature(f);
    const TsFwSpecificTaper* taper = feature->taper();
    for (TsDb::FilerType kind : {TsDb::kFileFiler, TsDb::kUndoFiler}) {
        SCOPED_TRACE(kind);
        TsDbDwgFiler out(kind, g.db);
        ASSERT_EQ(feature->dwgOutFields(&out), Tsrn::eOk);
        TsFwFaceTaperFeat back;
        out.seek(0);
        ASSERT_EQ(back.dwgInFields(&out), Tsrn::eOk);
        EXPECT_TRUE(out.atEnd());
        ASSERT_NE(back.taper(), nullptr);
        EXPECT_EQ(back.taper()->isA(), TsFwPlaneTaper::desc());
        EXPECT_EQ(back.taper()->flags(), taper->flags());
        EXPECT_EQ(back.taper()->flags(), TsFwSpecificTaper::kDPIsFace);
        EXPECT_EQ(back.taper()->getAngleParam().id(), taper->getAngleParam().id());
        ASSERT_EQ(back.taper()->draftFaces().size(), 4u);
        for (size_t i = 0; i < 4; ++i) {
            std::uint16_t n = 0, m = 0;
            EXPECT_EQ(back.taper()->draftFaces()[i].id().id(), taper->draftFaces()[i].id().id());
            back.taper()->draftFaces()[i].getName(n);
            taper->draftFaces()[i].getName(m);
            EXPECT_EQ(n, m);
        }
        EXPECT_EQ(back.taper()->taperFeature().id(), f);
    }
    // The feature depends on its angle, its draft plane and its faces.
    TsMeDGrNodeTsMeDbRefArray inputs;
    feature->getPredecessors(nullptr, inputs);
    EXPECT_TRUE(inputs.contains(taper->getAngleParam().id()));
    for (const TsFwTaperEntity& e : taper->draftFaces())
        EXPECT_TRUE(inputs.contains(e.id().id()));
}

TEST(FaceDraft, ARecordNamingAClassThatIsNoDraftOperationIsRefusedAndTheRestReads)
{
    DraftPlate g;
    for (const char* name : {"TsFwFillet", "NoSuchClass"}) {
        SCOPED_TRACE(name);
        TsDbDwgFiler out(TsDb::kFileFiler, g.db);
        TsFwFaceTaperFeat blank;
        ASSERT_EQ(blank.TsFwLocalModFeat::dwgOutFields(&out), Tsrn::eOk);
        out.writeString(name);
        out.writeUInt8(0x04);
        out.seek(0);
        auto* back = new TsFwFaceTaperFeat;
        TsDbObjectId id;
        ASSERT_EQ(g.db->addTsDbObject(id, back), Tsrn::eOk);
        DraftPlate::printed();
        EXPECT_EQ(back->dwgInFields(&out), Tsrn::eOk);
        EXPECT_EQ(back->taper(), nullptr);
        EXPECT_NE(DraftPlate::printed().find("no draft operation"), std::string::npos);
        EXPECT_NE(back->compute(TsFwComputeAsNormalContext::defaultContext()), Fw::eOk);
        back->erase();
        back->close();
    }
}

TEST(FaceDraft, OlderLayoutsAreReadThroughTheirVersionGates)
{
    DraftPlate g;
    const TsDbObjectId f = g.draft(g.sides());
    FwObjectRead<TsFwFaceTaperFeat> feature(f);
    const TsFwSpecificTaper* taper = feature->taper();
    // Before 3.0.0.11: plain id arrays, dropped numbers, no counters, the shadow flag.
    TsDbDwgFiler out(TsDb::kFileFiler, g.db);
    out.writeUInt8(TsFwSpecificTaper::kDPIsFace);
    DbRef<TsFwParam>(taper->getAngleParam().id()).dwgOutFields(&out);
    out.writeInt32(2);
    taper->draftFaces()[0].id().dwgOutFields(&out);
    taper->draftFaces()[1].id().dwgOutFields(&out);
    DbRef<TsFwDepId>().dwgOutFields(&out);
    DbRef<TsFwFaceTaperFeat>(f).dwgOutFields(&out);
    out.writeInt32(0);
    out.writeInt32(2);
    out.writeInt32(7);
    out.writeInt32(8);
    out.writeUInt32(9);
    out.writeUInt8(1);
    out.seek(0);
    TsFwPlaneTaper old;
    ASSERT_EQ(old.dwgInFields(&out, TsFwVersion(3, 0, 0, 10)), Tsrn::eOk);
    EXPECT_TRUE(out.atEnd());
    ASSERT_EQ(old.draftFaces().size(), 2u);
    std::uint16_t name = 9;
    EXPECT_FALSE(old.draftFaces()[0].getName(name));
    EXPECT_EQ(old.isShadowTaper(), 1);
    EXPECT_EQ(old.getNextFaceName(), 1);
    // Such a plane draft becomes a shadow draft with the same data.
    std::unique_ptr<TsFwShadowTaper> shadow(TsFwShadowTaper::makeFromPlaneTaper(old));
    ASSERT_NE(shadow, nullptr);
    EXPECT_EQ(shadow->taperType(), TsFwFaceTaperTraits::kShadowDraft);
    EXPECT_EQ(shadow->draftFaces().size(), 2u);
    EXPECT_EQ(shadow->getAngleParam().id(), taper->getAngleParam().id());
}

TEST(FaceDraft, ReclaimingByAnIndexThatNamesNoDraftFaceChangesNothing)
{
    DraftPlate g;
    const TsDbObjectId f = g.draft(g.sides());
    DbRef<TsFwFaceTaperFeat> feature(f, TsDb::kForWrite);
    for (int index : {-1, 4, 1000}) {
        EXPECT_EQ(feature->taper()->reclaimDraftFace(index), Fw::eGenericError) << index;
        EXPECT_EQ(feature->taper()->draftFaces().size(), 4u);
    }
    // A face that is not a draft face has index -1.
    DbRef<TsFwFaceId> id;
    int index = 7;
    EXPECT_EQ(feature->taper()->isDraftFace(g.top(), id, index), Fw::eOk);
    EXPECT_EQ(index, -1);
    EXPECT_EQ(feature->taper()->reclaimDraftFace(1), Fw::eOk);
    EXPECT_EQ(feature->taper()->draftFaces().size(), 3u);
}

TEST(FaceDraft, CopiesOwnWhatTheyHold)
{
    DraftPlate g;
    auto source = std::make_unique<TsFwFaceTaperTraits>(g.traits(g.sides()));
    TsFwFaceTaperTraits copy(*source);
    TsFwFeatureTraits* made = nullptr;
    ASSERT_EQ(source->makeCopy(made), Fw::eOk);
    std::unique_ptr<TsFwFeatureTraits> owned(made);
    source.reset();
    ENTITY_LIST faces;
    copy.getDraftFaces(faces);
    EXPECT_EQ(faces.iteration_count(), 4);
    ENTITY_LIST again;
    static_cast<TsFwFaceTaperTraits*>(made)->getDraftFaces(again);
    EXPECT_EQ(again.iteration_count(), 4);

    const TsDbObjectId f = g.draft(g.sides());
    std::unique_ptr<TsFwFaceTaperFeat> featureCopy;
    {
        FwObjectRead<TsFwFaceTaperFeat> feature(f);
        featureCopy = std::make_unique<TsFwFaceTaperFeat>(*feature.get());
        ASSERT_NE(featureCopy->taper(), nullptr);
        EXPECT_NE(featureCopy->taper(), feature->taper());
    }
    EXPECT_EQ(featureCopy->taper()->draftFaces().size(), 4u);
}

TEST(FaceDraft, AngleTextsAreCheckedAsTheyEnter)
{
    DraftPlate g;
    const TsDbObjectId f = g.draft(g.sides());
    DbRef<TsFwFaceTaperFeat> feature(f, TsDb::kForWrite);
    TsFwSpecificTaper* taper = feature->taper();
    EXPECT_EQ(taper->setAngle(""), Fw::eBadInput);
    EXPECT_EQ(taper->setAngle("nonsense+"), Fw::Status(5005));
    std::string text;
    taper->getAngle(text);
    EXPECT_EQ(text, "5");
    EXPECT_EQ(taper->setAngle("5"), Fw::eOk);
    EXPECT_EQ(taper->setAngle("7"), Fw::eOk);
    taper->getAngle(text);
    EXPECT_EQ(text, "7");
}

TEST(FaceDraft, TheInputAnswersItsValidityQuestionsWithTheirCodes)
{
    DraftPlate g;
    const unit_vector up(0, 0, 1);
    int v = 0;
    EXPECT_EQ(TsFwFaceTaperTraits::canFaceBeTapered(g.top(), up, v, TsFwFaceTaperTraits::kPlaneDraft), 0);
    EXPECT_EQ(v, TsFwFaceTaperTraits::kPerpendicularToPull);
    EXPECT_EQ(TsFwFaceTaperTraits::canFaceBeTapered(g.right(), up, v, TsFwFaceTaperTraits::kPlaneDraft), 1);
    BODY* ball = nullptr;
    ASSERT_TRUE(api_make_sphere(5, ball).ok());
    v = 0;
    EXPECT_EQ(TsFwFaceTaperTraits::canFaceBeTapered(static_cast<FACE*>(ball->entities(GK_FACE)[0]), up, v,
                                                    TsFwFaceTaperTraits::kPlaneDraft),
              0);
    EXPECT_EQ(v, TsFwFaceTaperTraits::kSphereOrTorus);
    api_del_entity(ball);
    // A cone whose axis lies across the pull is refused for plane drafts only.
    BODY* cone = nullptr;
    ASSERT_TRUE(api_make_frustum(10, 5, 5, 3, cone).ok());
    FACE* side = nullptr;
    for (ENTITY* e : cone->entities(GK_FACE))
        if (static_cast<FACE*>(e)->geometry()->equation().type() == cone_type)
            side = static_cast<FACE*>(e);
    ASSERT_NE(side, nullptr);
    const unit_vector across(1, 0, 0);
    v = 0;
    EXPECT_EQ(TsFwFaceTaperTraits::canFaceBeTapered(side, across, v, TsFwFaceTaperTraits::kPlaneDraft), 0);
    EXPECT_EQ(v, TsFwFaceTaperTraits::kPerpendicularToPull);
    EXPECT_EQ(TsFwFaceTaperTraits::canFaceBeTapered(side, across, v, TsFwFaceTaperTraits::kShadowDraft), 1);
    EXPECT_EQ(TsFwFaceTaperTraits::canFaceBeTapered(side, up, v, TsFwFaceTaperTraits::kPlaneDraft), 1);
    api_del_entity(cone);

    TsFwFaceTaperTraits t = g.traits(g.sides());
    ENTITY_LIST more;
    v = 0;
    EXPECT_EQ(t.isValidAsDraftFace(g.right(), v, more), 0);
    EXPECT_EQ(v, TsFwFaceTaperTraits::kAlreadyDraftFace);
    EXPECT_EQ(t.isValidAsDraftFace(g.bottom(), v, more), 0);
    EXPECT_EQ(v, TsFwFaceTaperTraits::kIsDraftPlane);
    EXPECT_EQ(t.isValidAsDraftPlane(g.bottom(), DbRef<TsFwDatumPlane>(), v), 0);
    EXPECT_EQ(v, TsFwFaceTaperTraits::kIsDraftPlane);
    EXPECT_EQ(t.isValidAsDraftPlane(g.right(), DbRef<TsFwDatumPlane>(), v), 0);
    EXPECT_EQ(v, TsFwFaceTaperTraits::kAlreadyDraftFace);
    EXPECT_EQ(t.isValidAsDraftPlane(g.top(), DbRef<TsFwDatumPlane>(), v), 1);
    // A new draft lets its last face go; the draft of a feature does not.
    EXPECT_EQ(t.isValidForReclaim(g.top(), v), 0);
    EXPECT_EQ(v, TsFwFaceTaperTraits::kNotADraftFace);
    TsFwFaceTaperTraits single = g.traits(ENTITY_LIST());
    EXPECT_EQ(single.addDraftFace(g.right(), 1), Fw::eOk);
    EXPECT_EQ(single.isValidForReclaim(g.right(), v), 1);
    single.setFeature(DbRef__TsFwFeature(g.plate));
    EXPECT_EQ(single.isValidForReclaim(g.right(), v), 0);
    EXPECT_EQ(v, TsFwFaceTaperTraits::kLastDraftFace);
    // Taking out an existing face keeps it as taken out; an added one goes.
    single.setFeature(DbRef__TsFwFeature());
    ASSERT_EQ(single.addDraftFace(g.top(), 0), Fw::eOk);
    single.reclaimDraftFace(g.right());
    single.reclaimDraftFace(g.top());
    ENTITY_LIST now, out;
    single.getDraftFaces(now);
    single.getReclaimedDraftFaces(out);
    EXPECT_EQ(now.iteration_count(), 0);
    EXPECT_EQ(out.iteration_count(), 1);
    EXPECT_EQ(out[0], g.right());
    EXPECT_EQ(single.recordCount(), 1);
    EXPECT_EQ(single.addTaperEdgesForFace(g.top(), ENTITY_LIST()), Fw::eGenericError);
}
