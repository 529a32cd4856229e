// The depth of a blind or midplane extrusion and the angle of an angle or
// midplane revolution, offered to views that see them and built as host
// dimensions on the part's vertices, hung on the references the drawing's
// geometric-reference module makes.
#include "DrawingFixture.h"

#include "app/TsFwGrefModulePrototype.h"
#include "drawing/FwClientDimensions.h"
#include "feature/extrude/FwFeatureViewDims.h"
#include "feature/extrude/TsFwFeatDimId.h"
#include "feature/toolbody/TsFwParametricBoolean.h"
#include "depmgr/TsFwDepNodeDbContext.h"

#include <gkr/api.h>
#include <kd/TsKdClientDimDef.h>
#include <kd/TsRfGeom.h>
#include <tsdb/TsDbDictionary.h>
#include <tsdb/entities/TsDb2LineAngularDimension.h>
#include <tsdb/entities/TsDbRotatedDimension.h>

#include <cmath>

namespace {
// Checks which feature depths and angles a drawing view is offered and what dimension is built
// from them. A test cuts the fixture's plate with extrude or revolve, asks
// FwDrawing::getClientDimensionsFromSketches for the ids visible in a view direction, and narrows
// them with featureIds. Building a dimension through buildDimDefinition needs references, so
// addGrefModule must first store TestGrefModule in the database; one test leaves it out to see the
// build fail. The pointers from featureIds are borrowed from the id array, which therefore has to
// outlive them.
const TsGeVector3d kTop(0, 0, -1), kFront(0, 1, 0), kX(1, 0, 0);

// The geometric-reference module a drawing keeps: a point reference of a
// vertex at its position (the count of references made is kept).
class TestGrefModule : public TsFwGrefModulePrototype {
    TSRX_DECLARE_MEMBERS(TestGrefModule);

public:
    // Plane references and general point references answer with a nonzero status and leave the
    // reference untouched, so in these tests a module reference can come from makeVertexPointRef
    // alone.
    int makePlaneRef(TsDbDatabase*, const TsDbObjectId&, const DbRef<TsFwPart>&, const TsGeMatrix3d&,
                     const std::vector<TsDbObjectId>&, TsRfPlane*) const override
    {
        return 1002;
    }
    int makePointRef(TsDbDatabase*, const TsDbObjectId&, const DbRef<TsFwPart>&, const TsGeMatrix3d&,
                     const std::vector<TsDbObjectId>&, TsRfPoint*) const override
    {
        return 1002;
    }
    int makeVertexPointRef(TsDbDatabase*, VERTEX* vertex, const DbRef<TsFwPart>& part, const TsGeMatrix3d& m,
                           const std::vector<TsDbObjectId>& path, TsRfPoint* reference) const override
    {
        // The vertex coordinates are carried through m before they are stored, and the tests
        // compare this start point with the dimension's extension line points. Returning 0 reports
        // success.
        TsRfGeom::Geometry g;
        const position p = vertex->coords();
        g.start = m * TsGePoint3d(p.x(), p.y(), p.z());
        reference->setSource("TestVertex", part.id(), 0, path);
        reference->setGeometry(g);
        return 0;
    }
};

TsKdClientDimIdPtrArray collect(const DrawingFixture& f, const TsGeVector3d& view)
{
    // The path starts empty because the plate is asked directly; the combine test calls the
    // function itself so that it can look at the path afterwards.
    TsKdClientDimIdPtrArray ids;
    FwCombineChain path;
    FwDrawing::getClientDimensionsFromSketches(f.part, path, kX, view, ids);
    return ids;
}

// The feature ids among the ids.
std::vector<TsFwFeatDimId*> featureIds(const TsKdClientDimIdPtrArray& ids)
{
    // The array may also hold ids of another class, such as those of the sketch's own dimensions,
    // and the cast drops them, so the sizes checked below count features only.
    std::vector<TsFwFeatDimId*> out;
    for (const auto& id : ids)
        if (auto* f = dynamic_cast<TsFwFeatDimId*>(id.get()))
            out.push_back(f);
    return out;
}

void addGrefModule(TsDbDatabase* db)
{
    // ASSERT macros return from a void function, so a failure in here ends this helper and is
    // recorded, but the calling test still runs on.
    TsDbDictionary* nod = nullptr;
    ASSERT_EQ(tsdbOpenObject(nod, db->namedObjectsDictionaryId(), TsDb::kForWrite), Tsrn::eOk);
    auto* module = new TestGrefModule;
    TsDbObjectId id;
    ASSERT_EQ(nod->setAt(TsFwGrefModulePrototype::kNamedObjectKey, module, id), Tsrn::eOk);
    // Once setAt has put the module in the dictionary it belongs to the database, so it is closed
    // and not deleted; the dictionary opened for write is closed as well.
    module->close();
    nod->close();
}
} // namespace

