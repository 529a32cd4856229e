// The exported modeller functions and the part-from-body interface, on box
// parts of a drawing of the in-process host.
#include "PartFixture.h"

#include "app/FWAitInterface.h"
#include "app/FwModellerInterface.h"
#include "app/TsFwAppl.h"
#include "depmgr/TsFwDepMgr.h"
#include "feature/TsFwFeatureId.h"
#include "feature/toolbody/TsFwParametricBoolean.h"
#include "part/FwPartTags.h"
#include "part/TsFwBase.h"
#include "part/TsFwPartInstance.h"

#include "acisutil/ATTRIB_FW.h"
#include "depid/ATTRIB_BASE_STAG.h"
#include "depid/ATTRIB_STAG.h"

#include <asm/TsAsmService.h>
#include <tsrn/TsRnSysVars.h>

#include <gkr/api.h>

namespace {

// Checks the modeller functions against real box parts: faces are picked by a point in model
// space, mapped through feature ids, and compared with the face expected. faceAt finds a face by
// geometry, baseOf gives a part's base feature, and owningFeature tags the surfaces so that a face
// can be traced back to that feature. Tests that map onto a feature's faces therefore call
// owningFeature first. The derived fixtures add a combine of two parts and the assembly service.
class ModellerInterface : public PartFixture {
protected:
    // The face of the part's body that holds the point (model space).
    static FACE* faceAt(const DbRef__TsFwPart& part, const position& p)
    {
        // Reopened by id, so the caller's reference need not be open.
        DbRef__TsFwPart open(part.id(), TsDb::kForRead);
        EXPECT_TRUE(open.isOpen());
        ENTITY_LIST faces;
        api_get_faces(open->getBody(), faces);
        // Surface equations are in the body's own space, so the point goes back through the
        // inverse of the body's transform; a null transform counts as identity.
        const transf* t = open->getBody()->transform();
        const position local = t ? p * t->inverse() : p;
        for (ENTITY* e = faces.first(); e; e = faces.next()) {
            auto* face = static_cast<FACE*>(e);
            position foot;
            face->geometry()->equation().point_perp(local, foot);
            point_face_containment where = point_unknown_face;
            // The distance test alone would accept a point on the unbounded plane beyond the face,
            // so containment is checked too. For (5,5,10) on a 10 cube, the top gives distance 0
            // and the side x = 10 gives 5. A point on an edge does not count as inside, so callers
            // pass interior points.
            if ((foot - local).len() < 1e-6 && api_point_in_face(p, face, where).ok() && where == point_inside_face)
                return face;
        }
        return nullptr;
    }
    static DbRef<TsFwFeature> baseOf(const DbRef__TsFwPart& part)
    {
        DbRef__TsFwPart open(part.id(), TsDb::kForRead);
        return DbRef<TsFwFeature>(open->base().id());
    }
    // The part's base feature, named by every face of its body as their owner.
    static DbRef<TsFwFeature> owningFeature(const DbRef__TsFwPart& part)
    {
        const DbRef<TsFwFeature> feature = baseOf(part);
        DbRef__TsFwPart open(part.id(), TsDb::kForWrite);
        EXPECT_TRUE(open.isOpen());
        ENTITY_LIST surfaces;
        get_all_surfaces(open->getBody(), surfaces);
        int n = 0;
        // Each tag attaches itself to its surface, which then owns it. The parent list is empty
        // and the feature is the leaf, with numbers running from 1 so that no two surfaces share
        // an id.
        for (ENTITY* e = surfaces.first(); e; e = surfaces.next())
            new ATTRIB_STAG(e, TsFwParentFeatureIdList(), feature, ++n);
        return feature;
    }
};

TEST_F(ModellerInterface, MapFaceTakesTheFeaturesFaceForAPointOnOrJustOffThePickedFace)
{
    // The picked face is the top of a small box; the feature's own faces are
    // those of a wider box with the same top plane, 0.3 deeper.
    const DbRef__TsFwPart picked = boxPart("0,0,0", "10,10,10");
    const DbRef__TsFwPart wide = boxPart("0,0,0", "20,10.3,10");
    const DbRef<TsFwFeature> feature = owningFeature(wide);
    FACE* top = faceAt(picked, position(5, 5, 10));
    // The feature's face as the part displays it.
    FACE* wideTop = nullptr;
    {
        DbRef__TsFwPart open(wide.id(), TsDb::kForRead);
        // The mapping is expected to return the logical face, so the face found in the body is
        // converted before it is compared.
        wideTop = static_cast<FACE*>(open->toLogical(faceAt(wide, position(15, 5, 10))));
    }
    ASSERT_NE(top, nullptr);
    ASSERT_NE(wideTop, nullptr);

    struct Case {
        const char* name;
        TsGePoint3d point;
        bool maps;
    };
    // The picked top ends at y = 10 and the feature's at y = 10.3. So 10.005 is 0.005 outside the
    // first but on the second, 10.5 is outside both, and z = 11 is 1 above their common plane.
    for (const Case& c : {Case{"inside the picked face", {5, 5, 10}, true},
                          Case{"within 0.01 past an edge", {5, 10.005, 10}, true},
                          Case{"past an edge and off the feature's face", {5, 10.5, 10}, false},
                          Case{"off the face's plane", {5, 5, 11}, false}}) {
        SCOPED_TRACE(c.name);
        // The face is both input and output, so each case starts again from the picked one; a
        // refused mapping must leave it as it was.
        FACE* face = top;
        EXPECT_EQ(FwModellerInterface::mapFaceToFeature(feature, c.point, face, TsGeMatrix3d::kIdentity,
                                                        TsGeMatrix3d::kIdentity),
                  c.maps);
        EXPECT_EQ(face, c.maps ? wideTop : top);
    }
    // A non-finite point and a null face change nothing.
    FACE* face = top;
    EXPECT_FALSE(FwModellerInterface::mapFaceToFeature(feature, {NAN, 5, 10}, face, TsGeMatrix3d::kIdentity,
                                                       TsGeMatrix3d::kIdentity));
    EXPECT_EQ(face, top);
    FACE* none = nullptr;
    EXPECT_FALSE(FwModellerInterface::mapFaceToFeature(feature, {5, 5, 10}, none, TsGeMatrix3d::kIdentity,
                                                       TsGeMatrix3d::kIdentity));
}

TEST_F(ModellerInterface, MapFaceLeavesTheFaceWhenTheIdsFirstParentIsItsPrimitive)
{
    const DbRef__TsFwPart picked = boxPart("0,0,0", "10,10,10");
    // Both tops contain (5,5,10), so the point gives no ground for refusal; what is tested is the
    // form of the id.
    const DbRef__TsFwPart wide = boxPart("0,0,0", "20,20,10");
    FACE* top = faceAt(picked, position(5, 5, 10));
    ASSERT_NE(top, nullptr);
    TsFwParentFeatureIdList parents;
    // The same base feature serves as first parent and as leaf.
    parents.push(TsFwParentFeatureId(baseOf(wide)));
    const TsFwFeatureId id(parents, baseOf(wide), 1);
    FACE* face = top;
    Klvx::Fw::mapFace(id, {5, 5, 10}, face, TsGeMatrix3d::kIdentity);
    EXPECT_EQ(face, top);
    // No parents: nothing to map either.
    Klvx::Fw::mapFace(TsFwFeatureId(TsFwParentFeatureIdList(), baseOf(wide), 1), {5, 5, 10}, face,
                      TsGeMatrix3d::kIdentity);
    EXPECT_EQ(face, top);
}

// Part A, a 10 cube from the origin, cut by part B, a 10 cube from (5,5,5):
// A's faces at x, y and z = 5 come from B and are named through the combine.
class CombinedParts : public ModellerInterface {
protected:
    // Builds the model in dependency order: both parts, the tags on the tool, the active part, the
    // combine, then the update that evaluates it. The tool is tagged before the update because the
    // tests expect toolBase as the leaf of the ids on A's cut faces.
    void SetUp() override
    {
        ModellerInterface::SetUp();
        a = boxPart("0,0,0", "10,10,10");
        b = boxPart("5,5,5", "15,15,15");
        toolBase = owningFeature(b);
        {
            DbRef<TsFwAppl> appl(TsFwAppl::getAppl(db()).id(), TsDb::kForWrite);
            ASSERT_TRUE(appl.isOpen());
            appl->setActivePart(a);
        }
        auto* c = new TsFwParametricBoolean(TsFwPartInstance(a), TsFwPartInstance(b), TsFwVolumeFeat::kCut);
        ASSERT_NE(c->addToDatabase(1), nullptr);
        // The id is taken while the object is open; after close the pointer is no longer used, and
        // the tests refer to the combine by this id.
        combine = c->objectId();
        c->blank();
        c->close();
        DbRef<TsFwDepMgr> mgr(TsFwAppl::getDepMgr(db()).id(), TsDb::kForWrite);
        ASSERT_TRUE(mgr.isOpen());
        ASSERT_EQ(mgr->updateModel(1, 0, nullptr), Fw::eOk);
    }
    // The id A's face at x = 5 carries, and that face.
    TsFwFeatureId cutFaceId(FACE*& face) const
    {
        // The cut removes the cube from 5 to 10 on each axis, so A's face at x = 5 spans 5 to 10
        // in y and z, and (5,7,7) is well inside it.
        face = faceAt(a, position(5, 7, 7));
        if (face == nullptr)
            return TsFwFeatureId();
        ENTITY_LIST tags;
        // Tags are read from the surface, where owningFeature put them, and not from the face.
        // With no face or no tag the result is a default id.
        collectStagAttribs(face->geometry(), tags);
        return tags.count() > 0 ? static_cast<const ATTRIB_STAG*>(tags[0])->featureId() : TsFwFeatureId();
    }
    // The temporary reference keeps the part open until the comparison is done.
    bool toolShown() const { return DbRef__TsFwPart(b.id(), TsDb::kForRead)->visibility() == TsDb::kVisible; }

