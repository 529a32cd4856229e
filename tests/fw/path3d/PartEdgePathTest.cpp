// Paths along chains of the part's edges: chain order and start, tags on the wire
// handed to a sweep, edits that keep tags, refusals, sampling and filing.
#include "PartTestSupport.h"

#include "depid/ATTRIB_ANNOTAG.h"
#include "depmgr/TsFwDepMgr.h"
#include "feature/path3d/TsFwHelixPath3d.h"
#include "feature/path3d/TsFwPartEdgePath3d.h"
#include "feature/path3d/TsFwPartEdgePath3dTraits.h"
#include "feature/path3d/TsFwPath3dFeat.h"
#include "feature/work/TsFwDatumAxisAbs.h"
#include "feature/work/TsFwDatumOrientedPlane.h"

#include <gkr/api.h>
#include <gkrbridge/gkrbridge.h>
#include <gkr/geometry.h>
#include <gkr/path_sweep.h>
#include <tsdb/TsDbDwgFiler.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using Traits = TsFwPartEdgePath3dTraits;

// The part is a 40 x 40 x 10 box about the origin; its top corners, counter-clockwise.
const position kTop[4] = {{-20, -20, 5}, {20, -20, 5}, {20, 20, 5}, {-20, 20, 5}};

// Shared ground for the path tests. Edges and vertices are found by position on the part's own
// body, so a test names a corner of the box instead of relying on the order in which the kernel
// lists its topology. The pointers handed out belong to that body and are not freed here.
struct EdgePathFixture : PartFixture, ::testing::Test {
    // gtest builds a new fixture for each test, so the hooks are installed before every test body,
    // though after the constructors of both base classes have run.
    EdgePathFixture() { gkrbridge_install_host_hooks(); }
    BODY* body()
    {
        DbRef<TsFwPart> p(part, TsDb::kForRead);
        return p->getBody();
    }
    EDGE* edge(const position& a, const position& b)
    {
        ENTITY_LIST edges;
        api_get_edges(body(), edges);
        for (int i = 0; i < edges.count(); ++i) {
            auto* e = static_cast<EDGE*>(edges[i]);
            const position s = e->start()->coords(), t = e->end()->coords();
            // An edge's own direction is unknown to the caller, so both orders of the two corners
            // match.
            if ((same_point(s, a) && same_point(t, b)) || (same_point(s, b) && same_point(t, a)))
                return e;
        }
        // ASSERT macros cannot be used in a function that returns a value, so the miss is recorded
        // as a non-fatal failure and the test runs on with a null edge.
        ADD_FAILURE() << "no edge";
        return nullptr;
    }
    // Side i runs from corner i to the next one, and the modulo closes the ring: top(3) joins
    // kTop[3] to kTop[0].
    EDGE* top(int i) { return edge(kTop[i], kTop[(i + 1) % 4]); }
    // Unlike edge(), a miss gives null without recording a failure.
    VERTEX* vertexAt(const position& p)
    {
        ENTITY_LIST vs;
        api_get_vertices(body(), vs);
        for (int i = 0; i < vs.count(); ++i)
            if (same_point(static_cast<VERTEX*>(vs[i])->coords(), p))
                return static_cast<VERTEX*>(vs[i]);
        return nullptr;
    }
    Fw::Status update()
    {
        // Starts as an error so that a callback that is not run cannot pass for a successful
        // update.
        Fw::Status st = Fw::eGenericError;
        withMgr([&](TsFwDepMgr* m) { st = m->updateModel(1, 0, nullptr); });
        return st;
    }
    // The tags of the named wire's edges and of its vertices, in wire order.
    void tagsOf(const DbRef<TsFwPath3dFeat>& f, std::vector<int>& edgeTags, std::vector<int>& vertexTags)
    {
        // The results go out through parameters because ASSERT needs a void function. A failed
        // ASSERT leaves only this helper, so the caller goes on with empty vectors and fails at
        // its own comparisons.
        DbRef<TsFwPath3dFeat> p(f.id(), TsDb::kForRead);
        ENTITY* e = nullptr;
        ASSERT_EQ(p->getPathEntity(e, nullptr, true), Fw::eOk);
        auto* wire = static_cast<WIRE*>(static_cast<BODY*>(e)->entities(GK_WIRE)[0]);
        auto edgeTag = [](ENTITY* owner) {
            // An entity can carry several attributes in one linked list, so the cast picks out the
            // tag. An edge without one yields -1, which no expected list contains.
            for (ATTRIB* a = owner->attrib(); a; a = a->next())
                if (auto* t = dynamic_cast<ATTRIB_EDGETAG*>(a))
                    return int(t->number());
            return -1;
        };
        auto vertexTag = [](ENTITY* owner) {
            for (ATTRIB* a = owner->attrib(); a; a = a->next())
                if (auto* t = dynamic_cast<ATTRIB_VERTEXTAG*>(a))
                    return int(t->number());
            return -1;
        };
        // Each coedge gives its edge and the vertex it starts from, so n edges yield n vertices
        // and the far end of the chain is still to be added.
        for (COEDGE* c : wire->coedges()) {
            edgeTags.push_back(edgeTag(c->edge()));
            vertexTags.push_back(vertexTag(c->start()));
        }
        const int last = vertexTag(wire->coedges().back()->end());
        // On a closed wire the last coedge ends at the vertex the first one starts from, which is
        // already listed. Only an open chain gets the extra entry, such as four vertices for three
        // edges.
        if (wire->coedges().back()->end() != wire->coedges().front()->start())
            vertexTags.push_back(last);
        // The entity is deleted by the caller of getPathEntity, and only after the last tag has
        // been read from its wire.
        api_del_entity(e);
    }
};