TSRX_NO_CONS_DEFINE_MEMBERS(TestGrefModule, TsFwGrefModulePrototype);

TEST(FeatureDimensions, ABlindDepthIsOfferedToViewsAcrossTheExtrusionOnly)
{
    // The sketch lies at z = 0 and the cut runs along z. Views along (0, 1, 0) and (1, 0, 0) have
    // a zero dot product with z and show the depth at full length; (0, 0, -1) looks straight along
    // it, where the depth shrinks to a point.
    struct Case {
        const char* name;
        int kind;
        TsGeVector3d view;
        bool offered;
    } const cases[] = {
        {"blind, front view", 0, kFront, true},
        {"blind, side view", 0, TsGeVector3d(1, 0, 0), true},
        {"blind, top view", 0, kTop, false},
        {"midplane, front view", 4, kFront, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A new plate for each case keeps exactly one cut in the part, which is what lets the
        // count be 1 or 0.
        DrawingFixture f;
        DbRef<TsFwVolFeatWithTrim> cut;
        ASSERT_EQ(f.extrude(c.kind, "3", cut), Fw::eOk);
        const TsKdClientDimIdPtrArray all = collect(f, c.view);
        const auto ids = featureIds(all);
        // This has to be an ASSERT: the lines below index ids[0], which does not exist when the
        // count is wrong.
        ASSERT_EQ(ids.size(), c.offered ? 1u : 0u);
        if (!c.offered)
            continue;
        EXPECT_EQ(ids[0]->feature(), cut.id());
        EXPECT_EQ(ids[0]->owner(), f.part);
        DbRef<TsFwParam> depth;
        // The cut is opened just for getDepth and released again. Comparing parameter ids shows
        // that the offered dimension drives the very parameter of the cut, not another one with
        // the same value of 3.
        ASSERT_EQ(cut.open(TsDb::kForRead), Tsrn::eOk);
        ASSERT_EQ(cut->getDepth(depth), Fw::eOk);
        cut.release();
        EXPECT_EQ(ids[0]->parameter(), depth.id());
    }
}

// Another part combined with the plate as its tool offers the plate's depth,
// seen through the combine.
TEST(FeatureDimensions, ACombineOffersItsToolPartsDimensionsThroughItself)
{
    DrawingFixture f;
    // The local static runs the registration once per process: desc() creates the class and
    // tsrxBuildClassHierarchy then links it in, which must happen before the first combine is
    // made.
    static const bool registered = (TsFwParametricBoolean::desc(), tsrxBuildClassHierarchy(), true);
    (void)registered;
    DbRef<TsFwVolFeatWithTrim> cut;
    ASSERT_EQ(f.extrude(0, "3", cut), Fw::eOk);
    BODY* body = nullptr;
    ASSERT_TRUE(api_make_cuboid(10, 10, 10, body).ok());
    TsFwDepNodeDbContext ctx(f.db, nullptr, 1);
    const TsDbObjectId other = TsFwPart::make(&ctx, body, f.db->modelSpaceId()).id();
    ASSERT_FALSE(other.isNull());
    // The new part comes first and the plate second, as the tool. Swapping them would make the
    // plate the part that is combined into, and asking `other` would no longer lead to the cut.
    auto* c = new TsFwParametricBoolean(TsFwPartInstance(DbRef__TsFwPart(other)),
                                        TsFwPartInstance(DbRef__TsFwPart(f.part)), TsFwVolumeFeat::kJoin);
    // The object id is valid only after the combine has been added to the database, so it is read
    // after this and before the close.
    ASSERT_NE(c->addToDatabase(1), nullptr);
    const TsDbObjectId combine = c->objectId();
    c->close();
    for (const auto& [view, offered] : {std::pair{kFront, 1u}, std::pair{kTop, 0u}}) {
        TsKdClientDimIdPtrArray ids;
        FwCombineChain path;
        FwDrawing::getClientDimensionsFromSketches(other, path, kX, view, ids);
        // Whatever the search adds to the path on its way through the combine must be gone on
        // return, while the id found keeps the combine in its own instancePath().
        EXPECT_TRUE(path.empty());
        const auto found = featureIds(ids);
        ASSERT_EQ(found.size(), offered);
        if (offered == 0)
            continue;
        EXPECT_EQ(found[0]->feature(), cut.id());
        EXPECT_EQ(found[0]->instancePath(), FwCombineChain{combine});
    }
}

TEST(FeatureDimensions, TheDepthIsMeasuredBesideTheOutlineBetweenTheCaps)
{
    DrawingFixture f;
    addGrefModule(f.db);
    DbRef<TsFwVolFeatWithTrim> cut;
    ASSERT_EQ(f.extrude(0, "3", cut), Fw::eOk);
    auto ids = collect(f, kFront);
    const auto features = featureIds(ids);
    ASSERT_EQ(features.size(), 1u);
    // The caller owns the definition, hence the unique_ptr; the dimension entity it names lives in
    // the database and is reached by its id.
    std::unique_ptr<TsKdClientDimDef> def(features[0]->buildDimDefinition(f.db));
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->type(), 3);
    EXPECT_EQ(def->angleType(), 2);
    EXPECT_EQ(features[0]->dimension(), def->dimension());
    DbRef<TsDbRotatedDimension> d(def->dimension(), TsDb::kForRead);
    ASSERT_TRUE(d.isOpen());
    EXPECT_NEAR(d->measurement(), 3.0, 1e-9);
    // The vertices on the side of the outline the view sees last along x.
    EXPECT_NEAR(d->xLine1Point().x, 4.0, 1e-9);
    EXPECT_NEAR(d->xLine2Point().x, 4.0, 1e-9);
    // The cut starts at z = 0 inside a plate that spans -5 to 5, so its far cap is at 3 or -3. The
    // absolute value leaves the direction and the order of the two points open.
    EXPECT_NEAR(std::fabs(d->xLine2Point().z - d->xLine1Point().z), 3.0, 1e-9);
    EXPECT_EQ(def->reference(0)->geometry().start, d->xLine1Point());
    EXPECT_EQ(def->reference(1)->geometry().start, d->xLine2Point());
    const auto* axis = dynamic_cast<const TsRfLine*>(def->reference(2));
    ASSERT_NE(axis, nullptr) << "the sketch plane's normal";
    EXPECT_TRUE((axis->endPoint() - axis->startPoint()).isParallelTo(TsGeVector3d(0, 0, 1)));
    // A depth fills three slots, two points and a direction, and leaves the fourth null; the angle
    // below fills all four with points.
    EXPECT_EQ(def->reference(3), nullptr);
}