    DbRef__TsFwPart a, b;
    DbRef<TsFwFeature> toolBase;
    TsDbObjectId combine;
};

TEST_F(CombinedParts, MapFaceFollowsTheCombineLinkToTheToolsFace)
{
    FACE* face = nullptr;
    const TsFwFeatureId id = cutFaceId(face);
    ASSERT_NE(face, nullptr);
    // The only parent is the combine, while the leaf is the tool's own base feature: that pair is
    // the link mapFace has to follow.
    ASSERT_EQ(id.parentFeatures().nbrParents(), 1);
    EXPECT_EQ(id.parentFeatures().start()->feature().id(), combine);
    EXPECT_EQ(id.leafFeature().id(), toolBase.id());
    // Kept because mapFace overwrites the face, and the result must differ from the one picked.
    FACE* const picked = face;
    Klvx::Fw::mapFace(id, {5, 7, 7}, face, TsGeMatrix3d::kIdentity);
    FACE* toolFace = nullptr;
    {
        DbRef__TsFwPart open(b.id(), TsDb::kForRead);
        toolFace = static_cast<FACE*>(open->toLogical(faceAt(b, position(5, 7, 7))));
    }
    ASSERT_NE(toolFace, nullptr);
    EXPECT_NE(face, picked);
    EXPECT_EQ(face, toolFace);
}

TEST_F(CombinedParts, RollbackToAToolFeatureShowsTheToolWhereTheCombinePlacesIt)
{
    FACE* face = nullptr;
    const TsFwFeatureId id = cutFaceId(face);
    ASSERT_FALSE(id.leafFeature().isNull());
    // The tool must start hidden, or finding it shown after the rollback would prove nothing.
    ASSERT_FALSE(toolShown());
    TsFwPartInstance instance;
    DbRef<TsFwPart> part;
    // Starts as a translation, so an identity afterwards shows that rollback wrote the result.
    TsGeMatrix3d transform = TsGeMatrix3d::translation(TsGeVector3d(1, 2, 3));
    ASSERT_EQ(Klvx::Fw::rollback(id, toolBase, instance, part, transform), Fw::eOk);
    // The part returned is A, which holds the combine, while the instance refers to the tool B.
    EXPECT_EQ(part.id(), a.id());
    EXPECT_EQ(instance.part().id(), b.id());
    EXPECT_TRUE(toolShown());
    EXPECT_TRUE(transform.isIdentity());
}

TEST_F(ModellerInterface, GraphNodeByIdAndConsumingFeature)
{
    const DbRef__TsFwPart part = boxPart("0,0,0", "10,10,10");
    const DbRef<TsFwFeature> base = baseOf(part);
    DbRef<TsFwDepMgr> mgr(TsFwAppl::getDepMgr(db()).id(), TsDb::kForRead);
    ASSERT_TRUE(mgr.isOpen());
    EXPECT_EQ(FwModellerInterface::findGraphNodeById(*mgr.operator->(), base.id()).id(), base.id());
    // A part's id is not that of a graph node, so the lookup gives a null reference.
    EXPECT_TRUE(FwModellerInterface::findGraphNodeById(*mgr.operator->(), part.id()).isNull());
    mgr.release();

    // A base feature is no sketch: nothing consumed it.
    DbRef<TsFwFeature> consumer;
    EXPECT_EQ(Klvx::Fw::getConsumingFeature(base, consumer), Fw::eGenericError);
    EXPECT_TRUE(consumer.isNull());
    // A null feature gets the same error as one that nothing consumed.
    EXPECT_EQ(Klvx::Fw::getConsumingFeature(DbRef<TsFwFeature>(), consumer), Fw::eGenericError);
}

TEST_F(ModellerInterface, DialogsFollowCmddiaAndAStableDrawingIsNotInReferenceEdit)
{
    // Ends on 0, so CMDDIA is off when the loop is done.
    for (short value : {1, 0}) {
        resbuf rb{};
        rb.restype = TSRT_SHORT;
        rb.resval.rint = value;
        ASSERT_EQ(tsedSetVar("CMDDIA", &rb), TSRT_NORM);
        EXPECT_EQ(FwModellerInterface::doDialog(), value != 0 ? 1 : 0) << value;
    }
    boxPart("0,0,0", "1,1,1");
    EXPECT_FALSE(FwModellerInterface::isHostModelState17());
}

class PartFromBody : public ModellerInterface {
protected:
    void SetUp() override
    {
        ModellerInterface::SetUp();
        ASSERT_TRUE(TsAsmService::registerService());
        TsAsmService::instance()->setMode(TsAsmService::kComponents);
    }
    void TearDown() override
    {
        // After the test that removes the service itself, this is a second removal, so
        // removeService has to accept being called with none registered.
        TsAsmService::removeService();
        ModellerInterface::TearDown();
    }
};

TEST_F(PartFromBody, OneInterfaceUnderTwoNamesMakesAPartWithoutTheBodysTags)
{
    // The body's tags start at 1001, so a surface id above 1000 in the finished part can only have
    // come from the body.
    constexpr int kForeign = 1000;
    FWAitInterface* ait = nullptr;
    FWQorInterface* qor = nullptr;
    getFWAitInterface(ait);
    getFWQorInterface(qor);
    ASSERT_NE(ait, nullptr);
    EXPECT_EQ(ait, qor);
    EXPECT_EQ(ait->version(), 2);

    BODY* body = nullptr;
    ASSERT_TRUE(api_make_cuboid(10, 10, 10, body).ok());
    ENTITY_LIST surfaces;
    get_all_surfaces(body, surfaces);
    int n = 0;
    for (ENTITY* e = surfaces.first(); e; e = surfaces.next())
        new ATTRIB_BASE_STAG(e, kForeign + ++n);
    // Without tags on the body, the later count of zero would pass for no reason.
    ASSERT_GT(n, 0);

    TsDbObjectId made;
    ASSERT_EQ(ait->makePartFromBody(body, made, 0, 0, 0), 0);
    ASSERT_FALSE(made.isNull());
    DbRef__TsFwPart part(made, TsDb::kForRead);
    ASSERT_TRUE(part.isOpen());
    ENTITY_LIST scan;
    // The scan collects attributes along with the topology and geometry, hence the dynamic_cast to
    // pick out the tags.
    get_entity_scan(part->getBody(), scan);
    // The part numbers its faces anew; none of the body's own tags came along.
    int foreign = 0;
    for (ENTITY* e = scan.first(); e; e = scan.next())
        if (auto* tag = dynamic_cast<ATTRIB_BASE_STAG*>(e))
            foreign += tag->surfaceId() > kForeign ? 1 : 0;
    EXPECT_EQ(foreign, 0);
    // 10 x 10 x 10 gives 1000, so the solid came through at full size.
    EXPECT_NEAR(volume(part->getBody()), 1000, 1e-6);

    // Holds a valid id beforehand, so a failed call that cleared or replaced it would show.
    TsDbObjectId untouched = made;
    EXPECT_EQ(ait->makePartFromBody(nullptr, untouched, 0, 0, 0), FWAitInterface::kNoPartMade);
    EXPECT_EQ(untouched, made);
}

TEST_F(PartFromBody, NoPartWithoutTheAssemblyService)
{
    // The interface is still fetched after the removal; the refusal is expected from
    // makePartFromBody, with the output id left null.
    TsAsmService::removeService();
    FWAitInterface* ait = nullptr;
    getFWAitInterface(ait);
    BODY* body = nullptr;
    ASSERT_TRUE(api_make_cuboid(1, 1, 1, body).ok());
    TsDbObjectId made;
    EXPECT_EQ(ait->makePartFromBody(body, made, 1, 1, 0), FWAitInterface::kNoPartMade);
    EXPECT_TRUE(made.isNull());
}

} // namespace
