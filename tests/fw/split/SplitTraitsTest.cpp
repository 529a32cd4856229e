// The split's traits on a 40 x 30 x 20 box part: the choice of faces, the splitting
// object's kind and direction, and faces that are no longer the part's.
#include "SplitTestSupport.h"

#include <gkr/api.h>
#include <gkr/geom_queries.h>

namespace {

TEST(SplitTraits, ChoosingFacesOneByOneAndRemovingOne)
{
    SplitBox b;
    TsFwSplitFeatTraits t(DbRef__TsFwPart(b.part), 0);
    const std::vector<FACE*> faces = b.faces();
    ASSERT_EQ(faces.size(), 6u);
    EXPECT_EQ(t.partFaceCount(), 6);
    for (size_t i = 0; i + 1 < faces.size(); ++i) {
        EXPECT_EQ(t.addFaceToSplit(faces[i]), 1);
        EXPECT_EQ(t.addFaceToSplit(faces[i]), 1);  // listed once
    }
    EXPECT_FALSE(t.isSplitAllFaces());
    EXPECT_EQ(t.facesToSplitCount(), 5);
    EXPECT_FALSE(t.isFaceToSplit(faces[5]));
    // The last face makes it every face: the list goes.
    EXPECT_EQ(t.addFaceToSplit(faces[5]), 1);
    EXPECT_TRUE(t.isSplitAllFaces());
    ENTITY_LIST listed;
    EXPECT_EQ(t.getFacesToSplit(listed), 0);
    EXPECT_EQ(t.facesToSplitCount(), 6);
    // Removing one lists the other five.
    EXPECT_EQ(t.removeFaceToSplit(faces[2]), 1);
    EXPECT_FALSE(t.isSplitAllFaces());
    ENTITY_LIST rest;
    EXPECT_EQ(t.getFacesToSplit(rest), 5);
    EXPECT_LT(rest.lookup(faces[2]), 0);
    EXPECT_EQ(t.removeFaceToSplit(faces[2]), 0);
}

TEST(SplitTraits, SplitBodyTraitsIgnoreFaceChoiceAndClearKeepsSurfaceAndPoint)
{
    SplitBox b;
    TsFwSplitFeatTraits t(DbRef__TsFwPart(b.part), 0);
    t.setSplitBody(1);
    EXPECT_TRUE(t.isSplitAllFaces());
    EXPECT_EQ(t.addFaceToSplit(b.top()), 0);
    EXPECT_EQ(t.removeFaceToSplit(b.top()), 0);
    EXPECT_TRUE(t.isSplitAllFaces());

    // A null plane after a profile keeps the split line as the object.
    t.setSplitingProfile(b.plate);
    t.setSplitingPlane(TsDbObjectId());
    EXPECT_EQ(t.splitingObjectType(), TsFwSplitFeatTraits::kSplitLine);
    t.setSplitingSurface(b.part);
    t.setWorkPoint(b.plate);
    t.setFlipNormal(1);
    t.clearTraits();
    EXPECT_EQ(t.splitingObjectType(), TsFwSplitFeatTraits::kNoObject);
    EXPECT_TRUE(t.splitingProfile().isNull());
    EXPECT_EQ(t.flipNormal(), 0);
    EXPECT_FALSE(t.isSplitBody());
    EXPECT_EQ(t.splitingSurface(), b.part);
    EXPECT_EQ(t.workPoint(), b.plate);
    // The copy carries every field.
    t.setSplitingFace(b.top());
    TsFwSplitFeatTraits copy;
    EXPECT_EQ(t.makeCopy(copy), Fw::eOk);
    EXPECT_EQ(copy.splitingFace(), b.top());
    EXPECT_EQ(copy.splitingObjectType(), TsFwSplitFeatTraits::kFace);
    EXPECT_EQ(copy.workPoint(), b.plate);
}

TEST(SplitTraits, DirectionOfWorkPlaneAndFaceAndFacesNoLongerThePart)
{
    SplitBox b;
    TsFwSplitFeatTraits t(DbRef__TsFwPart(b.part), 0);
    unit_vector n;
    position p;
    EXPECT_EQ(t.getSplitingObjectNormal(n, p), TsFwSplitFeatTraits::kFailed);  // no object
    t.setSplitingPlane(b.workPlane(position(0, 0, 10), unit_vector(0, 0, 1)));
    ASSERT_EQ(t.getSplitingObjectNormal(n, p), Fw::eOk);
    EXPECT_NEAR(n.z(), 1, 1e-12);
    EXPECT_NEAR(p.z(), 10, 1e-12);

    t.setSplitingFace(b.top());
    EXPECT_EQ(t.splitingObjectType(), TsFwSplitFeatTraits::kFace);
    ASSERT_EQ(t.getSplitingObjectNormal(n, p), Fw::eOk);
    EXPECT_NEAR(n.z(), 1, 1e-12);
    EXPECT_NEAR(p.x(), 20, 1e-9);
    EXPECT_NEAR(p.y(), 15, 1e-9);
    EXPECT_NEAR(p.z(), 20, 1e-9);

    // A face of another body (as a face a recompute replaced) is not handed out.
    BODY* other = nullptr;
    ASSERT_TRUE(api_make_cuboid(1, 1, 1, other).ok());
    auto* stranger = static_cast<FACE*>(other->entities(GK_FACE)[0]);
    t.setSplitingFace(stranger);
    EXPECT_EQ(t.splitingFace(), nullptr);
    EXPECT_EQ(t.getSplitingObjectNormal(n, p), TsFwSplitFeatTraits::kFailed);
    EXPECT_EQ(t.addFaceToSplit(stranger), 1);
    ENTITY_LIST listed;
    EXPECT_EQ(t.getFacesToSplit(listed), 0);
    api_del_entity(other);
}

}  // namespace
