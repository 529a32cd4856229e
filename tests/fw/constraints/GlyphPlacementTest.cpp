// Where a small sketch shows its constraint glyphs and curve tags, and what
// they read.
#include "SketchFixture.h"
#include "SketchGeomSupport.h"

#include "sketch/TsFwConstrainedPoint.h"
#include "sketch/TsFwImplicitConstr.h"
#include "sketch/TsFwSketchDisplayController.h"

#include <tsdb/entities/TsDbArc.h>
#include <tsdb/entities/TsDbCircle.h>
#include <tsdb/entities/TsDbLine.h>

#include <gtest/gtest.h>

#include <numbers>

namespace {
using GeomRef = DbRef<TsFwConstrainedGeometry>;

struct GlyphFixture : SketchFixture {
    static constexpr double kSize = 2.0;
    std::vector<TsDbObjectId> curves;
    TsFwSketchDisplayController controller{TsFwSketchDisplayController::QueueOnly{}};

    TsDbObjectId line(TsGePoint3d a, TsGePoint3d b)
    {
        const TsDbObjectId e = addToModelSpace(db, new TsDbLine(a, b));
        curves.push_back(addCurveNode(db, group, addRecord<TsFwVirtualBoundedLineTsrn>(db, e, group)));
        return curves.back();
    }
    TsDbObjectId circle(TsGePoint3d c, double r)
    {
        const TsDbObjectId e = addToModelSpace(db, new TsDbCircle(c, TsGeVector3d(0, 0, 1), r));
        curves.push_back(addCurveNode(db, group, addRecord<TsFwVirtualCircleTsrn>(db, e, group)));
        return curves.back();
    }
    TsDbObjectId arc(TsGePoint3d c, double r, double a0, double a1)
    {
        const TsDbObjectId e = addToModelSpace(db, new TsDbArc(c, TsGeVector3d(0, 0, 1), r, a0, a1));
        curves.push_back(addCurveNode(db, group, addRecord<TsFwVirtualArcTsrn>(db, e, group)));
        return curves.back();
    }
    TsFwConstrainedGeometryTsMeDbRefArray nodeList() const
    {
        TsFwConstrainedGeometryTsMeDbRefArray out;
        for (const TsDbObjectId& c : curves)
            out.append(c);
        return out;
    }
    // The glyphs and tags of one node: (text, position) in the order made.
    std::vector<std::pair<std::string, TsGePoint3d>> show(const TsDbObjectId& node, int tag = 0)
    {
        controller.clear();
        const TsFwConstrainedGeometryTsMeDbRefArray nodes = nodeList();
        DbRef<TsFwConstrainedGeometry> g(node, TsDb::kForRead);
        g->queueDisplayItems(kSize, nullptr, tag, &nodes, controller);
        std::vector<std::pair<std::string, TsGePoint3d>> out;
        for (const auto& item : controller.items())
            out.emplace_back(item->text(), item->point());
        return out;
    }
};
using Shown = std::vector<std::pair<std::string, TsGePoint3d>>;
} // namespace

// A line's glyphs sit 0.6 size above its middle, stacked before and after the
// first; its tag 0.75 size below; drawn the other way round, the same.
TEST(ConstraintGlyphs, ALineStacksItsGlyphsAboveAndItsTagBelow)
{
    for (bool reversed : {false, true}) {
        GlyphFixture f;
        const TsDbObjectId l0 = reversed ? f.line(TsGePoint3d(10, 0, 0), TsGePoint3d(0, 0, 0))
                                         : f.line(TsGePoint3d(0, 0, 0), TsGePoint3d(10, 0, 0));
        const TsDbObjectId l1 = f.line(TsGePoint3d(0, 5, 0), TsGePoint3d(10, 5, 0));
        const TsDbObjectId l2 = f.line(TsGePoint3d(20, 0, 0), TsGePoint3d(20, 5, 0));
        f.constrain<TsFwHorizontalConstr>(GeomRef(l0));
        f.constrain<TsFwParallelConstr>(GeomRef(l0), GeomRef(l1));
        f.constrain<TsFwPerpendicularConstr>(GeomRef(l2), GeomRef(l0));
        const Shown expected = {{"H ", TsGePoint3d(5, 1.2, 0)},
                                {"P1", TsGePoint3d(-1, 1.2, 0)}, // 1.5 x 2 characters x size before
                                {"L2", TsGePoint3d(11, 1.2, 0)},
                                {"0", TsGePoint3d(5, -1.5, 0)}};
        EXPECT_EQ(f.show(l0), expected) << reversed;
        // Display mode: tags alone, glyphs alone; a node not allowed shows nothing.
        f.controller.setDisplayMode(TsFwSketchDisplayController::kTags);
        EXPECT_EQ(f.show(l0), (Shown{{"0", TsGePoint3d(5, -1.5, 0)}}));
        f.controller.setDisplayMode(TsFwSketchDisplayController::kConstraintGlyphs);
        EXPECT_EQ(f.show(l0).size(), 3u);
        f.controller.setAllowedGeometry({l1});
        EXPECT_TRUE(f.show(l0).empty());
    }
}

