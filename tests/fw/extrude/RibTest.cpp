// Ribs: a wall grown from an open profile in a vertical plane through an open
// box, over the region between the profile and the box's walls and floor.
// The box is the 40 x 40 x 10 plate (z -5 .. 5) with a 30 x 30 pocket from
// z = -3 up, so walls are 5 thick, the floor 2 and the top open; the profile
// lies in the plane y = 0 (its normal is -y).
#include "../pattern/PatternTestSupport.h"
#include "../profile/ProfileTestSupport.h"

#include "app/TsFwAppl.h"
#include "app/TsFwVersion.h"
#include "depid/ATTRIB_STAG.h"
#include "depmgr/TsFwComputeAsNormalContext.h"
#include "feature/extrude/FwRibKernel.h"
#include "feature/extrude/TsFwExtrusionTraits.h"
#include "feature/extrude/TsFwToFaceExtrusion.h"
#include "feature/extrude/TsFwRib.h"
#include "feature/extrude/TsFwRibTraits.h"
#include "feature/volume/TsFwThinInfo.h"
#include "feature/volume/TsFwVolFeatWithTrim.h"
#include "feature/volume/TsFwVolTrimComputeData.h"
#include "part/TsFwPart.h"
#include "profile/KlvxOpenProfile.h"

#include <gkr/api.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/TsRxClass.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>
#include <limits>

