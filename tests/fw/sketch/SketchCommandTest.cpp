// The sketch command's work: selected curves become a closed-profile sketch of the
// active part whose sheet is the region they bound; curves that close no loop,
// loops that share a point and an empty selection are refused.
#include "PartTestSupport.h"

#include "app/TsFwAppl.h"
#include "part/TsFwPart.h"
#include "part/TsFwPartInstance.h"
#include "profile/TsFwClosedProfile2d.h"
#include "sketch/commands/FwSketchCommand.h"
#include "sketch/commands/TsImImageCnstrSize.h"
#include "sketch/commands/FwSketchFromSelection.h"
#include "sketch/TsFwConstraintGroup.h"

#include <gkr/api.h>
#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsRxClass.h>
#include <tsdb/entities/TsDbCircle.h>
#include <tsdb/entities/TsDbEllipse.h>
#include <tsdb/entities/TsDbLine.h>
#include <tsdb/entities/TsDbPolyline.h>
#include <tsdb/entities/TsDbSpline.h>
#include <tsme/TsMeTransactionMgr.h>
#include <tsrn/TsRnOutput.h>

#include <gtest/gtest.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <map>

namespace {
struct SketchCommandFixture : PartFixture {
    SketchCommandFixture()
    {
        static const bool registered = (TsFwClosedProfile2d::desc(), tsrxBuildClassHierarchy(), true);
        (void)registered;
        DbRef<TsFwAppl> appl = TsFwAppl::getAppl(db);
        EXPECT_EQ(appl.open(TsDb::kForWrite), Tsrn::eOk);
        appl->setActivePart(TsFwPartInstance(DbRef__TsFwPart(part)), 0);
        TsRnOutput::instance().clear();
    }
    std::vector<TsDbObjectId> polygon(const std::vector<TsGePoint3d>& c)
    {
        std::vector<TsDbObjectId> ids;
        for (std::size_t k = 0; k < c.size(); ++k)
            ids.push_back(add(new TsDbLine(c[k], c[(k + 1) % c.size()])));
        return ids;
    }
    // Area of the sketch's sheets.
    double area(const DbRef<TsFwClosedProfile2d>& sketch)
    {
        DbRef<TsFwClosedProfile2d> s(sketch.id(), TsDb::kForWrite);
        ENTITY_LIST sheets;
        EXPECT_EQ(s->getLaminarBodies(sheets, false, nullptr), Fw::eOk);
        double total = 0;
        for (ENTITY* e = sheets.first(); e; e = sheets.next()) {
            double a = 0, acc = 0;
            api_ent_area(e, 1e-6, a, acc);
            total += a;
            api_del_entity(e);
        }
        return total;
    }
};
} // namespace

TEST(SketchCommand, ARectangleWithACircleInsideIsOneSheetWithAHole)
{
    SketchCommandFixture f;
    std::vector<TsDbObjectId> curves = f.polygon({{0, 0, 0}, {4, 0, 0}, {4, 2, 0}, {0, 2, 0}});
    curves.push_back(f.add(new TsDbCircle(TsGePoint3d(2, 1, 0), TsGeVector3d(0, 0, 1), 0.5)));
    // an ellipse off the plane is passed over and counted
    curves.push_back(f.add(new TsDbEllipse(TsGePoint3d(9, 9, 0), TsGeVector3d(1, 0, 0), TsGeVector3d(0, 1, 0), 0.5)));
    DbRef<TsFwClosedProfile2d> sketch;
    ASSERT_EQ(makeSketchFromCurves(curves, sketch), Fw::eOk) << TsRnOutput::instance().text();
    ASSERT_FALSE(sketch.isNull());
    EXPECT_EQ(DbRef<TsFwClosedProfile2d>(sketch.id(), TsDb::kForRead)->ptrlstProfiles().size(), 2u);
    EXPECT_NEAR(f.area(sketch), 8 - M_PI * 0.25, 1e-6);
    EXPECT_EQ(DbRef<TsFwClosedProfile2d>(sketch.id(), TsDb::kForRead)->part().id(), f.part);
    EXPECT_NE(TsRnOutput::instance().text().find("6 items selected, 1 filtered"), std::string::npos);
}

