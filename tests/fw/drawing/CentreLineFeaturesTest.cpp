// Which features' faces get automatic centre lines (the face keys' rows for holes,
// fillets and external threads), and the feature utilities of drawing views: the
// feature id tagged beside an edge and the transform of an id's parent chain.
#include "../feature/PartTestSupport.h"

#include "depid/ATTRIB_STAG.h"
#include "drawing/annotations/CtrlineRules.h"
#include "drawing/annotations/tskdFeatUtil.h"
#include "feature/hole/KlvxExternalThreadFeat.h"
#include "feature/hole/TsFwHoleFeat.h"
#include "feature/localmod/TsFwFillet.h"
#include "part/CtrlineKey.h"

#include <gkr/api.h>
#include <gkr/geometry.h>
#include <gkr/topology.h>

#include <gtest/gtest.h>

namespace {

struct EditableFillet : TsFwFillet {
    using TsFwFeature::setXEditability;
};

struct CentreLineFeatures : ::testing::Test, PartFixture {
    CentreLineFeatures() { FwDrawing::installCenterLineRules(); }
    TsFwFeatureId idOf(const TsDbObjectId& feature, long surface = 1) const
    {
        return TsFwFeatureId(TsFwParentFeatureIdList(), DbRef__TsFwFeature(feature), surface);
    }
    bool skips(const TsDbObjectId& feature, int flags) const
    {
        return CtrlineFeatureKey(idOf(feature)).skipFace(flags, nullptr);
    }
};

TEST_F(CentreLineFeatures, HolesFilletsAndThreadsByTheViewsKinds)
{
    const TsDbObjectId hole = addFeature(new TsFwHoleFeat);
    const TsDbObjectId fillet = addFeature(new TsFwFillet);
    const TsDbObjectId thread = addFeature(new KlvxExternalThreadFeat);
    struct Row {
        const char* what;
        TsDbObjectId feature;
        int flags;
        bool skipped;
    } rows[] = {
        {"hole, holes asked", hole, CtrlineKey::kHoles, false},
        {"hole, fillets asked", hole, CtrlineKey::kFillets, true},
        {"fillet, fillets asked", fillet, CtrlineKey::kFillets, false},
        {"fillet, no kinds", fillet, 0, true},
        {"thread, extrusions asked", thread, CtrlineKey::kExtrusionsRevolutions, false},
        {"thread, holes and fillets asked", thread, CtrlineKey::kHoles | CtrlineKey::kFillets, true},
    };
    for (const Row& row : rows)
        EXPECT_EQ(skips(row.feature, row.flags), row.skipped) << row.what;
    EXPECT_TRUE(CtrlineFeatureKey(idOf(fillet)).isFillet());
    EXPECT_FALSE(CtrlineFeatureKey(idOf(hole)).isFillet());
    // A fillet that may not be edited by the person gets none, whatever is asked.
    const TsDbObjectId locked = addFeature(new EditableFillet);
    with(locked, [](TsFwFeature* f) { static_cast<EditableFillet*>(f)->setXEditability(0x100); });
    EXPECT_TRUE(skips(locked, 7));
}

TEST_F(CentreLineFeatures, TheFeatureBesideAnEdgeByClassAndSurfaceKind)
{
    const TsDbObjectId hole = addFeature(new TsFwHoleFeat);
    const TsDbObjectId fillet = addFeature(new TsFwFillet);
    BODY* box = nullptr;
    ASSERT_TRUE(api_make_cuboid(10, 10, 10, box).ok());
    EDGE* edge = static_cast<EDGE*>(box->entities(GK_EDGE).front());
    FACE *f1 = nullptr, *f2 = nullptr;
    edge_manifold_faces(edge, f1, f2);
    ASSERT_TRUE(f1 != nullptr && f2 != nullptr);
    EXPECT_EQ(tskdFeatUtil::getFeatIDFromEdge(edge), nullptr); // no tags yet
    new ATTRIB_STAG(f1->geometry(), idOf(fillet, 3));
    new ATTRIB_STAG(f2->geometry(), idOf(hole, 4));
    const TsFwFeatureId* any = tskdFeatUtil::getFeatIDFromEdge(edge);
    ASSERT_NE(any, nullptr);
    EXPECT_EQ(any->surfaceId(), 3); // the first face's
    const TsFwFeatureId* ofHole = tskdFeatUtil::getFeatIDFromEdge(edge, TsFwHoleFeat::desc());
    ASSERT_NE(ofHole, nullptr);
    EXPECT_EQ(ofHole->surfaceId(), 4);
    EXPECT_EQ(tskdFeatUtil::getFeatIDFromEdge(edge, nullptr, cone_type), nullptr); // both faces plane
    // A feature that is gone is passed over.
    with(hole, [](TsFwFeature* f) { f->erase(); });
    EXPECT_EQ(tskdFeatUtil::getFeatIDFromEdge(edge, TsFwHoleFeat::desc()), nullptr);
    api_del_entity(box);
}

TEST_F(CentreLineFeatures, AnIdWithoutPatternsArraysOrCombinesStaysInPlace)
{
    const TsDbObjectId hole = addFeature(new TsFwHoleFeat);
    EXPECT_TRUE(tskdFeatUtil::getParentFeatureXForm(idOf(hole)).isEqualTo(TsGeMatrix3d()));
    // A link to a feature that is gone, and one to a plain feature, change nothing.
    const TsDbObjectId plain = addNamed("plain");
    const TsDbObjectId gone = addNamed("gone");
    with(gone, [](TsFwFeature* f) { f->erase(); });
    TsFwFeatureId id = idOf(hole);
    id.push(TsFwParentFeatureId(DbRef__TsFwFeature(plain)));
    id.push(TsFwParentFeatureId(DbRef__TsFwFeature(gone)));
    EXPECT_TRUE(tskdFeatUtil::getParentFeatureXForm(id).isEqualTo(TsGeMatrix3d()));
}

} // namespace
