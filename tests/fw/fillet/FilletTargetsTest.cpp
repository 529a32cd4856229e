// A fillet's edges in the current body: ids resolved, an edge split by a cut
// giving both pieces, a duplicate re-pointed to an equally named edge, the
// targets of a pattern instance, tangent chains ordered, and a constant fillet
// grown along its tangent chain unless that runs into another fillet's faces
// or cannot be blended.
#include "BlendRunSupport.h"

#include "depmgr/TsFwComputeAsInstanceContext.h"
#include "depmgr/TsFwDepMgr.h"
#include "depmgr/TsFwDepNode.h"
#include "feature/localmod/FwFilletTargets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {

using namespace FwLocalMod;

// Gives each test a fresh 10 x 10 x 20 block and the means to record edge ids on it, change it and
// look at what the ids then resolve to. Ids must be recorded before the cut or round that alters
// their edge; the test then calls the target functions and compares the index-keyed edgeArray in
// tables with the list of live edges. Edges are looked up by axis and position, so edgesAlong(0,
// 0, 20) is the edge along x at y = 0, z = 20.
class FilletTargets : public ::testing::Test, public NamingFixture {
protected:
    void SetUp() override
    {
        // The block's id is kept because the cuts take it as their target; the body exists only
        // once update() has run, and a failed assertion here skips the test body.
        block = addBlock(10, 10, 20);
        ASSERT_EQ(update(), Fw::eOk);
    }
    void TearDown() override { api_clear_annotations(); }
    DbRef__TsFwEdgeId addEdgeId(EDGE* edge)
    {
        // The object id is read while the object is still open, since the pointer must not be used
        // after close().
        auto* id = new TsFwEdgeId(DbRef__TsFwBodyId(bodyId), edge);
        EXPECT_NE(id->addToDatabase(1, db, 1, nullptr), nullptr);
        const TsDbObjectId out = id->objectId();
        id->close();
        return DbRef__TsFwEdgeId(out);
    }
    EDGE* targetOf(const DbRef__TsFwEdgeId& id) const
    {
        // Reads what the id has recorded, which can differ from what a call put into the tables.
        // The cast result is used unchecked, so the id must refer to a TsFwEdgeId; a null result
        // means that no edge is recorded.
        EDGE* e = nullptr;
        TsFwEdgeId::cast(tsmePeekObject(id.id()))->getTarget(e, 0);
        return e;
    }
    static std::vector<EDGE*> items(const ENTITY_LIST& l)
    {
        // count() includes the slots of removed entries while iteration_count() does not, so null
        // slots are skipped and only live edges are returned, in list order.
        std::vector<EDGE*> out;
        for (int i = 0; i < l.count(); ++i)
            if (l[i] != nullptr)
                out.push_back(static_cast<EDGE*>(l[i]));
        return out;
    }
    // Rounds the vertical edges at the (x, y) corners as another fillet does,
    // its faces named by `by`.
    void roundCorners(std::initializer_list<std::pair<double, double>> corners, const TsDbObjectId& by)
    {
        // The list and edgeArray are filled in the same order, so one index means the same edge in
        // both. Each corner must still be sharp: at(0) throws when no vertical edge is left there.
        ENTITY_LIST edges;
        FilletTables t;
        for (const auto& [x, y] : corners) {
            edges.add(edgesAlong(2, x, y).at(0));
            t.edgeArray.push_back(edgesAlong(2, x, y).at(0));
        }
        BlendRun run;
        // One default id for each edge keeps edgeIds parallel to edgeArray, although no id was
        // recorded for these edges.
        run.edgeIds.resize(t.edgeArray.size());
        run.naming.fillet = DbRef__TsFwFeature(by);
        // A failed assertion returns from this helper only; the calling test carries on.
        ASSERT_TRUE(blendTargets(t, edges, run).ok());
    }
    // Each edge after the first meets the one before it.
    static bool walksAlong(const std::vector<EDGE*>& chain)
    {
        // Edges may run either way along the chain, so all four pairings of end vertices are
        // tried. Vertices are compared by pointer, so ends that merely coincide do not count. An
        // empty chain or a single edge passes, and closure is not tested here.
        for (std::size_t i = 1; i < chain.size(); ++i) {
            EDGE* a = chain[i - 1];
            EDGE* b = chain[i];
            if (a->start() != b->start() && a->start() != b->end() && a->end() != b->start() && a->end() != b->end())
                return false;
        }
        return true;
    }
    TsDbObjectId block;
    // Reused by successive calls within a test, whose exact comparisons require each call to
    // replace the earlier entries rather than append to them.
    FilletTables tables;
};

