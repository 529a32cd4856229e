// Closed loops, ends of open chains and paths of sketches drawn from host
// curves whose ends are merged into shared points.
#include "SketchDrawSupport.h"
#include "SketchGeomSupport.h"

#include <tsrn/TsRnOutput.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>

namespace {
struct Loops {
    TsMeUGrNodeTsMeDbRefArrayTsMePtrArray lists;
    ~Loops()
    {
        for (auto* l : lists)
            delete l;
    }
    // Geometry nodes (points and curves) of loop i.
    int geometryCount(std::size_t i) const
    {
        int n = 0;
        for (int k = 0; k < lists.at(i)->length(); ++k)
            n += TsFwConstrainedGeometry::cast(tsmePeekObject((*lists[i])[k].id())) != nullptr ? 1 : 0;
        return n;
    }
};

Fw::Status findProfiles(SketchDrawing& d, Loops& loops, bool report = false)
{
    DbRef<TsFwConstraintGroup> g(d.group, TsDb::kForRead);
    return g->findProfiles(&loops.lists, report);
}

std::vector<TsDbObjectId> terminals(SketchDrawing& d)
{
    TsMeUGrNodeTsMeDbRefArray out;
    DbRef<TsFwConstraintGroup> g(d.group, TsDb::kForRead);
    EXPECT_EQ(g->findPathTerminalNodes(&out), Fw::eOk);
    std::vector<TsDbObjectId> ids;
    for (int i = 0; i < out.length(); ++i)
        ids.push_back(out[i].id());
    return ids;
}

std::vector<TsDbObjectId> merged(SketchDrawing& d, const std::vector<TsDbObjectId>& curves)
{
    return mergeEndPoints(d.db, d.group, curves);
}

void append(std::vector<TsDbObjectId>& to, const std::vector<TsDbObjectId>& more)
{
    to.insert(to.end(), more.begin(), more.end());
}
} // namespace

