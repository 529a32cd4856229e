// Ids of faces used for their surfaces: the surface id, the surface-geometry
// id with its kept geometry, the plane id that keeps its plane through
// recomputes, and the cross-section id of a termination's face.
#include "NamingTestSupport.h"

#include "acisutil/FwKernelFiling.h"
#include "depid/TsFwPlaneId.h"
#include "depid/TsFwSurfGeomId.h"
#include "depid/TsFwSurfaceId.h"
#include "depid/TsFwXsectId.h"
#include "depmgr/TsFwComputeAsNormalContext.h"
#include "depmgr/FwUpdateAllFlag.h"

#include <tsdb/TsDbDwgFiler.h>
#include <tsge/TsGeMatrix3d.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

const TsFwVersion kCurrent(7, 0, 0, 5);

class SurfaceIds : public ::testing::Test, public NamingFixture {
protected:
    void SetUp() override
    {
        block = addBlock(10, 10, 10);
        ASSERT_EQ(update(), Fw::eOk);
    }
    void TearDown() override { FwDepMgr::updateAllFromStableState = false; }
    template <class T, class... Args>
    TsDbObjectId add(Args... args)
    {
        auto* id = new T(DbRef__TsFwBodyId(bodyId), args...);
        EXPECT_NE(id->addToDatabase(1, db, 1, nullptr), nullptr);
        const TsDbObjectId out = id->objectId();
        id->close();
        return out;
    }
    Fw::Status computeId(const TsDbObjectId& id)
    {
        Fw::Status st = Fw::eOk;
        withNode(id, [&](TsFwDepNode* n) { st = n->compute(TsFwComputeAsNormalContext::defaultContext()); });
        return st;
    }
    template <class T>
    const T* peek(const TsDbObjectId& id) const
    {
        return T::cast(tsmePeekObject(id));
    }
    FACE* top() const { return planarFaces(2, 10).at(0); }
    // A pocket whose four walls carry one name.
    TsDbObjectId addPocket()
    {
        const TsDbObjectId pocket = addCut(5, 5, 1, block, true);
        edit<FwTestCutFeature>(pocket, [](FwTestCutFeature& c) {
            c.pocket = true;
            c.oneName = true;
        });
        EXPECT_EQ(update(), Fw::eOk);
        return pocket;
    }
    TsDbObjectId block;
};

TEST_F(SurfaceIds, TheSurfaceGeometryIdKeepsACopyOfThePlaneOrCone)
{
    const TsDbObjectId hole = addCut(5, 5, 2, block);
    ASSERT_EQ(update(), Fw::eOk);
    const TsDbObjectId onTop = add<TsFwSurfGeomId>(top()), onHole = add<TsFwSurfGeomId>(cylinderFaces().at(0));
    edit<FwTestBlockFeature>(block, [](FwTestBlockFeature& b) { b.sz = 15; });
    edit<FwTestCutFeature>(hole, [](FwTestCutFeature& c) { c.r = 3; });
    ASSERT_EQ(update(), Fw::eOk);
    ASSERT_EQ(computeId(onTop), Fw::eOk);
    ASSERT_EQ(computeId(onHole), Fw::eOk);
    std::unique_ptr<surface> a, b;
    ASSERT_EQ(peek<TsFwSurfGeomId>(onTop)->getTarget(a), Fw::eOk);
    ASSERT_EQ(a->type(), plane_type);
    EXPECT_NEAR(static_cast<const plane&>(*a).root_point.z(), 15, 1e-9);
    // Each target is a fresh copy; the id's own stays.
    ASSERT_EQ(peek<TsFwSurfGeomId>(onTop)->getTarget(b), Fw::eOk);
    EXPECT_NE(a.get(), b.get());
    EXPECT_NE(peek<TsFwSurfGeomId>(onTop)->record().cached(), a.get());
    ASSERT_EQ(peek<TsFwSurfGeomId>(onHole)->getTarget(a), Fw::eOk);
    ASSERT_EQ(a->type(), cone_type);
    EXPECT_NEAR(static_cast<const cone&>(*a).base.major_axis.len(), 3, 1e-9);

    // The kept geometry moves with the body.
    TsGeMatrix3d up;
    up.setToTranslation(TsGeVector3d(0, 0, 2));
    withNode(onTop, [&](TsFwDepNode* n) { static_cast<TsFwSurfGeomId*>(n)->transformBy(up); });
    ASSERT_EQ(peek<TsFwSurfGeomId>(onTop)->getTarget(a), Fw::eOk);
    EXPECT_NEAR(static_cast<const plane&>(*a).root_point.z(), 17, 1e-9);
}