TEST_F(FilletTargets, IdsResolveInOrderAndAnIdWhoseEdgeACutRemovedLeavesANullEntry)
{
    const DbRef__TsFwEdgeId a = addEdgeId(edgesAlong(2, 0, 0).at(0));
    const DbRef__TsFwEdgeId b = addEdgeId(edgesAlong(2, 10, 10).at(0));
    ENTITY_LIST targets;
    ASSERT_EQ(getTargetEdges({a, b}, tables, targets), Fw::eOk);
    EXPECT_EQ(items(targets), (std::vector<EDGE*>{edgesAlong(2, 0, 0).at(0), edgesAlong(2, 10, 10).at(0)}));
    // With both ids resolved, the array and the list hold the same edges in the order of the ids.
    EXPECT_EQ(tables.edgeArray, items(targets));

    // An id of the wrong class (a damaged record) and a null one resolve to nothing.
    const DbRef__TsFwEdgeId notAnEdgeId(addFaceId(planarFaces(2, 20).at(0)));
    ENTITY_LIST withBad;
    ASSERT_EQ(getTargetEdges({a, notAnEdgeId, DbRef__TsFwEdgeId(), b}, tables, withBad), Fw::eOk);
    // Each id keeps its own index in edgeArray even when it finds nothing, so b stays at index 3;
    // the list takes only the two live edges.
    EXPECT_EQ(tables.edgeArray,
              (std::vector<EDGE*>{edgesAlong(2, 0, 0).at(0), nullptr, nullptr, edgesAlong(2, 10, 10).at(0)}));
    EXPECT_EQ(withBad.iteration_count(), 2);

    addCut(0, 0, 3, block); // a hole through the corner takes the first edge away
    ASSERT_EQ(update(), Fw::eOk);
    ENTITY_LIST after;
    // A lost edge is no error: the status stays eOk and the null entry alone tells that the first
    // id found nothing.
    ASSERT_EQ(getTargetEdges({a, b}, tables, after), Fw::eOk);
    EXPECT_EQ(items(after), std::vector<EDGE*>{edgesAlong(2, 10, 10).at(0)});
    EXPECT_EQ(tables.edgeArray, (std::vector<EDGE*>{nullptr, edgesAlong(2, 10, 10).at(0)}));
}

TEST_F(FilletTargets, AnEdgeACutSplitsInTwoGivesBothPiecesTheSecondAfterTheIds)
{
    const DbRef__TsFwEdgeId top = addEdgeId(edgesAlong(0, 0, 20).at(0));
    const DbRef__TsFwEdgeId other = addEdgeId(edgesAlong(2, 10, 10).at(0));
    addCut(5, 5, 1, block, true); // a slot across x = 4..6 through the whole block
    ASSERT_EQ(update(), Fw::eOk);
    // The edge from x = 0 to 10 loses 4..6, which leaves 0..4 and 6..10 with midpoints at x = 2
    // and x = 8.
    ASSERT_EQ(edgesAlong(0, 0, 20).size(), 2u) << "the top's edge at y = 0 is in two pieces";
    ENTITY_LIST targets;
    ASSERT_EQ(getTargetEdges({top, other}, tables, targets), Fw::eOk);
    // Two ids give three entries: indices 0 and 1 still match the ids, and the extra piece is
    // appended at index 2 so that it shifts no other id's entry.
    ASSERT_EQ(tables.edgeArray.size(), 3u);
    EXPECT_EQ(tables.edgeArray[1], edgesAlong(2, 10, 10).at(0));
    std::vector<double> mids;
    for (EDGE* e : {tables.edgeArray[0], tables.edgeArray[2]}) {
        ASSERT_NE(e, nullptr);
        EXPECT_NEAR(edge_mid_pos(e).y(), 0, 1e-6);
        EXPECT_NEAR(edge_mid_pos(e).z(), 20, 1e-6);
        mids.push_back(edge_mid_pos(e).x());
    }
    // Which piece comes first is left open, so the midpoints are sorted before they are compared.
    std::sort(mids.begin(), mids.end());
    EXPECT_NEAR(mids[0], 2, 1e-6);
    EXPECT_NEAR(mids[1], 8, 1e-6);
    EXPECT_EQ(targets.iteration_count(), 3);
}

