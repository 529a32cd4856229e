// The topology listeners on real kernel operations: owner tags of edge curves
// kept across edge merges, naming tags handed over when faces merge, and the
// numbering of split faces.
#include "FeatureTestSupport.h"

#include "depid/ATTRIB_EDGE_LISTENER.h"
#include "depid/ATTRIB_FACE_MERGE_LISTENER.h"
#include "depid/ATTRIB_FACE_SPLIT_CMD_LISTENER.h"
#include "depid/ATTRIB_OWNTAG.h"
#include "depid/ATTRIB_SMODTAG.h"
#include "depid/ATTRIB_STAG.h"

#include <gkr/api.h>
#include <gkr/geometry.h>

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

bool near(double a, double b) { return std::fabs(a - b) < 1e-6; }

// The edges lying along the line y = y0, z = z0 (parallel to x).
std::vector<EDGE*> edgesAlongX(BODY* b, double y0, double z0)
{
    std::vector<EDGE*> out;
    for (ENTITY* e : b->entities(GK_EDGE)) {
        // An edge parallel to x has a box without extent in y and z, so comparing both ends of the
        // box on those axes is enough.
        box bx = static_cast<EDGE*>(e)->bound();
        if (near(bx.low().y(), y0) && near(bx.high().y(), y0) && near(bx.low().z(), z0) && near(bx.high().z(), z0))
            out.push_back(static_cast<EDGE*>(e));
    }
    return out;
}

// Reads the tags of the entity it is given. Names sit on the surface, so callers pass a face's
// geometry, not the face.
std::vector<long> surfaceIds(const ENTITY* e)
{
    std::vector<long> out;
    FwDepId::eachTag<ATTRIB_STAG>(e, get_ATTRIB_STAG_TYPE(),
                                  [&](ATTRIB_STAG* t) { out.push_back(t->featureId().surfaceId()); });
    return out;
}

class Listeners : public FeatureDbTest {
protected:
    void SetUp() override
    {
        FeatureDbTest::SetUp();
        f1 = feature("Extrude1");
        f2 = feature("Extrude2");
    }
    // Two features, so that a test can tell whose tag has arrived.
    DbRef__TsFwFeature f1, f2;
};

TEST_F(Listeners, UnitingFlushBlocksKeepsTheOwnerTagOfTheMergedEdge)
{
    BODY* a = block(-10, 0, 0, 0, 10, 10);
    BODY* c = block(0, 0, 0, 10, 10, 10);
    // The front top edges of the two blocks become one edge.
    EDGE* ec = edgesAlongX(c, 0, 10).at(0);
    // Just c's curve gets an owner, and it is f2 while the listeners are made with f1. Finding f2
    // at the end shows that the tag was carried over and not made from the listener's own feature.
    new ATTRIB_OWNTAG(ec->geometry(), f2);
    // Edges of both bodies get a listener, so it does not matter which of the two front edges
    // survives.
    for (BODY* body : {a, c})
        for (ENTITY* e : body->entities(GK_EDGE))
            new ATTRIB_EDGE_LISTENER(e, f1);
    // The first body is used up by the union and the result is left in the second, which is why
    // just a is deleted at the end.
    ASSERT_TRUE(api_unite(c, a).ok());
    std::vector<EDGE*> merged = edgesAlongX(a, 0, 10);
    ASSERT_EQ(merged.size(), 1u);
    ASSERT_NE(merged[0]->geometry(), nullptr);
    ATTRIB_OWNTAG* t = findOwnerTag(merged[0]->geometry());
    ASSERT_NE(t, nullptr);
    EXPECT_TRUE(t->feature().isEqualTo(f2));
    api_del_entity(a);
}

TEST_F(Listeners, EdgeMergeLeavesASurvivorCurveThatAlreadyHasAnOwner)
{
    BODY* b = block(0, 0, 0, 1, 1, 1);
    EDGE* e1 = static_cast<EDGE*>(b->entities(GK_EDGE).at(0));
    EDGE* e2 = static_cast<EDGE*>(b->entities(GK_EDGE).at(1));
    new ATTRIB_OWNTAG(e1->geometry(), f1);
    new ATTRIB_OWNTAG(e2->geometry(), f2);
    new ATTRIB_EDGE_LISTENER(e1, f1);
    // Sends the merge notice directly, without a boolean: e1 is the survivor and e2 the edge that
    // vanishes.
    merge_attrib(e1, e2);
    ASSERT_EQ(findOwnerTag(e1->geometry())->feature().id(), f1.id());
    // The survivor keeps its own f1, and f2 is not added behind it as a second owner.
    EXPECT_EQ(find_next_attrib(findOwnerTag(e1->geometry()), get_ATTRIB_FW_TYPE(), get_ATTRIB_OWNTAG_TYPE()), nullptr);
    api_del_entity(b);
}