TEST_F(SurfaceIds, ANameOnSeveralSurfacesIsReportedWithTheFirst)
{
    addPocket();
    FACE* wall = planarFaces(0, 4).at(0);
    const TsDbObjectId names = add<TsFwSurfaceId>(wall), geometry = add<TsFwSurfGeomId>(wall);
    // The surface id fails its compute; the geometry id computes and says so on its target.
    EXPECT_EQ(computeId(names), FwDepId::eSeveralCandidates);
    SURFACE* s = nullptr;
    EXPECT_EQ(peek<TsFwSurfaceId>(names)->getTarget(s), FwDepId::eSeveralCandidates);
    EXPECT_NE(s, nullptr);
    ENTITY_LIST all;
    EXPECT_EQ(peek<TsFwSurfaceId>(names)->getTarget(all), FwDepId::eSeveralCandidates);
    EXPECT_EQ(all.iteration_count(), 4);
    EXPECT_EQ(computeId(geometry), Fw::eOk);
    std::unique_ptr<surface> copy;
    EXPECT_EQ(peek<TsFwSurfGeomId>(geometry)->getTarget(copy), FwDepId::eSeveralCandidates);
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->type(), plane_type);
    // The top names one surface.
    EXPECT_EQ(computeId(add<TsFwSurfaceId>(top())), Fw::eOk);
    // Equal names are equal ids, whatever their kind of record.
    EXPECT_EQ(peek<TsFwSurfaceId>(names)->isEqual(DbRef__TsFwDepId(add<TsFwSurfaceId>(planarFaces(0, 6).at(0)))), 1);
    EXPECT_EQ(peek<TsFwSurfaceId>(names)->isEqual(DbRef__TsFwDepId(geometry)), 0);
}

TEST_F(SurfaceIds, FaceSurfaceRecordsFileTheirGeometryStatusAndName)
{
    const TsDbObjectId id = add<TsFwSurfGeomId>(top());
    ASSERT_EQ(computeId(id), Fw::eOk);
    const SurfaceGeomResolver& kept = peek<TsFwSurfGeomId>(id)->record();
    TsDbDwgFiler out(TsDb::kUndoFiler);
    ASSERT_EQ(kept.dwgOutFields(&out), Tsrn::eOk);
    SurfaceGeomResolver back;
    TsDbDwgFiler in(TsDb::kUndoFiler);
    in.setBuffer(out.buffer());
    ASSERT_EQ(back.dwgInFields(&in, kCurrent), Tsrn::eOk);
    EXPECT_EQ(back.status(), Fw::eOk);
    ASSERT_NE(back.cached(), nullptr);
    EXPECT_NEAR(static_cast<const plane*>(back.cached())->root_point.z(), 10, 1e-9);
    EXPECT_TRUE(back.isSameFace(kept));

    // Without a surface (kind 255) nothing is resolved, whatever status was kept.
    std::vector<std::uint8_t> bytes = out.buffer();
    TsDbDwgFiler none(TsDb::kFileFiler);
    FwAcisUtil::writeSurfaceRecord(nullptr, &none);
    none.writeInt32(0);
    kept.featureId().dwgOutFieldsFull(&none);
    TsDbDwgFiler noneIn(TsDb::kFileFiler);
    noneIn.setBuffer(none.buffer());
    ASSERT_EQ(back.dwgInFields(&noneIn, kCurrent), Tsrn::eOk);
    EXPECT_EQ(back.status(), FwDepId::eNotFound);
    EXPECT_EQ(back.cached(), nullptr);

    // Dropping the cache of a resolved record keeps its status.
    SurfaceGeomResolver copy(kept);
    ASSERT_NE(copy.cached(), nullptr);
    EXPECT_NE(copy.cached(), kept.cached());
    copy.dropCache(false);
    EXPECT_NE(copy.cached(), nullptr);
    copy.dropCache(true);
    EXPECT_EQ(copy.cached(), nullptr);
    EXPECT_EQ(copy.status(), Fw::eOk);

    // A non-finite root point is damage: the record stays as it was.
    const double inf = std::numeric_limits<double>::infinity();
    std::memcpy(bytes.data() + 1, &inf, 8);
    TsDbDwgFiler bad(TsDb::kUndoFiler);
    bad.setBuffer(bytes);
    SurfaceGeomResolver unchanged(kept);
    EXPECT_NE(unchanged.dwgInFields(&bad, kCurrent), Tsrn::eOk);
    EXPECT_NEAR(static_cast<const plane*>(unchanged.cached())->root_point.z(), 10, 1e-9);
}

