// Queries over the face tags of a part body: the surfaces, faces and edges a
// feature, an id or a parent chain made, which features own a face, the ids a
// face carries, array instances, and climbing to a body from any entity.
#include "FeaturePartSupport.h"

#include "depid/ATTRIB_SMODTAG.h"
#include "depid/ATTRIB_STAG.h"
#include "depid/StagCursor.h"
#include "feature/FwFeatureIdQueries.h"
#include "feature/FwFeatureListUtil.h"
#include "feature/TsFwArrayParentFeatureId.h"

#include <gkr/api.h>
#include <gkr/geometry.h>

#include <cmath>
#include <string>
#include <vector>

// A shell and a face draft: their modifications and edges follow rules of their own.
class TsFwHollowFeat : public FwTestFeature {
    TSRX_DECLARE_MEMBERS(TsFwHollowFeat);
};
TSRX_DXF_DEFINE_MEMBERS(TsFwHollowFeat, FwTestFeature, 25, 0, 0, "FWTESTHOLLOWFEAT", "FwFeatureTests");
class TsFwFaceTaperFeat : public FwTestFeature {
    TSRX_DECLARE_MEMBERS(TsFwFaceTaperFeat);
};
TSRX_DXF_DEFINE_MEMBERS(TsFwFaceTaperFeat, FwTestFeature, 25, 0, 0, "FWTESTFACETAPERFEAT", "FwFeatureTests");

namespace {

TsFwFeatureId leafId(const DbRef__TsFwFeature& leaf, long surfaceId = TsFwFeatureId::kNullFeatSurfId)
{
    return TsFwFeatureId(TsFwParentFeatureIdList(), leaf, surfaceId);
}

// Faces of the block by the axis and side of their normal: x-, x+, y-, y+, z-, z+.
FACE* side(BODY* b, int axis, bool high)
{
    ENTITY_LIST faces;
    get_all_faces(b, faces);
    for (int i = 0; i < faces.count(); ++i) {
        auto* f = static_cast<FACE*>(faces[i]);
        const box bx = f->bound();
        const double lo[3] = {bx.low().x(), bx.low().y(), bx.low().z()};
        const double hi[3] = {bx.high().x(), bx.high().y(), bx.high().z()};
        if (std::fabs(lo[axis] - hi[axis]) < 1e-9 && (std::fabs(lo[axis]) > 1e-9) == high)
            return f;
    }
    return nullptr;
}

class FeatureQueries : public FeaturePartTest {
protected:
    void SetUp() override
    {
        FeaturePartTest::SetUp();
        base = feature("Base1");
        extrude = feature("Extrude1");
        fillet = feature("Fillet1");
        shell = addTo(new TsFwHollowFeat, "Shell1");
        draft = addTo(new TsFwFaceTaperFeat, "Draft1");
        // The unit block: the base names the bottom, the extrusion the sides and
        // top; the later fillet shares the top; the shell and the draft modify sides.
        body = block(0, 0, 0, 1, 1, 1);
        tag(side(body, 2, false), leafId(base, 1));
        int n = 0;
        for (FACE* f : {side(body, 0, false), side(body, 0, true), side(body, 1, false), side(body, 1, true),
                        side(body, 2, true)})
            tag(f, leafId(extrude, ++n));
        tag(side(body, 2, true), leafId(fillet, 1));
        new ATTRIB_SMODTAG(side(body, 0, true)->geometry(), shell);
        new ATTRIB_SMODTAG(side(body, 1, true)->geometry(), fillet);
        makePart({base, extrude, fillet, shell, draft}, body);
    }
    DbRef__TsFwFeature addTo(TsFwFeature* f, const char* name)
    {
        TsDbObjectId id;
        EXPECT_EQ(f->addToDatabase(TsMeDatabaseContext(mDb.get(), mDb->namedObjectsDictionaryId()), id), Tsrn::eOk);
        f->setName(name);
        f->close();
        return DbRef__TsFwFeature(id);
    }
    static void tag(FACE* f, const TsFwFeatureId& id) { new ATTRIB_STAG(f->geometry(), id); }

