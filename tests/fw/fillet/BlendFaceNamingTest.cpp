// Names of a fillet's blend faces: each face of an edge numbered by the edge's
// place among the targets, several faces of one edge in order along it, corner
// faces by the two highest places at their vertex, the older version's running
// count, and faces left unnamed after the blend named from their neighbours.
#include "BlendRunSupport.h"

#include "depid/ATTRIB_OWNTAG.h"

#include <gkr/options.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <set>

namespace {

using namespace FwLocalMod;

const double kPi = 3.14159265358979323846;

class BlendNaming : public ::testing::Test, public NamingFixture {
protected:
    void SetUp() override
    {
        block = addBlock(10, 10, 20);
        ASSERT_EQ(update(), Fw::eOk);
        fillet = addCut(5, 5, 1, block); // stands for the fillet: only its id is used
        run.naming.fillet = DbRef__TsFwFeature(fillet);
    }
    void TearDown() override { api_clear_annotations(); }
    FACE* side(int axis, double v) const { return planarFaces(axis, v).at(0); }
    // The targets, one (null) edge id each, in edgeArray in that order.
    ENTITY_LIST targetsOf(std::initializer_list<EDGE*> edges)
    {
        ENTITY_LIST out;
        tables.edgeArray.clear();
        run.edgeIds.assign(edges.size(), DbRef__TsFwEdgeId());
        for (EDGE* e : edges) {
            out.add(e);
            tables.edgeArray.push_back(e);
        }
        run.naming.nextFreeVertex = static_cast<long>(edges.size());
        return out;
    }
    double volume() const
    {
        mass_props m;
        return api_body_mass_pr(body, m).ok() ? m.volume : -1;
    }
    std::vector<long> filletIds() const
    {
        std::vector<long> out;
        for (const auto& [face, id] : facesNamedBy(body, fillet))
            out.push_back(id);
        std::sort(out.begin(), out.end());
        return out;
    }
    // The fillet's id of the face on a surface of the type whose box is longest along the axis.
    long idOfFaceAlong(int axis, int surfaceType) const
    {
        long best = -1;
        double longest = 0;
        for (const auto& [face, id] : facesNamedBy(body, fillet)) {
            if (face->geometry()->equation().type() != surfaceType)
                continue;
            const vector span = face->bound().high() - face->bound().low();
            const double along = axis == 0 ? span.x() : axis == 1 ? span.y() : span.z();
            if (along > longest)
                longest = along, best = id;
        }
        return best;
    }
    TsDbObjectId block, fillet;
    FilletTables tables;
    BlendRun run;
};

TEST_F(BlendNaming, OneEdgesFaceIsNumberedOneAndTheOwnerTagsAroundItStayOnTheirCurves)
{
    EDGE* vertical = edgesAlong(2, 0, 0).at(0);
    EDGE* bottom = edgesAlong(0, 0, 0).at(0); // meets the blended edge at the origin
    new ATTRIB_OWNTAG(bottom->geometry(), DbRef__TsFwFeature(block));
    run.untagged = true; // as when a sheet left a face unnamed
    ASSERT_TRUE(blendTargets(tables, targetsOf({vertical}), run).ok());
    EXPECT_EQ(filletIds(), std::vector<long>{1});
    EXPECT_NEAR(volume(), 2000 - (1 - kPi / 4) * 4 * 20, 1e-6);
    // The trimmed bottom edge has its one owner tag on its curve again, none on itself.
    ASSERT_FALSE(bottom->is_deleted());
    int onCurve = 0;
    FwDepId::eachTag<ATTRIB_OWNTAG>(bottom->geometry(), get_ATTRIB_OWNTAG_TYPE(), [&](ATTRIB_OWNTAG*) { ++onCurve; });
    EXPECT_EQ(onCurve, 1);
    EXPECT_EQ(findOwnerTag(bottom), nullptr);
}

TEST_F(BlendNaming, EachEdgeOfItsOwnGraphIsNumberedByItsPlaceAmongTheTargets)
{
    EDGE* first = edgesAlong(2, 0, 0).at(0);
    EDGE* second = edgesAlong(2, 10, 10).at(0);
    ASSERT_TRUE(blendTargets(tables, targetsOf({first, second}), run).ok());
    EXPECT_EQ(filletIds(), (std::vector<long>{1, 2}));
    for (const auto& [face, id] : facesNamedBy(body, fillet))
        EXPECT_EQ(id, face->bound().mid().x() < 5 ? 1 : 2) << "the face at the second edge is 2";
}

TEST_F(BlendNaming, ThreeEdgesAtACornerGiveTheirNumbersAndTheCornerTheTwoHighestPlaces)
{
    EDGE* ex = edgesAlong(0, 0, 0).at(0);
    EDGE* ey = edgesAlong(1, 0, 0).at(0);
    EDGE* ez = edgesAlong(2, 0, 0).at(0);
    VERTEX* corner = ex->start() == ey->start() || ex->start() == ey->end() ? ex->start() : ex->end();
    struct Case {
        const char* name;
        std::vector<EDGE*> edgeArray;
        long id;
    };
    // The places of the edges at the corner: 2 and 0 give 3 | 1 << 11; one edge
    // at 0 gives 1 | 2 << 11; none 501 | 502 << 11.
    const std::vector<Case> cases = {
        {"x, y, z", {ex, ey, ez}, 3 | 2 << 11},
        {"the second id unresolved", {ex, nullptr, ez}, 2051},
        {"only x", {ex}, 4097},
        {"no edge at the corner", {}, 501 | 502 << 11},
        {"z, x, -, y", {ez, ex, nullptr, ey}, 4 | 2 << 11},
    };
    std::vector<long> found;
    run.onSheet = [&](BODY*, FilletTables& t) {
        ASSERT_EQ(t.vertexBlendSheet.size(), 1u);
        ASSERT_EQ(t.vertexToBlend[0], corner);
        const std::vector<EDGE*> kept = t.edgeArray;
        for (const Case& c : cases) {
            t.edgeArray = c.edgeArray;
            found.push_back(vertexBlendId(t, t.vertexBlendSheet[0]->geometry()));
        }
        t.edgeArray = kept;
        EXPECT_EQ(vertexBlendId(t, t.edgeBlendSheet[0]->geometry()), -1) << "an edge face";
    };
    ASSERT_TRUE(blendTargets(tables, targetsOf({ex, ey, ez}), run).ok());
    ASSERT_EQ(found.size(), cases.size());
    for (std::size_t i = 0; i < cases.size(); ++i)
        EXPECT_EQ(found[i], cases[i].id) << cases[i].name;
    EXPECT_EQ(filletIds(), (std::vector<long>{1, 2, 3, 4099}));
    EXPECT_EQ(idOfFaceAlong(0, cone_type), 1);
    EXPECT_EQ(idOfFaceAlong(1, cone_type), 2);
    EXPECT_EQ(idOfFaceAlong(2, cone_type), 3);
    EXPECT_EQ(idOfFaceAlong(2, sphere_type), 4099);
}

TEST_F(BlendNaming, ACornerNumberAnEdgeFaceTookMovesPastTheTargets)
{
    EDGE* ex = edgesAlong(0, 0, 0).at(0);
    EDGE* ey = edgesAlong(1, 0, 0).at(0);
    EDGE* ez = edgesAlong(2, 0, 0).at(0);
    run.onNumbered = [&](FilletTables& t) {
        const auto it = std::find(t.edgeToBlend.begin(), t.edgeToBlend.end(), ex);
        ASSERT_NE(it, t.edgeToBlend.end());
        t.edgeIndices[static_cast<std::size_t>(it - t.edgeToBlend.begin())] = 4099;
    };
    ASSERT_TRUE(blendTargets(tables, targetsOf({ex, ey, ez}), run).ok());
    // x's face is 4099 + 1; the corner's 4099 is taken, so it is the next after the three targets.
    EXPECT_EQ(filletIds(), (std::vector<long>{2, 3, 4, 4100}));
    EXPECT_EQ(idOfFaceAlong(2, sphere_type), 4);
    EXPECT_EQ(run.naming.nextFreeVertex, 4);
}

TEST_F(BlendNaming, VersionThreeCountsTheSurfacesAndAnUpgradeKeepsTheNumberAboveTenBits)
{
    EDGE* ex = edgesAlong(0, 0, 0).at(0);
    EDGE* ey = edgesAlong(1, 0, 0).at(0);
    EDGE* ez = edgesAlong(2, 0, 0).at(0);
    run.naming.version = 3;
    run.naming.upgrade = true;
    ASSERT_TRUE(blendTargets(tables, targetsOf({ex, ey, ez}), run).ok());
    std::set<long> low, high;
    for (long id : filletIds()) {
        low.insert(id & 0x3FF);
        high.insert(id >> 10);
    }
    EXPECT_EQ(low, (std::set<long>{1, 2, 3, 4}));
    EXPECT_EQ(high, (std::set<long>{1, 2, 3, 4099}));
    EXPECT_EQ(idOfFaceAlong(2, cone_type) >> 10, 3);
    EXPECT_EQ(run.naming.counter, 5);
    EXPECT_FALSE(run.untagged);
}

TEST_F(BlendNaming, VersionThreeWithoutAnUpgradeNamesByTheCountAlone)
{
    EDGE* ez = edgesAlong(2, 0, 0).at(0);
    EDGE* far = edgesAlong(2, 10, 10).at(0);
    run.naming.version = 3;
    run.naming.counter = 7; // a second graph of the same compute counts on
    ASSERT_TRUE(blendTargets(tables, targetsOf({ez, far}), run).ok());
    EXPECT_EQ(filletIds(), (std::vector<long>{7, 8}));
}

// An edge blended as three faces (made here from faces of the block in a row:
// x = 0, the top, x = 10) with 4 ids and the edge at place 2.
TEST_F(BlendNaming, SeveralFacesOfOneEdgeAreNumberedInOrderAlongIt)
{
    EDGE* edge = edgesAlong(1, 0, 20).at(0); // where x = 0 meets the top
    FACE* x0 = side(0, 0);
    FACE* top = side(2, 20);
    FACE* x10 = side(0, 10);
    EDGE* other = edgesAlong(2, 10, 10).at(0);
    struct Case {
        const char* name;
        int firstCount;
        std::vector<int> numbers; // of x0, top, x10
    };
    // From the first face: x0 keeps 2, the top and x10 follow it as 301, 302.
    // By the face nearest the edge's middle (the top, second): the top is put
    // first and numbered 0 + 3 x 100, x0 stands at the top's old place and gets 2.
    for (const Case& c :
         {Case{"collected from the annotations", 3, {2, 301, 302}}, Case{"found by pairing", 0, {2, 300, 302}}}) {
        SCOPED_TRACE(c.name);
        FilletTables t;
        t.edgeArray = {other, nullptr, edge, nullptr};
        t.edgeToBlend = {edge, edge, edge};
        t.edgeBlendSheet = {x0, top, x10};
        numberEdgeBlendFaces(t, std::vector<DbRef__TsFwEdgeId>(4), c.firstCount);
        EXPECT_EQ(t.edgeIndices, c.numbers);
        EXPECT_EQ(edgeBlendIndex(t, top->geometry()), c.numbers[1]);
    }
    // An edge added past 3 ids, at place 4, with two faces from the annotations: 4 and 1 + 5 x 100.
    FilletTables added;
    added.edgeArray = {other, nullptr, nullptr, nullptr, edge};
    added.edgeToBlend = {edge, edge};
    added.edgeBlendSheet = {x0, top};
    numberEdgeBlendFaces(added, std::vector<DbRef__TsFwEdgeId>(3), 2);
    EXPECT_EQ(added.edgeIndices, (std::vector<int>{4, 501}));
    // One face of an edge outside the targets is numbered 0.
    FilletTables lone;
    lone.edgeArray = {other};
    lone.edgeToBlend = {edge};
    lone.edgeBlendSheet = {x0};
    numberEdgeBlendFaces(lone, std::vector<DbRef__TsFwEdgeId>(1), 1);
    EXPECT_EQ(lone.edgeIndices, std::vector<int>{0});
    EXPECT_EQ(edgeBlendIndex(lone, top->geometry()), -1);
}

TEST_F(BlendNaming, AnUnassignedFaceNextToAnEdgeFaceGoesToItsEdge)
{
    EDGE* edge = edgesAlong(1, 0, 20).at(0);
    FilletTables t;
    t.edgeToBlend = {edge};
    t.edgeBlendSheet = {side(0, 0)};
    t.protoBlendSheet = {side(0, 10), side(2, 20)}; // x = 10 touches only the top
    assignProtoSheetsByAdjacency(t, 2);
    // The top goes to the edge first; on the next pass x = 10 follows through it.
    EXPECT_TRUE(t.protoBlendSheet.empty());
    EXPECT_EQ(t.edgeBlendSheet, (std::vector<FACE*>{side(0, 0), side(2, 20), side(0, 10)}));
    EXPECT_EQ(t.edgeToBlend, (std::vector<EDGE*>{edge, edge, edge}));
}

TEST_F(BlendNaming, AFaceLeftUnnamedTakesTheTwoHighestIdsOfTheFilletsFacesAroundIt)
{
    FACE* top = side(2, 20);
    auto unname = [](FACE* f) {
        while (ATTRIB* a = find_attrib(f->geometry(), get_ATTRIB_FW_TYPE(), get_ATTRIB_STAG_TYPE()))
            a->lose();
    };
    unname(top);
    ASSERT_TRUE(nameFaceFromNeighbours(top, run.naming.fillet, run.naming.parents));
    EXPECT_EQ(idsBy(top, fillet), std::vector<long>{500 | 500 << 11}) << "no fillet face around it";
    unname(top);
    new ATTRIB_STAG(side(0, 0)->geometry(), TsFwParentFeatureIdList(), DbRef__TsFwFeature(fillet), 7);
    new ATTRIB_STAG(side(1, 10)->geometry(), TsFwParentFeatureIdList(), DbRef__TsFwFeature(fillet), 9);
    ASSERT_TRUE(nameFaceFromNeighbours(top, run.naming.fillet, run.naming.parents));
    EXPECT_EQ(idsBy(top, fillet), std::vector<long>{9 | 7 << 11});
    // A named face is left as it is.
    ASSERT_TRUE(nameFaceFromNeighbours(side(0, 10), run.naming.fillet, run.naming.parents));
    EXPECT_TRUE(idsBy(side(0, 10), fillet).empty());
    ENTITY_LIST untagged;
    collectUntaggedFaces(body, untagged);
    EXPECT_EQ(untagged.iteration_count(), 0);
}

TEST_F(BlendNaming, TheBlendOptionsArePushedAndPoppedAndTheAnnotationsCleared)
{
    option_header* annotations = find_option("annotations");
    ASSERT_NE(annotations, nullptr);
    const int before = annotations->count();
    pushBlendOptions();
    EXPECT_EQ(annotations->count(), 1);
    EDGE* vertical = edgesAlong(2, 0, 0).at(0);
    ASSERT_TRUE(api_set_const_rounds(targetsOf({vertical}), 2).ok());
    ENTITY_LIST graph;
    BODY* sheet = nullptr;
    ASSERT_TRUE(api_blend_graph(vertical, graph).ok());
    ASSERT_TRUE(api_make_blend_sheet(graph, sheet).ok());
    collectBlendAnnotations(tables, sheet);
    EXPECT_EQ(tables.edgeToBlend, std::vector<EDGE*>{vertical});
    EXPECT_EQ(popBlendOptions(static_cast<Fw::Status>(5014)), static_cast<Fw::Status>(5014));
    EXPECT_EQ(annotations->count(), before);
    ENTITY_LIST left;
    api_find_annotations(left);
    EXPECT_EQ(left.iteration_count(), 0);
    api_del_entity(sheet);
}

} // namespace