TEST_F(FilletTargets, ASecondIdOnATakenEdgeMovesToTheEdgeWithTheSameNamesAndIsRecordedThere)
{
    addCut(5, 5, 1, block, true);
    ASSERT_EQ(update(), Fw::eOk);
    // The top's edge at y = 0 in two pieces, both between the top and the side y = 0.
    EDGE* left = nullptr;
    for (ENTITY* x : body->entities(GK_EDGE)) {
        const position m = edge_mid_pos(static_cast<EDGE*>(x));
        if (std::fabs(m.y()) < 1e-6 && std::fabs(m.z() - 20) < 1e-6 && std::fabs(m.x() - 2) < 1e-6)
            left = static_cast<EDGE*>(x);
    }
    ASSERT_NE(left, nullptr);
    // Both ids are recorded on the left piece. The first keeps it and the second must go to the
    // right piece, whose midpoint is x = 8. Each pass makes new ids, because the normal compute
    // records the second one on another edge.
    for (bool upgrade : {true, false}) {
        SCOPED_TRACE(upgrade ? "upgrade compute" : "normal compute");
        const DbRef__TsFwEdgeId a = addEdgeId(left);
        const DbRef__TsFwEdgeId b = addEdgeId(left);
        std::vector<TsFwFeatureId*> cache;
        // A non-null pointer here is what makes the compute an upgrade compute.
        TsFwDepMgr::mpCachedSurfIdResolver = upgrade ? &cache : nullptr;
        ENTITY_LIST targets;
        getTargetEdges({a, b}, tables, targets);
        // The pointer is static and the cache local to this pass, so it is reset before any
        // assertion can leave the test; otherwise later computes would see a dangling pointer.
        TsFwDepMgr::mpCachedSurfIdResolver = nullptr;
        ASSERT_EQ(tables.edgeArray.size(), 2u);
        EXPECT_EQ(tables.edgeArray[0], left);
        ASSERT_NE(tables.edgeArray[1], nullptr);
        EXPECT_NE(tables.edgeArray[1], left);
        EXPECT_NEAR(edge_mid_pos(tables.edgeArray[1]).x(), 8, 1e-6);
        EXPECT_EQ(targets.iteration_count(), 2);
        // Recorded afresh outside an upgrade compute only.
        EXPECT_EQ(targetOf(b), upgrade ? left : tables.edgeArray[1]);
    }
}

TEST_F(FilletTargets, APatternInstancesTargetsLeaveANullEntryForAnIdWithoutOne)
{
    const DbRef__TsFwEdgeId a = addEdgeId(edgesAlong(2, 0, 0).at(0));
    const DbRef__TsFwEdgeId b = addEdgeId(edgesAlong(2, 10, 10).at(0));
    // Excluding the id's node makes it resolve to nothing although its edge is still in the body,
    // so the call below meets a live, an excluded and a null id.
    withNode(b.id(), [](TsFwDepNode* n) { n->setFlagBitOn(TsFwDepNode::kExcluded); });
    // The block's names carry no parent features: the instance with none is the block itself.
    const TsFwComputeAsInstanceContext itself(TsGeMatrix3d(), TsFwParentFeatureIdList(), false);
    ENTITY_LIST targets;
    ASSERT_EQ(getPatternInstanceTargetEdges({a, b, DbRef__TsFwEdgeId()}, itself, tables, targets), Fw::eOk);
    EXPECT_EQ(items(targets), std::vector<EDGE*>{edgesAlong(2, 0, 0).at(0)});
    EXPECT_EQ(tables.edgeArray, (std::vector<EDGE*>{edgesAlong(2, 0, 0).at(0), nullptr, nullptr}));
}