TEST_F(SurfaceIds, ListsOfFaceSurfaceRecordsAreFoundFiledAndCheckedAgainstTheBytesLeft)
{
    SurfaceGeomResolverList list{SurfaceGeomResolver(top()), SurfaceGeomResolver(planarFaces(0, 0).at(0))};
    int index = -1;
    EXPECT_NE(FwDepId::findSurfaceGeomResolver(list, SurfaceGeomResolver(planarFaces(0, 0).at(0)), index), nullptr);
    EXPECT_EQ(index, 1);
    EXPECT_EQ(FwDepId::findSurfaceGeomResolver(list, SurfaceGeomResolver(planarFaces(2, 0).at(0)), index), nullptr);
    EXPECT_EQ(index, -1);

    TsDbDwgFiler out(TsDb::kFileFiler);
    ASSERT_EQ(FwDepId::dwgOutFields(list, &out), Tsrn::eOk);
    // A file read appends, an undo read replaces.
    SurfaceGeomResolverList read{SurfaceGeomResolver(planarFaces(2, 0).at(0))};
    TsDbDwgFiler in(TsDb::kFileFiler);
    in.setBuffer(out.buffer());
    ASSERT_EQ(FwDepId::dwgInFields(read, &in, kCurrent), Tsrn::eOk);
    ASSERT_EQ(read.size(), 3u);
    EXPECT_TRUE(read[1].isSameFace(list[0]));
    TsDbDwgFiler undo(TsDb::kUndoFiler);
    undo.setBuffer(out.buffer());
    ASSERT_EQ(FwDepId::dwgInFields(read, &undo, kCurrent), Tsrn::eOk);
    EXPECT_EQ(read.size(), 2u);
    EXPECT_TRUE(FwDepId::removeSurfaceGeomResolver(read, list[0]));
    EXPECT_FALSE(FwDepId::removeSurfaceGeomResolver(read, list[0]));
    ASSERT_EQ(read.size(), 1u);

    // A count past the bytes left is refused and changes nothing.
    std::vector<std::uint8_t> bytes = out.buffer();
    const std::uint32_t huge = 100000;
    std::memcpy(bytes.data(), &huge, 4);
    TsDbDwgFiler bad(TsDb::kFileFiler);
    bad.setBuffer(bytes);
    EXPECT_NE(FwDepId::dwgInFields(read, &bad, kCurrent), Tsrn::eOk);
    EXPECT_EQ(read.size(), 1u);
}

// ---- Plane ids

TEST_F(SurfaceIds, APlaneIdIsMadeOnlyForAPlanarFaceAndFacesOutOfTheBody)
{
    addCut(5, 5, 2, block);
    ASSERT_EQ(update(), Fw::eOk);
    DbRef<TsFwPlaneId> onHole, onTop, onBottom;
    EXPECT_EQ(TsFwPlaneId::make(onHole, DbRef__TsFwBodyId(bodyId), cylinderFaces().at(0)), FwDepId::eNotFound);
    EXPECT_TRUE(onHole.isNull());
    ASSERT_EQ(TsFwPlaneId::make(onTop, DbRef__TsFwBodyId(bodyId), top()), Fw::eOk);
    ASSERT_EQ(TsFwPlaneId::make(onBottom, DbRef__TsFwBodyId(bodyId), planarFaces(2, 0).at(0)), Fw::eOk);
    plane p;
    ASSERT_EQ(computeId(onTop.id()), Fw::eOk);
    ASSERT_EQ(computeId(onBottom.id()), Fw::eOk);
    ASSERT_EQ(peek<TsFwPlaneId>(onTop.id())->getTarget(p), Fw::eOk);
    EXPECT_NEAR(p.normal.z(), 1, 1e-9);
    EXPECT_NEAR(p.root_point.z(), 10, 1e-9);
    ASSERT_EQ(peek<TsFwPlaneId>(onBottom.id())->getTarget(p), Fw::eOk);
    EXPECT_NEAR(p.normal.z(), -1, 1e-9);
}

