// What parts and host solids give drawing views through their protocols: the work
// planes a view can use as datum planes (the flags' table, work planes not made by the
// user or suppressed left out, one name a plane), radial datum planes, the generic
// protocol of host solids and bodies, and the view-annotation update behind
// createView and updateView.
#include "../feature/PartTestSupport.h"

#include "app/BlockRecordIterator.h"
#include "app/TsFwGrefModulePrototype.h"
#include "depmgr/TsFwDepNode.h"
#include "drawing/FwViewAnnotations.h"
#include "drawing/TsFwDrawAppXProtocol.h"
#include "feature/work/TsFwDatumPlaneAbs.h"
#include "part/TsFwPart.h"

#include <gkr/geometry.h>
#include <kd/TsKdDwgView.h>
#include <kd/TsRfGeom.h>
#include <tsdb/TsDbDictionary.h>
#include <tsdb/TsRxClass.h>
#include <tsdb/entities/TsDb3dSolid.h>
#include <tsdb/entities/TsDbLine.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

namespace {
// A plane reference of a work plane holding its normal; planes named "Refused" give none.
class PlaneGrefModule : public TsFwGrefModulePrototype {
    TSRX_DECLARE_MEMBERS(PlaneGrefModule);

public:
    // Returns 0 only once ref holds both its source and its geometry. A plane that can't be
    // opened, is named "Refused" or yields no plane gives 1002 with ref untouched. The matrix
    // parameter is unnamed and ignored, so any effect of a transform on the chosen planes has to
    // come from the protocol under test, not from here.
    int makePlaneRef(TsDbDatabase*, const TsDbObjectId& wp, const DbRef<TsFwPart>& part, const TsGeMatrix3d&,
                     const std::vector<TsDbObjectId>& path, TsRfPlane* ref) const override
    {
        DbRef<TsFwDatumPlane> p(wp, TsDb::kForRead);
        plane pl;
        if (!p.isOpen() || std::string(p->name()) == "Refused" || !p->getPlane(pl))
            return 1002;
        TsRfGeom::Geometry g;
        g.normal = TsGeVector3d(pl.normal.x(), pl.normal.y(), pl.normal.z());
        // The part, not the work plane, is the source; the flags' test compares each returned
        // plane's source with the part's id.
        ref->setSource("TestPlane", part.id(), 0, path);
        ref->setGeometry(g);
        return 0;
    }
    // Point and vertex references are refused outright, since the protocol calls below ask only
    // for planes.
    int makePointRef(TsDbDatabase*, const TsDbObjectId&, const DbRef<TsFwPart>&, const TsGeMatrix3d&,
                     const std::vector<TsDbObjectId>&, TsRfPoint*) const override
    {
        return 1002;
    }
    int makeVertexPointRef(TsDbDatabase*, VERTEX*, const DbRef<TsFwPart>&, const TsGeMatrix3d&,
                           const std::vector<TsDbObjectId>&, TsRfPoint*) const override
    {
        return 1002;
    }
};
} // namespace

TSRX_NO_CONS_DEFINE_MEMBERS(PlaneGrefModule, TsFwGrefModulePrototype);

