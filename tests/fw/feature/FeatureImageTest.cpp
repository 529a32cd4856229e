// Wire images of features while a pattern is edited: the polylines made from
// kernel edges and from extents, what the recording draw context receives,
// filing of the image display, and the pattern instance images.
#include "FeatureTestSupport.h"

#include "feature/TsImFeature.h"
#include "feature/TsImFeatureDisplay.h"
#include "feature/TsImPattnFeature.h"
#include "feature/TsFwInstanceScheduleTraits.h"

#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/entities/TsDbExtents.h>
#include <tsdb/entities/TsGiRecordingDraw.h>
#include <tsrn/TsApDocManager.h>

#include <gkr/api.h>

#include <cmath>
#include <numbers>

namespace {

using Display = TsImFeatureDisplay;

// The document is opened after the base set-up and closed before the base tear-down. The helpers
// reach an image's display through its object id and close it again before returning, so a test
// can open it for write afterwards.
class FeatureImages : public FeatureDbTest {
protected:
    void SetUp() override
    {
        FeatureDbTest::SetUp();
        mDoc = TsApDocManager::instance().newDocument();
        ASSERT_NE(mDoc, nullptr);
    }
    void TearDown() override
    {
        TsApDocManager::instance().closeDocument(mDoc);
        FeatureDbTest::TearDown();
    }
    // What the image's display draws.
    static std::vector<TsGiPrimitive> drawn(const TsImFeature& image)
    {
        TsGiRecordingDraw rec;
        Display* d = nullptr;
        // An ASSERT macro cannot be used in a function that returns a value, so a failed open is
        // recorded here and the null check below leaves early.
        EXPECT_EQ(tsdbOpenObject(d, image.displayId(), TsDb::kForRead), Tsrn::eOk);
        if (!d)
            return {};
        rec.drawEntity(d);
        d->close();
        return rec.primitives();
    }
    // The image's polylines, copied out.
    static std::vector<Display::Polyline> polylines(const TsImFeature& image)
    {
        std::vector<Display::Polyline> out;
        Display* d = nullptr;
        if (tsdbOpenObject(d, image.displayId(), TsDb::kForRead) != Tsrn::eOk)
            return out;
        // The display returns null, not an empty list, when it has no polylines. The points are
        // copied because the display is closed before the caller looks at them.
        if (d->polylines())
            for (const auto& p : *d->polylines())
                out.push_back(*p);
        d->close();
        return out;
    }
    // The arc has radius 2 about the origin, with angles in radians. The caller owns the edge and
    // deletes it with api_del_entity.
    static EDGE* arc(double start, double end)
    {
        EDGE* e = nullptr;
        EXPECT_TRUE(api_curve_arc(position(0, 0, 0), 2, start, end, e).ok());
        return e;
    }