TEST_F(SurfaceIds, APlaneIdKeepsItsPlaneAndRootPointThroughRecomputes)
{
    const TsDbObjectId slot = addCut(5, 5, 1, block, true);
    ASSERT_EQ(update(), Fw::eOk);
    // A wall of the slot, and the top.
    const TsDbObjectId wall = add<TsFwPlaneId>(planarFaces(0, 4).at(0)), onTop = add<TsFwPlaneId>(top());
    ASSERT_EQ(computeId(wall), Fw::eOk);
    ASSERT_EQ(computeId(onTop), Fw::eOk);
    plane before, p;
    ASSERT_EQ(peek<TsFwPlaneId>(onTop)->getTarget(before), Fw::eOk);

    // The block grows: the top's root point moves straight up onto the new top.
    edit<FwTestBlockFeature>(block, [](FwTestBlockFeature& b) { b.sz = 14; });
    // The slot leaves the block: its wall is gone.
    edit<FwTestCutFeature>(slot, [](FwTestCutFeature& c) { c.x = 50; });
    ASSERT_EQ(update(), Fw::eOk);
    ASSERT_EQ(computeId(onTop), Fw::eOk);
    ASSERT_EQ(peek<TsFwPlaneId>(onTop)->getTarget(p), Fw::eOk);
    EXPECT_NEAR(p.root_point.x(), before.root_point.x(), 1e-9);
    EXPECT_NEAR(p.root_point.y(), before.root_point.y(), 1e-9);
    EXPECT_NEAR(p.root_point.z(), 14, 1e-9);
    // The wall's plane survives the compute that cannot find it.
    EXPECT_EQ(computeId(wall), FwDepId::eNotFound);
    ASSERT_EQ(peek<TsFwPlaneId>(wall)->getTarget(p), Fw::eOk);
    EXPECT_NEAR(std::fabs(p.normal.x()), 1, 1e-9);
    EXPECT_NEAR(p.root_point.x(), 4, 1e-9);

    // Excluded: the plane is refused, the out plane untouched.
    withNode(onTop, [](TsFwDepNode* n) { n->setFlagBitOn(0x8800); });
    plane untouched(position(1, 2, 3), unit_vector(0, 1, 0));
    EXPECT_EQ(peek<TsFwPlaneId>(onTop)->getTarget(untouched), Fw::eNodeExcluded);
    EXPECT_NEAR(untouched.root_point.z(), 3, 1e-12);
}

TEST_F(SurfaceIds, CoincidentPlanesCarryingOneNameAreToldApartByTheirFaces)
{
    addPocket();
    ENTITY_LIST walls;
    ENTITY_LIST two;
    FACE* left = planarFaces(0, 4).at(0);
    FACE* right = planarFaces(0, 6).at(0);
    two.add(left->geometry());
    two.add(right->geometry());
    int index = -1;
    // Parallel planes apart: cannot tell.
    EXPECT_EQ(TsFwPlaneId::selectPlaneCandidate(body, two, index, nullptr), FwDepId::eSeveralCandidates);
    ENTITY_LIST same;
    same.add(left->geometry());
    EXPECT_EQ(TsFwPlaneId::selectPlaneCandidate(body, same, index, nullptr), Fw::eOk);
    EXPECT_EQ(index, 0);
    // A cone among them: not planar.
    addCut(2, 2, 0.5, block);
    ASSERT_EQ(update(), Fw::eOk);
    ENTITY_LIST mixed;
    mixed.add(planarFaces(0, 4).at(0)->geometry());
    mixed.add(cylinderFaces().at(0)->geometry());
    EXPECT_EQ(TsFwPlaneId::selectPlaneCandidate(body, mixed, index, nullptr), FwDepId::eNotPlanar);
    // A wall of the pocket shares its name with three others that are not
    // coincident: no plane id can be made on it.
    DbRef<TsFwPlaneId> onWall;
    EXPECT_EQ(TsFwPlaneId::make(onWall, DbRef__TsFwBodyId(bodyId), planarFaces(0, 4).at(0)), FwDepId::eNotFound);
}