// One table of sketches: how many loops, their sizes in geometry nodes, the
// verdict and how many open-chain ends.
TEST(SketchProfiles, LoopsAndChainEndsOfATableOfSketches)
{
    struct Case {
        const char* name;
        std::function<void(SketchDrawing&)> draw;
        Fw::Status status;
        std::vector<int> loopSizes; // geometry nodes per loop, in order
        std::size_t ends;
    };
    const Case cases[] = {
        {"one rectangle", [](SketchDrawing& d) { merged(d, d.rectangle(0, 0, 4, 2)); }, Fw::eOk, {8}, 0},
        {"a circle with a rectangle inside, apart",
         [](SketchDrawing& d) {
             d.circle(0, 0, 10);
             merged(d, d.rectangle(-1, -1, 2, 2));
         },
         Fw::eOk, {8, 1}, 0},
        {"nested rectangles", [](SketchDrawing& d) {
             auto curves = d.rectangle(0, 0, 10, 10);
             append(curves, d.rectangle(2, 2, 2, 2));
             merged(d, curves);
         },
         Fw::eOk, {8, 8}, 0},
        {"two rectangles sharing a corner", [](SketchDrawing& d) {
             auto curves = d.rectangle(0, 0, 2, 2);
             append(curves, d.rectangle(2, 2, 2, 2));
             merged(d, curves);
         },
         Fw::eGenericError, {8, 8}, 0},
        {"two triangles crossing at one point (a bow tie)", [](SketchDrawing& d) {
             merged(d, {d.line(0, 0, 2, 1), d.line(2, 1, 0, 2), d.line(0, 2, 0, 0), d.line(2, 1, 4, 0),
                        d.line(4, 0, 4, 2), d.line(4, 2, 2, 1)});
         },
         Fw::eGenericError, {6, 6}, 0},
        {"a rectangle with a diagonal", [](SketchDrawing& d) {
             auto curves = d.rectangle(0, 0, 2, 2);
             curves.push_back(d.line(0, 0, 2, 2));
             merged(d, curves);
         },
         Fw::eGenericError, {8, 6}, 0},
        {"an open chain of two lines", [](SketchDrawing& d) { merged(d, {d.line(0, 0, 1, 0), d.line(1, 0, 1, 1)}); },
         Fw::eOk, {}, 2},
        {"a rectangle with a tail", [](SketchDrawing& d) {
             auto curves = d.rectangle(0, 0, 2, 2);
             curves.push_back(d.line(2, 2, 3, 3));
             merged(d, curves);
         },
         Fw::eOk, {8}, 1},
        {"a construction circle", [](SketchDrawing& d) { d.circle(0, 0, 1, true); }, Fw::eOk, {}, 0},
        {"a chain closed only by a construction line", [](SketchDrawing& d) {
             merged(d, {d.line(0, 0, 2, 0), d.line(2, 0, 2, 2), d.line(2, 2, 0, 0, true)});
         },
         Fw::eOk, {}, 2},
        {"an arc closed by a line", [](SketchDrawing& d) {
             merged(d, {d.arc(0, 0, 1, 0, 3.141592653589793), d.line(-1, 0, 1, 0)});
         },
         Fw::eOk, {4}, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SketchDrawing d;
        c.draw(d);
        Loops loops;
        EXPECT_EQ(findProfiles(d, loops), c.status);
        ASSERT_EQ(loops.lists.size(), c.loopSizes.size());
        for (std::size_t i = 0; i < c.loopSizes.size(); ++i)
            EXPECT_EQ(loops.geometryCount(i), c.loopSizes[i]) << "loop " << i;
        EXPECT_EQ(terminals(d).size(), c.ends);
    }
}

// A loop runs along its cycle: every node joins the next one (and the last
// the first) in the graph, so the profile can walk points and curves in turn.
TEST(SketchProfiles, ALoopListsItsNodesInTheOrderOfTheCycle)
{
    SketchDrawing d;
    merged(d, d.rectangle(0, 0, 4, 2));
    Loops loops;
    ASSERT_EQ(findProfiles(d, loops), Fw::eOk);
    ASSERT_EQ(loops.lists.size(), 1u);
    const TsMeUGrNodeTsMeDbRefArray& loop = *loops.lists[0];
    ASSERT_EQ(loop.length(), 16); // four points, four lines, eight point-on-curve constraints
    for (int i = 0; i < loop.length(); ++i) {
        DbRef<TsMeUGrNode> a(loop[i].id(), TsDb::kForRead);
        EXPECT_TRUE(a->adjacentNodes().contains(loop[(i + 1) % loop.length()].id())) << i;
    }
}

// Two loops sharing a point tell the user only when asked to report.
TEST(SketchProfiles, ASelfIntersectingSketchIsToldOnlyWhenReporting)
{
    for (bool report : {false, true}) {
        SCOPED_TRACE(report);
        SketchDrawing d;
        auto curves = d.rectangle(0, 0, 2, 2);
        append(curves, d.rectangle(2, 2, 2, 2));
        merged(d, curves);
        TsRnOutput::instance().clear();
        Loops loops;
        EXPECT_EQ(findProfiles(d, loops, report), Fw::eGenericError);
        const bool told = TsRnOutput::instance().text().find("self-intersecting") != std::string::npos;
        EXPECT_EQ(told, report);
    }
}

// Only point-on-curve and projection constraints join geometry: two lines
// whose corner points are merely made coincident stay two chains; an end
// projected onto another line joins it.
TEST(SketchProfiles, OnlyPointOnCurveAndProjectionConstraintsJoinChains)
{
    for (bool projected : {false, true}) {
        SCOPED_TRACE(projected);
        SketchDrawing d;
        const TsDbObjectId base = d.line(0, 0, 4, 0);
        const TsDbObjectId stem = d.line(2, 0, 2, 3);
        const auto basePoints = merged(d, {base});
        const auto stemPoints = merged(d, {stem});
        const TsDbObjectId foot = stemPoints[0];
        DbRef<TsFwConstrainedGeometry> footRef(foot);
        if (projected)
            d.constrain<TsFwProjectionConstr>(footRef, DbRef<TsFwConstrainedGeometry>(base));
        else
            d.constrain<TsFwPointCoincidenceConstr>(footRef, DbRef<TsFwConstrainedGeometry>(basePoints[0]));
        d.constrain<TsFwParallelConstr>(DbRef<TsFwConstrainedGeometry>(base), DbRef<TsFwConstrainedGeometry>(stem));

        // The foot is an end of its own chain only while nothing joins it.
        const auto ends = terminals(d);
        EXPECT_EQ(ends.size(), projected ? 3u : 4u);
        TsMeUGrNodeTsMeDbRefArrayTsMePtrArray paths;
        {
            DbRef<TsFwConstraintGroup> g(d.group, TsDb::kForRead);
            EXPECT_EQ(g->findAllPaths(DbRef<TsMeUGrNode>(basePoints[0]), DbRef<TsMeUGrNode>(stemPoints[1]), &paths),
                      Fw::eOk);
        }
        ASSERT_EQ(paths.size(), projected ? 1u : 0u);
        if (projected) {
            // start, its constraint, base, projection, foot, constraint, stem, constraint, top
            EXPECT_EQ(paths[0]->length(), 9);
            EXPECT_EQ((*paths[0])[0].id(), basePoints[0]);
            EXPECT_EQ((*paths[0])[8].id(), stemPoints[1]);
        }
        for (auto* p : paths)
            delete p;
    }
}

// Every path between two points of a loop: both ways round.
TEST(SketchProfiles, AllPathsBetweenTwoCornersGoBothWaysRound)
{
    SketchDrawing d;
    const auto points = merged(d, d.rectangle(0, 0, 4, 2));
    TsMeUGrNodeTsMeDbRefArrayTsMePtrArray paths;
    DbRef<TsFwConstraintGroup> g(d.group, TsDb::kForRead);
    EXPECT_EQ(g->findAllPaths(DbRef<TsMeUGrNode>(points[0]), DbRef<TsMeUGrNode>(points[2]), &paths), Fw::eOk);
    ASSERT_EQ(paths.size(), 2u);
    EXPECT_EQ(paths[0]->length(), 9);
    EXPECT_EQ(paths[1]->length(), 9);
    for (auto* p : paths)
        delete p;
}
