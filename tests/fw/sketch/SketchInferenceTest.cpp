// Constraint inference on sketches drawn from host curves: raw geometry in,
// shared points and constraints out, at and just beyond each tolerance.
#include "SketchDrawSupport.h"

#include "sketch/FwPointsOnCurve.h"
#include "sketch/TsFwConstraintMgr.h"
#include "sketch/TsFwVirtualCircle.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <map>
#include <string>

namespace {
constexpr double kDeg = 3.141592653589793 / 180.0;

// "Kind count" for every constraint kind of the group, by name ("Horizontal2 PointCurve4").
std::string kinds(const SketchDrawing& d, bool withTopology = true)
{
    TsFwGeomConstraintTsMeDbRefArray constraints;
    {
        DbRef<TsFwConstraintGroup> g(d.group, TsDb::kForRead);
        g->getConstraintNodes(constraints);
    }
    std::map<std::string, int> count;
    for (int i = 0; i < constraints.length(); ++i) {
        DbRef<TsFwGeomConstraint> c(constraints[i].id(), TsDb::kForRead);
        std::string name = c->isA()->name();
        name = name.substr(4, name.size() - 4 - 6); // TsFw...Constr
        if (withTopology || (name != "PointCurve" && name != "CenterPoint" && name != "Projection"))
            ++count[name];
    }
    std::string out;
    for (const auto& [name, n] : count)
        out += (out.empty() ? "" : " ") + name + std::to_string(n);
    return out;
}

int pointNodes(const SketchDrawing& d)
{
    TsFwConstrainedGeometryTsMeDbRefArray nodes;
    DbRef<TsFwConstraintGroup> g(d.group, TsDb::kForRead);
    g->getGeometryNodes(nodes);
    int n = 0;
    for (int i = 0; i < nodes.length(); ++i)
        n += TsFwConstrainedPoint::cast(tsmePeekObject(nodes[i].id())) != nullptr ? 1 : 0;
    return n;
}

void topology(SketchDrawing& d, double tol)
{
    DbRef<TsFwConstraintGroup> g(d.group);
    TsFwConstraintMgr::createTopologicalConstraints(g, tol);
}

void infer(SketchDrawing& d, double distance, double angle)
{
    DbRef<TsFwConstraintGroup> g(d.group);
    TsFwConstraintMgr::createTopologicalConstraints(g, distance);
    TsFwConstraintMgr::inferLogicalConstraints(g, distance, angle, 1, false);
}

TsGePoint3d startOf(const SketchDrawing& d, const TsDbObjectId& node)
{
    DbRef<TsFwVirtualCurve> c(d.recordOf(node), TsDb::kForRead);
    return c->startPoint();
}
} // namespace

