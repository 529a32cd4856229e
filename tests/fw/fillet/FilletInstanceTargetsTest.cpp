// The targets of a fillet computed in one instance of a pattern of a hole and
// the fillet: the pattern names the features before the fillet for the instance
// while it computes it, so each edge id recorded on the seed finds the edge of
// the instance's hole at the instance's place.
#include "PatternPlate.h"

#include "depid/TsFwEdgeId.h"
#include "depmgr/TsFwComputeAsInstanceContext.h"
#include "feature/TsFwConstructionFeat.h"
#include "feature/localmod/FwFilletTargets.h"

#include <gkr/api.h>
#include <tsme/TsMeWriteAccess.h>

#include <gtest/gtest.h>

#include <cmath>

namespace {

using namespace FwLocalMod;

// The body's circular edge about (x, y) at height z.
EDGE* circleAt(BODY* b, double x, double y, double z)
{
    for (ENTITY* e : b->entities(GK_EDGE)) {
        auto* edge = static_cast<EDGE*>(e);
        const box bx = edge->bound();
        if (edge->geometry() != nullptr && edge->geometry()->equation().type() == ellipse_type &&
            std::fabs(bx.mid().x() - x) < 1e-6 && std::fabs(bx.mid().y() - y) < 1e-6 &&
            std::fabs(bx.low().z() - z) < 1e-6 && std::fabs(bx.high().z() - z) < 1e-6)
            return edge;
    }
    return nullptr;
}

// Names the hole for one instance of the pattern, as the pattern does for the
// features before the one it computes there, for the span of the object.
struct InstanceNames {
    TsDbObjectId feature;
    TsFwParentFeatureIdList list;
    InstanceNames(const TsDbObjectId& f, const TsDbObjectId& pattern, long id) : feature(f)
    {
        list.push(TsFwArrayParentFeatureId(DbRef__TsFwFeature(pattern), id));
        TsMeWriteAccess access(feature);
        TsFwConstructionFeat::cast(access.object())->pushParentFeatures(list);
    }
    ~InstanceNames()
    {
        TsMeWriteAccess access(feature);
        TsFwConstructionFeat::cast(access.object())->popParentFeatures(list);
    }
};

TEST(FilletInstanceTargets, ASeedEdgeIdFindsTheInstancesEdgeAndAnEdgeOutsideThePatternNone)
{
    PatternPlate f;
    ASSERT_EQ(f.makePattern({f.hole}, new FwTestGridSched(1, 3, 30, 0)), Fw::eOk);
    DbRef<TsFwPart> p(f.part, TsDb::kForRead);
    BODY* body = p->getBody();
    const TsDbObjectId bodyId = p->bodyId().id();
    p.release();
    EDGE* seedRim = circleAt(body, 10, 10, 10);
    ASSERT_NE(seedRim, nullptr);
    EDGE* plateEdge = nullptr;
    for (ENTITY* e : body->entities(GK_EDGE))
        if (const position m = edge_mid_pos(static_cast<EDGE*>(e));
            std::fabs(m.y()) < 1e-6 && std::fabs(m.z() - 10) < 1e-6)
            plateEdge = static_cast<EDGE*>(e);
    ASSERT_NE(plateEdge, nullptr);
    std::vector<DbRef__TsFwEdgeId> ids;
    for (EDGE* e : {seedRim, plateEdge}) {
        auto* id = new TsFwEdgeId(DbRef__TsFwBodyId(bodyId), e);
        ASSERT_NE(id->addToDatabase(1, f.db, 1, nullptr), nullptr);
        ids.emplace_back(id->objectId());
        id->close();
    }
    FilletTables tables;
    for (long instance : {2L, 3L}) {
        SCOPED_TRACE(instance);
        const double dx = 30.0 * static_cast<double>(instance - 1);
        TsFwParentFeatureIdList parents;
        parents.push(TsFwArrayParentFeatureId(DbRef__TsFwFeature(f.pattern), instance));
        const TsFwComputeAsInstanceContext context(TsGeMatrix3d::translation(TsGeVector3d(dx, 0, 0)), parents, true);
        ENTITY_LIST targets;
        {
            InstanceNames names(f.hole, f.pattern, instance);
            ASSERT_EQ(getPatternInstanceTargetEdges(ids, context, tables, targets), Fw::eOk);
        }
        EDGE* rim = circleAt(body, 10 + dx, 10, 10);
        ASSERT_NE(rim, nullptr);
        EXPECT_EQ(targets.iteration_count(), 1);
        EXPECT_EQ(targets[0], rim);
        EXPECT_EQ(tables.edgeArray, (std::vector<EDGE*>{rim, nullptr})) << "the plate's edge is no instance's";
    }
    // Outside the instance the ids find the seed's edges.
    ENTITY_LIST plain;
    ASSERT_EQ(getTargetEdges(ids, tables, plain), Fw::eOk);
    EXPECT_EQ(tables.edgeArray, (std::vector<EDGE*>{seedRim, plateEdge}));
}

} // namespace
