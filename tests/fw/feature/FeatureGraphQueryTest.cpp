// Queries that walk the graph or a part's combines: user-created features before
// and after a node, the highlighting of what a feature made (also inside a
// combine's tool part), and free-edge vertices of sheets.
#include "ActivePartSupport.h"

#include "app/TsFwAppl.h"
#include "depid/ATTRIB_STAG.h"
#include "depmgr/TsFwDepNodeDbContext.h"
#include "feature/FwCombineQueries.h"
#include "feature/FwFeatureIdQueries.h"
#include "feature/FwFeatureListUtil.h"
#include "feature/toolbody/TsFwParametricBoolean.h"
#include "part/TsFwPartInstance.h"

#include <gkr/api.h>
#include <tsdb/TsRxClass.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <set>

namespace {

// A combine whose compute leaves the part as it is: the test answers the
// combine's tool through the query seam itself.
class FwTestCombine : public TsFwParametricBoolean {
    TSRX_DECLARE_MEMBERS(FwTestCombine);

public:
    FwTestCombine() = default;
    explicit FwTestCombine(const TsDbObjectId& part)
        : TsFwParametricBoolean(TsFwPartInstance(DbRef<TsFwPart>(part)), TsFwPartInstance(), kJoin)
    {
    }
    Fw::Status compute(const TsFwComputeContext&) override { return Fw::eOk; }
};

TSRX_DXF_DEFINE_MEMBERS(FwTestCombine, TsFwParametricBoolean, 25, 0, 0, "FWTESTCOMBINE", "FwFeatureGraphQueryTests");

std::set<TsDbObjectId> idsOf(const TsFwFeatureTsMeDbRefSet& set)
{
    std::set<TsDbObjectId> out;
    for (int i = 0; i < set.length(); ++i)
        out.insert(set[i].id());
    return out;
}

// The highlighted faces and edges of a part, as counts.
std::pair<int, int> lit(const TsDbObjectId& part)
{
    DbRef<TsFwPart> p(part, TsDb::kForRead);
    int faces = 0, edges = 0;
    for (const TsDbFullSubentPath& path : p->highlightedSubents()) {
        EXPECT_EQ(path.objectIds(), std::vector<TsDbObjectId>{part});
        faces += path.subentId().type() == TsDb::kFaceSubentType;
        edges += path.subentId().type() == TsDb::kEdgeSubentType;
    }
    return {faces, edges};
}

} // namespace

TEST(FeatureGraphQuery, UserCreatedFeaturesAreFoundThroughInternalOnes)
{
    PartFixture f;
    const TsDbObjectId a = f.addNamed("A");
    const TsDbObjectId internal = f.addNamed("S", 0);
    const TsDbObjectId b = f.addNamed("B");
    const TsDbObjectId c = f.addNamed("C");
    const TsDbObjectId unrelated = f.addNamed("U");
    ASSERT_EQ(f.connect(internal, a), Fw::eOk);
    ASSERT_EQ(f.connect(b, internal), Fw::eOk);
    ASSERT_EQ(f.connect(c, b), Fw::eOk);
    (void)unrelated;

    TsFwFeatureTsMeDbRefSet after;
    getSuccessorUserCreatedFeatures(DbRef__TsFwFeature(a), after);
    EXPECT_EQ(idsOf(after), (std::set<TsDbObjectId>{b, c}));

    TsFwFeatureTsMeDbRefSet before;
    getImmediatePredecessorUserCreatedFeatures(DbRef<TsMeDGrNode>(c), before);
    EXPECT_EQ(idsOf(before), (std::set<TsDbObjectId>{b})); // the nearest only
    before = TsFwFeatureTsMeDbRefSet();
    getImmediatePredecessorUserCreatedFeatures(DbRef<TsMeDGrNode>(b), before);
    EXPECT_EQ(idsOf(before), (std::set<TsDbObjectId>{a})); // through the internal feature
}