TEST_F(FilletTargets, TangentChainsAreOrderedFromTheirTargetOpenOrClosed)
{
    // The cut serves here as the feature that names the round's faces.
    const TsDbObjectId other = addCut(5, 5, 1, block);
    roundCorners({{0, 0}}, other);
    // Along the top: the edge at y = 0, the corner's arc, the edge at x = 0.
    EDGE* start = nullptr;
    // Only y and z are compared, because the round shortens the edge and so moves its midpoint
    // along x.
    for (ENTITY* x : body->entities(GK_EDGE)) {
        const position m = edge_mid_pos(static_cast<EDGE*>(x));
        if (std::fabs(m.y()) < 1e-6 && std::fabs(m.z() - 20) < 1e-6)
            start = static_cast<EDGE*>(x);
    }
    ASSERT_NE(start, nullptr);
    ENTITY_LIST chain;
    ASSERT_TRUE(api_smooth_edge_seq(start, chain).ok());
    // The chain is line, arc, line: the three corners still sharp break the tangency at the far
    // ends.
    ASSERT_EQ(chain.iteration_count(), 3);
    tables.edgeArray = {start};
    // Reversed, the walk puts it back in order from the start edge.
    std::vector<EDGE*> reversed = items(chain);
    std::reverse(reversed.begin(), reversed.end());
    ENTITY_LIST shuffled;
    for (EDGE* e : reversed)
        shuffled.add(e);
    // The single default id stands beside the single entry of edgeArray, keeping ids and targets
    // parallel.
    orderEdgeChain(start, std::vector<DbRef__TsFwEdgeId>(1), tables, shuffled);
    EXPECT_EQ(items(shuffled).front(), start);
    EXPECT_TRUE(walksAlong(items(shuffled)));
    EXPECT_EQ(shuffled.iteration_count(), 3);

    // All four corners rounded: the top's rim is one closed chain of eight edges.
    FilletTables fresh;
    // These rounds shorten the start edge at its x = 10 end, yet the same EDGE pointer is used
    // afterwards, so it must survive the blend.
    roundCorners({{10, 0}, {10, 10}, {0, 10}}, other);
    ENTITY_LIST rim;
    ASSERT_TRUE(api_smooth_edge_seq(start, rim).ok());
    ASSERT_EQ(rim.iteration_count(), 8);
    fresh.edgeArray = {start};
    std::vector<EDGE*> mixed = items(rim);
    // The rotation and the swap turn positions 0 1 2 3 4 5 6 7 into 3 0 5 6 7 4 1 2, which is
    // neither a rotation nor a reversal of the rim, so the order has to be rebuilt from shared
    // vertices.
    std::rotate(mixed.begin(), mixed.begin() + 3, mixed.end());
    std::swap(mixed[1], mixed[5]);
    ENTITY_LIST loop;
    for (EDGE* e : mixed)
        loop.add(e);
    orderEdgeChain(start, std::vector<DbRef__TsFwEdgeId>(1), fresh, loop);
    const std::vector<EDGE*> ordered = items(loop);
    EXPECT_EQ(ordered.front(), start);
    EXPECT_TRUE(walksAlong(ordered));
    // walksAlong does not compare the last edge with the first, so that pair is passed as a chain
    // of its own.
    EXPECT_TRUE(walksAlong({ordered.back(), ordered.front()})) << "closed round";

    EDGE* first = nullptr;
    ENTITY_LIST onlyStart;
    onlyStart.add(start);
    // A target list holding just the start edge yields that edge, while passing the whole loop as
    // targets as well must give false.
    EXPECT_TRUE(firstTargetInSequence(first, onlyStart, loop));
    EXPECT_EQ(first, start);
    EXPECT_FALSE(firstTargetInSequence(first, loop, loop));
}

// One row of the growth table: othersAreFillets decides what the isFillet callback answers, and
// normalContext is false for a compute made for a pattern.
struct GrowthCase {
    const char* name;
    double radius;
    bool normalContext;
    bool othersAreFillets;
    int targets; // after the growth
};