namespace {

// Each test gets a fresh fixture, so the seven work planes and the filed module are made again
// every time. The tests rely on the planes' creation order, because names are compared as ordered
// lists.
struct DatumPlanes : PartFixture, ::testing::Test {
    DatumPlanes()
    {
        // The function-local static runs this once a process, however many fixtures are built. The
        // comma operator keeps the order: every class descriptor is asked for before the hierarchy
        // is built.
        static const bool registered = (TsFwDatumPlaneAbs::desc(), PlaneGrefModule::desc(),
                                        TsFwDrawAppXProtocol::desc(), TsFwDrawAppGenericXProtocol::desc(),
                                        tsrxBuildClassHierarchy(), true);
        (void)registered;
        // The module is filed under its key in the named objects dictionary at each construction,
        // unlike the class registration above. Both objects are closed again before the first work
        // plane is made.
        TsDbDictionary* nod = nullptr;
        EXPECT_EQ(tsdbOpenObject(nod, db->namedObjectsDictionaryId(), TsDb::kForWrite), Tsrn::eOk);
        auto* module = new PlaneGrefModule;
        TsDbObjectId id;
        EXPECT_EQ(nod->setAt(TsFwGrefModulePrototype::kNamedObjectKey, module, id), Tsrn::eOk);
        module->close();
        nod->close();
        // Up, along x and along y (made by the user), up not by the user, along x
        // suppressed, aslant in xy, and one whose reference the module refuses.
        workPlane("Up", {0, 0, 1});
        workPlane("AlongX", {1, 0, 0});
        workPlane("AlongY", {0, 1, 0});
        // Its normal would match flag 1 just as "Up" does, so only the user value of 0 can keep it
        // out of the expected names.
        workPlane("Internal", {0, 0, 1}, 0);
        // Made with the default user value of 1, so the suppressed bit alone sets it apart from
        // "AlongX".
        with<TsFwFeature>(workPlane("Suppressed", {1, 0, 0}),
                          [](TsFwFeature* f) { f->setFlagBitOn(TsFwDepNode::kSuppressed); });
        workPlane("Aslant", {1, 1, 0});
        workPlane("Refused", {0, 1, 0});
    }
    // All planes pass through the origin and differ only in normal and user value. The normal is
    // normalised here, so {1, 1, 0} is stored as about (0.707, 0.707, 0).
    TsDbObjectId workPlane(const char* name, const vector& n, int user = 1)
    {
        return addFeature(new TsFwDatumPlaneAbs(DbRef__TsFwPart(part), plane(position(0, 0, 0), normalise(n)), 0, user, 0),
                          name);
    }
    // Asks the object's runtime class, not the object, for its protocol, so callers go on using
    // the pointer after the object is closed on return. An id that doesn't open gives null.
    const TsKdDrawAppXProtocol* protocolOf(const TsDbObjectId& id) const
    {
        DbRef<TsDbObject> o(id, TsDb::kForRead);
        return o.isOpen() ? TsKdDrawAppXProtocol::cast(o->isA()->queryX(TsKdDrawAppXProtocol::desc())) : nullptr;
    }
};

TEST_F(DatumPlanes, FlagsChooseThePlanesAndEachGetsItsName)
{
    const TsFwDrawAppXProtocol x;
    struct Row {
        int flags;
        std::vector<std::string> names;
    };
    // First direction up, second along x.
    const Row rows[] = {
        {1, {"Up"}},
        {2, {"AlongX", "AlongY", "Aslant"}},
        {3, {"Up", "AlongX", "AlongY", "Aslant"}},
        {4, {}},
        {5, {"Up"}},
        {6, {"AlongY"}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.flags);
        TsRfPlanePtrArray planes;
        std::vector<std::string> names;
        // Directions of length 2 and 3 show that callers needn't pass unit vectors. The refused
        // plane is skipped without failing the call, which still answers eOk.
        ASSERT_EQ(x.getDatumPlanes(part, {0, 0, 2}, {3, 0, 0}, row.flags, TsGeMatrix3d(), planes, names), Tsrn::eOk);
        EXPECT_EQ(names, row.names);
        ASSERT_EQ(planes.size(), names.size());
        for (const auto& p : planes)
            EXPECT_EQ(p->source(), part);
    }
    // Through a transform turning x onto z, the plane along x faces the view.
    TsRfPlanePtrArray planes;
    std::vector<std::string> names;
    // Turning by -90 degrees about y takes (1, 0, 0) to (0, 0, 1) and (0, 0, 1) to (-1, 0, 0), so
    // "Up" is now edge-on and drops out under flag 1.
    const TsGeMatrix3d turn = TsGeMatrix3d::rotation(-M_PI / 2, TsGeVector3d(0, 1, 0));
    ASSERT_EQ(x.getDatumPlanes(part, {0, 0, 1}, {1, 0, 0}, 1, turn, planes, names), Tsrn::eOk);
    EXPECT_EQ(names, std::vector<std::string>{"AlongX"});
    // Radial: normals square to the second direction, untransformed.
    TsRfPlanePtrArray radial;
    ASSERT_EQ(x.getRadialDatumPlanes(part, {0, 0, 1}, {1, 0, 0}, radial), Tsrn::eOk);
    EXPECT_EQ(radial.size(), 2u); // up and along y
    // What is no part answers 3 and appends nothing.
    const TsDbObjectId line = add(new TsDbLine(TsGePoint3d(0, 0, 0), TsGePoint3d(1, 0, 0)));
    for (const TsDbObjectId& id : {TsDbObjectId(), line}) {
        TsRfPlanePtrArray none;
        std::vector<std::string> noNames;
        EXPECT_EQ(x.getDatumPlanes(id, {0, 0, 1}, {1, 0, 0}, 3, TsGeMatrix3d(), none, noNames), Tsrn::eInvalidInput);
        EXPECT_EQ(x.getRadialDatumPlanes(id, {0, 0, 1}, {1, 0, 0}, none), Tsrn::eInvalidInput);
        EXPECT_TRUE(none.empty());
    }
}

TEST_F(DatumPlanes, HostSolidsGetTheGenericProtocolWhichOffersNoPlanesNorDimensions)
{
    ASSERT_NE(protocolOf(part), nullptr);
    EXPECT_NE(TsFwDrawAppXProtocol::cast(protocolOf(part)), nullptr);
    const TsDbObjectId solid = add(new TsDb3dSolid);
    const TsKdDrawAppXProtocol* generic = protocolOf(solid);
    ASSERT_NE(TsFwDrawAppGenericXProtocol::cast(generic), nullptr);
    EXPECT_FALSE(generic->supportsDatumPlanes());
    EXPECT_FALSE(generic->supportsClientDimensions());
    EXPECT_TRUE(generic->supportsCreateView());
    EXPECT_TRUE(generic->supportsUpdateView());
    TsRfPlanePtrArray planes;
    std::vector<std::string> names;
    // Given a real part, the generic protocol still answers 1, not the 3 that marks an object of
    // the wrong kind.
    EXPECT_EQ(generic->getDatumPlanes(part, {0, 0, 1}, {1, 0, 0}, 3, TsGeMatrix3d(), planes, names), 1);
    EXPECT_EQ(generic->getRadialDatumPlanes(part, {0, 0, 1}, {1, 0, 0}, planes), 1);
    TsKdClientDimIdPtrArray ids;
    EXPECT_EQ(generic->getClientDimensions(part, {1, 0, 0}, {0, 0, 1}, ids), 1);
    EXPECT_TRUE(planes.empty() && names.empty() && ids.empty());
}

TEST_F(DatumPlanes, CreateViewIsUpdateViewWithFlagsThreeAndSkipsIsoAndUnannotatedViews)
{
    int reached = 0;
    std::vector<TsDbObjectId> lastPath;
    FwDrawing::setOccurrenceObserver([&](const std::vector<TsDbObjectId>& path, const TsGeMatrix3d&) {
        ++reached;
        lastPath = path;
    });
    const TsFwDrawAppXProtocol x;
    // The view stays open after the call so that the caller can reuse it and must close it itself.
    // The count is cleared just before the call, and flags is ignored when create is true.
    const auto run = [&](TsKdDwgView& v, const TsDbObjectId& object, int flags, bool create) {
        TsDbObjectId id;
        EXPECT_EQ(db->addTsDbObject(id, &v), Tsrn::eOk);
        v.setViewedObject(object);
        v.setThreadDisplay(true);
        reached = 0;
        const Tsrn::ErrorStatus es = create ? x.createView(object, v) : x.updateView(object, v, flags);
        return es;
    };
    const bool materialized = DbRef<TsFwPart>(part, TsDb::kForRead)->isMaterialized();
    ASSERT_TRUE(materialized) << "the fixture's part has a body";
    auto* base = new TsKdBaseView;
    EXPECT_EQ(run(*base, part, 0, true), Tsrn::eOk);
    const int created = reached;
    EXPECT_EQ(created, materialized ? 1 : 0);
    if (materialized)
        EXPECT_EQ(lastPath, std::vector<TsDbObjectId>{part});
    // The count isn't cleared first, so this call adds its one occurrence to that of createView,
    // making 2.
    EXPECT_EQ(x.updateView(part, *base, 3), Tsrn::eOk);
    EXPECT_EQ(reached, 2 * created) << "createView is updateView with flags 3";
    reached = 0;
    EXPECT_EQ(x.updateView(part, *base, 2), Tsrn::eOk);
    EXPECT_EQ(reached, 0) << "no thread step without flag 1";
    base->setNoAnnotation(true);
    // Skipping is no failure: the view answers eOk and the count stays at 0.
    EXPECT_EQ(x.updateView(part, *base, 3), Tsrn::eOk);
    EXPECT_EQ(reached, 0);
    base->close();
    auto* iso = new TsKdIsoView;
    EXPECT_EQ(run(*iso, part, 3, false), Tsrn::eOk);
    EXPECT_EQ(reached, 0) << "isometric views get no annotations";
    // A null object, or one that is no body or solid, answers 3.
    EXPECT_EQ(x.updateView(TsDbObjectId(), *iso, 3), Tsrn::eInvalidInput);
    const TsDbObjectId line = add(new TsDbLine(TsGePoint3d(0, 0, 0), TsGePoint3d(1, 0, 0)));
    EXPECT_EQ(x.updateView(line, *iso, 3), Tsrn::eInvalidInput);
    iso->close();
    // The observer holds references to this test's locals, so it is removed before they go out of
    // scope.
    FwDrawing::setOccurrenceObserver(nullptr);
}

} // namespace

