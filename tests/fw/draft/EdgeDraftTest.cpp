// Edge drafts on the 40 x 30 x 20 plate: faces turned about their own edges, volumes by
// hand; taper edges that are lost or not on their face; the record through the filers
// and the layouts of older drawings; the repair bit; a change of type in an edit.
#include "DraftTestSupport.h"

#include "app/TsFwVersion.h"
#include "depid/TsFwFaceId.h"
#include "feature/FwObjectRead.h"

#include <tsdb/TsDbDwgFiler.h>

#include <memory>

namespace {

// The 40 x 30 x 20 plate with the sides x = 40 and y = 0 turned about their bottom
// edges by 5 degrees: the integral of (a - t z)(b - t z) over the height.
double twoSides()
{
    const double a = 40, b = 30, h = 20;
    return a * b * h - (a + b) * kT5 * h * h / 2 + kT5 * kT5 * h * h * h / 3;
}

const TsFwEdgeTaper* edgeTaperOf(const FwObjectRead<TsFwFaceTaperFeat>& feature)
{
    return feature ? TsFwEdgeTaper::cast(feature->taper()) : nullptr;
}

} // namespace

TEST(EdgeDraft, FacesTurnAboutTheirBottomEdgesAsThePlaneDraftTurnsThem)
{
    struct Case {
        const char* what;
        std::vector<std::pair<position, position>> faces; // face middle, taper-edge middle
        double want;
    };
    const Case cases[] = {
        {"one side", {{{40, 15, 10}, {40, 15, 0}}}, 23475.0680},
        {"two sides", {{{40, 15, 10}, {40, 15, 0}}, {{20, 0, 10}, {20, 0, 0}}}, twoSides()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DraftPlate p;
        std::vector<std::pair<FACE*, std::vector<EDGE*>>> input;
        for (const auto& [face, edge] : c.faces) {
            input.push_back({p.faceAt(face), {p.edgeAt(edge)}});
            ASSERT_NE(input.back().first, nullptr);
            ASSERT_NE(input.back().second[0], nullptr);
        }
        DbRef<TsFwFaceTaperFeat> made;
        ASSERT_EQ(TsFwFaceTaperFeat::make(p.edgeTraits(input), made), Fw::eOk);
        ASSERT_EQ(p.update(), Fw::eOk) << DraftPlate::printed();
        EXPECT_NEAR(p.volume(), c.want, 1e-3);
        EXPECT_TRUE(p.named());
        DraftPlate::expectNothingLeftSet();
        FwObjectRead<TsFwFaceTaperFeat> feature(made.id());
        const TsFwEdgeTaper* taper = edgeTaperOf(feature);
        ASSERT_NE(taper, nullptr);
        EXPECT_EQ(taper->taperType(), TsFwFaceTaperTraits::kEdgeDraft);
        EXPECT_EQ(taper->taperEdgeCount(), static_cast<int>(c.faces.size()));
        // The feature depends on every taper edge's id; a second update keeps the body.
        TsMeDGrNodeTsMeDbRefArray inputs;
        feature->getPredecessors(nullptr, inputs);
        for (const auto& list : taper->taperEdges())
            for (const TsFwTaperEntity& e : list)
                EXPECT_TRUE(inputs.contains(e.id().id()));
    }
}

TEST(EdgeDraft, TaperEdgesNotOnTheirFaceAreDroppedAndAFaceLeftWithoutOneFails)
{
    struct Case {
        const char* what;
        std::vector<position> edges; // taper edges of the right face (x = 40), by middle
        bool computes;
        int left;
    };
    const Case cases[] = {
        // The top face's edge at x = 0 does not bound the right face: dropped, the bottom edge stays.
        {"one of two off the face", {{40, 15, 0}, {0, 15, 20}}, true, 1},
        {"the only one off the face", {{0, 15, 20}}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DraftPlate g;
        std::vector<EDGE*> edges;
        for (const position& m : c.edges)
            edges.push_back(g.edgeAt(m));
        DbRef<TsFwFaceTaperFeat> made;
        ASSERT_EQ(TsFwFaceTaperFeat::make(g.edgeTraits({{g.right(), edges}}), made), Fw::eOk);
        DraftPlate::printed();
        const Fw::Status st = g.update();
        if (c.computes) {
            EXPECT_EQ(st, Fw::eOk) << DraftPlate::printed();
            EXPECT_NEAR(g.volume(), 23475.0680, 1e-3);
        } else {
            EXPECT_NE(st, Fw::eOk);
            EXPECT_EQ(g.statusOf(made.id()), Fw::eGenericError);
            EXPECT_NE(DraftPlate::printed().find("no taper edge left"), std::string::npos);
            EXPECT_NEAR(g.volume(), 24000, 1e-6);
        }
        FwObjectRead<TsFwFaceTaperFeat> feature(made.id());
        const TsFwEdgeTaper* taper = edgeTaperOf(feature);
        ASSERT_NE(taper, nullptr);
        EXPECT_EQ(taper->taperEdgeCount(), c.left);
        DraftPlate::expectNothingLeftSet();
    }
}

TEST(EdgeDraft, TheTaperEdgesComeBackThroughTheFileAndUndoFilersAndFromOlderLayouts)
{
    DraftPlate g;
    DbRef<TsFwFaceTaperFeat> made;
    ASSERT_EQ(TsFwFaceTaperFeat::make(g.edgeTraits({{g.right(), {g.edgeAt({40, 15, 0})}},
                                                    {g.faceAt({20, 0, 10}), {g.edgeAt({20, 0, 0})}}}),
                                      made),
              Fw::eOk);
    ASSERT_EQ(g.update(), Fw::eOk);
    FwObjectRead<TsFwFaceTaperFeat> feature(made.id());
    const TsFwEdgeTaper* taper = edgeTaperOf(feature);
    ASSERT_NE(taper, nullptr);
    for (TsDb::FilerType kind : {TsDb::kFileFiler, TsDb::kUndoFiler}) {
        SCOPED_TRACE(kind);
        TsDbDwgFiler out(kind, g.db);
        ASSERT_EQ(feature->dwgOutFields(&out), Tsrn::eOk);
        TsFwFaceTaperFeat back;
        out.seek(0);
        ASSERT_EQ(back.dwgInFields(&out), Tsrn::eOk);
        EXPECT_TRUE(out.atEnd());
        const auto* read = TsFwEdgeTaper::cast(back.taper());
        ASSERT_NE(read, nullptr);
        ASSERT_EQ(read->taperEdges().size(), 2u);
        for (size_t i = 0; i < 2; ++i) {
            ASSERT_EQ(read->taperEdges()[i].size(), 1u);
            EXPECT_EQ(read->taperEdges()[i][0].id().id(), taper->taperEdges()[i][0].id().id());
        }
        // The undo filer replaces what the draft held; it does not add to it.
        if (kind == TsDb::kUndoFiler) {
            out.seek(0);
            ASSERT_EQ(back.dwgInFields(&out), Tsrn::eOk);
            EXPECT_EQ(TsFwEdgeTaper::cast(back.taper())->taperEdgeCount(), 2);
        }
    }
    // Before 3.0.0.11 each taper edge was a bare edge id.
    TsDbDwgFiler old(TsDb::kFileFiler, g.db);
    old.writeUInt8(TsFwSpecificTaper::kDPIsFace);
    DbRef<TsFwParam>(taper->getAngleParam().id()).dwgOutFields(&old);
    old.writeInt32(1);
    taper->draftFaces()[0].id().dwgOutFields(&old);
    DbRef<TsFwDepId>().dwgOutFields(&old);
    DbRef<TsFwFaceTaperFeat>(made.id()).dwgOutFields(&old);
    old.writeInt32(0);
    old.writeInt32(0);
    old.writeUInt32(0);
    old.writeInt32(2);
    taper->taperEdges()[0][0].id().dwgOutFields(&old);
    taper->taperEdges()[1][0].id().dwgOutFields(&old);
    old.seek(0);
    TsFwEdgeTaper read;
    ASSERT_EQ(read.dwgInFields(&old, TsFwVersion(3, 0, 0, 10)), Tsrn::eOk);
    EXPECT_TRUE(old.atEnd());
    ASSERT_EQ(read.taperEdges().size(), 1u);
    ASSERT_EQ(read.taperEdges()[0].size(), 2u);
    std::uint16_t name = 7;
    EXPECT_FALSE(read.taperEdges()[0][1].getName(name));
    EXPECT_EQ(read.taperEdges()[0][1].id().id(), taper->taperEdges()[1][0].id().id());
    // A count beyond the record is a damaged record, not a crash.
    TsDbDwgFiler damaged(TsDb::kFileFiler, g.db);
    ASSERT_EQ(taper->TsFwSpecificTaper::dwgOutFields(&damaged), Tsrn::eOk);
    damaged.writeInt32(1 << 30);
    damaged.seek(0);
    TsFwEdgeTaper broken;
    EXPECT_NE(broken.dwgInFields(&damaged, TsFwVersion(9, 0, 0, 0)), Tsrn::eOk);
}

TEST(EdgeDraft, DrawingsBefore7005GetTheRepairBit)
{
    for (auto [version, repair] : {std::pair{TsFwVersion(7, 0, 0, 4), true}, std::pair{TsFwVersion(7, 0, 0, 5), false},
                                   std::pair{TsFwVersion(5, 0, 0, 0), true}}) {
        DraftPlate g;
        DbRef<TsFwFaceTaperFeat> made;
        ASSERT_EQ(TsFwFaceTaperFeat::make(g.edgeTraits({{g.right(), {g.edgeAt({40, 15, 0})}}}), made), Fw::eOk);
        DbRef<TsFwFaceTaperFeat> w(made.id(), TsDb::kForWrite);
        w->taper()->postRestore(version);
        EXPECT_EQ(w->isKLV70EdgeTaperFeatRepairOn(), repair);
        EXPECT_EQ(w->isKLV50FeatureBitOn(), version == TsFwVersion(5, 0, 0, 0));
    }
}

// The front face split in two by a slot 4 wide (x 10 to 14) and 10 deep: two faces on
// one surface. A draft face whose id names the left half while its taper edge bounds
// the right half (as drawings before 7.0.0.5 may hold) is moved to the right half and
// its id made anew, rewired into the graph; without the repair bit the edge is dropped
// and the face fails. By hand: 24000 - 4 x 10 x 20 = 23200; the right half, 26 long,
// turned 5 degrees about its bottom edge: 23200 - 400 t 26 / 2 = 22745.0590.
TEST(EdgeDraft, ARepairMovesTheDraftFaceToTheFaceOfItsSurfaceThatHoldsItsTaperEdge)
{
    for (bool repairBit : {true, false}) {
        SCOPED_TRACE(repairBit ? "repaired" : "no repair bit");
        DraftPlate g(40, 30, true);
        g.cutThrough(10, -1, 14, 10);
        ASSERT_NEAR(g.volume(), 23200, 1e-6);
        FACE* left = g.faceAt({5, 0, 10});
        FACE* right = g.faceAt({27, 0, 10});
        EDGE* edge = g.edgeAt({27, 0, 0});
        ASSERT_NE(left, nullptr);
        ASSERT_NE(right, nullptr);
        ASSERT_NE(edge, nullptr);
        ASSERT_EQ(left->geometry(), right->geometry()) << "the halves share their surface";
        DbRef<TsFwFaceTaperFeat> made;
        ASSERT_EQ(TsFwFaceTaperFeat::make(g.edgeTraits({{left, {edge}}}), made), Fw::eOk);
        TsDbObjectId oldFaceId;
        {
            DbRef<TsFwFaceTaperFeat> w(made.id(), TsDb::kForWrite);
            oldFaceId = w->taper()->draftFaces()[0].id().id();
            w->taper()->postRestore(TsFwVersion(repairBit ? 7 : 9, 0, 0, 4));
            ASSERT_EQ(w->isKLV70EdgeTaperFeatRepairOn(), repairBit);
        }
        DraftPlate::printed();
        const Fw::Status st = g.update();
        DraftPlate::expectNothingLeftSet();
        if (!repairBit) {
            EXPECT_NE(st, Fw::eOk);
            EXPECT_NE(DraftPlate::printed().find("no taper edge left"), std::string::npos);
            EXPECT_NEAR(g.volume(), 23200, 1e-6);
            continue;
        }
        ASSERT_EQ(st, Fw::eOk) << DraftPlate::printed();
        EXPECT_NEAR(g.volume(), 22745.0590, 1e-3);
        EXPECT_TRUE(g.named());
        // The old id is gone; the new one feeds the draft, which keeps its taper edge.
        EXPECT_FALSE(DbRef<TsFwDepNode>(oldFaceId, TsDb::kForRead).isOpen());
        TsDbObjectId newFaceId;
        {
            FwObjectRead<TsFwFaceTaperFeat> feature(made.id());
            const TsFwEdgeTaper* taper = edgeTaperOf(feature);
            ASSERT_NE(taper, nullptr);
            ASSERT_EQ(taper->draftFaces().size(), 1u);
            newFaceId = taper->draftFaces()[0].id().id();
            EXPECT_NE(newFaceId, oldFaceId);
            EXPECT_EQ(taper->taperEdgeCount(), 1);
            TsMeDGrNodeTsMeDbRefArray inputs;
            feature->getPredecessors(nullptr, inputs);
            EXPECT_TRUE(inputs.contains(newFaceId));
        }
        // The next update keeps the body; a wider plate is drafted through the new id
        // (no second repair) on its right half, from x 14 to the plate's right side.
        ASSERT_EQ(g.update(), Fw::eOk) << DraftPlate::printed();
        EXPECT_NEAR(g.volume(), 22745.0590, 1e-3);
        {
            DbRef<TsFwParam> w(g.width.id(), TsDb::kForWrite);
            ASSERT_TRUE(w.isOpen());
            ASSERT_EQ(w->setNewValue("50", 1), Fw::eOk);
        }
        ASSERT_EQ(g.update(), Fw::eOk) << DraftPlate::printed();
        double xmax = -1e9;
        for (ENTITY* e : g.body()->entities(GK_FACE))
            xmax = std::max(xmax, static_cast<FACE*>(e)->bound().high().x());
        EXPECT_NEAR(g.volume(), 29200 - 400 * kT5 * (xmax - 14) / 2, 1e-3);
        FwObjectRead<TsFwFaceTaperFeat> feature(made.id());
        EXPECT_EQ(edgeTaperOf(feature)->draftFaces()[0].id().id(), newFaceId);
    }
}

TEST(EdgeDraft, AnEditFromPlaneToEdgeDraftReplacesTheOperationAndItsIds)
{
    // The plane draft is not computed yet: the edit sees the plate's own faces.
    DraftPlate g;
    ENTITY_LIST one;
    one.add(g.right());
    const TsDbObjectId f = g.draft(one);
    TsDbObjectId oldFaceId, oldAngle;
    TsFwFaceTaperTraits t(DbRef__TsFwPart(g.part), 0);
    {
        FwObjectRead<TsFwFaceTaperFeat> feature(f);
        oldFaceId = feature->taper()->draftFaces()[0].id().id();
        oldAngle = feature->getAngle().id();
        ASSERT_EQ(feature->getTraits(t, 0), Fw::eOk);
    }
    t.changeDraftTypeTo(TsFwFaceTaperTraits::kEdgeDraft);
    ASSERT_TRUE(t.isTaperTypeChanged());
    ASSERT_EQ(t.setDraftPlane(g.bottom(), DbRef<TsFwDatumPlane>()), Fw::eOk);
    t.setChaseTangency(0);
    ASSERT_EQ(t.addDraftFace(g.right(), 0), Fw::eOk);
    ENTITY_LIST edge;
    edge.add(g.edgeAt({40, 15, 0}));
    ASSERT_EQ(t.addTaperEdgesForFace(g.right(), edge), Fw::eOk);
    {
        DbRef<TsFwFaceTaperFeat> w(f, TsDb::kForWrite);
        ASSERT_EQ(w->apply(t, 0), Fw::eOk) << DraftPlate::printed();
        EXPECT_EQ(w->taperType(), TsFwFaceTaperTraits::kEdgeDraft);
        EXPECT_NE(w->getAngle().id(), oldAngle);
    }
    ASSERT_EQ(g.update(), Fw::eOk) << DraftPlate::printed();
    EXPECT_NEAR(g.volume(), 23475.0680, 1e-3);
    // The plane draft's face id and angle went with it.
    for (const TsDbObjectId& id : {oldFaceId, oldAngle}) {
        DbRef<TsFwDepNode> gone(id, TsDb::kForRead);
        EXPECT_FALSE(gone.isOpen());
    }
}

TEST(EdgeDraft, CopiesOwnTheirTaperEdgesAndAnAddedFaceNeedsSome)
{
    DraftPlate g;
    std::unique_ptr<TsFwFaceTaperFeat> copy;
    DbRef<TsFwFaceTaperFeat> made;
    ASSERT_EQ(TsFwFaceTaperFeat::make(g.edgeTraits({{g.right(), {g.edgeAt({40, 15, 0})}}}), made), Fw::eOk);
    {
        FwObjectRead<TsFwFaceTaperFeat> feature(made.id());
        copy = std::make_unique<TsFwFaceTaperFeat>(*feature.get());
        EXPECT_NE(copy->taper(), feature->taper());
    }
    const auto* held = TsFwEdgeTaper::cast(copy->taper());
    ASSERT_NE(held, nullptr);
    EXPECT_EQ(held->taperEdgeCount(), 1);
    copy.reset();
    FwObjectRead<TsFwFaceTaperFeat> source(made.id());
    EXPECT_EQ(edgeTaperOf(source)->taperEdgeCount(), 1);
    // A face without taper edges makes no draft and leaves no id behind.
    DraftPlate::printed();
    DbRef<TsFwFaceTaperFeat> none;
    EXPECT_NE(TsFwFaceTaperFeat::make(g.edgeTraits({{g.right(), {}}}), none), Fw::eOk);
    EXPECT_NE(DraftPlate::printed().find("at least one taper edge"), std::string::npos);
}