TEST(SketchCommand, CurvesThatMakeNoSketchAreRefused)
{
    struct Case {
        const char* name;
        std::vector<std::vector<TsGePoint3d>> chains; // open chains of lines
        bool closed;
        Fw::Status status;
    } const cases[] = {
        {"nothing", {}, true, kInvalidSketchItem},
        {"an open chain", {{{0, 0, 0}, {4, 0, 0}, {4, 2, 0}}}, false, Fw::eGenericError},
        // two squares sharing a corner: loops that touch
        {"loops sharing a point",
         {{{0, 0, 0}, {2, 0, 0}, {2, 2, 0}, {0, 2, 0}}, {{2, 2, 0}, {4, 2, 0}, {4, 4, 0}, {2, 4, 0}}},
         true,
         Fw::eGenericError},
        // two squares whose sides cross: their sheets cannot be made, every update would fail
        {"loops crossing",
         {{{0, 0, 0}, {3, 0, 0}, {3, 3, 0}, {0, 3, 0}}, {{2, 2, 0}, {5, 2, 0}, {5, 5, 0}, {2, 5, 0}}},
         true,
         static_cast<Fw::Status>(5126)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SketchCommandFixture f;
        std::vector<TsDbObjectId> curves;
        for (const auto& chain : c.chains) {
            if (c.closed) {
                auto ids = f.polygon(chain);
                curves.insert(curves.end(), ids.begin(), ids.end());
            } else {
                for (std::size_t k = 0; k + 1 < chain.size(); ++k)
                    curves.push_back(f.add(new TsDbLine(chain[k], chain[k + 1])));
            }
        }
        DbRef<TsFwClosedProfile2d> sketch;
        EXPECT_EQ(makeSketchFromCurves(curves, sketch), c.status);
        EXPECT_TRUE(sketch.isNull());
    }
}

// A new sketch hears its curves at once, not only after the drawing is opened
// again: an erasure inside a transaction reaches it and its group lets the
// curve go. The sketch was written back when it was made, so the spline it
// holds (drawn through fit points) is no change it cannot follow when that
// transaction ends. Planting again keeps the one reactor.
TEST(SketchCommand, ANewSketchHearsItsCurvesAtOnce)
{
    SketchCommandFixture f;
    std::vector<TsDbObjectId> curves = f.polygon({{0, 0, 0}, {40, 0, 0}, {40, 20, 0}, {0, 20, 0}});
    const TsDbObjectId circle = f.add(new TsDbCircle(TsGePoint3d(30, 10, 0), TsGeVector3d(0, 0, 1), 3));
    const TsDbObjectId spline = f.add(new TsDbSpline(std::vector<TsGePoint3d>{{5, 5, 0}, {12, 12, 0}, {20, 8, 0}}));
    curves.push_back(circle);
    curves.push_back(spline);
    DbRef<TsFwClosedProfile2d> sketch;
    ASSERT_EQ(makeSketchFromCurves(curves, sketch), Fw::eOk) << TsRnOutput::instance().text();
    const TsDbObjectId groupId = DbRef<TsFwClosedProfile2d>(sketch.id(), TsDb::kForRead)->refConstraintGroup().id();
    const auto reactor = [&] { return DbRef<TsFwConstraintGroup>(groupId, TsDb::kForRead)->reactor(); };
    const TsDbObjectId planted = reactor();
    ASSERT_FALSE(planted.isNull());
    EXPECT_FALSE(DbRef<TsDbSpline>(spline, TsDb::kForRead)->hasFitData());

    const std::size_t alerts = TsRnOutput::instance().alerts().size();
    TsMeTransactionMgr* mgr = TsMeTransactionMgr::of(f.db);
    mgr->openTransaction();
    {
        DbRef<TsDbCircle> c(circle, TsDb::kForWrite);
        ASSERT_EQ(c->erase(true), Tsrn::eOk);
    }
    mgr->closeTransaction();
    DbRef<TsFwConstraintGroup> group(groupId, TsDb::kForRead);
    EXPECT_TRUE(group->refFindHostEntity(circle).isNull());
    EXPECT_FALSE(group->refFindHostEntity(spline).isNull());
    EXPECT_FALSE(spline.isErased());
    EXPECT_EQ(TsRnOutput::instance().alerts().size(), alerts);
    group.release();
    EXPECT_EQ(DbRef<TsFwClosedProfile2d>(sketch.id(), TsDb::kForWrite)->plantReactor(), Fw::eOk);
    EXPECT_EQ(reactor(), planted);
}

// The glyph size preview passes a click on its tile to the image; a call that
// names no tile does nothing.
TEST(SketchCommand, TheGlyphSizeImageSelectsItselfWhenItsTileIsClicked)
{
    TsImImageCnstrSize image;
    ASSERT_TRUE(image.init(nullptr, "consize_image"));
    EXPECT_EQ(image.action(), &TsImImageCnstrSize::tileAction);
    ASSERT_TRUE(image.fire("5", false));
    EXPECT_EQ(image.selections(), 0);
    ASSERT_TRUE(image.fire("5"));
    EXPECT_EQ(image.selections(), 1);
    EXPECT_EQ(image.lastValue(), "5");
    TsImImageCnstrSize::tileAction(nullptr);
    EXPECT_EQ(image.selections(), 1);
}

namespace {
// The vertices of a closed polyline of n segments: a rack of teeth, rising at
// 30 degrees and falling at -60 (square to the rising ones), closed below by a
// vertical, a horizontal and a vertical line; or (circle) a polygon on a
// circle, every other vertex a little inside unless FW_REGULAR is set.
std::vector<TsGePoint2d> rack(int n)
{
    std::vector<TsGePoint2d> v = {{0, 0}};
    const double up = 1.0, down = up * 0.5 / std::sin(M_PI / 3);
    for (int i = 0; i < n - 3; ++i) {
        const TsGePoint2d& p = v.back();
        if (i % 2 == 0)
            v.emplace_back(p.x + up * std::cos(M_PI / 6), p.y + up * std::sin(M_PI / 6));
        else
            v.emplace_back(p.x + down * std::cos(M_PI / 3), p.y - down * std::sin(M_PI / 3));
    }
    v.emplace_back(v.back().x, -10);
    v.emplace_back(0, -10);
    return v;
}

// n sides of length about 1 round a circle; every other vertex 0.25 further in
// unless regular.
std::vector<TsGePoint2d> circle(int n, bool regular = std::getenv("FW_REGULAR") != nullptr)
{
    std::vector<TsGePoint2d> v;
    const double r = n / (2 * M_PI);
    for (int i = 0; i < n; ++i) {
        const double a = 2 * M_PI * i / n, ri = i % 2 == 0 || regular ? r : r - 0.25;
        v.emplace_back(ri * std::cos(a), ri * std::sin(a));
    }
    return v;
}

// The polyline through the vertices sketched: it times the whole command (the
// curves swapped, the group built and inferred, the loop found, the sheet made
// and solved).
struct LongPolyline {
    double seconds = 0;
    int taken = 0;
    std::size_t loops = 0;
    double area = 0;
    double expectedArea = 0;
};

LongPolyline sketchLongPolyline(const std::vector<TsGePoint2d>& v)
{
    SketchCommandFixture f;
    auto* pl = new TsDbPolyline;
    const std::size_t n = v.size();
    LongPolyline out;
    for (std::size_t i = 0; i < n; ++i) {
        pl->addVertexAt(static_cast<unsigned int>(i), v[i], 0.0);
        const TsGePoint2d& a = v[i];
        const TsGePoint2d& b = v[(i + 1) % n];
        out.expectedArea += (a.x * b.y - b.x * a.y) / 2;
    }
    out.expectedArea = std::fabs(out.expectedArea);
    pl->setClosed(true);
    const std::vector<TsDbObjectId> curves = {f.add(pl)};
    DbRef<TsFwClosedProfile2d> sketch;
    const auto start = std::chrono::steady_clock::now();
    const Fw::Status st = makeSketchFromCurves(curves, sketch, &out.taken);
    out.seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    EXPECT_EQ(st, Fw::eOk) << TsRnOutput::instance().text();
    if (st != Fw::eOk || sketch.isNull())
        return out;
    {
        DbRef<TsFwClosedProfile2d> s(sketch.id(), TsDb::kForRead);
        out.loops = s->ptrlstProfiles().size();
    }
    out.area = f.area(sketch);
    if (const char* file = std::getenv("FW_DUMP_CONSTRAINTS")) {
        // What the inference made, for comparing two builds by hand.
        std::string text;
        DbRef<TsFwClosedProfile2d> s(sketch.id(), TsDb::kForRead);
        DbRef<TsFwConstraintGroup> g(s->refConstraintGroup().id(), TsDb::kForRead);
        TsFwConstrainedGeometryTsMeDbRefArray geometry;
        g->getGeometryNodes(geometry);
        TsFwGeomConstraintTsMeDbRefArray constraints;
        g->getConstraintNodes(constraints);
        std::map<TsDbObjectId, int> ordinal;
        for (int i = 0; i < geometry.length(); ++i)
            ordinal[geometry[i].id()] = i;
        for (int i = 0; i < constraints.length(); ++i) {
            const auto* c = TsFwGeomConstraint::cast(tsmePeekObject(constraints[i].id()));
            TsFwConstrainedGeometryTsMeDbRefArray tied;
            c->getConnectedGeometry(tied);
            text += c->isA()->name();
            for (int k = 0; k < tied.length(); ++k)
                text += " " + std::to_string(ordinal[tied[k].id()]);
            text += "\n";
        }
        char buf[96];
        std::snprintf(buf, sizeof buf, "area %.12g handle %s\n", out.area, sketch.id().handle().toString().c_str());
        text += buf;
        std::FILE* out_file = std::fopen(file, "w");
        std::fputs(text.c_str(), out_file);
        std::fclose(out_file);
    }
    return out;
}
} // namespace

// Every segment of a long closed polyline is taken, in one loop that keeps its
// shape (its parallel and square teeth inferred as such), well within the bound
// even in the sanitizer build (200 segments once took 13 s, 1000 minutes).
TEST(SketchCommand, ALongPolylineIsSketchedWholeInTime)
{
    const LongPolyline p = sketchLongPolyline(rack(500));
    EXPECT_EQ(p.taken, 500);
    EXPECT_EQ(p.loops, 1u);
    EXPECT_NEAR(p.area, p.expectedArea, 1e-6 * p.expectedArea);
    EXPECT_LT(p.seconds, 20.0);
    std::printf("500 segments: %.2f s\n", p.seconds);
}

// A polygon drawn round a circle has neighbours within the angle tolerance of
// each other all the way round (3 degrees apart for 120 sides): held parallel
// in a chain, every side was turned one way and the sketch swelled (1177 for
// 1145). From 200 sides neighbours, and from 300 sides lines three apart, are
// also within the distance of one carrier: held on it, the sketch was crushed
// (area 0). A facet of such a curve is held parallel, colinear, level or
// upright only where it was drawn so.
TEST(SketchCommand, APolygonDrawnRoundACircleKeepsItsShape)
{
    for (const int n : {120, 150, 200, 300, 500, 1000}) {
        const LongPolyline p = sketchLongPolyline(circle(n, true));
        EXPECT_EQ(p.taken, n);
        EXPECT_EQ(p.loops, 1u);
        EXPECT_NEAR(p.area, p.expectedArea, 1e-6 * p.expectedArea) << n << " sides";
    }
}

// Ten thousand segments are all taken in a few seconds: the pairs of lines
// within the angle tolerance are found by angle, the offers already held are
// counted, not made, and the solver's classification of their batch does not
// fill in (each of these grew with the square or the cube of the length;
// 2000 segments took 20 s, so ten thousand would take most of an hour).
TEST(SketchCommand, TenThousandSegmentsAreSketchedWholeInTime)
{
    const LongPolyline p = sketchLongPolyline(rack(10000));
    EXPECT_EQ(p.taken, 10000);
    EXPECT_EQ(p.loops, 1u);
    EXPECT_NEAR(p.area, p.expectedArea, 1e-6 * p.expectedArea);
    // Well inside even for a sanitizer build.
    EXPECT_LT(p.seconds, 120.0);
    std::printf("10000 segments: %.2f s\n", p.seconds);
}

// The same at other sizes and shapes, run by hand: FW_LONG_POLYLINE gives the
// count (10^3, 10^4 and 10^5 unless set, with the growth of the time from one
// to the next), FW_CIRCLE a polygon on a circle instead of the rack.
TEST(SketchCommand, DISABLED_AVeryLongPolylineIsSketchedWhole)
{
    const char* given = std::getenv("FW_LONG_POLYLINE");
    const std::vector<int> sizes = given != nullptr ? std::vector<int>{std::atoi(given)} : std::vector<int>{1000, 10000, 100000};
    double before = 0;
    for (const int n : sizes) {
        ASSERT_GE(n, 5);
        const LongPolyline p = sketchLongPolyline(std::getenv("FW_CIRCLE") != nullptr ? circle(n) : rack(n));
        EXPECT_EQ(p.taken, n);
        EXPECT_EQ(p.loops, 1u);
        EXPECT_NEAR(p.area, p.expectedArea, 1e-6 * p.expectedArea);
        std::printf("%d segments: %.2f s, area %.9g of %.9g", n, p.seconds, p.area, p.expectedArea);
        if (before > 0)
            std::printf(", %.1f times the last (n^%.2f)", p.seconds / before, std::log10(p.seconds / before));
        std::printf("\n");
        before = p.seconds;
    }
}