namespace {
TEST_F(DatumPlanes, TheBlockRecordIteratorSkipsErasedEntities)
{
    const TsDbObjectId kept = add(new TsDbLine(TsGePoint3d(0, 0, 0), TsGePoint3d(1, 0, 0)));
    const TsDbObjectId gone = add(new TsDbLine(TsGePoint3d(0, 1, 0), TsGePoint3d(1, 1, 0)));
    {
        // The inner scope closes the erased line before the block is walked.
        DbRef<TsDbEntity> e(gone, TsDb::kForWrite);
        ASSERT_EQ(e->erase(), Tsrn::eOk);
    }
    DbRef<TsDbBlockTableRecord> ms(db->modelSpaceId(), TsDb::kForRead);
    BlockRecordIterator it(ms.get());
    ASSERT_EQ(it.status(), Tsrn::eOk);
    std::vector<TsDbObjectId> seen;
    for (TsDbBlockTableRecordIterator* i = it.iterator(); !i->done(); i->step())
        seen.push_back(i->objectId());
    // Model space may hold other entities, so the test looks for the two ids and doesn't compare
    // the whole list.
    EXPECT_NE(std::find(seen.begin(), seen.end(), kept), seen.end());
    EXPECT_EQ(std::find(seen.begin(), seen.end(), gone), seen.end());
    // A null record still constructs an iterator object, so callers check status() before using
    // iterator(), which is null here.
    EXPECT_EQ(BlockRecordIterator(nullptr).status(), Tsrn::eInvalidInput);
    EXPECT_EQ(BlockRecordIterator(nullptr).iterator(), nullptr);
}
} // namespace