TEST_F(SurfaceIds, APlaneIdIsRepairedByGeometryOnlyInAnUpdateFromTheStableState)
{
    const TsDbObjectId onTop = add<TsFwPlaneId>(top()), onSide = add<TsFwPlaneId>(planarFaces(0, 0).at(0));
    ASSERT_EQ(computeId(onTop), Fw::eOk);
    // The top's name in the record is changed to one no face carries: the
    // byte where the two ids' records first differ is the surface number.
    TsDbDwgFiler a(TsDb::kUndoFiler), b(TsDb::kUndoFiler);
    ASSERT_EQ(peek<TsFwPlaneId>(onTop)->dwgOutFields(&a), Tsrn::eOk);
    ASSERT_EQ(peek<TsFwPlaneId>(onSide)->dwgOutFields(&b), Tsrn::eOk);
    std::vector<std::uint8_t> bytes = a.buffer();
    std::size_t at = 0;
    while (at < bytes.size() && bytes[at] == b.buffer()[at])
        ++at;
    ASSERT_LT(at, bytes.size());
    bytes[at] = 9;
    TsDbDwgFiler in(TsDb::kUndoFiler);
    in.setBuffer(bytes);
    withNode(onTop, [&](TsFwDepNode* n) { ASSERT_EQ(static_cast<TsFwPlaneId*>(n)->dwgInFields(&in, kCurrent), Tsrn::eOk); });
    TsFwFeatureId topName;
    topName.initFromFace(top());
    ASSERT_FALSE(peek<TsFwPlaneId>(onTop)->featureId() == topName);

    EXPECT_EQ(computeId(onTop), FwDepId::eNotFound);
    FwDepMgr::updateAllFromStableState = true;
    EXPECT_EQ(computeId(onTop), Fw::eOk);
    EXPECT_TRUE(peek<TsFwPlaneId>(onTop)->featureId() == topName);
}

TEST_F(SurfaceIds, PlaneIdRecordsRoundTripAndDamageIsRefused)
{
    const TsDbObjectId onTop = add<TsFwPlaneId>(top());
    ASSERT_EQ(computeId(onTop), Fw::eOk);
    const TsFwPlaneId* id = peek<TsFwPlaneId>(onTop);
    TsDbDwgFiler out(TsDb::kFileFiler), base(TsDb::kFileFiler);
    ASSERT_EQ(id->dwgOutFields(&out), Tsrn::eOk);
    ASSERT_EQ(id->TsFwDepId::dwgOutFields(&base), Tsrn::eOk);
    TsFwPlaneId back;
    TsDbDwgFiler in(TsDb::kFileFiler);
    in.setBuffer(out.buffer());
    ASSERT_EQ(back.dwgInFields(&in, kCurrent), Tsrn::eOk);
    plane p;
    ASSERT_EQ(back.getTarget(p), Fw::eOk);
    EXPECT_NEAR(p.root_point.z(), 10, 1e-9);
    EXPECT_TRUE(back.featureId() == id->featureId());
    EXPECT_FALSE(back.isFlagBitOn(TsFwPlaneId::kRebuildFromSketch));

    // The plane record ends the record: 9 doubles and a byte. A non-finite
    // normal is damage; an all-zero one asks for the plane of a sketch.
    const std::size_t normalAt = out.buffer().size() - 1 - 6 * 8;
    for (const double v : {std::numeric_limits<double>::quiet_NaN(), 0.0}) {
        std::vector<std::uint8_t> bytes = out.buffer();
        for (int k = 0; k < 3; ++k)
            std::memcpy(bytes.data() + normalAt + 8 * k, &v, 8);
        TsDbDwgFiler damaged(TsDb::kFileFiler);
        damaged.setBuffer(bytes);
        TsFwPlaneId other;
        const Tsrn::ErrorStatus es = other.dwgInFields(&damaged, kCurrent);
        if (std::isnan(v)) {
            EXPECT_NE(es, Tsrn::eOk);
            EXPECT_FALSE(other.hasPlane());
        } else {
            EXPECT_EQ(es, Tsrn::eOk);
            EXPECT_TRUE(other.isFlagBitOn(TsFwPlaneId::kRebuildFromSketch));
        }
    }

    // Drawings 6.0.0.0 to 6.0.0.9 kept a list of names and a flag: the
    // earliest feature's name is taken.
    TsDbDwgFiler listed(TsDb::kFileFiler);
    ASSERT_EQ(id->TsFwDepId::dwgOutFields(&listed), Tsrn::eOk);
    SurfaceIdResolverList names;
    names.append(id->featureId());
    names.dwgOutFields(&listed);
    listed.writeBool(true);
    FwAcisUtil::writePlane(p, &listed);
    TsDbDwgFiler listedIn(TsDb::kFileFiler);
    listedIn.setBuffer(listed.buffer());
    TsFwPlaneId old;
    ASSERT_EQ(old.dwgInFields(&listedIn, TsFwVersion(6, 0, 0, 5)), Tsrn::eOk);
    EXPECT_TRUE(old.featureId() == id->featureId());
    EXPECT_TRUE(old.hasPlane());
}