TEST(FeatureGraphQuery, AFeatureIsHighlightedWhereItsPartOrACombinesToolPartShowsIt)
{
    ActivePart f;
    static const bool registered = (FwTestCombine::desc(), tsrxBuildClassHierarchy(), true);
    (void)registered;
    const TsDbObjectId block = f.addFeature(new FwTestSolidFeature(DbRef__TsFwPart(f.part), false, 5, 5, 10), "B");
    const TsDbObjectId combine = f.addFeature(new FwTestCombine(f.part), "Combine1");
    ASSERT_EQ(f.update(), Fw::eOk);
    // A tool part with a feature of its own, used by the combine.
    BODY* body = nullptr;
    ASSERT_TRUE(api_make_cuboid(6, 6, 6, body).ok());
    TsFwDepNodeDbContext ctx(f.db, nullptr, 1);
    const TsDbObjectId tool = TsFwPart::make(&ctx, body, f.db->modelSpaceId()).id();
    const TsDbObjectId toolBlock = f.addFeature(new FwTestNamedFeature(DbRef__TsFwPart(tool), 1), "T");
    static TsDbObjectId sCombine, sTool;
    sCombine = combine;
    sTool = tool;
    FwCombineQueries::install(nullptr, [](const TsDbObjectId& c, TsFwPartInstance& instance) {
        if (c != sCombine)
            return false;
        instance = DbRef<TsFwPart>(sTool);
        return true;
    });

    TsFwPartInstance shown;
    shown = DbRef<TsFwPart>(f.part);
    TsFwParentFeatureIdList parents;
    EXPECT_EQ(highlightFeatureGeometry(DbRef__TsFwFeature(block), shown, parents, 1), 1);
    const auto [faces, edges] = lit(f.part);
    EXPECT_EQ(faces, 5); // the block's faces but the one on the plate
    EXPECT_EQ(edges, 12);
    EXPECT_EQ(highlightFeatureGeometry(DbRef__TsFwFeature(block), shown, parents, 0), 1);
    EXPECT_EQ(lit(f.part), std::make_pair(0, 0));

    // The tool part's block is found through the combine and shown in its tool-part
    // instance, not in the part; the chain handed in is as it was.
    EXPECT_EQ(highlightFeatureGeometry(DbRef__TsFwFeature(toolBlock), shown, parents, 1), 1);
    EXPECT_EQ(lit(f.part), std::make_pair(0, 0));
    EXPECT_EQ(parents.nbrParents(), 0);
    FwCombineQueries::install(nullptr, nullptr);
    // Without the combine's answer the tool part cannot be shown.
    EXPECT_EQ(highlightFeatureGeometry(DbRef__TsFwFeature(toolBlock), shown, parents, 0), 0);
    EXPECT_EQ(highlightFeatureGeometry(DbRef__TsFwFeature(block), TsFwPartInstance(), parents, 1), 0);

    // A construction feature highlights itself the same way, wherever the
    // instance shows its part, also outside model space.
    {
        DbRef<TsFwPart> p(f.part, TsDb::kForWrite);
        ASSERT_EQ(p->setOwnerId(f.db->paperSpaceId()), Tsrn::eOk);
    }
    f.with(block, [&](TsFwFeature* x) { x->highlight(shown); });
    EXPECT_EQ(lit(f.part), std::make_pair(5, 12));
    f.with(block, [&](TsFwFeature* x) { x->unhighlight(shown); });
    EXPECT_EQ(lit(f.part), std::make_pair(0, 0));
}

