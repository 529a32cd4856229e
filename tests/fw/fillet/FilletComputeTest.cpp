// Fillets and chamfers computed on the 100 x 50 x 20 plate: the volumes worked
// out by hand, the ids their faces take from the places of their edges, their
// failures, and their faces kept through upstream edits of the part.
#include "FilletTestSupport.h"

#include "app/TsFwDocInfo.h"
#include "feature/FwFeatureReorder.h"
#include "part/TsFwStaticData.h"
#include "feature/localmod/FwFilletCompute.h"
#include "app/FwSuppressCommands.h"
#include "select/TsFwRadiusDisplay.h"
#include "sketch/commands/FwModifyDimension.h"

#include <gkr/blend.h>
#include <gkr/options.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/entities/TsDbArc.h>
#include <tsme/TsMeRegistry.h>
#include <tsme/TsMeService.h>
#include <tsrn/TsRnInput.h>
#include <tsme/TsMeTransactionMgr.h>

#include <gtest/gtest.h>

#include <cmath>
#include <map>

namespace {

const double kPi = 3.14159265358979323846;
// What a round of radius r takes from a right-angled edge, per unit of length.
double roundLoss(double r) { return r * r * (1 - kPi / 4); }

struct ComputePlate : FilletPlate {
    using FilletPlate::FilletPlate;
    TsDbObjectId make(TsFwFillet::FilletType kind, const std::vector<const char*>& texts, const ENTITY_LIST& edges)
    {
        DbRefTsMeValArray<TsFwParam> sizes;
        for (const char* t : texts)
            sizes.append(param(t));
        return install(new TsFwFillet(DbRef__TsFwPart(part), edges, sizes, kind));
    }
    EDGE* edgeAt(const position& mid) const
    {
        DbRef<TsFwPart> p(part, TsDb::kForRead);
        ENTITY_LIST edges;
        api_get_edges(p->getBody(), edges);
        for (int i = 0; i < edges.count(); ++i)
            if ((static_cast<EDGE*>(edges[i])->mid_pos() - mid).len() < 1e-6)
                return static_cast<EDGE*>(edges[i]);
        return nullptr;
    }
    ENTITY_LIST edgesAt(std::initializer_list<position> mids) const
    {
        ENTITY_LIST out;
        for (const position& m : mids) {
            EDGE* e = edgeAt(m);
            EXPECT_NE(e, nullptr) << "no edge at " << m.x() << "," << m.y() << "," << m.z();
            out.add(e);
        }
        return out;
    }
    // The top edge along the front (y = 0) of a plate of the width.
    ENTITY_LIST topFront(double wide = 100) const { return edgesAt({position(wide / 2, 0, 20)}); }
    // The middle of each face the feature named, by its id.
    std::multimap<long, position> facesById(const TsDbObjectId& feature) const
    {
        std::multimap<long, position> out;
        DbRef<TsFwPart> p(part, TsDb::kForRead);
        ENTITY_LIST faces;
        api_get_faces(p->getBody(), faces);
        for (int i = 0; i < faces.count(); ++i) {
            auto* face = static_cast<FACE*>(faces[i]);
            for (ATTRIB* a = find_attrib(face->geometry(), ATTRIB_FW_TYPE, ATTRIB_STAG_TYPE); a != nullptr;
                 a = find_next_attrib(a, ATTRIB_FW_TYPE, ATTRIB_STAG_TYPE))
                if (static_cast<ATTRIB_STAG*>(a)->featureId().leafFeature().id() == feature)
                    out.emplace(static_cast<ATTRIB_STAG*>(a)->featureId().surfaceId(), face->bound().mid());
        }
        return out;
    }
    bool bodyValid() const
    {
        DbRef<TsFwPart> p(part, TsDb::kForRead);
        return p->getBody() != nullptr && api_check_entity(p->getBody()).ok();
    }
    void setParam(const DbRef<TsFwParam>& param, const char* text)
    {
        DbRef<TsFwParam> w(param.id(), TsDb::kForWrite);
        ASSERT_TRUE(w.isOpen());
        ASSERT_EQ(w->setNewValue(text, 1), Fw::eOk);
    }
    // A cut of the rectangle (x0, y0) - (x1, y1) through the plate, or up to the depth from its bottom.
    TsDbObjectId cut(double x0, double y0, double x1, double y1, const char* depth = nullptr)
    {
        const TsGePoint3d c[] = {{x0, y0, 0}, {x1, y0, 0}, {x1, y1, 0}, {x0, y1, 0}};
        std::vector<TsDbObjectId> rect;
        for (int k = 0; k < 4; ++k)
            rect.push_back(add(new TsDbLine(c[k], c[(k + 1) % 4])));
        DbRef<TsFwClosedProfile2d> sketch;
        EXPECT_EQ(makeSketchFromCurves(rect, sketch), Fw::eOk);
        TsFwExtrusionTraits traits(DbRef__TsFwPart(part), 0);
        traits.setProfile(DbRef<TsFwClosedProfile2d>(sketch.id()));
        traits.setTrimType(depth != nullptr ? TsFwVolFeatWithTrim::kBlind : TsFwVolFeatWithTrim::kThrough);
        traits.setOperationType(TsFwVolumeFeat::kCut);
        traits.setDepth(depth != nullptr ? depth : "1");
        traits.setDraftAngle("0");
        DbRef<TsFwVolFeatWithTrim> feature;
        EXPECT_EQ(TsFwVolFeatWithTrim::make(traits, feature), Fw::eOk);
        return feature.id();
    }
    // Cuts the plate's corner at the origin round: the front and left faces
    // run on into a quarter cylinder of radius 10 about (10, 10).
    TsDbObjectId roundCorner()
    {
        std::vector<TsDbObjectId> curves = {
            add(new TsDbLine(TsGePoint3d(-1, -1, 0), TsGePoint3d(10, -1, 0))),
            add(new TsDbLine(TsGePoint3d(10, -1, 0), TsGePoint3d(10, 0, 0))),
            add(new TsDbArc(TsGePoint3d(10, 10, 0), TsGeVector3d(0, 0, 1), 10, kPi, 1.5 * kPi)),
            add(new TsDbLine(TsGePoint3d(0, 10, 0), TsGePoint3d(-1, 10, 0))),
            add(new TsDbLine(TsGePoint3d(-1, 10, 0), TsGePoint3d(-1, -1, 0)))};
        DbRef<TsFwClosedProfile2d> sketch;
        EXPECT_EQ(makeSketchFromCurves(curves, sketch), Fw::eOk);
        TsFwExtrusionTraits traits(DbRef__TsFwPart(part), 0);
        traits.setProfile(DbRef<TsFwClosedProfile2d>(sketch.id()));
        traits.setTrimType(TsFwVolFeatWithTrim::kThrough);
        traits.setOperationType(TsFwVolumeFeat::kCut);
        traits.setDepth("1");
        traits.setDraftAngle("0");
        DbRef<TsFwVolFeatWithTrim> feature;
        EXPECT_EQ(TsFwVolFeatWithTrim::make(traits, feature), Fw::eOk);
        EXPECT_EQ(update(), Fw::eOk) << output();
        return feature.id();
    }
    // Runs the step as one undo step.
    template <class Step>
    void undoable(Step step)
    {
        db->beginUndoStep();
        TsMeTransactionMgr* tm = TsMeTransactionMgr::of(db);
        tm->openTransaction();
        const int depth = tm->depth();
        step();
        if (tm->depth() == depth)
            tm->closeTransaction();
        db->endUndoStep();
    }
};

std::set<long> idsOf(const std::multimap<long, position>& faces)
{
    std::set<long> out;
    for (const auto& [id, at] : faces)
        out.insert(id);
    return out;
}

// The quadrant of the plate (of the width) a face lies in: -1 or 1 in x and y.
std::map<long, std::pair<int, int>> quadrants(const std::multimap<long, position>& faces, double wide)
{
    std::map<long, std::pair<int, int>> out;
    for (const auto& [id, at] : faces)
        out[id] = {at.x() < wide / 2 ? -1 : 1, at.y() < 25 ? -1 : 1};
    return out;
}

TEST(FilletCompute, RoundsTakeTheirVolumeAndNumberTheirFacesByTheEdgesPlaces)
{
    struct Case {
        const char* name;
        std::vector<position> edges;
        const char* radius;
        double volume;
        std::set<long> ids;
    };
    // The corner at (0, 0, 20) with all three edges rounded keeps a ball's eighth:
    // each edge loses its length but r, the corner r^3 - pi r^3 / 6.
    const double corner = (98 + 48 + 18) * roundLoss(2) + (8 - 8 * kPi / 6);
    const std::vector<Case> cases = {
        {"one vertical edge", {{0, 0, 10}}, "5", kPlateVolume - 20 * roundLoss(5), {1}},
        {"four vertical edges",
         {{0, 0, 10}, {100, 0, 10}, {100, 50, 10}, {0, 50, 10}},
         "5",
         kPlateVolume - 4 * 20 * roundLoss(5),
         {1, 2, 3, 4}},
        // The corner's face takes the two highest places at it: 3 | 2 << 11.
        {"three edges at a corner",
         {{50, 0, 20}, {0, 25, 20}, {0, 0, 10}},
         "2",
         kPlateVolume - corner,
         {1, 2, 3, 4099}},
        // Two rounds meeting at a corner whose third edge stays sharp run into
        // each other: no corner face (its volume is the engine's).
        {"two edges at a corner, another between them", {{50, 0, 20}, {100, 50, 10}, {0, 0, 10}}, "2", -1, {1, 2, 3}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ComputePlate g;
        ENTITY_LIST edges;
        for (const position& p : c.edges)
            edges.add(g.edgeAt(p));
        const TsDbObjectId f = g.fillet(TsFwFillet::kConstant, {c.radius}, edges);
        ASSERT_EQ(g.update(), Fw::eOk) << g.output();
        if (c.volume > 0)
            EXPECT_NEAR(g.volume(), c.volume, 1e-4);
        const auto faces = g.facesById(f);
        EXPECT_EQ(idsOf(faces), c.ids);
        // Face i + 1 lies along the target at place i.
        for (std::size_t i = 0; i < c.edges.size(); ++i) {
            const auto at = faces.find(static_cast<long>(i + 1));
            ASSERT_NE(at, faces.end());
            const vector off = at->second - c.edges[i];
            EXPECT_LT(off.len(), 5.0) << "face " << i + 1;
        }
        EXPECT_TRUE(g.bodyValid());
    }
}

// A fillet of a drawing before 3.0.0.8 (version 3) names its faces by the
// count of the sheet's surfaces: the corner face is 4, not 4099.
TEST(FilletCompute, AnOlderDrawingsFilletNamesItsFacesByTheirCount)
{
    ComputePlate g;
    const TsDbObjectId f = g.fillet(TsFwFillet::kConstant, {"2"},
                                    g.edgesAt({position(50, 0, 20), position(0, 25, 20), position(0, 0, 10)}));
    {
        // The undo filer carries the version byte last.
        DbRef<TsFwFillet> w(f, TsDb::kForWrite);
        TsDbDwgFiler out(TsDb::kUndoFiler, g.db);
        ASSERT_EQ(w->dwgOutFields(&out), Tsrn::eOk);
        std::vector<std::uint8_t> bytes(static_cast<std::size_t>(out.tell()));
        out.seek(0);
        out.readBytes(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        ASSERT_EQ(bytes.back(), 0u);
        bytes.back() = TsFwFillet::kVersion3;
        TsDbDwgFiler in(TsDb::kUndoFiler, g.db);
        in.writeBytes(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        in.seek(0);
        ASSERT_EQ(w->dwgInFields(&in), Tsrn::eOk);
        ASSERT_EQ(w->filletVersion(), TsFwFillet::kVersion3);
    }
    ASSERT_EQ(g.update(), Fw::eOk) << g.output();
    EXPECT_EQ(idsOf(g.facesById(f)), (std::set<long>{1, 2, 3, 4}));
}

TEST(FilletCompute, ChamfersTakeTheirDistancesOnTheFacesTheirKindSays)
{
    struct Case {
        const char* name;
        TsFwFillet::FilletType kind;
        std::vector<const char*> sizes;
        double volume;
    };
    const double tan60 = std::tan(kPi / 3);
    const std::vector<Case> cases = {
        {"equal", TsFwFillet::kChamferEqual, {"2"}, kPlateVolume - 200},
        {"two distances", TsFwFillet::kChamferTwoDistances, {"2", "3"}, kPlateVolume - 300},
        {"distance at 45 degrees", TsFwFillet::kChamferDistanceAngleLeft, {"2", "45"}, kPlateVolume - 200},
        {"distance at 60 degrees on the left",
         TsFwFillet::kChamferDistanceAngleLeft,
         {"2", "60"},
         kPlateVolume - 100 * tan60 * 2},
        {"distance at 60 degrees on the right",
         TsFwFillet::kChamferDistanceAngleRight,
         {"2", "60"},
         kPlateVolume - 100 * tan60 * 2},
    };
    // The chamfer face's depth into the top (y) and down the front (z).
    std::vector<std::pair<double, double>> cuts;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ComputePlate g;
        const TsDbObjectId f = g.make(c.kind, c.sizes, g.topFront());
        ASSERT_EQ(g.update(), Fw::eOk) << g.output();
        EXPECT_NEAR(g.volume(), c.volume, 1e-4);
        const auto faces = g.facesById(f);
        ASSERT_EQ(idsOf(faces), std::set<long>{1});
        const position mid = faces.begin()->second;
        cuts.emplace_back(2 * mid.y(), 2 * (20 - mid.z()));
    }
    // Left and right angles measure the 2 on opposite faces: kind 4 hands its
    // distances over exchanged.
    ASSERT_EQ(cuts.size(), 5u);
    EXPECT_NEAR(cuts[3].first + cuts[3].second, 2 + tan60 * 2, 1e-6);
    EXPECT_NEAR(cuts[3].first, cuts[4].second, 1e-6);
    EXPECT_NEAR(cuts[3].second, cuts[4].first, 1e-6);
    EXPECT_GT(std::fabs(cuts[3].first - cuts[3].second), 1);
}

TEST(FilletCompute, ChamfersMeetingAtACornerGiveAValidBodyWithTheirFacesNamed)
{
    ComputePlate g;
    const TsDbObjectId f = g.make(TsFwFillet::kChamferEqual, {"2"},
                                  g.edgesAt({position(50, 0, 20), position(0, 25, 20), position(0, 0, 10)}));
    ASSERT_EQ(g.update(), Fw::eOk) << g.output();
    EXPECT_TRUE(g.bodyValid());
    const std::set<long> ids = idsOf(g.facesById(f));
    for (long id : {1, 2, 3})
        EXPECT_EQ(ids.count(id), 1u) << id;
    // The corner loses at least the three chamfers' prisms short of the corner's cube.
    EXPECT_LT(g.volume(), kPlateVolume - (98 + 48 + 18) * 2);
}

// The top front edge runs on into the round corner's arc and the top left edge.
TEST(FilletCompute, ARoundOnOneEdgeOfATangentChainTakesTheWholeChainUnlessAFilletsFaceIsNext)
{
    // What a round of r takes along a convex arc of radius R and a quarter
    // turn: its cross-section, whose centroid lies r (10 - 3 pi) / (3 (4 - pi))
    // in from the wall, swept about the arc's axis.
    const auto arcLoss = [](double r, double R) {
        return roundLoss(r) * kPi / 2 * (R - r * (10 - 3 * kPi) / (3 * (4 - kPi)));
    };
    const double cornered = kPlateVolume - (100 - 25 * kPi) * 20;
    {
        ComputePlate g;
        g.roundCorner();
        ASSERT_NEAR(g.volume(), cornered, 1e-4);
        const TsDbObjectId f = g.fillet(TsFwFillet::kConstant, {"2"}, g.edgesAt({position(55, 0, 20)}));
        ASSERT_EQ(g.update(), Fw::eOk) << g.output();
        EXPECT_NEAR(g.volume(), cornered - (90 + 40) * roundLoss(2) - arcLoss(2, 10), 1e-4);
        EXPECT_EQ(idsOf(g.facesById(f)), (std::set<long>{1, 2, 3})) << "the chain's edges follow the target";
    }
    {
        // A round of the vertical edge at (100, 0) first: its face ends the chain there too.
        ComputePlate g;
        g.roundCorner();
        const TsDbObjectId first = g.fillet(TsFwFillet::kConstant, {"3"}, g.edgesAt({position(100, 0, 10)}));
        ASSERT_EQ(g.update(), Fw::eOk) << g.output();
        const double before = g.volume();
        const TsDbObjectId f = g.fillet(TsFwFillet::kConstant, {"2"}, g.edgesAt({position(53.5, 0, 20)}));
        ASSERT_EQ(g.update(), Fw::eOk) << g.output();
        // Every face is the one edge's: 1, or past it as k + 1 x 100 (the
        // engine ends the round where the chain runs on in faces of their own).
        const std::set<long> ids = idsOf(g.facesById(f));
        EXPECT_EQ(ids.count(1), 1u);
        for (long id : ids)
            EXPECT_TRUE(id == 1 || (id > 100 && id < 200)) << id << ": the chain is left alone";
        EXPECT_LT(g.volume(), before);
        EXPECT_EQ(idsOf(g.facesById(first)), std::set<long>{1});
    }
}

TEST(FilletCompute, FailuresLeaveThePartAsItWasAndSayWhy)
{
    struct Case {
        const char* name;
        TsFwFillet::FilletType kind;
        std::vector<const char*> sizes;
        bool topFront;
        Fw::Status status;
    };
    const std::vector<Case> cases = {
        // Neither face is wide enough to set the distance back on and meet the other.
        {"a distance and angle that do not meet",
         TsFwFillet::kChamferDistanceAngleLeft,
         {"30", "45"},
         true,
         Fw::Status(5071)},
        {"the same on the right", TsFwFillet::kChamferDistanceAngleRight, {"30", "45"}, true, Fw::Status(5071)},
        {"one radius for four chains", TsFwFillet::kPerChain, {"2"}, false, Fw::Status(5000)},
        {"a radius larger than the plate", TsFwFillet::kConstant, {"30"}, true, Fw::Status(5001)},
        {"a radius of 0", TsFwFillet::kConstant, {"0"}, true, Fw::Status(5032)},
        {"a negative radius", TsFwFillet::kConstant, {"-2"}, true, Fw::Status(5032)},
        {"an absurd radius", TsFwFillet::kConstant, {"1e300"}, true, Fw::Status(5032)},
        {"a chamfer at a right angle", TsFwFillet::kChamferDistanceAngleLeft, {"2", "90"}, true, Fw::Status(5032)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ComputePlate g;
        const TsDbObjectId f = g.make(c.kind, c.sizes, c.topFront ? g.topFront() : g.verticalEdges());
        g.printed();
        EXPECT_NE(g.update(), Fw::eOk);
        EXPECT_NE(g.printed(), "");
        EXPECT_EQ(g.statusOf(f), c.status);
        EXPECT_NEAR(g.volume(), kPlateVolume, 1e-6);
        EXPECT_TRUE(g.bodyValid());
        EXPECT_TRUE(g.facesById(f).empty());
    }
}

TEST(FilletCompute, AUserBreakWhileTheBlendIsMadeEndsTheComputeAndKeepsTheBody)
{
    ComputePlate g;
    const TsDbObjectId f = g.fillet(TsFwFillet::kConstant, {"5"});
    // The poll asks the host on every 16th call: this one is the 16th.
    TsFwDocInfo* doc = TsFwDocInfo::getDocInfo(TsMeService::currentDoc());
    ASSERT_NE(doc, nullptr);
    doc->staticData().setProgressPollRate(15);
    TsRnInput::instance().setUserBreak(true);
    const Fw::Status st = g.statusOf(f);
    TsRnInput::instance().setUserBreak(false);
    EXPECT_EQ(st, Fw::Status(5014));
    EXPECT_NEAR(g.volume(), kPlateVolume, 1e-6);
    EXPECT_TRUE(g.bodyValid());
    // Nothing of the broken compute is left for the next.
    ASSERT_EQ(g.update(), Fw::eOk) << g.output();
    EXPECT_NEAR(g.volume(), kPlateVolume - 4 * 20 * roundLoss(5), 1e-4);
}

TEST(FilletCompute, PerChainAndTwoEndFilletsSizeEachChain)
{
    ComputePlate g;
    const TsDbObjectId f = g.fillet(TsFwFillet::kPerChain, {"1", "2", "3", "4"});
    ASSERT_EQ(g.update(), Fw::eOk) << g.output();
    EXPECT_NEAR(g.volume(), kPlateVolume - 20 * (roundLoss(1) + roundLoss(2) + roundLoss(3) + roundLoss(4)), 1e-4);
    EXPECT_EQ(idsOf(g.facesById(f)), (std::set<long>{1, 2, 3, 4}));
}

TEST(FilletCompute, AGraphWithoutBlendsIsRefused)
{
    ComputePlate g;
    ENTITY_LIST front = g.topFront();
    auto* edge = static_cast<EDGE*>(front.first());
    FwLocalMod::FilletTables tables;
    FwLocalMod::BlendGraphs run;
    ENTITY_LIST targets;
    targets.add(edge);
    DbRef<TsFwPart> p(g.part, TsDb::kForRead);
    api_bb_begin();
    EXPECT_EQ(FwLocalMod::blendGraphs(tables, targets, p->getBody(), run), FwLocalMod::kBlendFailed);
    outcome undo(GKR_CHECK_FAILED);
    api_bb_end(undo);
}

// --- upstream edits ----------------------------------------------------------------------

struct DimensionedPlate : ComputePlate {
    DimensionedPlate() : ComputePlate(100, 50, true) {}
};

TEST(FilletNaming, ARoundFollowsItsEdgesWhenTheWidthChanges)
{
    DimensionedPlate g;
    ASSERT_FALSE(g.width.isNull());
    const TsDbObjectId f = g.fillet(TsFwFillet::kConstant, {"5"});
    ASSERT_EQ(g.update(), Fw::eOk) << g.output();
    const auto before = quadrants(g.facesById(f), 100);
    ASSERT_EQ(before.size(), 4u);
    g.setParam(g.width, "120");
    ASSERT_EQ(g.update(), Fw::eOk) << g.output();
    EXPECT_NEAR(g.volume(), 120 * 50 * 20 - 4 * 20 * roundLoss(5), 1e-4);
    EXPECT_EQ(quadrants(g.facesById(f), 120), before) << "each face keeps its id at its corner";
    EXPECT_EQ(g.facesById(f).size(), 4u);
}

TEST(FilletNaming, ARoundGrowsWithItsEdgeWhenThePlateDeepens)
{
    DimensionedPlate g;
    const TsDbObjectId f = g.fillet(TsFwFillet::kConstant, {"5"});
    ASSERT_EQ(g.update(), Fw::eOk) << g.output();
    const auto before = quadrants(g.facesById(f), 100);
    DbRef<TsFwParam> depth;
    {
        FwObjectRead<TsFwVolFeatWithTrim> plate(g.plate);
        ASSERT_EQ(plate->getDepth(depth), Fw::eOk);
    }
    g.setParam(depth, "30");
    ASSERT_EQ(g.update(), Fw::eOk) << g.output();
    EXPECT_NEAR(g.volume(), 100 * 50 * 30 - 4 * 30 * roundLoss(5), 1e-4);
    EXPECT_EQ(quadrants(g.facesById(f), 100), before);
}

// A notch x 45..55, y up to 10 through the plate, made after a round R2 on the
// top front edge and then moved before it, splits the round's edge in two.
TEST(FilletNaming, AnEdgeSplitUpstreamIsRoundedInBothPiecesAndUndoGivesTheOneFaceBack)
{
    DimensionedPlate g;
    const TsDbObjectId f = g.fillet(TsFwFillet::kConstant, {"2"}, g.topFront());
    ASSERT_EQ(g.update(), Fw::eOk) << g.output();
    const TsDbObjectId notch = g.cut(45, -5, 55, 10);
    ASSERT_EQ(g.update(), Fw::eOk) << g.output();
    // Either order takes the notch and the round along 90 of the edge.
    const double volume = kPlateVolume - 10 * 10 * 20 - 90 * roundLoss(2);
    EXPECT_NEAR(g.volume(), volume, 1e-4);
    EXPECT_EQ(g.facesById(f).size(), 2u) << "the notch cuts the round's one face in two";
    EXPECT_EQ(idsOf(g.facesById(f)), std::set<long>{1});
    g.db->clearUndo();
    g.undoable([&] {
        EXPECT_EQ(bOnFeatureReorder(DbRef__TsFwFeature(notch), DbRef__TsFwFeature(f)), 0);
        EXPECT_EQ(g.update(), Fw::eOk) << g.output();
    });
    EXPECT_NEAR(g.volume(), volume, 1e-4);
    const auto split = g.facesById(f);
    EXPECT_EQ(idsOf(split), (std::set<long>{1, 2})) << "the second piece follows the ids";
    for (const auto& [id, at] : split)
        EXPECT_TRUE(at.y() < 2.5 && at.z() > 17.5) << "along the front edge";
    ASSERT_EQ(g.db->undo(1), Tsrn::eOk);
    ASSERT_EQ(g.update(), Fw::eOk) << g.output();
    EXPECT_NEAR(g.volume(), volume, 1e-4);
    EXPECT_EQ(g.facesById(f).size(), 2u);
    EXPECT_EQ(idsOf(g.facesById(f)), std::set<long>{1});
}

// A cut of the front strip (y up to 5) from the bottom, 10 deep, before a
// round on the top front edge; deepened to 20 it takes the edge away.
TEST(FilletNaming, ARoundWhoseEdgeIsGoneFailsSavesAndComesBackOnUndo)
{
    const std::string path = tempDir() + "/fillet_edge_gone.dwg";
    {
        DimensionedPlate g;
        const TsDbObjectId strip = g.cut(-5, -5, 105, 5, "10");
        ASSERT_EQ(g.update(), Fw::eOk) << g.output();
        ASSERT_NEAR(g.volume(), kPlateVolume - 100 * 5 * 10, 1e-4);
        const TsDbObjectId f = g.fillet(TsFwFillet::kConstant, {"2"}, g.topFront());
        ASSERT_EQ(g.update(), Fw::eOk) << g.output();
        const double rounded = kPlateVolume - 100 * 5 * 10 - 100 * roundLoss(2);
        EXPECT_NEAR(g.volume(), rounded, 1e-4);
        DbRef<TsFwParam> depth;
        {
            FwObjectRead<TsFwVolFeatWithTrim> cut(strip);
            ASSERT_EQ(cut->getDepth(depth), Fw::eOk);
        }
        g.db->clearUndo();
        g.printed();
        g.undoable([&] {
            g.setParam(depth, "20");
            g.update(); // the update reports the failure through the fillet's node
        });
        EXPECT_TRUE(TsFwDepNode::cast(tsmePeekObject(f))->computeFailed());
        EXPECT_NE(g.printed().find("finds none of its edges"), std::string::npos);
        EXPECT_EQ(g.statusOf(f), Fw::Status(5000));
        EXPECT_NEAR(g.volume(), kPlateVolume - 100 * 5 * 20, 1e-4);
        ASSERT_EQ(g.db->saveAs(path.c_str()), Tsrn::eOk);
        ASSERT_EQ(g.db->undo(1), Tsrn::eOk);
        EXPECT_EQ(g.update(), Fw::eOk) << g.output();
        EXPECT_NEAR(g.volume(), rounded, 1e-4);
        EXPECT_EQ(idsOf(g.facesById(f)), std::set<long>{1});
        EXPECT_FALSE(TsFwDepNode::cast(tsmePeekObject(f))->computeFailed());
    }
    GraphFixture reopened(path);
    int fillets = 0;
    TsDbBlockTableRecord* ms = nullptr;
    ASSERT_EQ(tsdbOpenObject(ms, reopened.db->modelSpaceId(), TsDb::kForRead), Tsrn::eOk);
    for (const TsDbObjectId& id : ms->entityIds()) {
        DbRef<TsFwPart> p(id, TsDb::kForRead);
        if (!p.isOpen())
            continue;
        const TsFwFeatureTsMeDbRefArray& all = p->getAllFeatures();
        for (int i = 0; i < all.length(); ++i)
            fillets += FwObjectRead<TsFwFillet>(all[i].id()) ? 1 : 0;
    }
    ms->close();
    EXPECT_EQ(fillets, 1);
}

// The modify-dimension command on a round's radius display, the round on the top
// front edge over a 10 deep cut of the front strip: a plain round takes the new
// radius at the update; a suppressed one refuses it and keeps its radius; one
// whose edge the cut deepened to 20 took away takes it, fails its update as
// before, and undo gives back the old radius and then the edge.
TEST(FilletNaming, ARadiusDisplaysValueGoesToItsRoundUnlessTheRoundIsSuppressed)
{
    enum class Before { Nothing, Suppress, TakeTheEdge };
    const double strip = kPlateVolume - 100 * 5 * 10;
    struct Case {
        const char* name;
        Before before;
        Fw::Status result;
        const char* radius;
        const char* said;
        double volume;  // after the update that follows the command
    } const cases[] = {
        {"plain", Before::Nothing, Fw::eOk, "3", "New value for dimension <2>", strip - 100 * roundLoss(3)},
        {"suppressed", Before::Suppress, Fw::eNoInput, "2",
         "Selected dimension has suppressed geometry and cannot be edited.", strip},
        {"edge gone", Before::TakeTheEdge, Fw::eOk, "3", "New value for dimension <2>", kPlateVolume - 100 * 5 * 20},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ComputePlate g;
        const TsDbObjectId cut = g.cut(-5, -5, 105, 5, "10");
        ASSERT_EQ(g.update(), Fw::eOk) << g.output();
        const TsDbObjectId f = g.fillet(TsFwFillet::kConstant, {"2"}, g.topFront());
        ASSERT_EQ(g.update(), Fw::eOk) << g.output();
        DbRef<TsFwParam> radius, depth;
        {
            FwObjectRead<TsFwFillet> r(f);
            radius = r->rRadiusValue(0);
            FwObjectRead<TsFwVolFeatWithTrim> x(cut);
            ASSERT_EQ(x->getDepth(depth), Fw::eOk);
        }
        TsFwDocInfo* doc = TsFwDocInfo::getDocInfo(TsMeService::currentDoc());
        ASSERT_NE(doc, nullptr);
        {
            DbRef<TsFwFillet> w(f, TsDb::kForWrite);
            ASSERT_EQ(w->displayDimensions(nullptr, TsGePoint3d(50, 0, 20), TsGeMatrix3d()), Fw::eOk);
        }
        ASSERT_EQ(doc->staticData().radiusDisplays().size(), 1u);
        const TsDbObjectId display = doc->staticData().radiusDisplays()[0];
        g.db->clearUndo();
        if (c.before == Before::Suppress) {
            TsMeDGrNodeTsMeDbRefArray nodes;
            nodes.append(DbRef<TsMeDGrNode>(f));
            TsFwPartTsMeDbRefSet parts;
            parts.append(DbRef<TsFwPart>(g.part));
            ASSERT_EQ(onSuppressFeat(nodes, parts, 0, 1, 0), Fw::eOk);
        } else if (c.before == Before::TakeTheEdge) {
            g.undoable([&] {
                g.setParam(depth, "20");
                g.update();
            });
            ASSERT_TRUE(TsFwDepNode::cast(tsmePeekObject(f))->computeFailed());
        }
        ASSERT_FALSE(display.isErased());
        g.printed();
        Fw::Status result = Fw::eGenericError;
        for (const std::string& s : {display.handle().toString(), std::string("3"), std::string("")})
            TsRnInput::instance().push(s);
        g.undoable([&] { result = modifyDimensions(false); });
        TsRnInput::instance().clear();
        const std::string said = g.printed();
        EXPECT_EQ(result, c.result) << said;
        EXPECT_EQ(ComputePlate::expression(radius), c.radius);
        EXPECT_NE(said.find(c.said), std::string::npos) << said;

        g.undoable([&] { g.update(); });
        EXPECT_NEAR(g.volume(), c.volume, 1e-4);
        EXPECT_EQ(TsFwDepNode::cast(tsmePeekObject(f))->computeFailed(), c.before == Before::TakeTheEdge);
        if (c.before == Before::TakeTheEdge) {
            EXPECT_NE(g.printed().find("finds none of its edges"), std::string::npos);
        }
        if (c.result == Fw::eOk) {
            // The update, then the command.
            ASSERT_EQ(g.db->undo(2), Tsrn::eOk);
            EXPECT_EQ(ComputePlate::expression(radius), "2");
            if (c.before == Before::TakeTheEdge) {
                ASSERT_EQ(g.db->undo(1), Tsrn::eOk);
            }
            EXPECT_EQ(g.update(), Fw::eOk) << g.output();
            EXPECT_NEAR(g.volume(), strip - 100 * roundLoss(2), 1e-4);
        }
        DbRef<TsFwFillet>(f, TsDb::kForWrite)->undisplayDimensions();
    }
}

} // namespace

// The local-operation options are pushed only under their KVFEATCHECK bit and
// popped back to what stood before, an option already pushed by a caller included.
TEST(FilletCompute, LocalOperationOptionsStandOnlyWhileTheirScopeDoesUnderTheirBit)
{
    option_header* invert = find_option("lop_check_invert");
    option_header* repair = find_option("lop_repair_self_int");
    ASSERT_NE(invert, nullptr);
    ASSERT_NE(repair, nullptr);
    int saved = 0;
    const bool had = TsMeRegistry::kelvora().get("KVFEATCHECK", saved);
    ASSERT_TRUE(repair->push(7));
    struct Case {
        int setting, bit;
        bool pushed;
    };
    for (const Case c : {Case{16, 16, true}, Case{0x20, 16, false}, Case{0x30, 0x20, true}, Case{0, 0x20, false}}) {
        ASSERT_TRUE(TsMeRegistry::kelvora().set("KVFEATCHECK", c.setting));
        {
            const FwLocalMod::LocalOpOptionScope scope(c.bit);
            EXPECT_EQ(invert->count(), c.pushed ? 0 : 1) << c.setting;
            EXPECT_EQ(repair->count(), c.pushed ? 1 : 7) << c.setting;
        }
        EXPECT_EQ(invert->count(), 1) << c.setting;
        EXPECT_EQ(repair->count(), 7) << c.setting;
        EXPECT_EQ(repair->depth(), 1) << c.setting;
    }
    repair->pop();
    if (had)
        TsMeRegistry::kelvora().set("KVFEATCHECK", saved);
    else
        TsMeRegistry::kelvora().remove("KVFEATCHECK");
}