TEST_F(EdgePathFixture, ChainEndsAndBranches)
{
    std::vector<VERTEX*> ends;
    EXPECT_EQ(Traits::getEndVertices(ends, {top(2), top(0), top(1)}), 2);
    EXPECT_EQ(ends.size(), 2u);
    EXPECT_EQ(Traits::getEndVertices(ends, {top(0), top(1), top(2), top(3)}), 0);
    // Three edges at the corner (20, -20, 5).
    EDGE* down = edge(kTop[1], position(20, -20, -5));
    // The result is not a count of loose ends here, as this star has three of them. A result of 1
    // goes with the shared corner in the vector, which also shows that the ends from the earlier
    // calls were replaced.
    EXPECT_EQ(Traits::getEndVertices(ends, {top(0), top(1), down}), 1);
    EXPECT_EQ(ends.front(), vertexAt(kTop[1]));
    EXPECT_EQ(Traits::validateEdgesAsPath({top(0), top(1), down}), Fw::Status(5124));
    EXPECT_EQ(Traits::validateEdgesAsPath({}), Fw::Status(5124));
    // Two separate edges and an edge that does not touch the start: no chain.
    std::vector<EDGE*> ordered;
    EXPECT_EQ(Traits::getEndVertices(ends, {top(0), top(2)}), 4);
    // The requested first edge top(1) joins kTop[1] and kTop[2], so it cannot leave from kTop[0].
    EXPECT_EQ(Traits::orderEdgesAsPath({top(0), top(1)}, ordered, vertexAt(kTop[0]), top(1)), Fw::eGenericError);
    // With no first edge given, the start vertex decides: only top(2) touches kTop[3], then top(1)
    // follows at kTop[2] and top(0) at kTop[1]. The order of the input list does not matter.
    ASSERT_EQ(Traits::orderEdgesAsPath({top(2), top(0), top(1)}, ordered, vertexAt(kTop[3]), nullptr), Fw::eOk);
    EXPECT_EQ(ordered, (std::vector<EDGE*>{top(2), top(1), top(0)}));
    // Box corners are no tangent joints.
    EXPECT_FALSE(Traits::edgesAreTangentContinuous({top(0), top(1)}, ordered, vertexAt(kTop[0]), nullptr));
}