TEST_F(FilletTargets, AConstantFilletGrowsAlongItsTangentChainUnlessItMeetsAFilletOrCannotBlend)
{
    const TsDbObjectId other = addCut(5, 5, 1, block);
    roundCorners({{0, 0}, {10, 0}, {10, 10}, {0, 10}}, other);
    EDGE* start = nullptr;
    for (ENTITY* x : body->entities(GK_EDGE)) {
        const position m = edge_mid_pos(static_cast<EDGE*>(x));
        if (std::fabs(m.y()) < 1e-6 && std::fabs(m.z() - 20) < 1e-6)
            start = static_cast<EDGE*>(x);
    }
    ASSERT_NE(start, nullptr);
    // Growth gives the rim's four lines and four arcs, 8 targets; refusal leaves the start edge
    // alone, 1. The second and third rows differ only in the context, which shows that
    // neighbouring fillet faces stop the growth in a normal compute only. Radius 6 fails because
    // rounds from opposite sides would need 12 of the top's width of 10.
    const GrowthCase cases[] = {
        {"the whole rim", 1, true, false, 8},
        {"next to another fillet's faces", 1, true, true, 1},
        {"next to them, computed for a pattern", 1, false, true, 8},
        {"a radius the top cannot hold", 6, true, false, 1},
    };
    for (const GrowthCase& c : cases) {
        SCOPED_TRACE(c.name);
        ENTITY_LIST targets;
        targets.add(start);
        // Growth adds to both the list and the array, so each case starts again from the single
        // edge.
        tables.edgeArray = {start};
        ChainGrowth growth;
        growth.radius = c.radius;
        growth.normalContext = c.normalContext;
        // The faces are named by a cut, which the class test would not take for a fillet, so the
        // callback decides by id instead. It captures by reference and must not outlive this pass.
        growth.isFillet = [&](const DbRef__TsFwFeature& f) { return c.othersAreFillets && f.id() == other; };
        // Counted before the call, since growing tries the blend on the real body and has to undo
        // it whatever the result.
        const std::size_t faces = body->entities(GK_FACE).size();
        addSmoothEdgeSequence(targets, std::vector<DbRef__TsFwEdgeId>(1), tables, growth);
        EXPECT_EQ(targets.iteration_count(), c.targets);
        EXPECT_EQ(tables.edgeArray.size(), static_cast<std::size_t>(c.targets));
        EXPECT_EQ(tables.edgeArray.front(), start);
        EXPECT_TRUE(walksAlong(tables.edgeArray));
        // The trial left nothing behind.
        EXPECT_EQ(body->entities(GK_FACE).size(), faces);
        EXPECT_EQ(find_attrib(start, ATTRIB_SYS_TYPE, ATTRIB_BLEND_TYPE), nullptr);
    }
    // The round's own faces count as a fillet's for the default test only by class.
    EXPECT_FALSE(isFilletFeature(DbRef__TsFwFeature(other)));
    EXPECT_FALSE(bordersFilletFace(start));
}

TEST_F(FilletTargets, AnIdWhoseEdgeARoundReplacedTakesTheChainEdgeItsNeighboursShareMostWith)
{
    // Recorded on the block: the top's edges at y = 0 and x = 0, and the corner edge between them.
    const DbRef__TsFwEdgeId alongX = addEdgeId(edgesAlong(0, 0, 20).at(0));
    const DbRef__TsFwEdgeId alongY = addEdgeId(edgesAlong(1, 0, 20).at(0));
    const DbRef__TsFwEdgeId corner = addEdgeId(edgesAlong(2, 0, 0).at(0));
    // Another feature rounds the corner edge away: the top's rim runs x edge, arc, y edge.
    roundCorners({{0, 0}}, addCut(5, 5, 1, block));
    EDGE* arc = nullptr;
    for (ENTITY* x : body->entities(GK_EDGE)) {
        auto* e = static_cast<EDGE*>(x);
        // Circles are of ellipse_type too, and the height test picks the arc on the top rather
        // than its twin at z = 0.
        if (e->geometry()->equation().type() == ellipse_type && std::fabs(edge_mid_pos(e).z() - 20) < 1e-6)
            arc = e;
    }
    ASSERT_NE(arc, nullptr);
    // The upgrade pass has to come first, as both passes share the ids: the normal pass records
    // the arc on the corner's id, after which an upgrade pass could no longer find it null.
    for (bool upgrade : {true, false}) {
        SCOPED_TRACE(upgrade ? "upgrade compute" : "normal compute");
        std::vector<TsFwFeatureId*> cache;
        TsFwDepMgr::mpCachedSurfIdResolver = upgrade ? &cache : nullptr;
        ENTITY_LIST targets;
        ASSERT_EQ(getTargetEdges({alongX, alongY, corner}, tables, targets), Fw::eOk);
        TsFwDepMgr::mpCachedSurfIdResolver = nullptr;
        ASSERT_EQ(tables.edgeArray.size(), 3u);
        EXPECT_EQ(tables.edgeArray[2], arc) << "the corner's faces and the arc's share the block";
        EXPECT_EQ(targets.iteration_count(), 3);
        EXPECT_EQ(targetOf(corner), upgrade ? nullptr : arc);
    }
}

TEST_F(FilletTargets, AVertexHasEqualRadiiUntilOneRoundAtItDiffers)
{
    EDGE* ex = edgesAlong(0, 0, 0).at(0);
    EDGE* ey = edgesAlong(1, 0, 0).at(0);
    EDGE* ez = edgesAlong(2, 0, 0).at(0);
    // The direction of an edge is not fixed, so the shared vertex at the origin is found by
    // testing both ends of the x edge.
    VERTEX* corner = ex->start() == ey->start() || ex->start() == ey->end() ? ex->start() : ex->end();
    EXPECT_TRUE(haveEqualBlendRadii(corner)) << "no round at all";
    ENTITY_LIST two;
    two.add(ex);
    two.add(ey);
    ASSERT_TRUE(api_set_const_rounds(two, 2).ok());
    // Two edges carry radius 2 and the third has no round, so edges without a round do not count
    // as a difference.
    EXPECT_TRUE(haveEqualBlendRadii(corner));
    ENTITY_LIST third;
    third.add(ez);
    // The call only attaches round data and leaves the topology alone, so the vertex pointer stays
    // valid; the radii at it are now 2, 2 and 3.
    ASSERT_TRUE(api_set_const_rounds(third, 3).ok());
    EXPECT_FALSE(haveEqualBlendRadii(corner));
}