    TsApDocument* mDoc = nullptr;
};

TEST_F(FeatureImages, EdgesBecomeSegmentsDrawnInTheSymbolColour)
{
    // A block has 12 edges, all straight, and a straight edge needs just its two end points. That
    // gives 12 polylines and, with one segment in each, 12 drawn primitives.
    BODY* b = block(0, 0, 0, 1, 2, 3);
    ENTITY_LIST edges;
    get_all_edges(b, edges);
    TsImFeature image;
    ASSERT_FALSE(image.displayId().isNull());
    EXPECT_TRUE(image.isEmpty());
    image.setPointsFromEdgeList(edges, true);
    const auto lines = polylines(image);
    ASSERT_EQ(lines.size(), 12u);
    for (const auto& l : lines)
        EXPECT_EQ(l.size(), 2u);

    // The colour is set after the points were made, yet every primitive has to show it.
    image.setColor(TsImPattnFeature::kSuppressedColor);
    const auto prims = drawn(image);
    ASSERT_EQ(prims.size(), 12u);
    for (const TsGiPrimitive& p : prims) {
        EXPECT_EQ(p.kind, TsGiPrimitive::kPolyline);
        EXPECT_EQ(p.points.size(), 2u);
        EXPECT_EQ(p.color, TsImSymbolDisplay::hostColor(-2));
    }
    // Clearing from the edge list again replaces, not adds.
    image.setPointsFromEdgeList(edges, true);
    EXPECT_EQ(polylines(image).size(), 12u);
    image.clear();
    EXPECT_TRUE(image.isEmpty());
    EXPECT_FALSE(image.displayId().isNull()) << "the display stays";
    api_del_entity(b);
}

TEST_F(FeatureImages, CurvedEdgesAreSampledInProportionToTheirSweep)
{
    const double pi = std::numbers::pi;
    // A full turn is cut into 100 steps, and a run has one point more than it has steps. A quarter
    // gives 25 + 1 = 26, and the half turn that passes through angle 0 gives 50 + 1 = 51.
    struct Case {
        const char* name;
        double start, end;
        std::size_t points;
    } cases[] = {
        {"full circle", 0, 2 * pi, 101},
        {"quarter", 0, pi / 2, 26},
        {"across the seam", 1.5 * pi, 2.5 * pi, 51},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EDGE* e = arc(c.start, c.end);
        TsImFeature image;
        image.setPointsFromEdge(e);
        const auto lines = polylines(image);
        ASSERT_EQ(lines.size(), 1u);
        ASSERT_EQ(lines[0].size(), c.points);
        // The run reaches both ends of the arc.
        const position s = e->start_pos(), t = e->end_pos();
        EXPECT_NEAR(lines[0].front().x, s.x(), 1e-9);
        EXPECT_NEAR(lines[0].front().y, s.y(), 1e-9);
        EXPECT_NEAR(lines[0].back().x, t.x(), 1e-9);
        EXPECT_NEAR(lines[0].back().y, t.y(), 1e-9);
        // Samples must lie on the curve itself; points spaced along a chord would fall inside the
        // radius of 2.
        for (const TsGePoint3d& p : lines[0])
            EXPECT_NEAR(std::hypot(p.x, p.y), 2.0, 1e-9);
        api_del_entity(e);
    }
}

TEST_F(FeatureImages, ExtentsBecomeTheSixFacesOfTheirBox)
{
    TsImFeature image(true);
    EXPECT_TRUE(image.approximateDisplay());
    ASSERT_TRUE(image.setPointsFromExtents(TsDbExtents(TsGePoint3d(0, 0, 0), TsGePoint3d(1, 2, 3)), true));
    const auto lines = polylines(image);
    ASSERT_EQ(lines.size(), 6u);
    // The box is drawn as one open run of 4 points and five closed runs of 5, whose last point
    // repeats the first.
    EXPECT_EQ(lines[0].size(), 4u) << "the first run is open";
    for (std::size_t i = 1; i < 6; ++i) {
        ASSERT_EQ(lines[i].size(), 5u);
        EXPECT_TRUE(lines[i].front().isEqualTo(lines[i].back()));
    }
    EXPECT_TRUE(lines[0][2].isEqualTo(TsGePoint3d(1, 0, 3)));
    EXPECT_TRUE(lines[3][1].isEqualTo(TsGePoint3d(1, 2, 3)));
    // Each segment is drawn as its own primitive: 3 from the open run and 4 from each of the five
    // closed ones, 23 in all.
    EXPECT_EQ(drawn(image).size(), 3u + 4 * 5);

    // A degenerate box keeps its six runs, every point the same.
    ASSERT_TRUE(image.setPointsFromExtents(TsDbExtents(TsGePoint3d(1, 1, 1), TsGePoint3d(1, 1, 1)), true));
    const auto flat = polylines(image);
    ASSERT_EQ(flat.size(), 6u);
    for (const auto& l : flat)
        for (const TsGePoint3d& p : l)
            EXPECT_TRUE(p.isEqualTo(TsGePoint3d(1, 1, 1)));

    // A feature without extents leaves an approximate image empty.
    TsImFeature none(true);
    EXPECT_FALSE(none.setFeature(feature("Extrude1")));
    EXPECT_TRUE(none.isEmpty());
}

TEST_F(FeatureImages, ShortPolylinesAreKeptButDrawNothing)
{
    TsImFeature image;
    Display* d = nullptr;
    // The display must be closed again before the helpers open it for read. A lone point forms no
    // segment, so it is stored but yields no primitive.
    ASSERT_EQ(tsdbOpenObject(d, image.displayId(), TsDb::kForWrite), Tsrn::eOk);
    d->appendPolyline(std::make_unique<Display::Polyline>(Display::Polyline{TsGePoint3d(1, 1, 1)}));
    d->close();
    EXPECT_EQ(polylines(image).size(), 1u);
    EXPECT_TRUE(drawn(image).empty());
}

TEST_F(FeatureImages, TransformMovesEveryPointAndCopiesGetTheirOwnDisplay)
{
    TsImFeature image;
    image.setPointsFromExtents(TsDbExtents(TsGePoint3d(0, 0, 0), TsGePoint3d(1, 1, 1)), true);
    // The shift by 5 in x takes the box's first corner from (0, 0, 0) to (5, 0, 0).
    EXPECT_TRUE(image.transformBy(TsGeMatrix3d::translation(TsGeVector3d(5, 0, 0))));
    EXPECT_TRUE(polylines(image)[0][0].isEqualTo(TsGePoint3d(5, 0, 0)));

    // Declared outside the block so that the id can still be queried once the copy has been
    // destroyed.
    TsDbObjectId copied;
    {
        TsImFeature copy(image);
        copied = copy.displayId();
        EXPECT_NE(copied, image.displayId());
        EXPECT_EQ(polylines(copy).size(), 6u);
    }
    EXPECT_TRUE(copied.isErased()) << "an image erases its display when it goes";
    EXPECT_FALSE(image.displayId().isErased());
}

TEST_F(FeatureImages, DisplayFilesNoPolylinesAndRefusesDamagedCounts)
{
    TsImFeature image;
    image.setPointsFromExtents(TsDbExtents(TsGePoint3d(0, 0, 0), TsGePoint3d(1, 1, 1)), true);
    Display* d = nullptr;
    ASSERT_EQ(tsdbOpenObject(d, image.displayId(), TsDb::kForWrite), Tsrn::eOk);
    // The display holds six polylines when it is filed out. Reading the record back into the same
    // object must drop them, since the record carries none.
    TsDbDwgFiler out(TsDb::kCopyFiler);
    ASSERT_EQ(d->dwgOutFields(&out), Tsrn::eOk);
    out.seek(0);
    EXPECT_EQ(d->dwgInFields(&out), Tsrn::eOk);
    EXPECT_EQ(d->polylines(), nullptr);

    // A record promising more polylines and points than it holds.
    TsDbDwgFiler bad(TsDb::kCopyFiler);
    Display source;
    // Only the base class part is written properly; the counts that follow are put in by hand. The
    // second announces 1 << 30 points with no data behind it, so the read has to fail and leave no
    // partly filled polylines.
    source.TsImSymbolDisplay::dwgOutFields(&bad);
    bad.writeInt32(1);
    bad.writeInt32(1 << 30);
    bad.seek(0);
    EXPECT_NE(d->dwgInFields(&bad), Tsrn::eOk);
    EXPECT_EQ(d->polylines(), nullptr);
    d->close();
}

TEST_F(FeatureImages, PatternInstanceImagesFollowTheScheduleInTheirColour)
{
    // The images are given a pointer to this schedule, so it is declared before them and outlives
    // them.
    TsFwInstanceScheduleTraits schedule;
    ASSERT_EQ(schedule.suppressInst(3), Fw::eOk);
    TsFwFeatureTsMeDbRefArray none;
    TsImPattnFeature active(none, 2, &schedule, false), suppressed(none, 3, &schedule, false);
    EXPECT_EQ(active.color(), TsImPattnFeature::kActiveColor);
    EXPECT_EQ(suppressed.color(), TsImPattnFeature::kSuppressedColor);

    // toggle writes to the shared schedule and recolours the image in the same call. Instance 2
    // goes from active to suppressed and back, and both places are checked each time.
    EXPECT_EQ(active.toggle(), Fw::eOk);
    EXPECT_TRUE(schedule.isInstSuppressed(2));
    EXPECT_EQ(active.color(), TsImPattnFeature::kSuppressedColor);
    EXPECT_EQ(active.toggle(), Fw::eOk);
    EXPECT_FALSE(schedule.isInstSuppressed(2));
    EXPECT_EQ(active.color(), TsImPattnFeature::kActiveColor);

    // An image made for another instance shares the schedule.
    TsImPattnFeature other(active, 3);
    EXPECT_TRUE(other.isSuppressed());
    EXPECT_EQ(other.color(), TsImPattnFeature::kSuppressedColor);
    // Instance 3 is already suppressed, so the schedule refuses a second request and the image
    // passes that status on.
    EXPECT_EQ(other.suppress(), Fw::eGenericError) << "the schedule's status comes back";

    // An image without a schedule has nowhere to record the change and reports the same error.
    TsImPattnFeature bare;
    EXPECT_EQ(bare.suppress(), Fw::eGenericError);
}

} // namespace