TEST_F(EdgePathFixture, OpenChainStartsAtTheNearerEndAndIsTaggedAlongIt)
{
    Traits t(DbRef__TsFwPart(part), 0);
    t.addEdgesToPath({top(1), top(0), top(2)});
    // A start in the middle of the chain gives way to the end nearer to it.
    ASSERT_EQ(Traits::isEndVertex(vertexAt(kTop[1]), t.getEdgesInPath()), false);
    VERTEX* v = vertexAt(kTop[1]);
    EDGE* e = nullptr;
    // Both arguments are rewritten. From kTop[1] the end kTop[0] is 40 away and kTop[3] about
    // 56.6, so the start moves to kTop[0] and the edge becomes the one that leaves it.
    ASSERT_EQ(Traits::generateStartVertexAndEdge(v, e, t.getEdgesInPath()), Fw::eOk);
    EXPECT_EQ(v, vertexAt(kTop[0]));
    EXPECT_EQ(e, top(0));
    ASSERT_EQ(t.setStartVertex(vertexAt(kTop[3]), vector(0, 0, 0)), Fw::eOk);
    DbRef<TsFwPath3dFeat> f;
    ASSERT_EQ(TsFwPath3dFeat::make(t, f), Fw::eOk);
    ASSERT_EQ(update(), Fw::eOk);
    {
        DbRef<TsFwPath3dFeat> p(f.id(), TsDb::kForRead);
        EXPECT_EQ(p->pathType(), TsFwPath3dTraits::kPartEdge);
        position start;
        ASSERT_EQ(p->getPathStart(start), Fw::eOk);
        EXPECT_TRUE(same_point(start, kTop[3]));
        unit_vector d;
        ASSERT_EQ(p->getPathStartTangentVector(d), Fw::eOk);
        EXPECT_NEAR(d.x(), 1, 1e-9); // along (20, 20, 5)
        EXPECT_EQ(p->isClosed(), 0);
        path_sweep_options o;
        EXPECT_EQ(p->getPathSweepOptions(o, nullptr), Fw::eOk);
        EXPECT_EQ(o.get_miter(), 2);
        // A non-null dummy, so that the null found afterwards must have been written by
        // getPathLaw. It is not dereferenced.
        law* l = reinterpret_cast<law*>(1);
        EXPECT_EQ(p->getPathLaw(l), Fw::eOk);
        EXPECT_EQ(l, nullptr);
    }
    std::vector<int> edgeTags, vertexTags;
    tagsOf(f, edgeTags, vertexTags);
    // Numbers rise along the path, not in the order of picking: vertex 2, edge 3, vertex 5, edge
    // 6, vertex 8, edge 9, and 10 for the free end. The edges were added as top(1), top(0),
    // top(2), yet top(2) gets 3 because the path starts at kTop[3].
    EXPECT_EQ(edgeTags, (std::vector<int>{3, 6, 9}));
    EXPECT_EQ(vertexTags, (std::vector<int>{2, 5, 8, 10}));
}

TEST_F(EdgePathFixture, ClosedLoopHasNoEndTagAndEditsKeepTags)
{
    Traits t(DbRef__TsFwPart(part), 0);
    t.addEdgesToPath({top(0), top(1), top(2), top(3)});
    DbRef<TsFwPath3dFeat> f;
    ASSERT_EQ(TsFwPath3dFeat::make(t, f), Fw::eOk);
    ASSERT_EQ(update(), Fw::eOk);
    {
        DbRef<TsFwPath3dFeat> p(f.id(), TsDb::kForRead);
        EXPECT_EQ(p->isClosed(), 1);
    }
    std::vector<int> edgeTags, vertexTags;
    tagsOf(f, edgeTags, vertexTags);
    EXPECT_EQ(edgeTags, (std::vector<int>{3, 6, 9, 12}));
    // The fourth edge adds vertex 11 and edge 12. There is no 13, since the loop returns to vertex
    // 2.
    EXPECT_EQ(vertexTags, (std::vector<int>{2, 5, 8, 11}));
    // Take the last edge away and put it back: the others keep their numbers.
    auto edit = [&](auto change) {
        DbRef<TsFwPath3dFeat> p(f.id(), TsDb::kForWrite);
        Traits e(DbRef__TsFwPart(part), 0);
        ASSERT_EQ(p->getTraits(e, 0), Fw::eOk);
        // Reading the definition back must give one edge per stored tag, or the change would start
        // from an incomplete list.
        EXPECT_EQ(e.edgesInPathCount(),
                  int(p->path() ? static_cast<const TsFwPartEdgePath3d*>(p->path())->edgeTags().size() : 0));
        change(e);
        ASSERT_EQ(p->applyTraits(e), Fw::eOk);
    };
    edit([&](Traits& e) { e.removeEdgeFromPath(top(3)); });
    ASSERT_EQ(update(), Fw::eOk);
    edit([&](Traits& e) { e.addEdgeToPath(top(3)); });
    ASSERT_EQ(update(), Fw::eOk);
    DbRef<TsFwPath3dFeat> p(f.id(), TsDb::kForRead);
    const auto* path = static_cast<const TsFwPartEdgePath3d*>(p->path());
    // top(3) had 12 and comes back as 15, the next number in steps of three. A number once given
    // out is not used again, so a reference to the removed edge cannot land on the new one.
    EXPECT_EQ(path->edgeTags(), (std::vector<std::int32_t>{3, 6, 9, 15}));
}

