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
#include <tsdb/entities/TsDbSpline.h>
#include <tsme/TsMeTransactionMgr.h>
#include <tsrn/TsRnOutput.h>

#include <gtest/gtest.h>

#include <cmath>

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
