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

#include <algorithm>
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

namespace {

// The plate's faces split at x = 10: the front face's halves lie on one surface. The
// half from x 10 to 40 is drafted 5 degrees pulled up: as a plane draft about the bottom
// face or a work plane, or as an edge draft about the half's bottom edge.
struct SplitPlate : DraftPlate {
    SplitPlate()
    {
        static const bool registered =
            (TsFwSplitFeatTraits::desc(), TsFwSplitFaces::desc(), tsrxBuildClassHierarchy(), true);
        (void)registered;
        TsFwSplitFeatTraits split(DbRef__TsFwPart(part), 0);
        split.setSplitBody(0);
        split.setSplitAllFaces();
        split.setSplitingPlane(workPlane(position(10, 0, 0), unit_vector(1, 0, 0)));
        DbRef<TsFwSplitFaces> made;
        EXPECT_EQ(TsFwSplitFaces::make(made, split), Fw::eOk);
        EXPECT_EQ(update(), Fw::eOk) << printed();
    }
    FACE* half() const { return faceAt({25, 0, 10}); }
    enum Kind { kAboutBottom, kAboutEdge, kAboutMiddle };
    TsDbObjectId draftHalf(Kind kind)
    {
        FACE* h = half();
        EXPECT_NE(h, nullptr);
        if (h == nullptr)
            return TsDbObjectId();
        EXPECT_EQ(h->geometry(), faceAt({5, 0, 10})->geometry());
        // The bottom is split too: its right half is the draft plane.
        TsFwFaceTaperTraits t(DbRef__TsFwPart(part), 0);
        t.setDraftType(kind == kAboutEdge ? TsFwFaceTaperTraits::kEdgeDraft : TsFwFaceTaperTraits::kPlaneDraft);
        if (kind == kAboutMiddle) {
            EXPECT_EQ(t.setDraftPlane(nullptr, DbRef<TsFwDatumPlane>(workPlane({0, 0, 10}, {0, 0, 1}))), Fw::eOk);
            t.setDrawDirection(1);
        } else {
            EXPECT_EQ(t.setDraftPlane(faceAt({25, 15, 0}), DbRef<TsFwDatumPlane>()), Fw::eOk);
            t.setDrawDirection(0);
        }
        t.setChaseTangency(0);
        t.setAngle("5", 0);
        EXPECT_EQ(t.addDraftFace(h, 0), Fw::eOk);
        if (kind == kAboutEdge) {
            ENTITY_LIST hinge;
            hinge.add(edgeAt({25, 0, 0}));
            EXPECT_EQ(t.addTaperEdgesForFace(h, hinge), Fw::eOk);
        }
        DbRef<TsFwFaceTaperFeat> draft;
        EXPECT_EQ(TsFwFaceTaperFeat::make(t, draft), Fw::eOk);
        return draft.id();
    }
    // The vertex names of the SURFACE_IDs of the faces on x = 10 (the vent faces), from
    // the lowest face up; each must be named by the draft.
    std::vector<std::pair<int, int>> ventNames(const TsDbObjectId& draft) const
    {
        std::vector<std::pair<double, std::pair<int, int>>> out;
        for (ENTITY* e : body()->entities(GK_FACE)) {
            auto* face = static_cast<FACE*>(e);
            const box b = face->bound();
            if (std::fabs(b.low().x() - 10) > 1e-6 || std::fabs(b.high().x() - 10) > 1e-6)
                continue;
            for (StagCursor c(face->geometry()); !c.attribIteratorAtEnd(); c.next()) {
                const TsFwFeatureId id = c.featureId();
                const auto& v = id.vertexNames();
                EXPECT_EQ(c.leafFeature().id(), draft);
                out.push_back({b.mid().z(), {v.length() > 0 ? v[0] : -1, v.length() > 1 ? v[1] : -1}});
            }
        }
        std::sort(out.begin(), out.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
        std::vector<std::pair<int, int>> names;
        for (const auto& [z, n] : out)
            names.push_back(n);
        return names;
    }
    // The name of the draft's one mergeable-edge record (the split edge's).
    static int edgeName(const TsDbObjectId& draft)
    {
        FwObjectRead<TsFwFaceTaperFeat> feature(draft);
        std::uint16_t name = 0;
        EXPECT_EQ(feature->taper()->mergeableEdges().size(), 1u);
        if (!feature->taper()->mergeableEdges().empty()) {
            EXPECT_TRUE(feature->taper()->mergeableEdges()[0].edge.getName(name));
        }
        return static_cast<int>(name);
    }
    void setHeight(const char* h)
    {
        DbRef<TsFwParam> depth;
        {
            FwObjectRead<TsFwVolFeatWithTrim> p(plate);
            ASSERT_EQ(p->getDepth(depth), Fw::eOk);
        }
        DbRef<TsFwParam> w(depth.id(), TsDb::kForWrite);
        ASSERT_EQ(w->setNewValue(h, 1), Fw::eOk);
    }
};

std::pair<int, int> segment(int k, int g) { return {(k << 16) | g, ((k + 1) << 16) | g}; }

} // namespace

// Drafted about the bottom (or its bottom edge) the half leaves a vent face at x = 10, the
// triangle between the split edge and its tilted image, named from the split edge's record
// as the first segment of that edge. A wedge 30 long of section h^2 t / 2 leaves the body.
// The plate made 30 high keeps the names.
TEST(FaceDraft, AHalfOfASplitFaceIsDraftedWithANamedVentFace)
{
    for (SplitPlate::Kind kind : {SplitPlate::kAboutBottom, SplitPlate::kAboutEdge}) {
        SCOPED_TRACE(kind);
        SplitPlate g;
        const TsDbObjectId f = g.draftHalf(kind);
        ASSERT_FALSE(f.isNull());
        DraftPlate::printed();
        ASSERT_EQ(g.update(), Fw::eOk) << DraftPlate::printed();
        EXPECT_NEAR(g.volume(), 24000 - 30 * 400 * kT5 / 2, 1e-3);  // 23475.0680
        EXPECT_TRUE(g.named());
        DraftPlate::expectNothingLeftSet();
        const int name = SplitPlate::edgeName(f);
        const std::vector<std::pair<int, int>> first = g.ventNames(f);
        ASSERT_EQ(first, (std::vector<std::pair<int, int>>{segment(1, name)}));

        g.setHeight("30");
        ASSERT_EQ(g.update(), Fw::eOk) << DraftPlate::printed();
        EXPECT_NEAR(g.volume(), 36000 - 30 * 900 * kT5 / 2, 1e-3);  // 34818.9030
        EXPECT_TRUE(g.named());
        EXPECT_EQ(SplitPlate::edgeName(f), name);
        EXPECT_EQ(g.ventNames(f), first);
        DraftPlate::expectNothingLeftSet();
    }
}

// Drafted about the work plane z = 10 the half leans out below it and in above it: the
// split edge comes out as two segments, each with a vent face, named (1, 2) and (2, 3)
// from the edge's one record in their order along it. A wedge of section 10^2 t / 2 is
// added below and one of (h - 10)^2 t / 2 taken away above, each 30 long: 24000 as it was;
// 30 high 36000 - 30 (400 - 100) t / 2 = 35606.3010, the names kept.
TEST(FaceDraft, ATiltAcrossTheSplitEdgeNamesAVentFaceOnEachSegment)
{
    SplitPlate g;
    const TsDbObjectId f = g.draftHalf(SplitPlate::kAboutMiddle);
    ASSERT_FALSE(f.isNull());
    ASSERT_EQ(g.update(), Fw::eOk) << DraftPlate::printed();
    EXPECT_NEAR(g.volume(), 24000, 1e-6);
    EXPECT_TRUE(g.named());
    DraftPlate::expectNothingLeftSet();
    const int name = SplitPlate::edgeName(f);
    const std::vector<std::pair<int, int>> first = g.ventNames(f);
    ASSERT_EQ(first.size(), 2u);
    EXPECT_TRUE(first == (std::vector<std::pair<int, int>>{segment(1, name), segment(2, name)}) ||
                first == (std::vector<std::pair<int, int>>{segment(2, name), segment(1, name)}))
        << testing::PrintToString(first) << " g " << name;

    g.setHeight("30");
    ASSERT_EQ(g.update(), Fw::eOk) << DraftPlate::printed();
    EXPECT_NEAR(g.volume(), 36000 - 30 * 300 * kT5 / 2, 1e-3);
    EXPECT_TRUE(g.named());
    EXPECT_EQ(SplitPlate::edgeName(f), name);
    EXPECT_EQ(g.ventNames(f), first);
    DraftPlate::expectNothingLeftSet();
}

// A draft in an array's sub-model makes no ids and tags no edge: the kernel's vent face is
// taken all the same and named from the draft alone (no edge name: (1 << 16, 2 << 16)).
TEST(FaceDraft, AVentedDraftInAnArrayNamesItsVentFaceFromTheDraft)
{
    SplitPlate g;
    const TsDbObjectId f = g.draftHalf(SplitPlate::kAboutBottom);
    ASSERT_FALSE(f.isNull());
    {
        DbRef<TsFwFaceTaperFeat> w(f, TsDb::kForWrite);
        w->setIsInArray();
    }
    ASSERT_EQ(g.update(), Fw::eOk) << DraftPlate::printed();
    EXPECT_NEAR(g.volume(), 24000 - 30 * 400 * kT5 / 2, 1e-3);
    EXPECT_EQ(g.ventNames(f), (std::vector<std::pair<int, int>>{segment(1, 0)}));
    {
        FwObjectRead<TsFwFaceTaperFeat> feature(f);
        EXPECT_TRUE(feature->taper()->mergeableEdges().empty());
    }
    DraftPlate::expectNothingLeftSet();
}

// An edit moves the draft plane of the four sides from the bottom face to the top face,
// pulled up: the sides lean out below the top, a b h + (a + b) t h^2 + 4/3 t^2 h^3 =
// 26531.3281. The bottom's face id goes; the top's is the feature's input. (The draft is
// not computed yet: the edit sees the plate's own faces, as the edit's roll-back shows
// them.)
TEST(FaceDraft, AnEditMovesTheDraftPlaneToAnotherFace)
{
    DraftPlate g;
    const TsDbObjectId f = g.draft(g.sides());
    const auto planeRef = [&] {
        FwObjectRead<TsFwFaceTaperFeat> feature(f);
        std::vector<TsDbObjectId> refs;
        feature->taper()->scanRefs(refs);
        return refs.at(1 + feature->taper()->draftFaces().size());
    };
    const TsDbObjectId bottomId = planeRef();
    TsFwFaceTaperTraits t(DbRef__TsFwPart(g.part), 1);
    {
        FwObjectRead<TsFwFaceTaperFeat> feature(f);
        ASSERT_EQ(feature->getTraits(t, 0), Fw::eOk);
    }
    FACE* top = g.top();
    ASSERT_NE(top, nullptr);
    ASSERT_EQ(t.setDraftPlane(top, DbRef<TsFwDatumPlane>()), Fw::eOk);
    t.setDrawDirection(1);
    {
        DbRef<TsFwFaceTaperFeat> w(f, TsDb::kForWrite);
        ASSERT_EQ(w->apply(t, 0), Fw::eOk) << DraftPlate::printed();
    }
    ASSERT_EQ(g.update(), Fw::eOk) << DraftPlate::printed();
    EXPECT_NEAR(g.volume(), fourSides(40, 30, 20, -kT5), 1e-3);
    EXPECT_TRUE(g.named());
    const TsDbObjectId topId = planeRef();
    EXPECT_NE(topId, bottomId);
    {
        DbRef<TsFwDepNode> gone(bottomId, TsDb::kForRead);
        EXPECT_FALSE(gone.isOpen());
    }
    {
        FwObjectRead<TsFwFaceTaperFeat> feature(f);
        TsMeDGrNodeTsMeDbRefArray inputs;
        feature->getPredecessors(nullptr, inputs);
        EXPECT_TRUE(inputs.contains(topId));
    }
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