// ---- Cross-section ids

TEST_F(SurfaceIds, ACrossSectionIdFindsItsFaceAndKeepsItsCandidateNumbers)
{
    const TsDbObjectId empty = add<TsFwXsectId>(nullptr, std::int8_t(-1), std::int8_t(-1));
    EXPECT_EQ(peek<TsFwXsectId>(empty)->numberCandidates(), -1);
    EXPECT_EQ(peek<TsFwXsectId>(empty)->candidateIndex(), -1);
    const TsDbObjectId a = add<TsFwXsectId>(top(), std::int8_t(3), std::int8_t(1));
    const TsDbObjectId b = add<TsFwXsectId>(top(), std::int8_t(2), std::int8_t(1));
    EXPECT_EQ(peek<TsFwXsectId>(a)->isEqual(DbRef__TsFwDepId(b)), 0);
    EXPECT_EQ(peek<TsFwXsectId>(a)->isEqual(DbRef__TsFwDepId(a)), 1);

    edit<FwTestBlockFeature>(block, [](FwTestBlockFeature& blk) { blk.sz = 12; });
    ASSERT_EQ(update(), Fw::eOk);
    ASSERT_EQ(computeId(a), Fw::eOk);
    FACE* f = nullptr;
    ASSERT_EQ(peek<TsFwXsectId>(a)->getTarget(f, 0), Fw::eOk);
    EXPECT_NEAR(faceCentre(f).z(), 12, 1e-9);

    // File round trip keeps the numbers; an id-translation record has only the face.
    TsDbDwgFiler out(TsDb::kFileFiler);
    ASSERT_EQ(peek<TsFwXsectId>(a)->dwgOutFields(&out), Tsrn::eOk);
    TsFwXsectId back;
    TsDbDwgFiler in(TsDb::kFileFiler);
    in.setBuffer(out.buffer());
    ASSERT_EQ(back.dwgInFields(&in, kCurrent), Tsrn::eOk);
    EXPECT_EQ(back.numberCandidates(), 3);
    EXPECT_EQ(back.candidateIndex(), 1);
    EXPECT_TRUE(back.resolver() == peek<TsFwXsectId>(a)->resolver());
    // Cut short: refused, nothing changes.
    std::vector<std::uint8_t> bytes = out.buffer();
    bytes.pop_back();
    TsDbDwgFiler shortIn(TsDb::kFileFiler);
    shortIn.setBuffer(bytes);
    back.setCandidates(5, 4);
    EXPECT_NE(back.dwgInFields(&shortIn, kCurrent), Tsrn::eOk);
    EXPECT_EQ(back.numberCandidates(), 5);
}

} // namespace