namespace {

constexpr double kBox = 40.0 * 40.0 * 10.0 - 30.0 * 30.0 * 8.0;

TsGeMatrix3d verticalPlane()
{
    // Sketch x along world x, sketch y along world z, the normal along -y.
    TsGeMatrix3d m;
    m(1, 1) = 0;
    m(2, 1) = 1;
    m(2, 2) = 0;
    m(1, 2) = -1;
    return m;
}

struct RibFixture : ProfileFixture {
    RibFixture() : ProfileFixture(verticalPlane())
    {
        static const bool registered =
            (KlvxOpenProfile::desc(), TsFwRib::desc(), TsFwRibTraits::desc(), tsrxBuildClassHierarchy(), true);
        (void)registered;
        DbRef<TsFwPart> p(part, TsDb::kForWrite);
        BODY* pocket = nullptr;
        EXPECT_TRUE(api_make_cuboid(30, 30, 10, pocket).ok());
        EXPECT_TRUE(api_apply_transf(pocket, translate_transf(vector(0, 0, 2))).ok());
        EXPECT_TRUE(api_subtract(pocket, p->getBody()).ok());
    }
    // An open chain of lines in the plane y = 0 through (x, z) points.
    TsDbObjectId open(const std::vector<std::pair<double, double>>& xz) { return openChains({xz}); }
    // One profile of several open chains, each as open() takes it.
    TsDbObjectId openChains(const std::vector<std::vector<std::pair<double, double>>>& chains)
    {
        TsFwProfileDescriptorTsMePtrList descriptors;
        for (const auto& xz : chains) {
            std::vector<TsGePoint3d> pts;
            for (const auto& [x, z] : xz)
                pts.push_back({x, 0, z});
            descriptors.push_back(new TsFwProfileDescriptor(chain(pts)));
            descriptors.back()->setLoopIndex(static_cast<int>(descriptors.size()) - 1);
        }
        return addFeature(
            new KlvxOpenProfile(DbRef__TsFwPart(part), plane, DbRef<TsFwConstraintGroup>(group), descriptors), "Open1");
    }
    Fw::Status update()
    {
        Fw::Status st = Fw::eGenericError;
        withMgr([&](TsFwDepMgr* m) { st = m->updateModel(1, 0, nullptr); });
        return st;
    }
    Fw::Status rib(const TsDbObjectId& profile, TsFwThinInfo::ThinType type, const char* t1, const char* t2 = "1.0",
                   bool flip = false)
    {
        DbRef<TsFwVolFeatWithTrim> made;
        return rib(profile, type, t1, t2, flip, made);
    }
    Fw::Status rib(const TsDbObjectId& profile, TsFwThinInfo::ThinType type, const char* t1, const char* t2, bool flip,
                   DbRef<TsFwVolFeatWithTrim>& made)
    {
        TsFwRibTraits traits(DbRef__TsFwPart(part), 0);
        traits.setProfile(DbRef<TsFwClosedProfile2d>(profile));
        traits.setOperationType(TsFwVolumeFeat::kJoin);
        TsFwThinInfo* thin = nullptr;
        EXPECT_EQ(traits.getThinInfo(thin), Fw::eOk);
        thin->setThinType(type);
        thin->setThickness(t1, true);
        thin->setThickness(t2, false);
        if (flip)
            traits.setFlipOn();
        const Fw::Status st = TsFwVolFeatWithTrim::make(traits, made);
        return st != Fw::eOk ? st : update();
    }
    BODY* body() const
    {
        DbRef<TsFwPart> p(part, TsDb::kForRead);
        return p->getBody();
    }
    double volume() const
    {
        mass_props m;
        return body() != nullptr && api_body_mass_pr(body(), m).ok() ? m.volume : -1;
    }
    bool solidAt(const position& at) const
    {
        point_containment in = point_unknown;
        EXPECT_TRUE(api_point_in_body(at, body(), in).ok());
        return in == point_inside;
    }
};

TEST(Rib, FillsTheBoxBelowTheProfileByThinType)
{
    // A line across the box at z = 4: the rib spans x -15 .. 15 and z -3 .. 4.
    struct Case {
        const char* name;
        std::vector<std::pair<double, double>> xz;
        TsFwThinInfo::ThinType type;
        const char* t1;
        const char* t2;
        double width;
        double yInside, yOutside; // y of points inside and beyond the wall
    } cases[] = {
        {"one side (along -y)", {{-15, 4}, {15, 4}}, TsFwThinInfo::kOneSide, "2", "1", 2, -1.5, 0.5},
        {"two sides, 3 along and 1 against", {{-15, 4}, {15, 4}}, TsFwThinInfo::kTwoSides, "3", "1", 4, 0.8, 1.5},
        {"split about the plane", {{-15, 4}, {15, 4}}, TsFwThinInfo::kMidplane, "2", "1", 2, 0.8, -1.5},
        // Outside the walls the ribbon's cells reach the box and the ends miss the part.
        {"a line reaching past both walls", {{-25, 4}, {25, 4}}, TsFwThinInfo::kMidplane, "2", "1", 2, 0.8, -1.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RibFixture f;
        ASSERT_NEAR(f.volume(), kBox, 1e-6);
        const TsDbObjectId profile = f.open(c.xz);
        ASSERT_EQ(f.rib(profile, c.type, c.t1, c.t2), Fw::eOk);
        EXPECT_NEAR(f.volume(), kBox + 30 * 7 * c.width, 1e-6);
        EXPECT_TRUE(f.solidAt(position(0, c.yInside, 0)));
        EXPECT_FALSE(f.solidAt(position(0, c.yOutside, 0)));
        EXPECT_FALSE(f.solidAt(position(0, c.yInside, 4.5))); // nothing above the profile
    }
}

TEST(Rib, AProfileThatLeavesTheBoxOpenAddsNothing)
{
    // The region then runs round the part into one cell with the outside of
    // the box: there is no cell between profile and walls to keep.
    struct Case {
        const char* name;
        std::vector<std::pair<double, double>> xz;
        bool flip;
    } cases[] = {
        // The material side turned up: the region runs out of the open top.
        {"flipped", {{-15, 4}, {15, 4}}, true},
        // The far end, continued, passes over the right wall.
        {"an end that misses", {{-15, -1}, {0, 5}}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RibFixture f;
        const TsDbObjectId profile = f.open(c.xz);
        EXPECT_EQ(f.rib(profile, TsFwThinInfo::kMidplane, "2", "1", c.flip), Fw::Status(5137));
        EXPECT_NEAR(f.volume(), kBox, 1e-6);
    }
}

TEST(Rib, AThicknessThatIsNoPositiveNumberIsRefused)
{
    for (const char* bad : {"0", "-1", "nan", "1e400"}) {
        SCOPED_TRACE(bad);
        RibFixture f;
        const TsDbObjectId profile = f.open({{-15, 4}, {15, 4}});
        EXPECT_NE(f.rib(profile, TsFwThinInfo::kOneSide, bad), Fw::eOk);
        EXPECT_NEAR(f.volume(), kBox, 1e-6);
    }
}

TEST(RibTraits, SwappedProfileEndsKeepTheMaterialSide)
{
    RibFixture f;
    const TsDbObjectId profile = f.open({{-15, 4}, {15, 4}});
    TsFwRibTraits traits(DbRef__TsFwPart(f.part), 0);
    traits.setProfile(DbRef<TsFwClosedProfile2d>(profile));
    position p;
    unit_vector side;
    ASSERT_EQ(traits.getMaterialSideDirection(p, side), Fw::eOk);
    // The start tangent (+x) crossed with the normal (-y) points down.
    EXPECT_NEAR(side.z(), -1.0, 1e-9);
    EXPECT_NEAR(traits.getCachedDir().x, 1.0, 1e-9);
    EXPECT_FALSE(traits.isFlipOn());

    // Recorded the other way round, as if the ends had been swapped since.
    TsFwRibTraits swapped(DbRef__TsFwPart(f.part), 0);
    swapped.setProfile(DbRef<TsFwClosedProfile2d>(profile));
    swapped.setCachedDir(TsGeVector3d(-1, 0, 0));
    ASSERT_EQ(swapped.getMaterialSideDirection(p, side), Fw::eOk);
    EXPECT_TRUE(swapped.isFlipOn());
    EXPECT_NEAR(side.z(), 1.0, 1e-9);
}

TEST(Rib, ReadsItsRecordedChordFromDrawingsOf5009On)
{
    RibFixture f;
    const TsDbObjectId profile = f.open({{-15, 4}, {15, 4}});
    ASSERT_EQ(f.rib(profile, TsFwThinInfo::kOneSide, "2"), Fw::eOk);
    DbRef<TsFwVolFeatWithTrim> feat(f.features().back(), TsDb::kForWrite);
    auto* rib = dynamic_cast<TsFwRib*>(feat->computation());
    ASSERT_NE(rib, nullptr);
    rib->setCachedDir(TsGeVector3d(1, 0, 0));
    rib->setFlipOn();
    struct Case {
        TsFwVersion version;
        double x;
    } const cases[] = {{TsFwVersion(5, 0, 0, 8), 0.0}, {TsFwVersion(5, 0, 0, 9), 1.0}};
    for (const Case& c : cases) {
        TsDbDwgFiler filer(TsDb::kFileFiler, f.db);
        ASSERT_EQ(rib->dwgOutFields(&filer), Tsrn::eOk);
        filer.seek(0);
        TsFwRib read(DbRef<TsFwVolFeatWithTrim>(feat.id()));
        ASSERT_EQ(read.dwgInFields(&filer, c.version), Tsrn::eOk);
        EXPECT_NEAR(read.getCachedDir().x, c.x, 1e-12);
        EXPECT_TRUE(read.isFlipOn());
    }
}

} // namespace

// Thin extrusions of an open line across the pocket at z = 0 (x -10 .. 10), 2
// thick about it, from the sketch plane y = 0 along -y up to the next face, the
// pocket's wall at y = -15. With its ends reaching on to the part the wall spans
// the pocket, 30 x 2 x 15 = 900; without, it is as long as the line, 20 x 2 x 15.
TEST(ThinExtrusion, UpToTheNextFaceItsEndsReachOnToThePartWhenAsked)
{
    static const bool registered =
        (TsFwToFaceExtrusion::desc(), TsFwExtrusionTraits::desc(), tsrxBuildClassHierarchy(), true);
    (void)registered;
    const struct {
        const char* name;
        bool extend;
        double added;
    } cases[] = {{"ends reaching on", true, 900}, {"ends as drawn", false, 600}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RibFixture f;
        const TsDbObjectId line = f.open({{-10, 0}, {10, 0}});
        TsFwExtrusionTraits traits(DbRef__TsFwPart(f.part), 0);
        traits.setProfile(DbRef<TsFwClosedProfile2d>(line));
        traits.setTrimType(7);
        traits.setOperationType(TsFwVolumeFeat::kJoin);
        TsFwThinInfo* thin = nullptr;
        ASSERT_EQ(TsFwThinInfo::make(TsFwThinInfo::kMidplane, thin), Fw::eOk);
        thin->setThickness("2", true);
        thin->setToExtend(c.extend);
        traits.setThinInfo(thin);
        DbRef<TsFwVolFeatWithTrim> made;
        ASSERT_EQ(TsFwVolFeatWithTrim::make(traits, made), Fw::eOk);
        EXPECT_EQ(f.update(), Fw::eOk);
        EXPECT_NEAR(f.volume(), kBox + c.added, 1e-6);
        {
            DbRef<TsFwVolFeatWithTrim> feat(made.id(), TsDb::kForRead);
            EXPECT_STREQ(feat->uiName(), "ThinExtrusionToNext");
        }
    }
}

// Several separate chains in one profile: one wall per chain, joined as one tool.
// Walls 2 thick split about each chain run 5 (blind). Apart, the blind walls are
// one tool of two lumps; a termination that trims them (to next) cannot tell the
// walls' ends apart and refuses them, the part unchanged.
TEST(ThinExtrusion, SeveralOpenChainsMakeOneToolOfOneWallEach)
{
    static const bool registered =
        (TsFwToFaceExtrusion::desc(), TsFwExtrusionTraits::desc(), tsrxBuildClassHierarchy(), true);
    (void)registered;
    const std::vector<std::vector<std::pair<double, double>>> apart = {{{-12, 0}, {-4, 0}}, {{4, 0}, {10, 0}}};
    const struct {
        const char* name;
        const std::vector<std::vector<std::pair<double, double>>>& chains;
        int trim;
        bool made;
        double added;
    } cases[] = {
        {"apart, blind", apart, 0, true, (8 * 2 + 6 * 2) * 5.0},
        {"apart, to next", apart, 7, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        RibFixture f;
        const TsDbObjectId profile = f.openChains(c.chains);
        TsFwExtrusionTraits traits(DbRef__TsFwPart(f.part), 0);
        traits.setProfile(DbRef<TsFwClosedProfile2d>(profile));
        traits.setTrimType(c.trim);
        traits.setDepth("5");
        traits.setOperationType(TsFwVolumeFeat::kJoin);
        TsFwThinInfo* thin = nullptr;
        ASSERT_EQ(TsFwThinInfo::make(TsFwThinInfo::kMidplane, thin), Fw::eOk);
        thin->setThickness("2", true);
        traits.setThinInfo(thin);
        DbRef<TsFwVolFeatWithTrim> made;
        ASSERT_EQ(TsFwVolFeatWithTrim::make(traits, made), Fw::eOk);
        const Fw::Status st = f.update();
        EXPECT_EQ(st == Fw::eOk, c.made) << st;
        EXPECT_NEAR(f.volume(), kBox + c.added, 1e-6 * kBox);
    }
}

// A rib of two sides names the faces of both: the far cap of the second side
// starts (0), the first side's far cap ends (1), every other face has a name of
// its own.
TEST(Rib, BothSidesOfTheWallAreNamed)
{
    for (const auto type : {TsFwThinInfo::kTwoSides, TsFwThinInfo::kMidplane}) {
        SCOPED_TRACE(type);
        RibFixture f;
        const TsDbObjectId profile = f.open({{-15, 4}, {15, 4}});
        DbRef<TsFwVolFeatWithTrim> made;
        ASSERT_EQ(f.rib(profile, type, "3", "1", false, made), Fw::eOk);
        TsFwRibTraits traits(DbRef__TsFwPart(f.part), 0);
        {
            DbRef<TsFwVolFeatWithTrim> feat(made.id(), TsDb::kForRead);
            ASSERT_EQ(feat->computation()->getTraits(traits, 0), Fw::eOk);
        }
        TsFwVolTrimComputeData data;
        data.setContext(TsFwComputeAsNormalContext::defaultContext());
        ASSERT_EQ(TsFwRib::makeToolBodyFromTraits(traits, data), Fw::eOk);
        ASSERT_NE(data.toolBody(), nullptr);
        std::vector<long> ids;
        for (ENTITY* e : data.toolBody()->entities(GK_FACE)) {
            const auto* tag = static_cast<ATTRIB_STAG*>(
                find_attrib(static_cast<FACE*>(e)->geometry(), get_ATTRIB_FW_TYPE(), get_ATTRIB_STAG_TYPE()));
            ASSERT_NE(tag, nullptr);
            EXPECT_EQ(tag->featureId().leafFeature().id(), made.id());
            ids.push_back(tag->featureId().surfaceId());
        }
        EXPECT_EQ(std::count(ids.begin(), ids.end(), 0), 1);
        EXPECT_EQ(std::count(ids.begin(), ids.end(), 1), 1);
        EXPECT_EQ(std::set<long>(ids.begin(), ids.end()).size(), ids.size());
        ENTITY_LIST start, end;
        ASSERT_EQ(data.getStartAndEndEntities(start, end), Fw::eOk);
        for (const auto& [list, id] : {std::pair<ENTITY_LIST*, long>{&start, 0}, {&end, 1}}) {
            FACE* cap = nullptr;
            for (ENTITY* e = list->first(); e != nullptr && cap == nullptr; e = list->next())
                cap = dynamic_cast<FACE*>(e);
            ASSERT_NE(cap, nullptr);
            const auto* tag =
                static_cast<ATTRIB_STAG*>(find_attrib(cap->geometry(), get_ATTRIB_FW_TYPE(), get_ATTRIB_STAG_TYPE()));
            ASSERT_NE(tag, nullptr);
            EXPECT_EQ(tag->featureId().surfaceId(), id);
        }
        data.deleteToolBody();
    }
}

// A rib grows to the part's faces, so a pattern cannot build it into its tool
// body: the rib answers 5143 there (and the pattern computes it once per
// instance), leaving the part as it was.
TEST(RibPattern, ARibAnswers5143AsAToolBody)
{
    RibFixture f;
    const TsDbObjectId profile = f.open({{-15, 4}, {15, 4}});
    DbRef<TsFwVolFeatWithTrim> made;
    ASSERT_EQ(f.rib(profile, TsFwThinInfo::kMidplane, "2", "1", false, made), Fw::eOk);
    ASSERT_NEAR(f.volume(), kBox + 30 * 7 * 2, 1e-6);
    EXPECT_EQ(computeAsToolBody(made.id()), Fw::Status(5143));
    EXPECT_NEAR(f.volume(), kBox + 30 * 7 * 2, 1e-6);
}