TEST(FeatureDimensions, WithoutTheReferenceModuleNothingIsBuiltAndTheDimensionGoes)
{
    DrawingFixture f;
    DbRef<TsFwVolFeatWithTrim> cut;
    ASSERT_EQ(f.extrude(0, "3", cut), Fw::eOk);
    auto ids = collect(f, kFront);
    const auto features = featureIds(ids);
    ASSERT_EQ(features.size(), 1u);
    int before = 0, after = 0;
    {
        // The inner scope closes model space again before the build, which may need to write to
        // it.
        DbRef<TsDbBlockTableRecord> ms(f.db->modelSpaceId(), TsDb::kForRead);
        before = static_cast<int>(ms->entityIds().size());
    }
    EXPECT_EQ(features[0]->buildDimDefinition(f.db), nullptr);
    // The id must not go on naming a dimension that is gone, or a later reader would follow a dead
    // object id.
    EXPECT_TRUE(features[0]->dimension().isNull());
    {
        DbRef<TsDbBlockTableRecord> ms(f.db->modelSpaceId(), TsDb::kForRead);
        after = static_cast<int>(ms->entityIds().size());
    }
    EXPECT_EQ(after, before) << "the host dimension made for it is erased";
}

TEST(FeatureDimensions, ARevolutionAngleIsOfferedAlongItsAxisAndMeasuredBetweenTheProfiles)
{
    // The rectangle x 0..4, y 1..3 turned 90 degrees about the line x = -1 along y.
    DrawingFixture f(1, 3, true);
    addGrefModule(f.db);
    DbRef<TsFwVolFeatWithTrim> cut;
    ASSERT_EQ(f.revolve(0, "90", cut), Fw::eOk);
    // An angle follows the opposite rule to a depth: it shows true only when looking along its
    // axis, here y, and either direction will do.
    EXPECT_TRUE(featureIds(collect(f, TsGeVector3d(1, 0, 0))).empty()) << "the axis lies across the view";
    EXPECT_EQ(featureIds(collect(f, TsGeVector3d(0, -1, 0))).size(), 1u) << "looking against the axis";
    auto ids = collect(f, TsGeVector3d(0, 1, 0));
    const auto features = featureIds(ids);
    ASSERT_EQ(features.size(), 1u);
    DbRef<TsFwParam> angle;
    {
        ASSERT_EQ(cut.open(TsDb::kForRead), Tsrn::eOk);
        ASSERT_EQ(cut->getAngle(angle), Fw::eOk);
        cut.release();
    }
    EXPECT_EQ(features[0]->parameter(), angle.id());
    std::unique_ptr<TsKdClientDimDef> def(features[0]->buildDimDefinition(f.db));
    ASSERT_NE(def, nullptr);
    EXPECT_EQ(def->type(), 7);
    EXPECT_EQ(def->angleType(), 0);
    DbRef<TsDb2LineAngularDimension> d(def->dimension(), TsDb::kForRead);
    ASSERT_TRUE(d.isOpen());
    // The angle parameter is given in degrees as "90", while the dimension measures in radians,
    // about 1.5708.
    EXPECT_NEAR(d->measurement(), M_PI / 2, 1e-6);
    // The profile's near and far corners at the start, then at the end: the
    // references hang on those vertices, the dimension shows them in the view.
    const auto inView = [](const TsRfGeom* ref, const TsGePoint3d& shown) {
        // Only x and z are compared, because y is the viewing direction and the dimension may lie
        // at another y than the vertices.
        return std::fabs(ref->geometry().start.x - shown.x) < 1e-9 && std::fabs(ref->geometry().start.z - shown.z) < 1e-9;
    };
    EXPECT_TRUE(inView(def->reference(0), d->xLine1Start()));
    EXPECT_TRUE(inView(def->reference(1), d->xLine1End()));
    EXPECT_TRUE(inView(def->reference(2), d->xLine2Start()));
    EXPECT_TRUE(inView(def->reference(3), d->xLine2End()));
    // The axis is at x = -1 and the profile spans x 0 to 4, so the radii are 0 + 1 = 1 and 4 + 1 =
    // 5. The axis point takes the corner's own y so that height adds nothing to the distance.
    EXPECT_NEAR(d->xLine1Start().distanceTo(TsGePoint3d(-1, d->xLine1Start().y, 0)), 1.0, 1e-6);
    EXPECT_NEAR(d->xLine1End().distanceTo(TsGePoint3d(-1, d->xLine1End().y, 0)), 5.0, 1e-6);
}