TEST_F(Listeners, NewEdgeGeometryTakesTheOwnerOfTheCurrentCurve)
{
    BODY* b = block(0, 0, 0, 1, 1, 1);
    EDGE* e1 = static_cast<EDGE*>(b->entities(GK_EDGE).at(0));
    // A curve borrowed from another edge to serve as the new geometry. The calls below only send
    // notices; none of them sets e1's curve.
    CURVE* fresh = static_cast<EDGE*>(b->entities(GK_EDGE).at(1))->geometry();
    auto* listener = new ATTRIB_EDGE_LISTENER(e1, f1);
    listener->replace_owner_geometry(fresh); // the current curve has no owner yet
    EXPECT_EQ(findOwnerTag(fresh), nullptr);
    new ATTRIB_OWNTAG(e1->geometry(), f2);
    // A null geometry has to be accepted without harm before the real one is announced.
    replace_geometry_attrib(e1, nullptr);
    replace_geometry_attrib(e1, fresh);
    ASSERT_NE(findOwnerTag(fresh), nullptr);
    EXPECT_TRUE(findOwnerTag(fresh)->feature().isEqualTo(f2));
    replace_geometry_attrib(e1, fresh); // it has one now: no second
    EXPECT_EQ(find_next_attrib(findOwnerTag(fresh), get_ATTRIB_FW_TYPE(), get_ATTRIB_OWNTAG_TYPE()), nullptr);
    api_del_entity(b);
}

TEST_F(Listeners, UnitingFlushBlocksHandsTheVanishingTopsNamesToTheSurvivor)
{
    BODY* a = block(-10, 0, 0, 0, 10, 10);
    BODY* c = block(0, 0, 0, 10, 10, 10);
    // The surfaces are fetched before the union, since afterwards the two tops are one face.
    SURFACE* topA = facesAtZ(a, 10).at(0)->geometry();
    SURFACE* topC = facesAtZ(c, 10).at(0)->geometry();
    new ATTRIB_STAG(topA, TsFwParentFeatureIdList(), f1, 1);
    new ATTRIB_STAG(topC, TsFwParentFeatureIdList(), f1, 1); // equal to the survivor's
    new ATTRIB_STAG(topC, TsFwParentFeatureIdList(), f2, 2);
    new ATTRIB_STAG(topC, TsFwParentFeatureIdList(), f2, 2); // twice: both come over
    new ATTRIB_SMODTAG(topC, f2);
    // Listeners go on c's faces alone. The survivor belongs to a, so the listener found on it at
    // the end must have been handed over too.
    for (ENTITY* f : c->entities(GK_FACE))
        new ATTRIB_FACE_MERGE_LISTENER(f);
    ASSERT_TRUE(api_unite(c, a).ok());
    std::vector<FACE*> tops = facesAtZ(a, 10);
    ASSERT_EQ(tops.size(), 1u);
    // The 1 from c equals the survivor's and is dropped, while both 2s arrive. Equality therefore
    // counts against the tags the survivor had before, not against those just handed over.
    EXPECT_EQ(surfaceIds(tops[0]->geometry()), (std::vector<long>{1, 2, 2}));
    EXPECT_TRUE(hasSurfModTagOf(tops[0]->geometry(), f2));
    EXPECT_TRUE(is_ATTRIB_FACE_MERGE_LISTENER(
        find_attrib(tops[0], get_ATTRIB_FW_TYPE(), get_ATTRIB_FACE_MERGE_LISTENER_TYPE())));
    api_del_entity(a);
}

TEST_F(Listeners, FacesSharingASurfaceCopyNothing)
{
    BODY* b = block(0, 0, 0, 1, 1, 1);
    FACE* top = facesAtZ(b, 1).at(0);
    new ATTRIB_STAG(top->geometry(), TsFwParentFeatureIdList(), f1, 1);
    // The face is both source and target. Copying would give the surface its own tag a second
    // time.
    copySurfaceIdTags(top, top);
    EXPECT_EQ(surfaceIds(top->geometry()), std::vector<long>{1});
    api_del_entity(b);
}