// A full circle: glyphs above its top point, the tag inside.
TEST(ConstraintGlyphs, ACircleShowsGlyphsOutsideAndItsTagInside)
{
    GlyphFixture f;
    const TsDbObjectId l = f.line(TsGePoint3d(0, 0, 0), TsGePoint3d(10, 0, 0));
    const TsDbObjectId c = f.circle(TsGePoint3d(20, 0, 0), 3);
    f.constrain<TsFwTangentConstr>(GeomRef(c), GeomRef(l));
    EXPECT_EQ(f.show(c, 1), (Shown{{"T0", TsGePoint3d(20, 4.2, 0)}, {"1", TsGePoint3d(20, 1.5, 0)}}));
    // The lower half of a circle: its middle at the bottom, glyphs below it.
    const TsDbObjectId a = f.arc(TsGePoint3d(40, 0, 0), 3, std::numbers::pi, 2 * std::numbers::pi);
    f.constrain<TsFwTangentConstr>(GeomRef(a), GeomRef(l));
    const Shown shown = f.show(a, 2);
    ASSERT_EQ(shown.size(), 2u);
    EXPECT_EQ(shown[0].first, "T0");
    EXPECT_NEAR(shown[0].second.y, -4.5, 1e-9); // the two points swapped: glyphs outside
    EXPECT_NEAR(shown[1].second.y, -1.8, 1e-9);
}

// A fixed end point of a line shows "F " 0.6 size beyond the end, along the line.
TEST(ConstraintGlyphs, AFixedEndPointShowsItsFixBeyondTheEnd)
{
    GlyphFixture f;
    const TsDbObjectId l = f.line(TsGePoint3d(0, 0, 0), TsGePoint3d(10, 0, 0));
    const std::vector<TsDbObjectId> points = mergeEndPoints(f.db, f.group, {l});
    ASSERT_EQ(points.size(), 2u);
    f.constrain<TsFwFixedConstraint>(GeomRef(points[0]));
    f.constrain<TsFwHorizontalConstr>(GeomRef(l));
    f.controller.setDisplayMode(TsFwSketchDisplayController::kConstraintGlyphs);
    EXPECT_EQ(f.show(points[0]), (Shown{{"F ", TsGePoint3d(-1.2, 0, 0)}}));
    EXPECT_TRUE(f.show(points[1]).empty()); // a point shows its fix alone
}

// The group numbers its curves in order (points and datum lines have none)
// and every node makes its items.
TEST(ConstraintGlyphs, TheGroupNumbersItsCurves)
{
    GlyphFixture f;
    const TsDbObjectId l0 = f.line(TsGePoint3d(0, 0, 0), TsGePoint3d(10, 0, 0));
    mergeEndPoints(f.db, f.group, {l0});
    const TsDbObjectId l1 = f.line(TsGePoint3d(0, 5, 0), TsGePoint3d(10, 5, 0));
    f.constrain<TsFwParallelConstr>(GeomRef(l1), GeomRef(l0));
    f.controller.setDisplayMode(TsFwSketchDisplayController::kTags | TsFwSketchDisplayController::kConstraintGlyphs);
    DbRef<TsFwConstraintGroup>(f.group, TsDb::kForRead)->queueDisplayItems(f.controller);
    std::vector<std::string> texts;
    for (const auto& item : f.controller.items())
        texts.push_back(item->text());
    EXPECT_EQ(texts, (std::vector<std::string>{"P1", "0", "P0", "1"}));
}

// A circle shows the equal-x constraint of its centre point, labelled with the
// circle on the other point's centre (found through that point's constraints);
// without such a circle the glyph has no number.
TEST(ConstraintGlyphs, ACircleShowsItsCentresEqualXWithTheOtherCircle)
{
    for (bool otherCircle : {true, false}) {
        SCOPED_TRACE(otherCircle);
        GlyphFixture f;
        const TsDbObjectId c1 = f.circle(TsGePoint3d(0, 0, 0), 2);
        const TsDbObjectId c2 = f.circle(TsGePoint3d(10, 5, 0), 1);
        const GeomRef p1 = f.addPoint(0, 0), p2 = f.addPoint(10, 5);
        f.constrain<TsFwConcentricConstr>(GeomRef(c1), p1);
        if (otherCircle)
            f.constrain<TsFwConcentricConstr>(GeomRef(c2), p2);
        f.constrain<TsFwXEqualConstr>(p1, p2);
        f.controller.setDisplayMode(TsFwSketchDisplayController::kConstraintGlyphs);
        std::vector<std::string> texts;
        for (const auto& [text, at] : f.show(c1))
            texts.push_back(text);
        EXPECT_EQ(texts, std::vector<std::string>{otherCircle ? "X1" : "X "});
    }
}
