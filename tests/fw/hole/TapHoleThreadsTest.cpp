// Thread lines of tapped holes: circles in the part's block from the hole wall's
// isolines, one per whole pitch, reused pass after pass, kept out of saves, and gone
// with the hole or its threads.
#include "HoleTestSupport.h"

#include "feature/FwObjectRead.h"

#include <tsdb/TsDbUnfiled.h>
#include <tsdb/entities/TsDbCircle.h>

#include <cmath>
#include <limits>

namespace {

// A metric plate with a blind M10 hole at (25, 25), drilled 8.5 and 15 deep with a flat
// bottom, tapped the full depth, pitch 1.5.
struct TappedPlate : HolePlate {
    // This member hides HolePlate::hole(), so on a TappedPlate g.hole is the id of the one tapped
    // hole.
    TsDbObjectId hole;

    TappedPlate()
    {
        // Set first, so the drawing already counts in millimetres when the hole is made and its
        // threads are counted.
        db->setMeasurement(1);
        HoleSizes s;
        s.dia = "8.5";
        s.depth = "15";
        s.pointAngle = "180";
        s.majorDia = "10";
        s.tapDepth = "15";
        const DbRef<TsFwWorkPointSketch> wp(workPoint(25, 25));
        hole = install(new TsFwHoleFeat(DbRef__TsFwPart(part), TsFwHoleFeat::kDrilled, TsFwHoleFeat::kBlind, wp, 1,
                                        sizes(s), 1, 1));
        // Units, pitch and display are set before the first update, which then draws the lines;
        // tests start with ten of them.
        withHole([](TsFwHoleFeat* h) {
            h->setUnits(TsFwHoleFeat::kMillimetre);
            h->setPitch(1.5);
            h->setDisplayThreads(true);
        });
        EXPECT_EQ(update(), Fw::eOk);
    }
    // Returns void because ASSERT_TRUE needs it. The hole is closed when this returns, so a
    // following pass() finds it free, and fn must not keep the pointer.
    template <class Fn>
    void withHole(Fn fn)
    {
        DbRef<TsFwHoleFeat> h(hole, TsDb::kForWrite);
        ASSERT_TRUE(h.isOpen());
        fn(h.get());
    }
    int lines() const { return FwObjectRead<TsFwHoleFeat>(hole)->threadLineEntities(); }
    // Lists the slots, erased entities included, whereas lines() counts those still showing. After
    // a change from ten lines to five, this still returns ten ids.
    std::vector<TsDbObjectId> curves() const { return FwObjectRead<TsFwHoleFeat>(hole)->getDisplayCurves(); }
    void pass() { TsFwHoleFeat::displayTapHoleThreads(DbRef<TsFwPart>(part)); }
};

} // namespace

TEST(TapHoleThreads, OneCircleAPitchInsideTheWallInThePartsBlockLeftOutOfSaves)
{
    TappedPlate g;
    // Radius 4.25 over a depth of 15 removes about 851.2. The tolerance comes to 0.1 on a plate of
    // 100000.
    EXPECT_NEAR(g.volume(), kPlateVolume - 15 * 4.25 * 4.25 * M_PI, 1e-6 * kPlateVolume);
    ASSERT_EQ(g.lines(), 10) << "15 / 1.5";
    TsDbObjectId owner;
    {
        DbRef<TsFwPart> p(g.part, TsDb::kForRead);
        owner = p->ownerId();
    }
    std::vector<double> heights;
    for (const TsDbObjectId& id : g.curves()) {
        TsDbCircle* c = nullptr;
        ASSERT_EQ(tsdbOpenObject(c, id, TsDb::kForRead), Tsrn::eOk);
        EXPECT_NEAR(c->radius(), 4.25 * 0.98, 1e-9) << "drawn inside the bore's wall";
        EXPECT_EQ(c->ownerId(), owner);
        EXPECT_EQ(c->colorIndex(), 10) << "the tapped hole's colour";
        EXPECT_NEAR(c->center().x, 25, 1e-9);
        heights.push_back(c->center().z);
        c->close();
        EXPECT_TRUE(tsdbIsUnfiled(id)) << "the hole files no list of its lines: a saved line would be orphaned";
    }
    // Sorted so that the check doesn't depend on the order in which lines are drawn. The hole runs
    // from z = 20 down 15 to z = 5, and the lines must stay within that.
    std::sort(heights.begin(), heights.end());
    EXPECT_GT(heights.front(), 5.0 - 1e-9);
    EXPECT_LT(heights.back(), 20.0 + 1e-9);
}