TEST_F(Listeners, SplitFacesAreNumberedFromTheirParent)
{
    // Two slots across the top split it into three faces.
    BODY* b = block(-5, -5, -5, 5, 5, 5);
    FACE* top = facesAtZ(b, 5).at(0);
    // The top starts as number 10 with parent 0 and value 7.
    auto* root = new ATTRIB_FACE_SPLIT_CMD_LISTENER(top, 10, 0, 7);
    // The slots run past the block in y and stick out above z = 5, so each cuts right through the
    // top. They leave strips at x from -5 to -3, -2 to 2 and 3 to 5.
    ASSERT_TRUE(api_subtract(block(-3, -10, 4, -2, 10, 6), b).ok());
    ASSERT_TRUE(api_subtract(block(2, -10, 4, 3, 10, 6), b).ok());
    std::vector<std::vector<int>> seen;
    for (FACE* f : facesAtZ(b, 5)) {
        ATTRIB_FACE_SPLIT_CMD_LISTENER* l = findFaceSplitListener(f);
        ASSERT_NE(l, nullptr);
        seen.push_back({l->number(), l->parentNumber(), l->value()});
    }
    std::sort(seen.begin(), seen.end());
    // A new piece gets its parent's number plus the parent's split count: 10 + 1, then 10 + 2. The
    // value 7 is passed on unchanged. The list is sorted because the order of the faces is not
    // fixed.
    EXPECT_EQ(seen, (std::vector<std::vector<int>>{{10, 0, 7}, {11, 10, 7}, {12, 10, 7}}));
    EXPECT_EQ(root->splitCount(), 2);

    // A piece split again numbers its own pieces from its own number.
    BODY* other = block(20, 0, 0, 21, 1, 1);
    FACE* piece = facesAtZ(other, 1).at(0);
    auto* eleven = new ATTRIB_FACE_SPLIT_CMD_LISTENER(piece, 11, 10, 7);
    // The split notice is sent directly, with the bottom face standing in as the new piece, so its
    // number is 11 + 1.
    split_attrib(piece, facesAtZ(other, 0).at(0));
    EXPECT_EQ(findFaceSplitListener(facesAtZ(other, 0).at(0))->number(), 12);
    EXPECT_EQ(eleven->splitCount(), 1);
    api_del_entity(b);
    api_del_entity(other);
}

TEST_F(Listeners, ListenersSaveBareAndCopiesKeepOrDropTheirData)
{
    BODY* b = block(0, 0, 0, 1, 1, 1);
    new ATTRIB_EDGE_LISTENER(b->entities(GK_EDGE).at(0), f1);
    new ATTRIB_FACE_SPLIT_CMD_LISTENER(facesAtZ(b, 1).at(0), 4, 3, 2);
    new ATTRIB_FACE_MERGE_LISTENER(facesAtZ(b, 0).at(0));
    BODY* back = kernelRoundTrip(b);
    ASSERT_NE(back, nullptr);
    auto* el = static_cast<ATTRIB_EDGE_LISTENER*>(
        find_attrib(back->entities(GK_EDGE).at(0), get_ATTRIB_FW_TYPE(), -1));
    ASSERT_TRUE(is_ATTRIB_EDGE_LISTENER(el));
    EXPECT_TRUE(el->feature().isNull());
    ATTRIB_FACE_SPLIT_CMD_LISTENER* sl = findFaceSplitListener(facesAtZ(back, 1).at(0));
    ASSERT_NE(sl, nullptr);
    // The face was saved with 4, 3 and 2, and the restored listener is back at zero throughout.
    EXPECT_EQ(sl->number() + sl->parentNumber() + sl->value() + sl->splitCount(), 0);
    EXPECT_TRUE(is_ATTRIB_FACE_MERGE_LISTENER(find_attrib(facesAtZ(back, 0).at(0), get_ATTRIB_FW_TYPE(), -1)));

    // A copied body's face counts as a piece of the original; a failed board puts the
    // original's count back.
    ATTRIB_FACE_SPLIT_CMD_LISTENER* original = findFaceSplitListener(facesAtZ(b, 1).at(0));
    BODY* copy = nullptr;
    ASSERT_TRUE(api_copy_body(b, copy).ok());
    ATTRIB_FACE_SPLIT_CMD_LISTENER* cl = findFaceSplitListener(facesAtZ(copy, 1).at(0));
    ASSERT_NE(cl, nullptr);
    // The copy counts as the first piece of number 4: number 4 + 1, parent 4, the value 2 kept.
    EXPECT_EQ(std::vector<int>({cl->number(), cl->parentNumber(), cl->value()}), std::vector<int>({5, 4, 2}));
    EXPECT_EQ(original->splitCount(), 1);
    // The split takes place inside a bulletin board. Ending the board with a failed outcome rolls
    // the count back from 2 to 1, the one piece left being the copy made before the board began.
    api_bb_begin();
    split_attrib(facesAtZ(b, 1).at(0), facesAtZ(b, 0).at(0));
    EXPECT_EQ(original->splitCount(), 2);
    outcome failed(1);
    api_bb_end(failed);
    EXPECT_EQ(original->splitCount(), 1);
    api_del_entity(b);
    api_del_entity(back);
    api_del_entity(copy);
}

} // namespace