TEST_F(EdgePathFixture, RefusedChainsMakeNoPath)
{
    // Counted before the attempts, to show that a refused chain leaves no feature behind in the
    // part.
    const size_t before = features().size();
    struct Case {
        const char* name;
        std::vector<EDGE*> edges;
    } cases[] = {
        {"branch", {top(0), top(1), edge(kTop[1], position(20, -20, -5))}},
        {"gap", {top(0), top(2)}},
        {"nothing picked", {}},
    };
    for (const Case& c : cases) {
        Traits t(DbRef__TsFwPart(part), 0);
        t.addEdgesToPath(c.edges);
        DbRef<TsFwPath3dFeat> f;
        EXPECT_NE(TsFwPath3dFeat::make(t, f), Fw::eOk) << c.name;
        EXPECT_TRUE(f.isNull()) << c.name;
    }
    EXPECT_EQ(features().size(), before);
    Traits t(DbRef__TsFwPart(part), 0);
    EXPECT_EQ(t.addEdgeToPath(nullptr), 0);
    EXPECT_EQ(t.addEdgeToPath(top(0)), 1);
    // Adding an edge twice still reports 1 but keeps a single entry, so the return value does not
    // tell whether the list grew.
    EXPECT_EQ(t.addEdgeToPath(top(0)), 1);
    EXPECT_EQ(t.edgesInPathCount(), 1);
    EXPECT_EQ(t.removeEdgeFromPath(top(1)), 0);
}

TEST_F(EdgePathFixture, SamplingAndFiling)
{
    Traits t(DbRef__TsFwPart(part), 0);
    t.addEdgesToPath({top(0), top(1)});
    DbRef<TsFwPath3dFeat> f;
    ASSERT_EQ(TsFwPath3dFeat::make(t, f), Fw::eOk);
    ASSERT_EQ(update(), Fw::eOk);
    DbRef<TsFwPath3dFeat> p(f.id(), TsDb::kForRead);
    std::vector<TsGePoint3d> pts;
    ASSERT_EQ(p->getPtsOnPath(pts, 0.01), Fw::eOk);
    // Stops the test when there are too few points, since front() on an empty vector is undefined.
    ASSERT_GE(pts.size(), 4u);
    position start;
    ASSERT_EQ(p->getPathStart(start), Fw::eOk);
    EXPECT_TRUE(same_point(position(pts.front().x, pts.front().y, pts.front().z), start));
    pts.clear();
    // The value is bounded on both sides: 0.01 is accepted above, while 0.6 and 0 are refused.
    EXPECT_EQ(p->getPtsOnPath(pts, 0.6), Fw::eGenericError);
    EXPECT_EQ(p->getPtsOnPath(pts, 0), Fw::eGenericError);
    // The cast is valid only because the feature was made from part-edge traits. The path belongs
    // to the feature, so p has to outlive the loop.
    const auto* path = static_cast<const TsFwPartEdgePath3d*>(p->path());
    for (TsDb::FilerType kind : {TsDb::kFileFiler, TsDb::kUndoFiler}) {
        TsDbDwgFiler out(kind, db);
        ASSERT_EQ(p->dwgOutFields(&out), Tsrn::eOk);
        TsDbDwgFiler in(kind, db);
        in.setBuffer(out.buffer());
        // A fresh object, so whatever it holds after the read came through the filer.
        TsFwPath3dFeat back;
        ASSERT_EQ(back.dwgInFields(&in), Tsrn::eOk);
        // Reading must use up exactly what was written; a field written but not read would leave
        // data over.
        EXPECT_TRUE(in.atEnd());
        ASSERT_EQ(back.pathType(), TsFwPath3dTraits::kPartEdge);
        const auto* read = static_cast<const TsFwPartEdgePath3d*>(back.path());
        EXPECT_EQ(read->edgeTags(), path->edgeTags());
        EXPECT_EQ(read->orderedTags(), path->orderedTags());
        position again;
        ASSERT_EQ(back.getPathStart(again), Fw::eOk);
        EXPECT_TRUE(same_point(again, start));
        std::vector<EDGE*> edges;
        // The edges must be found again from the filed data, not just their numbers.
        ASSERT_EQ(read->getOrderedPathEdges(edges), Fw::eOk);
        EXPECT_EQ(edges.size(), 2u);
    }
}

} // namespace