TEST(TapHoleThreads, APassReusesTheLinesInOrderAndErasesTheSurplus)
{
    TappedPlate g;
    const std::vector<TsDbObjectId> first = g.curves();
    ASSERT_EQ(first.size(), 10u);
    // 15 / 3 = 5 turns, so slots 0 to 4 stay in use and 5 to 9 are erased.
    g.withHole([](TsFwHoleFeat* h) { h->setPitch(3.0); });
    g.pass();
    EXPECT_EQ(g.lines(), 5);
    EXPECT_EQ(g.curves(), first) << "the same entities, the surplus erased in its slots";
    for (std::size_t i = 0; i < first.size(); ++i)
        EXPECT_EQ(first[i].isErased(), i >= 5) << i;
    // Back to ten turns: the five erased entities return under their old ids instead of new
    // circles being added.
    g.withHole([](TsFwHoleFeat* h) { h->setPitch(1.5); });
    g.pass();
    EXPECT_EQ(g.lines(), 10) << "erased slots are brought back";
    EXPECT_EQ(g.curves(), first);
    g.pass();
    EXPECT_EQ(g.lines(), 10) << "a second pass adds nothing";
    EXPECT_EQ(g.curves().size(), 10u);
}

TEST(TapHoleThreads, HiddenThreadsABadPitchOrAnUntappedHoleShowNoLines)
{
    TappedPlate g;
    g.withHole([](TsFwHoleFeat* h) { h->setDisplayThreads(false); });
    g.pass();
    EXPECT_EQ(g.lines(), 0);
    g.withHole([](TsFwHoleFeat* h) { h->setDisplayThreads(true); });
    // Puts ten lines back, so the first bad pitch below has something to remove.
    g.pass();
    ASSERT_EQ(g.lines(), 10);
    for (double pitch :
         {0.0, -1.0, std::numeric_limits<double>::quiet_NaN(), std::numeric_limits<double>::infinity()}) {
        g.withHole([&](TsFwHoleFeat* h) { h->setPitch(pitch); });
        g.pass();
        EXPECT_EQ(g.lines(), 0) << pitch;
    }
    // 15 / 1e-9 would ask for 15 billion circles; the cap keeps a tiny but valid pitch from
    // flooding the drawing.
    g.withHole([](TsFwHoleFeat* h) { h->setPitch(1e-9); });
    g.pass();
    EXPECT_EQ(g.lines(), 100) << "never more than 100 lines";
}

TEST(TapHoleThreads, ErasingTheHoleErasesItsLines)
{
    TappedPlate g;
    // The ids are collected while the hole is still there to be asked.
    const std::vector<TsDbObjectId> lines = g.curves();
    ASSERT_EQ(lines.size(), 10u);
    {
        DbRef<TsFwHoleFeat> h(g.hole, TsDb::kForWrite);
        // No pass or update follows, so erasing the hole has to take its lines along by itself.
        ASSERT_EQ(h->erase(), Tsrn::eOk);
    }
    for (const TsDbObjectId& id : lines)
        EXPECT_TRUE(id.isErased());
}

TEST(TapHoleThreads, LineCountIsWholeTurnsOfThePitchInTheHolesUnits)
{
    struct Row {
        // Length is in drawing units. In millimetres the pitch is a distance and divides the
        // length: 3.75 / 1.5 = 2.5 gives 2. In inches it is threads per inch and multiplies it:
        // 0.5 * 20 = 10.
        double length, pitch;
        int units;
        // Decides whether the length is converted first: 12.7 in a metric drawing is 0.5 inch,
        // times 20 gives 10, while 1 in an inch drawing is 25.4 mm, over 1.5 gives 16.9, cut to
        // 16.
        bool metricDrawing;
        int lines;
    } rows[] = {
        {15, 1.5, TsFwHoleFeat::kMillimetre, true, 10},
        {3.75, 1.5, TsFwHoleFeat::kMillimetre, true, 2}, // 2.5 pitches
        {-1, 0.5, TsFwHoleFeat::kMillimetre, true, 2},   // no length: one unit of it
        {0.5, 20, TsFwHoleFeat::kInch, false, 10},       // 20 threads per inch
        {12.7, 20, TsFwHoleFeat::kInch, true, 10},       // half an inch in millimetres
        {1, 1.5, TsFwHoleFeat::kMillimetre, false, 16},  // an inch of a 1.5 mm pitch
        {15, 1.5, TsFwHoleFeat::kUnitsNotSet, true, 10}, // the drawing's units
        {15, 0, TsFwHoleFeat::kMillimetre, true, 0},
        {std::numeric_limits<double>::quiet_NaN(), 1.5, TsFwHoleFeat::kMillimetre, true, 0},
        {15, 1e-300, TsFwHoleFeat::kMillimetre, true, 100},
    };
    for (const Row& r : rows)
        EXPECT_EQ(TsFwHoleFeat::tapLineCount(r.length, r.pitch, r.units, r.metricDrawing), r.lines)
            << r.length << " " << r.pitch << " " << r.units;
}
