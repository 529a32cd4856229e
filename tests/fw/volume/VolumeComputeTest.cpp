// Trimmed volumes computed by the update: the tool body swept from a
// rectangle is joined to, cut from or intersected with the plate, its faces are
// named from the rectangle's segment tags, and a failing compute leaves the
// part body as it was.
#include "VolumeTestSupport.h"

#include "feature/volume/FwToolBodyAttribs.h"

#include "part/CtrlineKey.h"
#include "part/TsFwPart.h"
#include "depmgr/TsFwDepNodeDbContext.h"
#include "feature/volume/TsFwVolFeatWithTrim.h"

#include <tsdb/TsDbSymbolTable.h>

#include <cmath>
#include <limits>

namespace {

constexpr double kPlate = 40 * 40 * 10;

struct BooleanCase {
    const char* name;
    int operation;
    FwTestRect rect;
    double volume;
    int faces;
};

TEST(VolumeCompute, JoinCutAndIntersectChangeThePlateByTheSweptRectangle)
{
    const BooleanCase cases[] = {
        // a 10 x 10 x 10 block on top of the plate
        {"join", TsFwVolumeFeat::kJoin, {-5, -5, 5, 5, 5, 10}, kPlate + 1000, 11},
        // a 10 x 10 x 4 pocket from the top face down
        {"cut", TsFwVolumeFeat::kCut, {-5, -5, 5, 5, 5, -4}, kPlate - 400, 11},
        {"second cut code", TsFwVolumeFeat::kCutAlternate, {-5, -5, 5, 5, 5, -4}, kPlate - 400, 11},
        // a prism through the plate keeps only its 10 x 10 x 10 middle
        {"intersect", TsFwVolumeFeat::kIntersect, {-5, -5, 5, 5, -10, 30}, 1000, 6},
    };
    for (const BooleanCase& c : cases) {
        SCOPED_TRACE(c.name);
        VolumeFixture f;
        TsDbObjectId feature;
        ASSERT_EQ(f.make(c.rect, c.operation, feature), Fw::eOk);
        ASSERT_EQ(f.update(), Fw::eOk);
        EXPECT_NEAR(volumeOf(f.body()), c.volume, 1e-6);
        EXPECT_EQ(faceCount(f.body()), c.faces);
        EXPECT_EQ(f.peek<TsFwDepNode>(feature)->computedSuccessfully(), 1);
    }
}

TEST(VolumeCompute, ToolBodyFacesAreNamedFromTheProfileTagsAndKeepTheirNamesWhenTheDepthChanges)
{
    VolumeFixture f;
    TsDbObjectId feature;
    ASSERT_EQ(f.make({-5, -5, 5, 5, 5, 10}, TsFwVolumeFeat::kJoin, feature), Fw::eOk);
    ASSERT_EQ(f.update(), Fw::eOk);
    // The start cap lies on the plate's top face and merges into it.
    const std::multiset<long> named{FwVolume::kEndCap, 0x10001, 0x10002, 0x10003, 0x10004};
    EXPECT_EQ(surfaceIdsOf(f.body(), feature), named);

    ASSERT_EQ(f.edit(feature, [](FwTestSweepTraits& t) { t.rect.depth = 3; }), Fw::eOk);
    EXPECT_NEAR(volumeOf(f.body()), kPlate + 300, 1e-6);
    EXPECT_EQ(surfaceIdsOf(f.body(), feature), named);
}

TEST(VolumeCompute, ACutThatWouldEmptyThePartIsRefusedAndLeavesThePlate)
{
    VolumeFixture f;
    TsDbObjectId feature;
    ASSERT_EQ(f.make({-30, -30, 30, 30, -10, 30}, TsFwVolumeFeat::kCut, feature), Fw::eOk);
    EXPECT_EQ(f.update(), Fw::Status(5120));
    EXPECT_NEAR(volumeOf(f.body()), kPlate, 1e-6);
    EXPECT_EQ(faceCount(f.body()), 6);
}

TEST(VolumeCompute, AnIntersectionThatLeavesNothingIsRefusedAndLeavesThePlate)
{
    struct {
        const char* name;
        FwTestRect rect;
        Fw::Status status;
    } cases[] = {
        // far off: the boxes do not meet while the model is behind ("No intersection.")
        {"apart", {50, 50, 60, 60, -5, 10}, Fw::Status(5026)},
        // standing on the top face: the boxes meet, the solids share no volume
        {"touching", {-5, -5, 5, 5, 5, 10}, Fw::Status(5120)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        VolumeFixture f;
        TsDbObjectId feature;
        ASSERT_EQ(f.make(c.rect, TsFwVolumeFeat::kIntersect, feature), Fw::eOk);
        EXPECT_EQ(f.update(), c.status);
        EXPECT_NEAR(volumeOf(f.body()), kPlate, 1e-6);
        EXPECT_EQ(faceCount(f.body()), 6);
    }
}

TEST(VolumeCompute, ADepthThatIsNotANumberOrTooLargeIsRefusedAndLeavesThePlate)
{
    const double depths[] = {std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity(),
                             -std::numeric_limits<double>::infinity(), 1e300};
    for (double depth : depths) {
        SCOPED_TRACE(depth);
        VolumeFixture f;
        TsDbObjectId feature;
        ASSERT_EQ(f.make({-5, -5, 5, 5, 5, depth}, TsFwVolumeFeat::kJoin, feature), Fw::eOk);
        EXPECT_NE(f.update(), Fw::eOk);
        EXPECT_NEAR(volumeOf(f.body()), kPlate, 1e-6);
    }
}

TEST(VolumeCompute, AClosedProfileIsSweptAndItsSegmentTagsNameTheSideFaces)
{
    ProfileVolumeFixture f;
    const TsDbObjectId profile = f.profile({f.rectangle(-5, -5, 5, 5)});
    TsDbObjectId feature;
    ASSERT_EQ(f.make(profile, 10, TsFwVolumeFeat::kJoin, feature), Fw::eOk);
    ASSERT_EQ(f.update(), Fw::eOk);
    EXPECT_NEAR(volumeOf(f.body()), kPlate + 1000, 1e-6);
    std::multiset<long> laterals;
    for (long id : surfaceIdsOf(f.body(), feature))
        if ((id & FwVolume::kLateralFace) != 0)
            laterals.insert(id & 0xFFFF);
    // One side face per segment of the loop, each named by its own segment number.
    EXPECT_EQ(laterals.size(), 4u);
    EXPECT_EQ(std::set<long>(laterals.begin(), laterals.end()).size(), 4u);
    EXPECT_EQ(surfaceIdsOf(f.body(), feature).count(FwVolume::kEndCap), 1u);
}

TEST(VolumeCompute, ExtrusionFacesGetAutomaticCentreLinesOnlyWhenTheViewAsksForThem)
{
    VolumeFixture f;
    TsDbObjectId feature;
    ASSERT_EQ(f.make({-5, -5, 5, 5, 5, 10}, TsFwVolumeFeat::kJoin, feature), Fw::eOk);
    const CtrlineFeatureKey key(TsFwFeatureId(TsFwParentFeatureIdList(), DbRef__TsFwFeature(feature), 0x10001));
    EXPECT_TRUE(key.skipFace(0, nullptr));
    EXPECT_FALSE(key.skipFace(4, nullptr)); // extrusions, revolutions and threads
}

} // namespace

// The first volume of a part without a body puts the part on the current layer;
// a part that has its body stays where it is.
TEST(VolumeFeature, TheFirstVolumeOfAnEmptyPartPutsItOnTheCurrentLayer)
{
    VolumeFixture f;
    const auto addLayer = [&](const char* name) {
        TsDbLayerTable* table = nullptr;
        TsDbObjectId id;
        EXPECT_EQ(f.db->getLayerTable(table, TsDb::kForWrite), Tsrn::eOk);
        auto* rec = new TsDbLayerTableRecord;
        rec->setName(name);
        EXPECT_EQ(table->add(id, rec), Tsrn::eOk);
        rec->close();
        table->close();
        return id;
    };
    TsFwDepNodeDbContext ctx(f.db, nullptr, 1);
    const TsDbObjectId empty = TsFwPart::make(&ctx, nullptr, f.db->modelSpaceId()).id();
    ASSERT_FALSE(empty.isNull());
    // The layer is made current after the part was made on the old one.
    const TsDbObjectId current = addLayer("NEWPARTS");
    ASSERT_EQ(f.db->setClayer(current), Tsrn::eOk);
    const auto layerOf = [&](const TsDbObjectId& part) {
        DbRef<TsFwPart> p(part, TsDb::kForRead);
        return p->layerId();
    };
    const TsDbObjectId before = layerOf(f.part);
    delete new TsFwVolFeatWithTrim(DbRef__TsFwPart(f.part));
    EXPECT_EQ(layerOf(f.part), before);  // materialised: stays
    EXPECT_NE(layerOf(empty), current);
    delete new TsFwVolFeatWithTrim(DbRef__TsFwPart(empty));
    EXPECT_EQ(layerOf(empty), current);
}