TEST(FeatureGraphQuery, FreeEdgeVerticesAreNamedByTheirFaceAndPlaceOnItsSurface)
{
    PartFixture f;
    const TsDbObjectId named = f.addNamed("Sheet");
    // A triangular sheet: three free edges, three free vertices on its one surface.
    const position corners[] = {position(0, 0, 0), position(10, 0, 0), position(0, 10, 0), position(0, 0, 0)};
    BODY* sheet = nullptr;
    ASSERT_TRUE(api_make_wire(nullptr, 4, corners, sheet).ok());
    ASSERT_TRUE(api_cover_wires(sheet).ok());
    ENTITY_LIST faces;
    api_get_faces(sheet, faces);
    ASSERT_EQ(faces.iteration_count(), 1);
    SURFACE* surface = static_cast<FACE*>(faces.first())->geometry();
    new ATTRIB_STAG(surface, TsFwParentFeatureIdList(), DbRef__TsFwFeature(named), 1);
    ENTITY_LIST free;
    ASSERT_EQ(getFreeVerticesOnSurface(sheet, surface, free), 3);

    TsFwFeatureId id;
    EXPECT_EQ(recordFreeEdgeVertex(static_cast<VERTEX*>(free[0]), id), 1);
    EXPECT_EQ(id.leafFeature().id(), named);
    EXPECT_EQ(recordFreeEdgeVertex(static_cast<VERTEX*>(free[1]), id), 5);
    EXPECT_EQ(recordFreeEdgeVertex(static_cast<VERTEX*>(free[2]), id), 1);

    // Three candidates: the first for kind 1, the second for kind 5, both ambiguous.
    APOINT* point = nullptr;
    VERTEX* vertex = nullptr;
    EXPECT_EQ(resolveFreeEdgeVertex(id, 1, sheet, point, vertex), Fw::eNonDeterministic);
    EXPECT_EQ(vertex, free[0]);
    EXPECT_EQ(point, vertex->geometry());
    EXPECT_EQ(resolveFreeEdgeVertex(id, 5, sheet, point, vertex), Fw::eNonDeterministic);
    EXPECT_EQ(vertex, free[1]);

    // A solid's faces have no free edges; a body without the surface has nothing.
    BODY* solid = nullptr;
    ASSERT_TRUE(api_make_cuboid(4, 4, 4, solid).ok());
    ENTITY_LIST solidFaces;
    api_get_faces(solid, solidFaces);
    EXPECT_EQ(recordFreeEdgeVertex(static_cast<FACE*>(solidFaces.first())->loop()->coedges()[0]->edge()->start(), id),
              0);
    new ATTRIB_STAG(static_cast<FACE*>(solidFaces.first())->geometry(), TsFwParentFeatureIdList(),
                    DbRef__TsFwFeature(named), 1);
    for (BODY* b : {solid, static_cast<BODY*>(nullptr)}) {
        APOINT* keptPoint = point;
        VERTEX* keptVertex = vertex;
        EXPECT_EQ(resolveFreeEdgeVertex(id, 1, b, keptPoint, keptVertex), Fw::eGenericError);
        EXPECT_EQ(keptVertex, vertex);
        EXPECT_EQ(keptPoint, point);
    }
    api_del_entity(solid);
    api_del_entity(sheet);
}

TEST(FeatureGraphQuery, SuppressionByTypeSearchesThePartOrEveryPartOfTheDrawing)
{
    PartFixture f;
    f.addNamed("A");
    BODY* body = nullptr;
    ASSERT_TRUE(api_make_cuboid(6, 6, 6, body).ok());
    TsFwDepNodeDbContext ctx(f.db, nullptr, 1);
    const TsDbObjectId other = TsFwPart::make(&ctx, body, f.db->modelSpaceId()).id();

    TsMeDGrNodeTsMeDbRefArray found;
    DbRefTsMeValSet<TsFwPart> parts;
    getFeaturesByType(~0ul, DbRef__TsFwPart(f.part), 0, found, parts);
    ASSERT_EQ(parts.length(), 1);
    EXPECT_EQ(parts[0].id(), f.part);
    // A part without a feature that builds material offers none.
    EXPECT_EQ(found.length(), 0);

    DbRefTsMeValSet<TsFwPart> all;
    getFeaturesByType(~0ul, DbRef__TsFwPart(), 0, found, all);
    EXPECT_TRUE(all.contains(f.part));
    EXPECT_TRUE(all.contains(other));
    EXPECT_EQ(found.length(), 0);
}