// Curve ends merge into point nodes: within 1e-6 always, lone ends within the
// sketch tolerance only when it is above 1e-6; loose ends lie on curves.
TEST(SketchTopologicalInference, EndsMergeAndLooseEndsAttachByTolerance)
{
    struct Case {
        const char* name;
        double tol;
        std::function<void(SketchDrawing&)> draw;
        int points;
        const char* constraints;
    };
    const Case cases[] = {
        {"ends 1e-7 apart share a point at any tolerance", 1e-6,
         [](SketchDrawing& d) { d.line(0, 0, 1, 0), d.line(1 + 1e-7, 0, 1, 1); }, 3, "PointCurve4"},
        {"ends exactly 1e-6 apart stay apart", 1e-6,
         [](SketchDrawing& d) { d.line(-1, 0, 0, 0), d.line(1e-6, 0, 1, 1); }, 4, "PointCurve4"},
        {"ends 0.1 apart stay apart at 1e-6", 1e-6,
         [](SketchDrawing& d) { d.line(0, 0, 1, 0), d.line(1.1, 0, 1, 1); }, 4, "PointCurve4"},
        {"ends 0.1 apart merge at 0.5", 0.5,
         [](SketchDrawing& d) { d.line(0, 0, 1, 0), d.line(1.1, 0, 1, 1); }, 3, "PointCurve4"},
        {"a loose end near a line's middle lies on it", 0.1,
         [](SketchDrawing& d) { d.line(0, 0, 4, 0), d.line(2, 0.05, 2, 3); }, 4, "PointCurve4 Projection1"},
        {"a loose end beyond a line's end lies on nothing", 0.1,
         [](SketchDrawing& d) { d.line(0, 0, 4, 0), d.line(5, 0.05, 5, 3); }, 4, "PointCurve4"},
        {"a loose end stays loose at 1e-6", 1e-6,
         [](SketchDrawing& d) { d.line(0, 0, 4, 0), d.line(2, 0.05, 2, 3); }, 4, "PointCurve4"},
        {"a loose end at exactly the tolerance from a line lies on it", 0.5,
         [](SketchDrawing& d) { d.line(0, 0, 4, 0), d.line(2, 0.5, 2, 3); }, 4, "PointCurve4 Projection1"},
        {"a loose end near an arc's carrier outside its sweep lies on nothing", 0.1,
         [](SketchDrawing& d) { d.arc(0, 0, 1, 0, kDeg * 90), d.line(0, -1.05, 0, -3); }, 5, "CenterPoint1 PointCurve4"},
        {"a loose end near an arc inside its sweep lies on it", 0.1,
         [](SketchDrawing& d) { d.arc(0, 0, 1, 0, kDeg * 90), d.line(0.7071, 0.7071, 3, 3); }, 5,
         "CenterPoint1 PointCurve4 Projection1"},
        {"a corner lies on a construction line only", 0.1,
         [](SketchDrawing& d) {
             d.line(0, 0, 1, 0), d.line(1, 0, 1.5, 1), d.line(1, 2, 1, -5, true), d.line(2, -1, 0, 1);
         },
         7, "PointCurve8 Projection1"},
        {"a full circle gets its centre and no ends", 0.5, [](SketchDrawing& d) { d.circle(0, 0, 1); }, 1,
         "CenterPoint1"},
        {"a zero-length line takes no part", 0.5, [](SketchDrawing& d) { d.line(3, 3, 3, 3); }, 0, ""},
        {"only the datum lines: nothing", 0.5, [](SketchDrawing&) {}, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SketchDrawing d;
        c.draw(d);
        topology(d, c.tol);
        EXPECT_EQ(pointNodes(d), c.points);
        EXPECT_EQ(kinds(d), c.constraints);
    }
}

// A lone end merges into the nearest lone end within the tolerance, and of
// two equally near ones into the one met first; its end moves there.
TEST(SketchTopologicalInference, ALoneEndMergesIntoTheNearestEnd)
{
    for (bool tie : {false, true}) {
        SCOPED_TRACE(tie);
        SketchDrawing d;
        const TsDbObjectId a = d.line(0, 0, -5, 0);
        d.line(0, tie ? 0.3 : 0.4, 0, 5);
        d.line(0.3, 0, 5, 0);
        topology(d, 0.5);
        const TsGePoint3d moved = startOf(d, a);
        EXPECT_NEAR(moved.x, tie ? 0.0 : 0.3, 1e-12);
        EXPECT_NEAR(moved.y, tie ? 0.3 : 0.0, 1e-12);
        EXPECT_EQ(pointNodes(d), tie ? 4 : 5); // with a tie the third end joins the pair too
    }
}

// An end within 1e-6 of places already open joins the first one opened, though
// a later one lies nearer, wherever the places lie (on either side of zero, or
// apart by a whisker across the grid the places are looked up in).
TEST(SketchTopologicalInference, AnEndJoinsTheFirstPlaceWithinTheCoincidenceTolerance)
{
    const struct {
        const char* what;
        double x; // where the first place is, on the x axis
    } cases[] = {{"at one", 1}, {"just below zero", -3e-7}, {"far out", 123456.789}};
    for (const auto& k : cases) {
        SCOPED_TRACE(k.what);
        SketchDrawing d;
        d.line(k.x - 1, 0, k.x, 0);
        // A place 1.5e-6 beyond it, then an end 0.8e-6 from the first and 0.7e-6 from the second.
        d.line(k.x + 1.5e-6, 0, k.x + 1.5e-6, 1);
        const TsDbObjectId third = d.line(k.x + 0.8e-6, 0, k.x + 2, -1);
        // And an end 0.6e-6 from the first place, diagonally.
        const TsDbObjectId fourth = d.line(k.x - 0.4e-6, -0.4e-6, k.x - 2, -1);
        topology(d, 1e-6);
        EXPECT_EQ(pointNodes(d), 6);
        for (const TsDbObjectId& line : {third, fourth}) {
            const TsGePoint3d moved = startOf(d, line);
            EXPECT_NEAR(moved.x, k.x, 1e-9);
            EXPECT_NEAR(moved.y, 0.0, 1e-9);
        }
    }
}

// A second run finds the centre point a circle already has.
TEST(SketchTopologicalInference, ACircleKeepsTheCentrePointItHas)
{
    SketchDrawing d;
    const TsDbObjectId circle = d.circle(2, 3, 1);
    topology(d, 1e-6);
    DbRef<TsFwConstrainedPoint> first, again;
    int created = -1;
    ASSERT_TRUE(TsFwConstraintMgr::ensureCenterPoint(DbRef<TsFwConstrainedGeometry>(circle), d.groupRef(),
                                                          first, &created));
    EXPECT_EQ(created, 0);
    topology(d, 1e-6);
    EXPECT_EQ(kinds(d), "CenterPoint1");
    DbRef<TsFwConstrainedPoint> p(first.id(), TsDb::kForRead);
    EXPECT_NEAR(p->thePoint().distanceTo(TsGePoint3d(2, 3, 0)), 0.0, 1e-12);
}

// The logical rules, each at and just beyond its tolerance; constraints the
// solver refuses (redundant ones) are not kept.
TEST(SketchLogicalInference, RelationsWithinTheTolerancesBecomeConstraints)
{
    struct Case {
        const char* name;
        double distance, angle;
        std::function<void(SketchDrawing&)> draw;
        const char* constraints; // without the topological kinds
    };
    const double c30 = std::cos(30 * kDeg), s30 = std::sin(30 * kDeg);
    const auto ray = [](SketchDrawing& d, double x, double y, double degrees, double length) {
        return d.line(x, y, x + length * std::cos(degrees * kDeg), y + length * std::sin(degrees * kDeg));
    };
    // Lines of length 2 joined end to end, at the angles given.
    const auto chain = [](SketchDrawing& d, std::initializer_list<double> degrees) {
        double x = 0, y = 0;
        for (const double a : degrees) {
            const double u = x + 2 * std::cos(a * kDeg), v = y + 2 * std::sin(a * kDeg);
            d.line(x, y, u, v);
            x = u, y = v;
        }
    };
    const Case cases[] = {
        {"a line within the angle is horizontal", 0.5, 5 * kDeg, [&](SketchDrawing& d) { ray(d, 0, 0, 4.99, 3); },
         "Horizontal1"},
        {"a line beyond the angle is not", 0.5, 5 * kDeg, [&](SketchDrawing& d) { ray(d, 0, 0, 5.01, 3); }, ""},
        {"a line within the angle of the y axis is vertical", 0.5, 5 * kDeg,
         [&](SketchDrawing& d) { ray(d, 0, 0, 94, 3); }, "Vertical1"},
        // Both lines share their ends: the second one's direction is the first's.
        {"a line drawn twice is horizontal once", 0.5, 1 * kDeg,
         [](SketchDrawing& d) { d.line(0, 0, 3, 0), d.line(0, 0, 3, 0), d.line(3, 0, 3, 2); },
         "Horizontal1 Vertical1"},
        {"a skewed rectangle", 0.01, 1 * kDeg,
         [](SketchDrawing& d) {
             d.line(0, 0, 4, 0.01), d.line(4, 0.01, 4.01, 2), d.line(4.01, 2, 0, 2), d.line(0, 2, 0, 0);
         },
         "Horizontal2 Vertical2"},
        {"lines nearly parallel", 0.5, 1 * kDeg,
         [&](SketchDrawing& d) { ray(d, 0, 0, 30, 3), ray(d, 0, 5, 30.5, 3); }, "Parallel1"},
        {"a horizontal line takes no part in parallel inference", 0.5, 1 * kDeg,
         [&](SketchDrawing& d) { ray(d, 0, 0, 0.2, 3), ray(d, 0, 5, 1.1, 3); }, "Horizontal1"},
        {"lines beyond the angle are not parallel", 0.5, 1 * kDeg,
         [&](SketchDrawing& d) { ray(d, 0, 0, 30, 3), ray(d, 0, 5, 32, 3); }, ""},
        {"lines on one carrier are colinear (and not also parallel)", 0.1, 1 * kDeg,
         [&](SketchDrawing& d) { ray(d, 0, 0, 30, 2), ray(d, 4 * c30, 4 * s30 + 0.05, 30, 2); }, "Colinear1"},
        {"lines beyond the distance are only parallel", 0.1, 1 * kDeg,
         [&](SketchDrawing& d) { ray(d, 0, 0, 30, 2), ray(d, 4 * c30, 4 * s30 + 0.2, 30, 2); }, "Parallel1"},
        // Each pair is within the angle, the outer two are not: held through the
        // middle one, they would be turned parallel.
        {"lines fanned 0.6 degrees apart are held parallel only where all are", 0.5, 1 * kDeg,
         [&](SketchDrawing& d) { ray(d, 0, 0, 30, 3), ray(d, 0, 5, 30.6, 3), ray(d, 0, 10, 31.2, 3); },
         "Parallel1"},
        {"lines on a bending carrier are colinear only where all are", 0.1, 1 * kDeg,
         [&](SketchDrawing& d) {
             ray(d, 0, 0, 30, 2), ray(d, 3 * c30, 3 * s30, 30.6, 2);
             const double c = std::cos(30.6 * kDeg), s = std::sin(30.6 * kDeg);
             ray(d, 3 * c30 + 3 * c, 3 * s30 + 3 * s, 31.2, 2);
         },
         "Colinear1"},
        // Joined end to end, each turned 0.6 degrees on from the one before: a
        // curve drawn as short lines. Held on one carrier or parallel, its
        // middle facet would straighten it.
        {"facets of a curve are neither colinear nor parallel", 0.5, 1 * kDeg,
         [&](SketchDrawing& d) { chain(d, {30, 30.6, 31.2}); }, ""},
        // Turned 0.6 degrees and back: a line drawn with a kink.
        {"a kinked line is colinear", 0.5, 1 * kDeg, [&](SketchDrawing& d) { chain(d, {30, 30.6, 30}); },
         "Colinear1"},
        {"lines meeting at a corner are perpendicular", 0.5, 1 * kDeg,
         [&](SketchDrawing& d) { ray(d, 0, 0, 30, 2), ray(d, 2 * c30, 2 * s30, 120.5, 2); }, "Perpendicular1"},
        {"perpendicular lines apart are not", 0.5, 1 * kDeg,
         [&](SketchDrawing& d) { ray(d, 0, 0, 30, 2), ray(d, 5, 5, 120.5, 2); }, ""},
        {"a line leaving an arc along it is tangent", 0.5, 1 * kDeg,
         [](SketchDrawing& d) { d.arc(0, 0, 1, 90 * kDeg, 180 * kDeg), d.line(0, 1, 2, 1); }, "Horizontal1 Tangent1"},
        {"a line touching a circle without a shared point is not tangent", 0.5, 1 * kDeg,
         [](SketchDrawing& d) { d.circle(0, 0, 1), d.line(-2, 1, 2, 1); }, "Horizontal1"},
        {"a line touching a construction circle is", 0.5, 1 * kDeg,
         [](SketchDrawing& d) { d.circle(0, 0, 1, true), d.line(-2, 1, 2, 1); }, "Horizontal1 Tangent1"},
        {"an inner arc after the outer one is tangent", 0.5, 1 * kDeg,
         [](SketchDrawing& d) { d.arc(0, 0, 5, 0, 90 * kDeg), d.arc(3, 0, 2, -90 * kDeg, 0); }, "Tangent1"},
        {"an inner arc before the outer one is not", 0.5, 1 * kDeg,
         [](SketchDrawing& d) { d.arc(3, 0, 2, -90 * kDeg, 0), d.arc(0, 0, 5, 0, 90 * kDeg); }, ""},
        {"a line leaving an elliptical arc along it is tangent", 0.5, 1 * kDeg,
         [](SketchDrawing& d) { d.ellipticalArc(0, 0, 4, 0.5, 0, 90 * kDeg), d.line(0, 2, 3, 2); },
         "Horizontal2 Tangent1"},
        {"a line leaving an elliptical arc across it is not", 0.5, 1 * kDeg,
         [](SketchDrawing& d) { d.ellipticalArc(0, 0, 4, 0.5, 0, 90 * kDeg), d.line(0, 2, 2, 4); }, "Horizontal1"},
        {"circles with near centres are concentric", 0.1, 1 * kDeg,
         [](SketchDrawing& d) { d.circle(0, 0, 1), d.circle(0.05, 0, 2); }, "Concentric1"},
        {"circles with centres beyond the distance are not", 0.01, 1 * kDeg,
         [](SketchDrawing& d) { d.circle(0, 0, 1), d.circle(0.05, 0, 2); }, ""},
        {"a tiny circle narrows the distance for the whole sketch", 0.1, 1 * kDeg,
         [](SketchDrawing& d) { d.circle(0, 0, 1), d.circle(0.05, 0, 2), d.circle(50, 50, 0.05); }, ""},
        {"radii within 1e-6 are equal", 0.5, 1 * kDeg,
         [](SketchDrawing& d) { d.circle(0, 0, 2), d.circle(10, 0, 2.0000005); }, "EqualRadius1"},
        {"radii beyond 1e-6 are not, whatever the distance", 5, 1 * kDeg,
         [](SketchDrawing& d) { d.circle(0, 0, 2), d.circle(10, 0, 2.00001); }, ""},
        {"a construction line ending at a centre meets it there", 0.5, 1 * kDeg,
         [&](SketchDrawing& d) { d.circle(0, 0, 1), d.line(0, 0, 3 * c30, 3 * s30, true); }, "PointCoincidence1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SketchDrawing d;
        c.draw(d);
        infer(d, c.distance, c.angle);
        EXPECT_EQ(kinds(d, false), c.constraints);
    }
}

// The construction line across a centre holds the centre point by a projection.
TEST(SketchLogicalInference, ACentreOnAConstructionLineIsProjectedOntoIt)
{
    SketchDrawing d;
    d.circle(0, 0, 1);
    d.line(-3, -1, 3, 1, true);
    infer(d, 0.5, 1 * kDeg);
    EXPECT_EQ(kinds(d), "CenterPoint1 PointCurve2 Projection1");
}
