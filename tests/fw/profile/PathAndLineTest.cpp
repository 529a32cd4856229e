// Sketch chains that serve as something other than a region: sweep paths with
// their start point, work-axis profiles and split lines.
#include "ProfileTestSupport.h"
#include "SketchGeomSupport.h"

#include "feature/work/TsFwDatumDisplay.h"
#include "PartTestSupport.h"
#include "depmgr/DepResolverDb.h"
#include "depmgr/TsFwDepNodeDbContext.h"
#include "depmgr/TsFwDepMgr.h"
#include "part/TsFwBase.h"
#include "profile/TsFwAxisProfile.h"
#include "profile/TsFwDatumPointPathStart.h"
#include "profile/TsFwPath2d.h"
#include "profile/TsFwSplitLine.h"
#include "sketch/TsFwVirtualTsrn.h"

#include <tsdb/entities/TsDbLine.h>
#include <tsrn/TsRnOutput.h>

#include <gtest/gtest.h>

#include <string>

namespace {

// Builds sweep paths in the fixture's part, plane and constraint group; the axis and split line
// tests use it for its sketch helpers.
struct PathFixture : ProfileFixture {
    PathFixture()
    {
        static const bool registered = (TsFwPath2d::desc(), TsFwAxisProfile::desc(), TsFwSplitLine::desc(),
                                        TsFwDatumPointPathStart::desc(), tsrxBuildClassHierarchy(), true);
        (void)registered;
    }
    // A path along the loop starting at its entry `start` (a point entry; -1 none).
    TsDbObjectId path(const TsMeUGrNodeTsMeDbRefArray& loop, int start, const char* name = "Path1")
    {
        // The descriptor wraps the loop, in which points and curves alternate: three points joined
        // by two lines give the entries point, line, point, line, point, so entry 4 is the last
        // point.
        TsFwProfileDescriptorTsMePtrList d{new TsFwProfileDescriptor(loop)};
        auto* p = new TsFwPath2d(DbRef__TsFwPart(part), plane, DbRef<TsFwConstraintGroup>(group), d);
        const TsDbObjectId id = addFeature(p, name);
        if (start >= 0) {
            // The path is opened again by id, since addFeature hands back just that, and the
            // reference closes when the block ends.
            DbRef<TsFwPath2d> open(id, TsDb::kForWrite);
            open->setStartPoint(DbRef<TsFwConstrainedPoint>(loop[start].id()));
        }
        return id;
    }
};

TEST(Path2d, StartsAtItsStartPointAlongTheChain)
{
    // The start is an index into the loop's entries, and the tangent is the direction in which the
    // path leaves that point.
    struct Case {
        const char* name;
        bool closedLoop;
        int start;
        position where;
        vector tangent;
    } cases[] = {
        {"open chain from its first point", false, 0, position(0, 0, 0), vector(1, 0, 0)},
        {"open chain from its last point", false, 4, position(10, 10, 0), vector(0, -1, 0)},
        {"closed loop from its third corner", true, 4, position(10, 10, 0), vector(-1, 0, 0)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a fresh fixture, so the sketch of one case cannot add to the loop of the
        // next.
        PathFixture f;
        const auto loop = c.closedLoop ? f.rectangle(0, 0, 10, 10) : f.chain({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
        DbRef<TsFwPath2d> p(f.path(loop, c.start), TsDb::kForWrite);
        EXPECT_EQ(p->closed(), c.closedLoop ? 1 : 0);
        position at;
        unit_vector dir;
        // For an open chain started at its last point the direction turns round: the second line
        // was drawn upward from (10,0) to (10,10), so the path leaves (10,10) along (0,-1).
        ASSERT_EQ(p->getPathStart(at, &dir), Fw::eOk);
        EXPECT_TRUE(same_point(at, c.where, 1e-9)) << at.x() << " " << at.y();
        EXPECT_NEAR((dir - c.tangent).len(), 0, 1e-9);
        // The loop and visitor asked for make no difference.
        BODY* one = nullptr;
        ASSERT_EQ(p->getWire(one, 1, nullptr, 3), Fw::eOk);
        // The closed rectangle has four sides and the open chain two lines, so the wire holds the
        // whole chain wherever the path starts.
        EXPECT_EQ(one->entities(GK_EDGE).size(), c.closedLoop ? 4u : 2u);
        api_del_entity(one);
    }
    PathFixture f;
    // A circle is a closed path even without a start point.
    DbRef<TsFwPath2d> circle(f.path(f.circle(0, 0, 5), -1), TsDb::kForWrite);
    EXPECT_EQ(circle->closed(), 1);
    // A path with no loop can be made and stored; it fails when its wire or its start is asked
    // for.
    DbRef<TsFwPath2d> empty(f.path({}, -1, "Path2"), TsDb::kForWrite);
    BODY* none = nullptr;
    position at;
    EXPECT_EQ(empty->getWire(none, 1, nullptr, -1), Fw::eGenericError);
    EXPECT_EQ(empty->getPathStart(at, nullptr), Fw::eGenericError);
}

TEST(Path2d, IsSavedAndReopenedWithItsStartPoint)
{
    const std::string file = tempDir() + "/path.dwg";
    // Handles are kept across saving, whereas object ids belong to one open database, so the
    // handles are what is carried over to the second half.
    TsDbHandle handle, startHandle;
    {
        // The first drawing is gone when this scope ends, so everything checked afterwards comes
        // from the file.
        PathFixture f;
        const auto loop = f.chain({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
        handle = f.path(loop, 4).handle();
        startHandle = loop[4].id().handle();
        ASSERT_EQ(f.db->saveAs(file.c_str()), Tsrn::eOk);
    }
    GraphFixture again(file);
    ASSERT_NE(again.db, nullptr);
    TsDbObjectId id;
    ASSERT_EQ(again.db->getTsDbObjectId(id, false, handle), Tsrn::eOk);
    DbRef<TsFwPath2d> p(id, TsDb::kForWrite);
    ASSERT_TRUE(p.isOpen());
    DbRef<TsFwConstrainedPoint> start;
    p->getStartPoint(start);
    EXPECT_EQ(start.id().handle(), startHandle);
    // The picked start point is not restored from the file. The filed start point is the one that
    // remains, and the path start is found from it.
    EXPECT_TRUE(p->pickedStartPoint().id().isNull());
    position at;
    ASSERT_EQ(p->getPathStart(at, nullptr), Fw::eOk);
    EXPECT_TRUE(same_point(at, position(10, 10, 0), 1e-9));
}

// The work point at the path start sits where the path starts and is hidden
// and shown with the path; suppressing the path's visibility twice acts once.
// Only a volume feature among its dependants consumes the path.
TEST(Path2d, ItsStartWorkPointFollowsItsVisibilityAndConsumption)
{
    PathFixture f;
    const auto loop = f.chain({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
    const TsDbObjectId path = f.path(loop, 4);
    const TsDbObjectId point = f.addFeature(new TsFwDatumPointPathStart(DbRef__TsFwPart(f.part), false), "Start");
    {
        DbRef<TsFwDatumPointPathStart> p(point, TsDb::kForWrite);
        // The dependency on the path is what gives the work point its position, so it is connected
        // before getPoint is asked.
        ASSERT_EQ(p->connectDepNode(DbRef__TsFwDepNode(path)), Fw::eOk);
        // The work point gets a display entity of its own, placed in the drawing and linked to the
        // feature in both directions.
        const TsDbObjectId display = addToModelSpace(f.db, new TsFwDatumDisplay(DbRef__TsFwFeature(point), 1));
        p->setDatumDisplay(DbRef<TsFwFeatureDisplay>(display));
        position at;
        ASSERT_TRUE(p->getPoint(at));
        EXPECT_TRUE(same_point(at, position(10, 10, 0), 1e-9));
    }
    // Opens the point anew for each question and closes it again, so the answer reflects the state
    // after the last operation.
    const auto shown = [&] { return DbRef<TsFwDatumPointPathStart>(point, TsDb::kForRead)->isVisible(); };
    // Runs one member function on the path and closes it before the work point is examined.
    const auto with = [&](void (TsFwPath2d::*op)()) {
        DbRef<TsFwPath2d> p(path, TsDb::kForWrite);
        (p.get()->*op)();
    };
    with(&TsFwPath2d::blank);
    EXPECT_EQ(shown(), 0);
    with(&TsFwPath2d::unblank);
    EXPECT_EQ(shown(), 1);
    with(&TsFwPath2d::suppressVisibility);
    // The repeated call must not stack up: the single restore below is enough to show the point
    // again.
    with(&TsFwPath2d::suppressVisibility);
    EXPECT_EQ(shown(), 0);
    with(&TsFwPath2d::restoreSuppressedVisibility);
    EXPECT_EQ(shown(), 1);
    with(&TsFwPath2d::consume);
    EXPECT_EQ(shown(), 0);
    with(&TsFwPath2d::unconsume);
    EXPECT_EQ(shown(), 1);

    // The earlier consume and unconsume calls leave no trace in this answer, which at this moment
    // has the work point as its dependant.
    EXPECT_EQ(DbRef<TsFwPath2d>(path, TsDb::kForRead)->wasConsumed(), 0) << "a work point does not consume it";
    const TsDbObjectId base = f.addFeature(new TsFwBase(DbRef__TsFwPart(f.part), nullptr), "Base");
    // Connecting the base feature to the path is enough. No consume call is made, so wasConsumed
    // takes its answer from the dependants.
    f.withNode(base, [&](TsFwDepNode* n) { ASSERT_EQ(n->connectDepNode(DbRef__TsFwDepNode(path)), Fw::eOk); });
    EXPECT_EQ(DbRef<TsFwPath2d>(path, TsDb::kForRead)->wasConsumed(), 1);
}

TEST(AxisProfile, TakesTheOnePathBetweenTwoChainEnds)
{
    struct Case {
        const char* name;
        // Each lambda captures nothing, so it converts to a plain function pointer; it draws into
        // the fixture that it is given.
        void (*sketch)(PathFixture&);
        Fw::Status status;
    } cases[] = {
        {"one line", [](PathFixture& f) { f.chain({{0, 0, 0}, {10, 0, 0}}); }, Fw::eOk},
        {"a rectangle", [](PathFixture& f) { f.rectangle(0, 0, 5, 5); }, static_cast<Fw::Status>(5009)},
        {"two separate lines",
         [](PathFixture& f) {
             f.chain({{0, 0, 0}, {10, 0, 0}});
             f.chain({{0, 5, 0}, {10, 5, 0}});
         },
         static_cast<Fw::Status>(5009)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PathFixture f;
        c.sketch(f);
        TsFwProfileDescriptorTsMePtrList found;
        // The search looks at everything in the group. A rectangle has no chain end and two
        // separate lines have too many, and both give the same status 5009.
        EXPECT_EQ(TsFwAxisProfile::findAxisPath(DbRef<TsFwConstraintGroup>(f.group), found), c.status);
        // On failure the list stays empty, so a caller gets no partial result.
        ASSERT_EQ(found.size(), c.status == Fw::eOk ? 1u : 0u);
        if (!found.empty())
            EXPECT_EQ(found[0]->length(), 3); // the two end points and the line
        // The descriptors found belong to the caller.
        for (auto* d : found)
            delete d;
    }
}

// A copy of a path starts at the copy of its start point; a path without
// one copies without one and says so.
TEST(Path2d, ACopyStartsAtTheCopyOfItsStartPoint)
{
    // Entry 4 is the end of the chain at (10,10), and -1 leaves the path without a start point.
    for (const int start : {4, -1}) {
        SCOPED_TRACE(start);
        PathFixture f;
        const auto loop = f.chain({{0, 0, 0}, {10, 0, 0}, {10, 10, 0}});
        const TsDbObjectId path = f.path(loop, start);
        BODY* body = nullptr;
        ASSERT_TRUE(api_make_cuboid(10, 10, 10, body).ok());
        TsFwDepNodeDbContext ctx(f.db, nullptr, 1);
        // A second part in the same drawing, built on a cuboid, receives the copy.
        const TsDbObjectId other = TsFwPart::make(&ctx, body, f.db->modelSpaceId()).id();
        DepResolverDb into{DbRef<TsMeDGraph>(f.mgr)};
        into.SetPartRef(DbRef__TsFwPart(other));
        // The plane is mapped to itself, so the copy finds its sketch plane resolved and keeps the
        // position of the original.
        into.addPair(f.plane, f.plane);
        // The output is one shared object that gathers text, so it is cleared for the message
        // search below to see this copy's text alone.
        TsRnOutput::instance().clear();
        DbRef<TsMeDGrNode> out;
        ASSERT_EQ(DbRef<TsFwPath2d>(path, TsDb::kForRead)->replicateNode(&into, f.db, out), TsMe::eOk);
        DbRef<TsFwPath2d> copy(out.id(), TsDb::kForRead);
        ASSERT_TRUE(copy.isOpen());
        DbRef<TsFwConstrainedPoint> copied;
        copy->getStartPoint(copied);
        const bool unresolved = TsRnOutput::instance().text().find("Unresolved nodes in sketch") != std::string::npos;
        if (start < 0) {
            EXPECT_TRUE(copied.isNull());
            EXPECT_TRUE(unresolved);
            // The remaining checks look at the copied start point, which does not exist in this
            // case.
            continue;
        }
        EXPECT_FALSE(unresolved);
        ASSERT_FALSE(copied.isNull());
        EXPECT_NE(copied.id(), loop[start].id());
        TsFwConstrainedGeometryTsMeDbRefArray nodes;
        DbRef<TsFwConstraintGroup>(copy->refConstraintGroup().id(), TsDb::kForRead)->getGeometryNodes(nodes);
        // The copied point has to belong to the copy's own constraint group. A path still
        // referring to the source group would pass the null check above but fail here.
        EXPECT_TRUE(nodes.contains(copied.id()));
        EXPECT_EQ(DbRef<TsFwConstrainedPoint>(copied.id(), TsDb::kForRead)->thePoint(), TsGePoint3d(10, 10, 0));
    }
}

// A path's sketch re-defined: the start point is the new group's point where
// the picked start point (in a reopened drawing, the filed one) was; with no
// point there it stays, and the migration still succeeds. The line to the
// start is drawn again, so the point at its end is a new node.
TEST(Path2d, ARedefinedPathStartsAtTheNewPointWhereItsStartWas)
{
    // The picked flag decides whether the old position comes from the picked point or from the
    // filed start point.
    struct Case {
        const char* name;
        bool redrawn; // the line to the start drawn again, else left out
        bool picked;
    } const cases[] = {
        {"line to the start redrawn, the start picked", true, true},
        {"line to the start redrawn, no pick since the drawing was opened", true, false},
        {"the line to the start left out", false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PathFixture f;
        // Draws a host line in model space; the sketch curves are built on such lines.
        const auto hostLine = [&](double x0, double y0, double x1, double y1) {
            return addToModelSpace(f.db, new TsDbLine(TsGePoint3d(x0, y0, 0), TsGePoint3d(x1, y1, 0)));
        };
        const TsDbObjectId bottom = hostLine(0, 0, 10, 0), side = hostLine(10, 0, 10, 10);
        // Builds curve nodes on the host lines and chains them into an open loop. It reads the
        // fixture's group at each call, so after the group is switched below the same lambda
        // builds in the new one.
        const auto loopOn = [&](const std::vector<TsDbObjectId>& lines) {
            std::vector<TsDbObjectId> curves;
            for (const TsDbObjectId& e : lines)
                curves.push_back(addCurveNode(f.db, f.group, addRecord<TsFwVirtualBoundedLineTsrn>(f.db, e, f.group)));
            return f.loopOf(curves, false);
        };
        const auto loop = loopOn({bottom, side});
        const TsDbObjectId path = f.path(loop, 4);
        if (c.picked)
            DbRef<TsFwPath2d>(path, TsDb::kForWrite)->setPickedStartPoint(DbRef<TsFwConstrainedPoint>(loop[4].id()));
        {
            // The path refers to its start point after its loop.
            std::vector<TsDbObjectId> refs;
            DbRef<TsFwPath2d>(path, TsDb::kForRead)->scanRefs(refs);
            // Two references come first, then the loop's three points and two lines, and the start
            // point last.
            ASSERT_EQ(refs.size(), 2u + 5u + 1u);
            EXPECT_EQ(refs.back(), loop[4].id());
        }
        TsDbObjectId group2;
        auto* g = new TsFwConstraintGroup(TsGeMatrix3d(), TsGeMatrix3d());
        // The new group is stored and closed before anything is built in it, since the loop
        // builder and the migration open it by id.
        ASSERT_EQ(g->addToDatabaseWithDatums(f.db, group2), Tsrn::eOk);
        g->close();
        f.group = group2;
        // The bottom line is reused and the side line is a new entity in the same place, so entry
        // 4 of the new loop lies at (10,10) again. With the side left out the new points are at
        // (0,0) and (10,0), and neither matches the old start.
        const auto next = c.redrawn ? loopOn({bottom, hostLine(10, 0, 10, 10)}) : loopOn({bottom});
        FwSketchLoopList loops{new TsFwProfileDescriptor(next)};
        DbRef<TsFwPath2d> p(path, TsDb::kForWrite);
        ASSERT_EQ(p->migrate(DbRef<TsFwConstraintGroup>(group2), loops), 1);
        EXPECT_EQ(p->refConstraintGroup().id(), group2);
        DbRef<TsFwConstrainedPoint> start;
        p->getStartPoint(start);
        // When nothing matches, the path keeps the point of the old group as its start although it
        // now refers to the new group.
        EXPECT_EQ(start.id(), c.redrawn ? next[4].id() : loop[4].id());
        if (c.redrawn)
            EXPECT_NE(next[4].id(), loop[4].id());
    }
}

// A changed axis profile queues the first body-changing feature after it in
// its part's list; a profile outside the list answers 5000.
TEST(AxisProfile, QueuesTheFirstBodyChangingFeatureAfterIt)
{
    // The solid test feature is registered here because the path fixture registers just the
    // profile classes.
    static const bool registered = (FwTestSolidFeature::desc(), tsrxBuildClassHierarchy(), true);
    (void)registered;
    PathFixture f;
    TsFwProfileDescriptorTsMePtrList d{new TsFwProfileDescriptor(f.chain({{0, 0, 0}, {10, 0, 0}}))};
    const TsDbObjectId axis = f.addFeature(
        new TsFwAxisProfile(DbRef__TsFwPart(f.part), f.plane, DbRef<TsFwConstraintGroup>(f.group), d), "Axis1");
    // A feature that changes no body stands between the axis and the blocks, to show that the
    // search passes over it.
    const TsDbObjectId plain = f.addNamed("Plain");
    const TsDbObjectId first = f.addFeature(new FwTestSolidFeature(DbRef__TsFwPart(f.part), false, 0, 0, 5), "Block1");
    const TsDbObjectId second = f.addFeature(new FwTestSolidFeature(DbRef__TsFwPart(f.part), false, 9, 9, 5), "Block2");
    // Building the part may have queued nodes already; the list is emptied so that it shows what
    // the call below adds.
    f.withMgr([](TsFwDepMgr* m) { m->clearChangedNodes(); });
    ASSERT_EQ(DbRef<TsFwAxisProfile>(axis, TsDb::kForWrite)->queueDependentsForUpdate(), Fw::eOk);
    f.withMgr([&](TsFwDepMgr* m) {
        EXPECT_TRUE(m->changedNodes().contains(first));
        // Only the first block is queued by this call, not the later one, although that one
        // changes the body too.
        EXPECT_FALSE(m->changedNodes().contains(second));
        EXPECT_FALSE(m->changedNodes().contains(plain));
    });
    // Stored in the database but never added to the part as a feature, so it has no place in the
    // list from which to look onward. It is closed by hand because no reference manages it.
    auto* loose = new TsFwAxisProfile(DbRef__TsFwPart(f.part), f.plane, DbRef<TsFwConstraintGroup>(f.group), {});
    TsDbObjectId looseId;
    ASSERT_EQ(f.db->addTsDbObject(looseId, loose), Tsrn::eOk);
    EXPECT_EQ(loose->queueDependentsForUpdate(), Fw::eGenericError);
    loose->close();
}

TEST(SplitLine, OneClosedLoopOrOneOpenChainMakesASplitLine)
{
    // The last field is a piece of the message expected from a refused sketch, or null where no
    // message is checked.
    struct Case {
        const char* name;
        void (*sketch)(PathFixture&);
        bool found;
        const char* told;
    } cases[] = {
        {"a rectangle", [](PathFixture& f) { f.rectangle(0, 0, 5, 5); }, true, nullptr},
        {"two rectangles",
         [](PathFixture& f) {
             // The two rectangles share no point, so they form two closed loops and the choice
             // between them is ambiguous.
             f.rectangle(0, 0, 5, 5);
             f.rectangle(10, 0, 15, 5);
         },
         false, "multiple closed split lines"},
        {"an open chain", [](PathFixture& f) { f.chain({{0, 0, 0}, {10, 0, 0}, {10, 5, 0}}); }, true, nullptr},
        {"a branching chain",
         [](PathFixture& f) {
             // The three lines start at the same place but have separate end points until they are
             // merged. Merging joins them in one point with three lines, which makes the chain
             // branch.
             mergeEndPoints(f.db, f.group,
                            {f.lineNode({0, 0, 0}, {10, 0, 0}), f.lineNode({0, 0, 0}, {-10, 0, 0}),
                             f.lineNode({0, 0, 0}, {0, 10, 0})});
         },
         false, "Multiply split lines detected"},
        {"nothing", [](PathFixture&) {}, false, "Nothing selected"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PathFixture f;
        c.sketch(f);
        // Messages from earlier cases would otherwise still be in the shared output and could
        // satisfy the search for this one.
        TsRnOutput::instance().clear();
        TsFwProfileDescriptorTsMePtrList found;
        EXPECT_EQ(TsFwSplitLine::selectProfile(DbRef<TsFwConstraintGroup>(f.group), found), c.found ? 1 : 0);
        EXPECT_EQ(found.size(), c.found ? 1u : 0u);
        if (c.told != nullptr)
            EXPECT_NE(TsRnOutput::instance().text().find(c.told), std::string::npos) << TsRnOutput::instance().text();
        // The caller deletes the descriptors found, as with the axis search.
        for (auto* d : found)
            delete d;
    }
}

} // namespace