TEST(FilletEdgeGeometry, SplinesAndTrueEllipsesAreComplexButLinesAndCirclesAreNot)
{
    struct Case {
        const char* name;
        EDGE* edge;
        bool complex;
    };
    EDGE *line = nullptr, *circle = nullptr, *ellipse = nullptr;
    ASSERT_TRUE(api_curve_line(position(0, 0, 0), position(1, 0, 0), line).ok());
    // The ratio of the axes is 1.0 here and 0.5 below. Both curves have the same geometry type, so
    // the type alone cannot tell a circle from a true ellipse.
    ASSERT_TRUE(api_mk_ed_ellipse(position(0, 0, 0), unit_vector(0, 0, 1), vector(2, 0, 0), 1.0, 0, 1, circle).ok());
    ASSERT_TRUE(api_mk_ed_ellipse(position(0, 0, 0), unit_vector(0, 0, 1), vector(2, 0, 0), 0.5, 0, 1, ellipse).ok());
    for (const Case& c : {Case{"line", line, false}, Case{"circle", circle, false}, Case{"ellipse", ellipse, true}}) {
        SCOPED_TRACE(c.name);
        ENTITY_LIST one;
        one.add(c.edge);
        EXPECT_EQ(hasComplexEdgeGeometry(one), c.complex);
    }
    ENTITY_LIST mixed;
    mixed.add(line);
    mixed.add(ellipse);
    // One complex edge is enough to make the whole list complex.
    EXPECT_TRUE(hasComplexEdgeGeometry(mixed));
    for (EDGE* e : {line, circle, ellipse})
        api_del_entity(e);
    // A spline edge, made in a board rolled back afterwards.
    api_bb_begin();
    EDGE* spline = nullptr;
    const position points[] = {{0, 0, 0}, {1, 1, 0}, {2, 0, 0}, {3, 1, 0}};
    // A cubic with 4 control points needs 4 + 3 + 1 = 8 knots; repeating each end value four times
    // makes the curve start and end on its outer points.
    const double knots[] = {0, 0, 0, 0, 1, 1, 1, 1};
    const bool made = api_mk_ed_int_ctrlpts(3, 0, 0, 0, 4, points, nullptr, 1e-6, 8, knots, 1e-10, spline).ok();
    ENTITY_LIST splines;
    splines.add(spline);
    // The answer is taken while the spline still exists, and is not asked for when making it
    // failed.
    const bool complex = made && hasComplexEdgeGeometry(splines);
    // Ending the board with a failed outcome undoes everything made since it began. The
    // expectations wait until after that, so that no early return leaves the board open.
    outcome rollBack(GKR_CHECK_FAILED);
    api_bb_end(rollBack);
    EXPECT_TRUE(made);
    EXPECT_TRUE(complex);
}

TEST_F(FilletTargets, ABoxsEdgesAreNotComplex)
{
    ENTITY_LIST edges;
    api_get_edges(body, edges);
    EXPECT_FALSE(hasComplexEdgeGeometry(edges)) << "the parameter curves every face edge has tell nothing";
}

TEST(FilletTables, AComputeScopeLeavesTheTablesEmptyOnEntryAndOnTheWayOut)
{
    FilletTables t;
    // Leftovers from an earlier compute, which the scope must drop on entry.
    t.edgeArray.resize(2);
    t.edgeIndices = {1, 2};
    t.protoBlendSheet.resize(1);
    {
        FilletTablesScope scope(t);
        EXPECT_TRUE(t.edgeArray.empty() && t.edgeIndices.empty() && t.protoBlendSheet.empty());
        // Filled inside the scope, so that the check after the block shows the scope's destructor
        // emptying them.
        t.vertexToBlend.resize(3);
        t.edgeToBlend.resize(1);
    }
    EXPECT_TRUE(t.vertexToBlend.empty() && t.edgeToBlend.empty());
}

} // namespace