namespace {

// A helix turned into a chain of edges: a chain that cannot be made leaves the helix
// and its parameters as they were; one that can takes the helix's parameters away.
TEST_F(EdgePathFixture, AKindChangeThatFailsKeepsTheOldPath)
{
    auto* plane = new TsFwDatumOrientedPlane(DbRef__TsFwPart(part), TsDbObjectId(), TsDbObjectId(), 1, 0, 0);
    EXPECT_EQ(plane->setTransform(TsGeMatrix3d()), Tsrn::eOk);
    const TsDbObjectId planeId = addFeature(plane, "SketchPlane1");
    const TsDbObjectId axisId = addFeature(
        new TsFwDatumAxisAbs(DbRef__TsFwPart(part), straight(position(0, 0, 0), unit_vector(0, 0, 1)), 0, 0), nullptr);
    // The axis is z through the origin and the major diameter is 20, so the helix starts at radius
    // 10, at (10, 0, 0). That point serves below as proof that the helix is unchanged.
    TsFwHelixPath3dTraits h(DbRef__TsFwPart(part), 0);
    h.setAxis(DbRef<TsFwDatumAxis>(axisId));
    h.setSketchPlane(DbRef<TsFwDatumOrientedPlane>(planeId));
    h.setHelixDefinitionType(TsFwHelixPath3dTraits::kPitchRevolutions);
    h.setHelixShapeType(TsFwHelixPath3dTraits::kOneDiameter);
    h.setPitch("2"), h.setRevolutions("3"), h.setHelixMajorDiam("20");
    DbRef<TsFwPath3dFeat> f;
    ASSERT_EQ(TsFwPath3dFeat::make(h, f), Fw::eOk);
    TsDbObjectId pitch;
    {
        DbRef<TsFwPath3dFeat> p(f.id(), TsDb::kForRead);
        // The id is taken while the path is still a helix; after the change of kind this cast
        // would be wrong. An id can still be asked whether its object is erased.
        pitch = static_cast<const TsFwHelixPath3d*>(p->path())->secondParameter().id();
    }
    Traits branch(DbRef__TsFwPart(part), 0);
    branch.addEdgesToPath({top(0), top(1), edge(kTop[1], position(20, -20, -5))});
    {
        // The write reference is confined to this block, so it is gone before the second attempt
        // opens the feature again.
        DbRef<TsFwPath3dFeat> p(f.id(), TsDb::kForWrite);
        EXPECT_NE(p->applyTraits(branch), Fw::eOk);
        EXPECT_EQ(p->pathType(), TsFwPath3dTraits::kHelix);
        position start;
        EXPECT_EQ(p->getPathStart(start), Fw::eOk);
        EXPECT_TRUE(same_point(start, position(10, 0, 0)));
    }
    EXPECT_FALSE(pitch.isErased());
    Traits chain(DbRef__TsFwPart(part), 0);
    chain.addEdgesToPath({top(0), top(1)});
    {
        DbRef<TsFwPath3dFeat> p(f.id(), TsDb::kForWrite);
        ASSERT_EQ(p->applyTraits(chain), Fw::eOk);
        EXPECT_EQ(p->pathType(), TsFwPath3dTraits::kPartEdge);
    }
    EXPECT_TRUE(pitch.isErased());
    ASSERT_EQ(update(), Fw::eOk);
    DbRef<TsFwPath3dFeat> p(f.id(), TsDb::kForRead);
    position start;
    ASSERT_EQ(p->getPathStart(start), Fw::eOk);
    // No start vertex was set, so either free end of the chain will do. The joint kTop[1] would
    // not.
    EXPECT_TRUE(same_point(start, kTop[0]) || same_point(start, kTop[2]));
}

} // namespace