    DbRef__TsFwFeature base, extrude, fillet, shell, draft;
    BODY* body = nullptr;
};

TEST_F(FeatureQueries, RelatedSurfacesAreMadeOrModifiedButNeverByAShellsTags)
{
    ENTITY_LIST s;
    EXPECT_EQ(getRelatedSurfacesOfFeature(extrude, s), 5);
    ENTITY_LIST f;
    EXPECT_EQ(getRelatedSurfacesOfFeature(fillet, f), 2) << "its top and the side it modified";
    EXPECT_GE(f.lookup(side(body, 1, true)->geometry()), 0);
    ENTITY_LIST sh;
    EXPECT_EQ(getRelatedSurfacesOfFeature(shell, sh), 0);
    ENTITY_LIST byId;
    EXPECT_EQ(getRelatedSurfacesOfId(leafId(extrude), byId), 5) << "any face number";
    ENTITY_LIST numbered;
    EXPECT_EQ(getRelatedSurfacesOfId(leafId(extrude, 2), numbered), 0) << "only an id without a number matches";
}

TEST_F(FeatureQueries, OwnersAndIdsOfAFaceLeaveShellsOut)
{
    SURFACE* top = side(body, 2, true)->geometry();
    tag(side(body, 2, true), leafId(extrude, 9)); // the extrusion twice
    TsFwFeatureIdTsMeValArray ids;
    collectEntityFeatureIds(top, ids);
    ASSERT_EQ(ids.length(), 2);
    EXPECT_EQ(ids[0].leafFeature(), extrude);
    EXPECT_EQ(ids[0].surfaceId(), -1);
    EXPECT_EQ(ids[1].leafFeature(), fillet);

    TsFwFeatureIdTsMeValArray shelled;
    collectEntityFeatureIds(side(body, 0, true)->geometry(), shelled);
    EXPECT_EQ(shelled.length(), 1) << "no id for the shell";
    TsFwFeatureIdTsMeValArray filleted;
    SURFACE* modified = side(body, 1, true)->geometry();
    collectEntityFeatureIds(modified, filleted);
    ASSERT_EQ(filleted.length(), 2);
    EXPECT_EQ(filleted[1].leafFeature(), fillet);
    addSurfaceModifierIds(modified, filleted);
    EXPECT_EQ(filleted.length(), 2) << "no second copy";

    TsFwFeatureTsMeDbRefSet owners;
    getOwnerFeatures(side(body, 0, true)->geometry(), owners);
    EXPECT_EQ(owners.length(), 2);
    EXPECT_TRUE(owners.contains(shell.id()));
}

TEST_F(FeatureQueries, EdgesBelongToTheFeatureThatSettlesTheirFaces)
{
    ENTITY_LIST e;
    // Of the twelve edges of its faces, the two bottom edges of the sides that the
    // shell and the fillet modified have no face the extrusion settles alone.
    EXPECT_EQ(getFeatureEdges(extrude, e), 10);
    ENTITY_LIST b;
    EXPECT_EQ(getFeatureEdges(base, b), 4) << "the bottom is the base's alone";

    // The edge between the top (extrusion and the later fillet) and the bottom's
    // neighbour: only the second pass gives it to the extrusion.
    FACE *top = side(body, 2, true), *xlow = side(body, 0, false);
    ENTITY_LIST topEdges;
    get_all_edges(top, topEdges);
    ENTITY_LIST one;
    for (int i = 0; i < topEdges.count(); ++i) {
        FACE *f1, *f2;
        edge_manifold_faces(static_cast<EDGE*>(topEdges[i]), f1, f2);
        if (f1 == xlow || f2 == xlow)
            one.add(topEdges[i]);
    }
    ASSERT_EQ(one.iteration_count(), 1);
    // Make the x- side the base's: the edge then has no face the extrusion settles.
    new ATTRIB_STAG(xlow->geometry(), leafId(base, 2));
    StagCursor c(xlow->geometry());
    c.tag()->lose(); // drop the extrusion's tag
    ENTITY_LIST out;
    EXPECT_EQ(filterFeatureEdges(extrude, one, out), 1);
    ENTITY_LIST none;
    EXPECT_EQ(filterFeatureEdges(fillet, one, none), 0) << "the extrusion stands before the fillet";

    // A draft takes every edge of its faces.
    new ATTRIB_SMODTAG(side(body, 1, false)->geometry(), draft);
    ENTITY_LIST d;
    EXPECT_EQ(getFeatureEdges(draft, d), 4);
}

TEST_F(FeatureQueries, FacesOfAnIdAreThoseItAloneNames)
{
    ENTITY_LIST all, own;
    EXPECT_EQ(getFacesOfFeatureId(leafId(extrude), all), 5);
    EXPECT_EQ(getFeatureFaces(leafId(extrude), own), 3) << "the top is shared, the sides x+ and y+ modified";
}

TEST_F(FeatureQueries, ParentChainsNameFacesAndEdges)
{
    const DbRef__TsFwFeature combine = feature("Combine1");
    makePart({combine}, nullptr);
    // The chain's owner names the part whose body is searched: put the combine in ours.
    {
        DbRef<FwTestFeature> w(combine.id(), TsDb::kForWrite);
        DbRef<FwTestFeature> e(extrude.id(), TsDb::kForRead);
        w->mPart = e->mPart;
    }
    TsFwParentFeatureIdList chain;
    chain.push(TsFwParentFeatureId(combine));
    FACE* ylow = side(body, 1, false);
    StagCursor(ylow->geometry()).tag()->lose();
    new ATTRIB_STAG(ylow->geometry(), TsFwFeatureId(chain, extrude, 7));
    ENTITY_LIST faces, own, edges;
    EXPECT_EQ(getFacesOfParentList(chain, faces), 1);
    EXPECT_EQ(getFeatureFaces(chain, own), 1);
    EXPECT_EQ(getFeatureEdges(chain, edges), 4);
    EXPECT_EQ(getFacesOfParentList(TsFwParentFeatureIdList(), faces), 0);
}

TEST_F(FeatureQueries, ChainAndArrayQueries)
{
    const DbRef__TsFwFeature array = feature("Array1"), inner = feature("Inner1");
    TsFwParentFeatureIdList last;
    last.push(TsFwArrayParentFeatureId(array, 4));
    tag(side(body, 0, false), TsFwFeatureId(last, fillet, 1));
    DbRef__TsFwFeature in;
    long instance = 0;
    EXPECT_EQ(getArrayInstance(array, side(body, 0, false), in, instance), 1);
    EXPECT_EQ(in, fillet) << "the last link's inner feature is the leaf";
    EXPECT_EQ(instance, 4);
    EXPECT_EQ(getArrayInstance(inner, side(body, 0, false), in, instance), 0);
    EXPECT_EQ(getArrayInstance(array, nullptr, in, instance), 0);

    // The class test stops at the first link without a feature.
    TsFwParentFeatureIdList gap;
    gap.push(TsFwParentFeatureId(DbRef__TsFwFeature()));
    gap.push(TsFwParentFeatureId(shell));
    EXPECT_FALSE(isParentFeatureType(TsFwFeatureId(gap, base, 1), TsFwHollowFeat::desc()));
    TsFwParentFeatureIdList direct;
    direct.push(TsFwParentFeatureId(shell));
    EXPECT_TRUE(isParentFeatureType(TsFwFeatureId(direct, base, 1), TsFwHollowFeat::desc()));

    // Chains against ids: compared link by link, then against the id's leaf.
    TsFwParentFeatureIdList a;
    a.push(TsFwParentFeatureId(extrude));
    EXPECT_EQ(isParentChainEarlier(a, leafId(fillet)), 1);
    EXPECT_EQ(isParentChainEarlier(a, leafId(base)), 0);
    EXPECT_EQ(isParentChainEarlier(a, TsFwFeatureId(a, base, 1)), 0) << "a prefix of the id's chain";
    TsFwParentFeatureIdList b;
    b.push(TsFwParentFeatureId(fillet));
    EXPECT_EQ(isParentChainEarlier(a, TsFwFeatureId(b, base, 1)), 1);
}

TEST_F(FeatureQueries, DraftAndSplitIdsDropOutInOrder)
{
    TsFwFeatureIdTsMeValArray ids;
    ids.append(leafId(extrude, 1));
    ids.append(leafId(draft, 1));
    ids.append(leafId(draft, 2));
    ids.append(leafId(fillet, 1));
    ids.append(leafId(DbRef__TsFwFeature(), 1)); // a class that cannot be told
    removeDraftAndSplitIds(ids);
    ASSERT_EQ(ids.length(), 2);
    EXPECT_EQ(ids[0].leafFeature(), extrude);
    EXPECT_EQ(ids[1].leafFeature(), fillet);
}

TEST_F(FeatureQueries, NullingLeafReferencesKeepsTheParents)
{
    TsFwParentFeatureIdList chain;
    chain.push(TsFwParentFeatureId(shell));
    tag(side(body, 0, false), TsFwFeatureId(chain, fillet, 30));
    nullSidFeatReferences(body);
    ENTITY_LIST faces;
    get_all_faces(body, faces);
    for (int i = 0; i < faces.count(); ++i)
        for (StagCursor c(static_cast<FACE*>(faces[i])->geometry()); !c.attribIteratorAtEnd(); c.next()) {
            EXPECT_TRUE(c.tag()->featureId().leafFeature().isNull());
            if (c.tag()->featureId().surfaceId() == 30)
                EXPECT_EQ(c.tag()->featureId().parentFeatures().nbrParents(), 1);
        }
}

TEST_F(FeatureQueries, EveryEntityClimbsToItsBody)
{
    FACE* f = side(body, 2, true);
    VERTEX* v = f->loop()->start()->edge()->start();
    EXPECT_EQ(find_owning_entity(v), body);
    EXPECT_EQ(find_owning_entity(f), body);
    EXPECT_EQ(find_owning_entity(find_attrib(f->geometry())), f->geometry()) << "geometry has no owner link";
    EXPECT_EQ(find_owning_entity(nullptr), nullptr);
    ENTITY_LIST edges;
    getEdgesAtVertex(v, edges);
    EXPECT_EQ(edges.iteration_count(), 3);
}

} // namespace
