// What the display controller shows of a sketch's constraints, how it reuses
// its glyph entities, and that none outlives it.
#include "PartTestSupport.h"

#include "app/TsFwAppl.h"
#include "part/TsFwPartInstance.h"
#include "profile/TsFwClosedProfile2d.h"
#include "sketch/TsFwConstrainedSketch.h"
#include "sketch/TsFwConstraintDisplay.h"
#include "sketch/TsFwSketchDisplayController.h"
#include "sketch/commands/FwConstraintGlyphs.h"
#include "sketch/commands/FwSketchCommand.h"

#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsRxClass.h>
#include <tsdb/entities/TsDbLine.h>
#include <tsme/DbUtil.h>
#include <tsrn/TsRnOutput.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <map>

namespace {
using Ctl = TsFwSketchDisplayController;

struct DisplayFixture : PartFixture {
    DisplayFixture()
    {
        static const bool registered = (TsFwClosedProfile2d::desc(), tsrxBuildClassHierarchy(), true);
        (void)registered;
        DbRef<TsFwAppl> appl = TsFwAppl::getAppl(db);
        EXPECT_EQ(appl.open(TsDb::kForWrite), Tsrn::eOk);
        appl->setActivePart(TsFwPartInstance(DbRef__TsFwPart(part)), 0);
    }
    // A w x h rectangle at (x, 0): its sketch, with its horizontals and verticals inferred.
    TsDbObjectId rectangle(double x, double w = 40, double h = 20)
    {
        const TsGePoint3d c[] = {{x, 0, 0}, {x + w, 0, 0}, {x + w, h, 0}, {x, h, 0}};
        std::vector<TsDbObjectId> ids;
        for (int k = 0; k < 4; ++k)
            ids.push_back(add(new TsDbLine(c[k], c[(k + 1) % 4])));
        DbRef<TsFwClosedProfile2d> s;
        EXPECT_EQ(makeSketchFromCurves(ids, s), Fw::eOk);
        return s.id();
    }
    std::vector<TsDbObjectId> curves(const TsDbObjectId& sketch) const
    {
        DbRef<TsFwConstrainedSketch> s(sketch, TsDb::kForRead);
        TsFwConstrainedGeometryTsMeDbRefArray list;
        s->getConstrainedCurves(list);
        std::vector<TsDbObjectId> out;
        for (int i = 0; i < list.length(); ++i)
            out.push_back(list[i].id());
        return out;
    }
    // The glyph entities of model space not erased: (constraint glyphs, tags).
    std::pair<int, int> glyphsInModelSpace() const
    {
        TsDbBlockTableRecord* ms = nullptr;
        EXPECT_EQ(tsdbOpenObject(ms, DbUtil::getMSpace(db), TsDb::kForRead), Tsrn::eOk);
        const std::vector<TsDbObjectId> ids = ms->entityIds(false);
        ms->close();
        std::pair<int, int> n{0, 0};
        for (const TsDbObjectId& id : ids) {
            if (id.isErased())
                continue;
            DbRef<TsFwConstraintDisplayBase> g(id, TsDb::kForRead);
            if (!g.isOpen())
                continue;
            (TsFwConstraintDisplayTag::cast(g.get()) != nullptr ? n.second : n.first)++;
        }
        return n;
    }
    // The texts of the shown glyphs of a kind, sorted.
    static std::vector<std::string> texts(const Ctl& c, int kind)
    {
        std::vector<TsDbObjectId> ids;
        c.getActiveOfType(kind, ids);
        std::vector<std::string> out;
        for (const TsDbObjectId& id : ids) {
            DbRef<TsFwConstraintDisplayBase> g(id, TsDb::kForRead);
            out.push_back(g->text());
        }
        std::sort(out.begin(), out.end());
        return out;
    }
};

TEST(SketchDisplay, TheDisplayTypesChooseGlyphsTagsOrSupportGeometry)
{
    DisplayFixture f;
    const TsDbObjectId s = f.rectangle(0);
    Ctl c;
    EXPECT_EQ(f.glyphsInModelSpace(), std::make_pair(0, 0)) << "a new controller shows nothing";
    struct Case {
        int types;
        bool glyphs, tags;
    };
    for (const Case& k : {Case{1, true, false}, Case{2, false, true}, Case{8, false, false}, Case{11, true, true}}) {
        SCOPED_TRACE(k.types);
        c.resetDisplay(s, k.types);
        EXPECT_EQ(c.hasItemOfType(1) != 0, k.glyphs);
        EXPECT_EQ(c.hasItemOfType(2) != 0, k.tags);
        EXPECT_EQ(c.hasItemOfType(8), 0) << "a rectangle has no spline frame";
        EXPECT_EQ(c.hasItemOfType(4), 0);
        EXPECT_TRUE(c.isDisplayed(s));
    }
    // Each side carries its horizontal or vertical; tags number the curves 0 to 3.
    EXPECT_EQ(f.texts(c, 1), (std::vector<std::string>{"H ", "H ", "V ", "V "}));
    EXPECT_EQ(f.texts(c, 2), (std::vector<std::string>{"0", "1", "2", "3"}));
}

TEST(SketchDisplay, ARedisplayReusesThePooledEntitiesAndNothingOutlivesTheController)
{
    DisplayFixture f;
    const TsDbObjectId s = f.rectangle(0);
    {
        Ctl c;
        c.resetDisplay(s, 11);
        const std::size_t made = c.entityPool().size();
        EXPECT_EQ(made, 8u);
        EXPECT_EQ(f.glyphsInModelSpace(), std::make_pair(4, 4));
        for (const TsDbObjectId& id : c.entityPool())
            EXPECT_TRUE(DbUtil::isEntTempGraphic(id)) << "kept out of saves";
        c.resetDisplay(s, 11);
        EXPECT_EQ(c.entityPool().size(), made) << "the same sketch twice makes nothing new";
        EXPECT_EQ(c.displayedEntities().size(), made);
        // Stepping curve by curve adds nothing once all were shown.
        for (const TsDbObjectId& curve : f.curves(s))
            c.resetDisplay(s, curve, 1);
        EXPECT_EQ(c.entityPool().size(), made);
        c.resetDisplay();
        EXPECT_TRUE(c.displayedEntities().empty());
        EXPECT_FALSE(c.isDisplayed(s));
    }
    EXPECT_EQ(f.glyphsInModelSpace(), std::make_pair(0, 0));
}

TEST(SketchDisplay, ANodeFilterIsKeptByAListResetAndTwoSketchesAreNotOne)
{
    DisplayFixture f;
    const TsDbObjectId a = f.rectangle(0), b = f.rectangle(100);
    const std::vector<TsDbObjectId> nodes = f.curves(a);
    Ctl c;
    c.resetDisplay(a, nodes[0], 1);
    EXPECT_EQ(f.texts(c, 1).size(), 1u) << "only that curve's glyph";
    EXPECT_EQ(c.isFilteringGeometry(), 1);
    c.resetDisplay(std::vector<TsDbObjectId>{a, b}, 11);
    EXPECT_EQ(f.texts(c, 1).size(), 1u) << "the one-node filter stays";
    EXPECT_EQ(f.texts(c, 2).size(), 1u);
    EXPECT_FALSE(c.isDisplayed(a));
    c.resetDisplay(b, 11);
    EXPECT_EQ(f.texts(c, 1).size(), 4u) << "a sketch reset allows every node";
    EXPECT_EQ(c.isFilteringGeometry(), 0);
}

TEST(SketchDisplay, HiddenGlyphsAreNotPickedAndShownOnesArePickedOnTheirText)
{
    DisplayFixture f;
    const TsDbObjectId s = f.rectangle(0);
    Ctl c;
    c.resetDisplay(s, 1);
    std::vector<TsDbObjectId> shown;
    c.getActiveOfType(1, shown);
    ASSERT_FALSE(shown.empty());
    TsGePoint3d at;
    {
        DbRef<TsFwConstraintDisplayBase> g(shown[0], TsDb::kForRead);
        at = g->point();
        std::vector<TsGePoint3d> snaps;
        std::vector<int> ids;
        g->getOsnapPoints(TsDb::kOsModeNear, 0, at, at, TsGeMatrix3d(), snaps, ids);
        EXPECT_EQ(snaps.size(), 1u);
        snaps.clear();
        g->getOsnapPoints(TsDb::kOsModeNear, 0, at + TsGeVector3d(0, 5 * g->size(), 0), at, TsGeMatrix3d(), snaps,
                          ids);
        EXPECT_TRUE(snaps.empty()) << "beside the text is no pick";
    }
    c.resetDisplay();
    DbRef<TsFwConstraintDisplayBase> g(shown[0], TsDb::kForRead);
    std::vector<TsGePoint3d> snaps;
    std::vector<int> ids;
    g->getOsnapPoints(TsDb::kOsModeNear, 0, at, at, TsGeMatrix3d(), snaps, ids);
    EXPECT_TRUE(snaps.empty()) << "a hidden pooled glyph";
}

TEST(SketchDisplay, GlyphEntitiesOfASketchAreOrdinaryAndReplacedByTheNextCall)
{
    DisplayFixture f;
    const TsDbObjectId s = f.rectangle(0);
    std::vector<TsDbObjectId> list;
    displayConstraints(s, list);
    ASSERT_EQ(list.size(), 8u);
    for (const TsDbObjectId& id : list)
        EXPECT_FALSE(DbUtil::isEntTempGraphic(id));
    displayConstraints(s, list);
    EXPECT_EQ(list.size(), 8u);
    EXPECT_EQ(f.glyphsInModelSpace(), std::make_pair(4, 4)) << "only the second set stays";
}
} // namespace
