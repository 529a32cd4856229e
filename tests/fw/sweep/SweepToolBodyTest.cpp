// Tool bodies of sweeps along 2D paths measured against Pappus' rule (a region of
// area A kept square to a path of length L sweeps A * L while the path bends less
// than the region is wide), and sweeps cut from the plate: blind, to a work plane
// and between two, their names, a save and reopen.
#include "SweepFixture.h"

#include "depid/ATTRIB_STAG.h"
#include "feature/path3d/TsFwHelixPath3d.h"
#include "feature/path3d/TsFwHelixPath3dTraits.h"
#include "feature/path3d/TsFwPath3dFeat.h"
#include "feature/work/TsFwDatumAxisAbs.h"
#include "feature/work/TsFwDatumOrientedPlane.h"

#include <tsdb/entities/TsDbLine.h>

#include <cmath>
#include <set>
#include <string>

namespace {

constexpr double kPi = 3.14159265358979323846;

// The surface ids of the tool body's faces.
std::multiset<long> surfaceIds(BODY* body)
{
    std::multiset<long> ids;
    ENTITY_LIST faces;
    api_get_faces(body, faces);
    for (ENTITY* e = faces.first(); e != nullptr; e = faces.next()) {
        const auto* f = static_cast<FACE*>(e);
        const auto* tag =
            f->geometry() != nullptr
                ? static_cast<const ATTRIB_STAG*>(find_attrib(f->geometry(), ATTRIB_FW_TYPE, ATTRIB_STAG_TYPE))
                : nullptr;
        ids.insert(tag != nullptr ? tag->featureId().surfaceId() : -1);
    }
    return ids;
}

// A square of side s centred at `at` on the plane facing along +x.
Fw::Status squareProfile(SweepFixture& f, const position& at, double s)
{
    const double h = s / 2;
    const TsGePoint3d c[] = {{at.x(), at.y() - h, at.z() - h},
                             {at.x(), at.y() + h, at.z() - h},
                             {at.x(), at.y() + h, at.z() + h},
                             {at.x(), at.y() - h, at.z() + h}};
    std::vector<TsDbObjectId> curves;
    for (int k = 0; k < 4; ++k)
        curves.push_back(f.add(new TsDbLine(c[k], c[(k + 1) % 4])));
    TsGeMatrix3d m;
    m.setCoordSystem(TsGePoint3d(at.x(), at.y(), at.z()), TsGeVector3d(0, 1, 0), TsGeVector3d(0, 0, 1),
                     TsGeVector3d(1, 0, 0));
    return makeSketchFromCurves(curves, f.profile, nullptr, TsDbObjectId(), m);
}

// The line from the origin along +x, then a quarter arc of radius 20 to (10 + 20, 20).
void lineAndArc(SweepFixture& f, double length)
{
    const double s = std::sqrt(0.5);
    f.path2d({f.lineNode({0, 0, 0}, {length, 0, 0}),
              f.arcNode({length, 0, 0}, {length + 20 * s, 20 - 20 * s, 0}, {length + 20, 20, 0})});
}

// The line of 10, then an eighth of a turn of radius 20: it ends 10 + 20 sin 45 along x.
void lineAndEighth(SweepFixture& f)
{
    const double a = kPi / 8, b = kPi / 4;
    f.path2d(
        {f.lineNode({0, 0, 0}, {10, 0, 0}), f.arcNode({10, 0, 0}, {10 + 20 * std::sin(a), 20 - 20 * std::cos(a), 0},
                                                      {10 + 20 * std::sin(b), 20 - 20 * std::cos(b), 0})});
}

TEST(SweepToolBody, VolumesAlongTwoDimensionalPaths)
{
    struct Case {
        const char* name;
        void (*path)(SweepFixture&);
        bool square; // a 2 x 2 square, else a circle of radius 2
        TsFwSweepTraits::SweepMethod method;
        const char* draft;
        double volume;
    } const cases[] = {
        {"circle along a line",
         [](SweepFixture& f) {
             f.path2d({f.lineNode({0, 0, 0}, {10, 0, 0})});
         },
         false, TsFwSweepTraits::kNormal, "0", 4 * kPi * 10},
        {"circle along a line and a tangent arc", [](SweepFixture& f) { lineAndArc(f, 10); }, false,
         TsFwSweepTraits::kNormal, "0", 4 * kPi * (10 + 10 * kPi)},
        // A rigid square: every section across x is the square, so the volume is its
        // area times the way it goes along x.
        {"square along a line and an arc, parallel", [](SweepFixture& f) { lineAndEighth(f); }, true,
         TsFwSweepTraits::kParallel, "0", 4 * (10 + 20 * std::sqrt(0.5))},
        {"square along a line, normal",
         [](SweepFixture& f) {
             f.path2d({f.lineNode({0, 0, 0}, {10, 0, 0})});
         },
         true, TsFwSweepTraits::kNormal, "0", 4 * 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SweepFixture f;
        c.path(f);
        ASSERT_EQ(c.square ? squareProfile(f, {0, 0, 0}, 2) : f.circleProfile({0, 0, 0}, {1, 0, 0}, 2), Fw::eOk);
        auto t = f.traits(0, TsFwVolumeFeat::kJoin, c.method, c.draft);
        Fw::Status st = Fw::eOk;
        EXPECT_NEAR(f.toolVolume(*t, nullptr, &st), c.volume, 1e-4 * c.volume) << st << TsRnOutput::instance().text();
    }
}

TEST(SweepToolBody, AClosedRoundedRectangleSweepsItsPerimeter)
{
    SweepFixture f;
    // 20 by 10 straight sides, corners of radius 5, begun at (0, 0) along +x.
    const double s = std::sqrt(0.5) * 5;
    f.path2d({f.lineNode({0, 0, 0}, {20, 0, 0}), f.arcNode({20, 0, 0}, {20 + s, 5 - s, 0}, {25, 5, 0}),
              f.lineNode({25, 5, 0}, {25, 15, 0}), f.arcNode({25, 15, 0}, {20 + s, 15 + s, 0}, {20, 20, 0}),
              f.lineNode({20, 20, 0}, {0, 20, 0}), f.arcNode({0, 20, 0}, {-s, 15 + s, 0}, {-5, 15, 0}),
              f.lineNode({-5, 15, 0}, {-5, 5, 0}), f.arcNode({-5, 5, 0}, {-s, 5 - s, 0}, {0, 0, 0})},
             true);
    ASSERT_EQ(f.circleProfile({0, 0, 0}, {1, 0, 0}, 1), Fw::eOk);
    auto t = f.traits(0, TsFwVolumeFeat::kJoin);
    EXPECT_EQ(t->closed(), 1);
    EXPECT_NEAR(f.toolVolume(*t), kPi * (60 + 10 * kPi), 1e-3) << TsRnOutput::instance().text();
}

TEST(SweepToolBody, RefusalsLeaveNoBody)
{
    SweepFixture f;
    f.path2d({f.lineNode({0, 0, 0}, {10, 0, 0})});
    ASSERT_EQ(f.circleProfile({0, 0, 0}, {1, 0, 0}, 2), Fw::eOk);
    // A draft the kernel cannot make: the radius would pass zero well before the end.
    auto collapse = f.traits(0, TsFwVolumeFeat::kJoin, TsFwSweepTraits::kNormal, "30");
    TsRnOutput::instance().clear();
    Fw::Status st = Fw::eOk;
    EXPECT_EQ(f.toolVolume(*collapse, nullptr, &st), -1);
    EXPECT_NE(st, Fw::eOk);
    EXPECT_NE(TsRnOutput::instance().text().find("Cannot execute sweep with the given draft angle."), std::string::npos)
        << TsRnOutput::instance().text();
    auto ninety = f.traits(0, TsFwVolumeFeat::kJoin, TsFwSweepTraits::kNormal, "90");
    EXPECT_EQ(f.toolVolume(*ninety, nullptr, &st), -1);
    EXPECT_NE(st, Fw::eOk);
    // No path at all.
    auto none = f.traits(0, TsFwVolumeFeat::kJoin);
    none->setPath(DbRef<TsFwPath2d>());
    EXPECT_EQ(f.toolVolume(*none, nullptr, &st), -1);
    EXPECT_EQ(st, Fw::Status(5032));
}

// The caps are named 1 and 2 and each lateral face by its path edge and profile
// edge, the same whatever the path's lengths.
TEST(SweepToolBody, FaceNamesFollowThePathsTopologyNotItsSize)
{
    std::multiset<long> names[2];
    const double lengths[] = {10, 14};
    for (int k = 0; k < 2; ++k) {
        SweepFixture f;
        lineAndArc(f, lengths[k]);
        ASSERT_EQ(squareProfile(f, {0, 0, 0}, 2), Fw::eOk);
        DbRef<TsFwVolFeatWithTrim> made;
        auto t = f.traits(0, TsFwVolumeFeat::kJoin);
        ASSERT_EQ(f.sweep(*t, made), Fw::eOk) << TsRnOutput::instance().text();
        TsFwVolTrimComputeData data;
        data.setOwnsBodies(true);
        data.setContext(TsFwComputeAsNormalContext::defaultContext());
        DbRef<TsFwVolFeatWithTrim> feat(made.id(), TsDb::kForWrite);
        ASSERT_EQ(feat->computation()->makeToolBody(data), Fw::eOk);
        names[k] = surfaceIds(data.toolBody());
    }
    EXPECT_EQ(names[0], names[1]);
    EXPECT_EQ(names[0].count(1), 1u);
    EXPECT_EQ(names[0].count(2), 1u);
    EXPECT_EQ(names[0].count(-1), 0u);
    // Four profile edges along two path edges, each face its own name: the path
    // edge's place above, the profile edge's tag below.
    EXPECT_EQ(names[0].size(), 10u);
    int first = 0, second = 0;
    for (long id : names[0]) {
        first += (id >> 16) == 1 ? 1 : 0;
        second += (id >> 16) == 2 ? 1 : 0;
    }
    EXPECT_EQ(first, 4);
    EXPECT_EQ(second, 4);
    EXPECT_EQ(std::set<long>(names[0].begin(), names[0].end()).size(), 10u);
}

// The plate is 40 x 40 x 10 about the origin; the path runs along x at z = 0.
struct PlateCase {
    const char* name;
    int kind;
    std::vector<::plane> planes;
    double removed;
};

TEST(SweepFeature, CutsFromThePlateByTermination)
{
    const PlateCase cases[] = {
        {"along the path", 0, {}, kPi * 30},
        {"to a work plane", 1, {plane(position(5, 0, 0), unit_vector(1, 0, 0))}, kPi * 20},
        {"to a work plane facing back", 1, {plane(position(5, 0, 0), unit_vector(-1, 0, 0))}, kPi * 20},
        {"between two work planes",
         5,
         {plane(position(-5, 0, 0), unit_vector(1, 0, 0)), plane(position(5, 0, 0), unit_vector(1, 0, 0))},
         kPi * 10},
    };
    for (const PlateCase& c : cases) {
        SCOPED_TRACE(c.name);
        SweepFixture f;
        f.path2d({f.lineNode({-15, 0, 0}, {15, 0, 0})});
        ASSERT_EQ(f.circleProfile({-15, 0, 0}, {1, 0, 0}, 1), Fw::eOk);
        auto t = f.traits(c.kind, TsFwVolumeFeat::kCut);
        DbRef<TsFwVolFeatWithTrim> made;
        ASSERT_EQ(f.sweep(*t, made, c.planes), Fw::eOk) << TsRnOutput::instance().text();
        EXPECT_NEAR(f.volume(), kPlate - c.removed, 1e-6 * kPlate);
    }
}

// A plane the tool does not reach is told and cuts nothing off the tool; a plane
// that leaves the start cap on both sides is refused and the part stays.
TEST(SweepFeature, PlanesThatDoNotEndTheTool)
{
    {
        SweepFixture f;
        f.path2d({f.lineNode({-15, 0, 0}, {15, 0, 0})});
        ASSERT_EQ(f.circleProfile({-15, 0, 0}, {1, 0, 0}, 1), Fw::eOk);
        auto t = f.traits(1, TsFwVolumeFeat::kCut);
        DbRef<TsFwVolFeatWithTrim> made;
        TsRnOutput::instance().clear();
        EXPECT_EQ(f.sweep(*t, made, {plane(position(0, 10, 0), unit_vector(0, 1, 0))}), Fw::eOk);
        EXPECT_NE(TsRnOutput::instance().text().find("The tool may not go through the termination plane."),
                  std::string::npos)
            << TsRnOutput::instance().text();
        EXPECT_NEAR(f.volume(), kPlate - kPi * 30, 1e-6 * kPlate);
    }
    {
        SweepFixture f;
        f.path2d({f.lineNode({-15, 0, 0}, {15, 0, 0})});
        ASSERT_EQ(f.circleProfile({-15, 0, 0}, {1, 0, 0}, 1), Fw::eOk);
        auto t = f.traits(1, TsFwVolumeFeat::kCut);
        DbRef<TsFwVolFeatWithTrim> made;
        EXPECT_NE(f.sweep(*t, made, {plane(position(0, 0, 0), unit_vector(0, 1, 0))}), Fw::eOk);
        EXPECT_NEAR(f.volume(), kPlate, 1e-6 * kPlate);
    }
}

TEST(SweepFeature, EditsMethodAndDraftAndReopens)
{
    SweepFixture f;
    f.path2d({f.lineNode({-15, 0, 0}, {15, 0, 0})});
    ASSERT_EQ(f.circleProfile({-15, 0, 0}, {1, 0, 0}, 1), Fw::eOk);
    auto t = f.traits(0, TsFwVolumeFeat::kCut);
    DbRef<TsFwVolFeatWithTrim> made;
    ASSERT_EQ(f.sweep(*t, made), Fw::eOk) << TsRnOutput::instance().text();
    {
        DbRef<TsFwVolFeatWithTrim> feat(made.id(), TsDb::kForWrite);
        TsFwSweepTraits edit(DbRef__TsFwPart(f.part), 0);
        ASSERT_EQ(feat->getTraits(edit, 0), Fw::eOk);
        EXPECT_EQ(edit.path().id(), f.path.id());
        EXPECT_EQ(edit.getSweepMethod(), TsFwSweepTraits::kNormal);
        // Neither path: refused, nothing changes.
        edit.setPath(DbRef<TsFwPath2d>());
        EXPECT_EQ(feat->apply(edit, 0), Fw::Status(5032));
        edit.setPath(f.path);
        edit.setSweepMethod(TsFwSweepTraits::kParallel);
        ASSERT_EQ(feat->apply(edit, 0), Fw::eOk);
        EXPECT_TRUE(feat->featureEdited());
        DbRef<TsFwParam> draft;
        EXPECT_EQ(feat->getDraftAngle(draft), Fw::eOk);
        EXPECT_FALSE(draft.isNull());
    }
    ASSERT_EQ(f.update(), Fw::eOk) << TsRnOutput::instance().text();
    EXPECT_NEAR(f.volume(), kPlate - kPi * 30, 1e-6 * kPlate);
    const std::string file = tempDir() + "/sweep_reopen.dwg";
    ASSERT_EQ(f.db->saveAs(file.c_str()), Tsrn::eOk);
    const TsDbHandle handle = made.id().handle();
    GraphFixture g(file);
    ASSERT_NE(g.db, nullptr);
    TsDbObjectId id;
    g.db->getTsDbObjectId(id, false, handle);
    {
        DbRef<TsFwVolFeatWithTrim> back(id, TsDb::kForWrite);
        ASSERT_TRUE(back.isOpen());
        auto* sweep = dynamic_cast<TsFwBasicSweep*>(back->computation());
        ASSERT_NE(sweep, nullptr);
        EXPECT_EQ(sweep->getSweepMethod(), TsFwBasicSweep::kParallel);
        EXPECT_FALSE(sweep->rPath().isNull());
        back->setFeatureEdited(true);
    }
    Fw::Status st = Fw::eGenericError;
    g.withMgr([&](TsFwDepMgr* m) { st = m->updateModel(1, 0, nullptr); });
    EXPECT_EQ(st, Fw::eOk) << TsRnOutput::instance().text();
}

} // namespace

namespace {

// A circle of radius 1 swept along two turns of a helix of diameter 20 and pitch 5:
// the tube of the helix's length, pi * 2 * sqrt((20 pi)^2 + 5^2).
TEST(SweepToolBody, AlongAHelix)
{
    using H = TsFwHelixPath3dTraits;
    SweepFixture f;
    static const bool registered =
        (TsFwPath3dFeat::desc(), TsFwHelixPath3d::desc(), TsFwDatumAxisAbs::desc(), tsrxBuildClassHierarchy(), true);
    (void)registered;
    const DbRef<TsFwDatumAxis> axis(f.addFeature(
        new TsFwDatumAxisAbs(DbRef__TsFwPart(f.part), straight(position(0, 0, -5), unit_vector(0, 0, 1)), 0, 0),
        nullptr));
    H h(DbRef__TsFwPart(f.part), 0);
    h.setAxis(axis);
    h.setSketchPlane(DbRef<TsFwDatumOrientedPlane>(f.plane));
    h.setHelixDefinitionType(H::kPitchRevolutions);
    h.setHelixShapeType(H::kOneDiameter);
    h.setClockWise(0);
    h.setHelixMajorDiam("20");
    h.setPitch("5");
    h.setRevolutions("2");
    DbRef<TsFwPath3dFeat> helix;
    ASSERT_EQ(TsFwPath3dFeat::make(h, helix), Fw::eOk);
    ASSERT_EQ(f.update(), Fw::eOk);
    position start;
    unit_vector tangent;
    {
        DbRef<TsFwPath3dFeat> p(helix.id(), TsDb::kForRead);
        ASSERT_EQ(p->getPathStart(start), Fw::eOk);
        ASSERT_EQ(p->getPathStartTangentVector(tangent), Fw::eOk);
    }
    ASSERT_EQ(f.circleProfile(start, tangent, 1), Fw::eOk);
    auto t = f.traits(0, TsFwVolumeFeat::kJoin);
    t->setPath(DbRef<TsFwPath2d>());
    t->setPath3d(helix);
    EXPECT_EQ(t->closed(), 0);
    Fw::Status st = Fw::eOk;
    const double expected = kPi * 2 * std::sqrt(std::pow(20 * kPi, 2) + 25);
    EXPECT_NEAR(f.toolVolume(*t, nullptr, &st), expected, 1e-4 * expected) << st << TsRnOutput::instance().text();
}

} // namespace
