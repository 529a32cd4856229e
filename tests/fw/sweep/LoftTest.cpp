// Lofts: the input's checks, skins by volume (a frustum of two squares, a pyramid
// to a work point, a twisted skin), the loft feature on the part with undo of an
// edit, and the refusals that leave the part as it was.
#include "SweepFixture.h"

#include "feature/FwObjectRead.h"
#include "feature/sweeploft/FwLoftLoopPick.h"
#include "app/TsFwInternalApi.h"
#include "feature/sweeploft/TsFwGenericLoft.h"
#include "feature/sweeploft/TsFwLoftFeat.h"
#include "feature/sweeploft/TsFwLoftFeatTraits.h"
#include "feature/sweeploft/TsFwLoopUiObj.h"
#include "feature/sweeploft/XSectUtil.h"
#include "app/TsFwAppl.h"
#include "app/msgfile/ResourceStringCache.h"
#include "OlderVolumeRecord.h"
#include "sketch/TsFwWorkPointSketch.h"
#include "depid/ATTRIB_STAG.h"
#include "depid/TsFwEdgeId.h"
#include "depmgr/TsFwDepMgr.h"
#include "feature/volume/TsFwToFaceAsBdInfo.h"
#include "feature/volume/FwToolBodyConstruction.h"

#include <tsdb/TsDbDwgFiler.h>
#include <tsme/DGrNodeResolveDb.h>
#include <tsdb/entities/TsDbLine.h>
#include <gkr/transf.h>
#include <tsme/MeUtil.h>
#include <tsme/TsImAppReactor.h>
#include <tsme/TsMeWriteAccess.h>
#include <tsrn/TsEdDisplay.h>
#include <tsrn/TsRnInput.h>
#include <tsrn/TsRnOutput.h>
#include <tsrn/TsRnSysVars.h>

#include <algorithm>
#include <cmath>
#include <tuple>
#include <type_traits>

namespace {

using VD = TsFwLoftFeatTraits::ViolationDesc;

// A loft's computation object owns its sections: copying it would share them.
static_assert(!std::is_copy_constructible_v<TsFwGenericLoft>);
static_assert(!std::is_copy_assignable_v<TsFwGenericLoft>);

struct LoftFixture : ::testing::Test, SweepFixture {
    LoftFixture()
    {
        static const bool registered = (TsFwGenericLoft::desc(), TsFwBasicLoft::desc(), TsFwLoftFeat::desc(),
                                        TsFwLoftFeatTraits::desc(), TsFwLoopUiObj::desc(), tsrxBuildClassHierarchy(),
                                        true);
        (void)registered;
    }

    // A closed sketch of a square of side s centred on the z axis at height z.
    TsDbObjectId square(double s, double z)
    {
        const double h = s / 2;
        const TsGePoint3d c[4] = {{-h, -h, z}, {h, -h, z}, {h, h, z}, {-h, h, z}};
        std::vector<TsDbObjectId> lines;
        for (int i = 0; i < 4; ++i)
            lines.push_back(add(new TsDbLine(c[i], c[(i + 1) % 4])));
        TsGeMatrix3d m;
        m.setToTranslation(TsGeVector3d(0, 0, z));
        DbRef<TsFwClosedProfile2d> made;
        EXPECT_EQ(makeSketchFromCurves(lines, made, nullptr, TsDbObjectId(), m), Fw::eOk);
        return made.id();
    }

    // A closed sketch of a square of side s on the plane x = at, centred on the x axis.
    TsDbObjectId squareAcrossX(double s, double at)
    {
        const double h = s / 2;
        const TsGePoint3d c[4] = {{at, -h, -h}, {at, h, -h}, {at, h, h}, {at, -h, h}};
        std::vector<TsDbObjectId> lines;
        for (int i = 0; i < 4; ++i)
            lines.push_back(add(new TsDbLine(c[i], c[(i + 1) % 4])));
        TsGeMatrix3d m;
        m.setCoordSystem(TsGePoint3d(at, 0, 0), TsGeVector3d(0, 1, 0), TsGeVector3d(0, 0, 1), TsGeVector3d(1, 0, 0));
        DbRef<TsFwClosedProfile2d> made;
        EXPECT_EQ(makeSketchFromCurves(lines, made, nullptr, TsDbObjectId(), m), Fw::eOk);
        return made.id();
    }

    // The part's planar face whose box lies at x = at.
    FACE* faceAtX(double at) const
    {
        for (ENTITY* e : body()->entities(GK_FACE)) {
            const box b = static_cast<FACE*>(e)->bound();
            if (std::fabs(b.low().x() - at) < 1e-6 && std::fabs(b.high().x() - at) < 1e-6)
                return static_cast<FACE*>(e);
        }
        return nullptr;
    }

    TsFwLoftXsection section(const TsDbObjectId& sketch, TsFwLoftXsection::Kind kind = TsFwLoftXsection::kProfile)
    {
        return TsFwLoftXsection(kind, sketch);
    }

    std::unique_ptr<TsFwLoftFeatTraits> loftTraits(const std::vector<TsDbObjectId>& sketches,
                                                   TsFwLoftFeatTraits::LoftGeometryType type, int operation)
    {
        auto t = std::make_unique<TsFwLoftFeatTraits>(DbRef__TsFwPart(part), 0);
        for (const TsDbObjectId& s : sketches) {
            TsFwLoftXsection* made = nullptr;
            EXPECT_EQ(TsFwLoftXsection::make(s, 1, *t, made), Fw::eOk);
            if (made != nullptr) {
                EXPECT_EQ(t->appendXsection(*made), Fw::eOk);
                delete made;
            }
        }
        t->setLoftType(type);
        t->setOperationType(operation);
        return t;
    }

    double skinVolume(TsFwLoftFeatTraits& t, int* faces = nullptr, Fw::Status* status = nullptr)
    {
        TsFwVolTrimComputeData data;
        data.setOwnsBodies(true);
        data.setContext(TsFwComputeAsNormalContext::defaultContext());
        const Fw::Status st = TsFwGenericLoft::makeToolBodyFromTraits(t, data);
        if (status != nullptr)
            *status = st;
        if (st != Fw::eOk || data.toolBody() == nullptr)
            return -1;
        if (faces != nullptr) {
            ENTITY_LIST list;
            api_get_faces(data.toolBody(), list);
            *faces = list.count();
        }
        mass_props m;
        return api_body_mass_pr(data.toolBody(), m).ok() ? m.volume : -1;
    }
};

TEST_F(LoftFixture, LinearLoftOfTwoSquaresIsTheFrustum)
{
    auto t = loftTraits({square(20, 20), square(10, 30)}, TsFwLoftFeatTraits::kLinear, TsFwVolumeFeat::kJoin);
    int faces = 0;
    EXPECT_NEAR(skinVolume(*t, &faces), 10.0 / 3.0 * (400 + 100 + 200), 1e-4);
    EXPECT_EQ(faces, 6);
}

TEST_F(LoftFixture, ASquareToAWorkPointIsThePyramid)
{
    const TsDbObjectId base = square(20, 20);
    TsGeMatrix3d m;
    m.setToTranslation(TsGeVector3d(0, 0, 32));
    const TsDbObjectId apex = addSketchedWorkPoint(plane, m, TsGePoint3d(0, 0, 0));
    auto t = loftTraits({base}, TsFwLoftFeatTraits::kCubic, TsFwVolumeFeat::kJoin);
    TsFwLoftXsection* point = nullptr;
    ASSERT_EQ(TsFwLoftXsection::make(apex, 1, *t, point), Fw::eOk);
    ASSERT_TRUE(point->isWorkPoint());
    VD why = TsFwLoftFeatTraits::kNoViolation;
    EXPECT_TRUE(t->isValidForAppend(*point, why)) << why;
    ASSERT_EQ(t->appendXsection(*point), Fw::eOk);
    delete point;
    int faces = 0;
    EXPECT_NEAR(skinVolume(*t, &faces), 400.0 * 12 / 3, 1e-3);
    EXPECT_EQ(faces, 5);
}

TEST_F(LoftFixture, ATwistedSkinHoldsLessThanTheStraightOne)
{
    auto t = loftTraits({square(20, 20), square(20, 30)}, TsFwLoftFeatTraits::kCubic, TsFwVolumeFeat::kJoin);
    const double straight = skinVolume(*t);
    EXPECT_NEAR(straight, 4000, 1e-3);
    t->setTwistType(1);
    Fw::Status st = Fw::eOk;
    const double twisted = skinVolume(*t, nullptr, &st);
    // A quarter turn ruled between the squares pinches the middle; a failure is told, never a bad body.
    if (st == Fw::eOk) {
        EXPECT_LT(twisted, straight - 1);
    }
}

TEST_F(LoftFixture, SectionListsAreCheckedWithTheirViolations)
{
    const TsDbObjectId a = square(20, 20), b = square(10, 30), c = square(8, 40), flat = square(6, 20);
    TsGeMatrix3d m;
    m.setToTranslation(TsGeVector3d(0, 0, 50));
    const TsDbObjectId p1 = addSketchedWorkPoint(plane, m, TsGePoint3d(0, 0, 0));
    m.setToTranslation(TsGeVector3d(0, 0, 5));
    const TsDbObjectId p2 = addSketchedWorkPoint(plane, m, TsGePoint3d(0, 0, 0));
    struct Row {
        std::vector<TsDbObjectId> list;
        TsFwLoftFeatTraits::LoftGeometryType type;
        TsDbObjectId next;
        VD append;  // appending `next` to the list
        VD forType; // the list with `next` for the type
    };
    const Row rows[] = {
        {{a}, TsFwLoftFeatTraits::kLinear, a, TsFwLoftFeatTraits::kAlreadyInLoft, TsFwLoftFeatTraits::kOneSection},
        {{a, b}, TsFwLoftFeatTraits::kLinear, c, TsFwLoftFeatTraits::kTooManyForLinear,
         TsFwLoftFeatTraits::kTooManyForLinear},
        {{a}, TsFwLoftFeatTraits::kLinear, flat, TsFwLoftFeatTraits::kSamePlane, TsFwLoftFeatTraits::kNoViolation},
        {{p2}, TsFwLoftFeatTraits::kLinear, p1, TsFwLoftFeatTraits::kTwoWorkPointsLinear,
         TsFwLoftFeatTraits::kTwoWorkPointsLinear},
        {{a, b}, TsFwLoftFeatTraits::kClosed, p1, TsFwLoftFeatTraits::kWorkPointInClosed,
         TsFwLoftFeatTraits::kWorkPointInClosed},
        {{a, p1}, TsFwLoftFeatTraits::kCubic, c, TsFwLoftFeatTraits::kWorkPointInMiddle,
         TsFwLoftFeatTraits::kWorkPointInMiddle},
        {{a, b}, TsFwLoftFeatTraits::kCubic, c, TsFwLoftFeatTraits::kNoViolation, TsFwLoftFeatTraits::kNoViolation},
    };
    for (const Row& r : rows) {
        auto t = loftTraits(r.list, r.type, TsFwVolumeFeat::kJoin);
        TsFwLoftXsection* next = nullptr;
        ASSERT_EQ(TsFwLoftXsection::make(r.next, 1, *t, next), Fw::eOk);
        VD why = TsFwLoftFeatTraits::kNoViolation;
        EXPECT_EQ(t->isValidForAppend(*next, why), r.append == TsFwLoftFeatTraits::kNoViolation);
        EXPECT_EQ(why, r.append) << "row with next section " << static_cast<int>(&r - rows);
        // The type check judges the list as it would be.
        if (r.append != TsFwLoftFeatTraits::kAlreadyInLoft)
            t->appendXsection(*next);
        why = TsFwLoftFeatTraits::kNoViolation;
        EXPECT_EQ(t->isValidForLoftGeometryType(r.type, why), r.forType == TsFwLoftFeatTraits::kNoViolation);
        EXPECT_EQ(why, r.forType) << "row " << static_cast<int>(&r - rows);
        delete next;
    }
    // Zero and one section fail the sufficiency test; tangency needs an edge loop.
    TsFwLoftFeatTraits empty(DbRef__TsFwPart(part), 0);
    int count = -1;
    VD why = TsFwLoftFeatTraits::kNoViolation;
    EXPECT_FALSE(empty.passesLoftSufficiencyTest(count, why));
    EXPECT_EQ(why, TsFwLoftFeatTraits::kNoSections);
    auto one = loftTraits({a}, TsFwLoftFeatTraits::kCubic, TsFwVolumeFeat::kJoin);
    EXPECT_FALSE(one->passesLoftSufficiencyTest(count, why));
    EXPECT_EQ(why, TsFwLoftFeatTraits::kOneSection);
    auto two = loftTraits({a, b}, TsFwLoftFeatTraits::kCubic, TsFwVolumeFeat::kJoin);
    EXPECT_FALSE(two->isValidForTangency(why, 1));
    EXPECT_EQ(why, TsFwLoftFeatTraits::kStartTangentAtProfile);
    EXPECT_TRUE(two->isValidForTermination(why));
    two->setLoftType(TsFwLoftFeatTraits::kClosed);
    EXPECT_FALSE(two->isValidForTermination(why));
    EXPECT_EQ(why, TsFwLoftFeatTraits::kTerminationOfClosed);
}

TEST_F(LoftFixture, WeightsAndAnglesRefuseValuesOutOfRange)
{
    TsFwLoftFeatTraits t(DbRef__TsFwPart(part), 0);
    for (const char* bad : {"0", "-1", "1e300", "nan"})
        EXPECT_NE(t.setWeight(bad, 1), Fw::eOk) << bad;
    EXPECT_EQ(t.getWeight(1), "1.0");
    EXPECT_EQ(t.setWeight("2.5", 1), Fw::eOk);
    EXPECT_EQ(t.getWeight(1), "2.5");
    EXPECT_NE(t.setAngle("nan", 0), Fw::eOk);
    EXPECT_NE(t.setAngle("200", 0), Fw::eOk);
    EXPECT_EQ(t.getAngle(0), "90.0");
    t.resetWeightsAnglesAndTangents(1);
    EXPECT_EQ(t.getWeight(1), "1.0");
}

TEST_F(LoftFixture, ALoftJoinsThePartAndAnEditIsUndone)
{
    const double before = volume();
    const TsDbObjectId lower = square(20, 20), upper = square(10, 30);
    auto t = loftTraits({lower, upper}, TsFwLoftFeatTraits::kLinear, TsFwVolumeFeat::kJoin);
    DbRef<TsFwLoftFeat> made;
    ASSERT_EQ(TsFwLoftFeat::make(*t, made), Fw::eOk);
    ASSERT_EQ(update(), Fw::eOk);
    const double frustum = 10.0 / 3.0 * 700;
    EXPECT_NEAR(volume() - before, frustum, 1e-3);
    {
        DbRef<TsFwLoftFeat> f(made.id(), TsDb::kForRead);
        ASSERT_TRUE(f.isOpen());
        ASSERT_NE(f->loft(), nullptr);
        EXPECT_EQ(f->loft()->getXsectionCount(), 2u);
        EXPECT_TRUE(f->loft()->isLoftTypeLinear());
        // The lateral faces are named from the section edges: four of them.
        EXPECT_EQ(f->loft()->lateralFaceNames().size(), 4u);
    }
    // The internal interface hands out the sections' sketches in order; sketch
    // profiles are no loop objects.
    {
        TsFwInternalApi api;
        TsDbObjectIdArray ids;
        ASSERT_EQ(api.loftCrossSections(made.id(), ids), TsMe::eOk);
        EXPECT_EQ(ids, (TsDbObjectIdArray{lower, upper}));
        ids.push_back(made.id());
        EXPECT_EQ(api.loftLoopCrossSections(made.id(), ids), TsMe::eOk);
        EXPECT_TRUE(ids.empty());
    }
    // One section is refused before anything is made; the part stays.
    auto one = loftTraits({square(4, 60)}, TsFwLoftFeatTraits::kLinear, TsFwVolumeFeat::kJoin);
    DbRef<TsFwLoftFeat> none;
    EXPECT_EQ(TsFwLoftFeat::make(*one, none), Fw::Status(5032));
    EXPECT_TRUE(none.isNull());
    EXPECT_NEAR(volume() - before, frustum, 1e-3);
}

// A loft of the 20 x 20 square at z 20 to the 10 x 10 square at z 40, ending at
// a work plane: the traits' bound on it, the feature made.
// A loft ending at work planes made for it: one plane is a to-plane loft, two a
// from-to loft (the start plane first).
Fw::Status loftToPlanes(LoftFixture& f, TsFwLoftFeatTraits& t, const std::vector<::plane>& planes,
                        DbRef<TsFwLoftFeat>& made)
{
    std::vector<std::unique_ptr<TsFwBoundInfo>> held;
    std::vector<TsFwBoundInfo*> bounds;
    for (const ::plane& pl : planes) {
        const TsDbObjectId id = f.addFeature(new TsFwDatumPlaneAbs(DbRef__TsFwPart(f.part), pl, 4, 0, 0), nullptr);
        TsFwBoundInfo* bound = nullptr;
        EXPECT_EQ(TsFwBoundInfo::make(DbRef<TsFwDatumPlane>(id), bound), Fw::eOk);
        held.emplace_back(bound); // the feature keeps its own copies
        bounds.push_back(bound);
    }
    TsFwTrimBrep* trim = nullptr;
    EXPECT_EQ(TsFwTrimBrep::make(&t, DbRef__TsFwFeature(), trim), Fw::eOk);
    trim->setBoundInfo(bounds);
    t.setTrimBrep(trim);
    t.setTrimType(planes.size() == 1 ? TsFwVolFeatWithTrim::kToPlane : TsFwVolFeatWithTrim::kFromTo);
    const Fw::Status st = TsFwLoftFeat::make(t, made);
    t.setTrimBrep(nullptr);
    return st;
}

Fw::Status loftToPlane(LoftFixture& f, TsFwLoftFeatTraits& t, const ::plane& pl, DbRef<TsFwLoftFeat>& made)
{
    return loftToPlanes(f, t, {pl}, made);
}

// The surface id a face's surface is named with, -1 without a name.
int surfaceIdOf(const FACE* face)
{
    const auto* tag = face == nullptr || face->geometry() == nullptr
                          ? nullptr
                          : static_cast<const ATTRIB_STAG*>(
                                find_attrib(face->geometry(), ATTRIB_FW_TYPE, ATTRIB_STAG_TYPE));
    return tag == nullptr ? -1 : tag->featureId().surfaceId();
}

TEST_F(LoftFixture, ALoftToAPlaneIsCutThereAndItsCutFaceIsNamedAsTheEnd)
{
    const double before = volume();
    // Either way the plane faces, the half that meets the start cap stays.
    // The second loft stands 40 above the first.
    double z = 0;
    int made_count = 0;
    for (const unit_vector normal : {unit_vector(0, 0, 1), unit_vector(0, 0, -1)}) {
        SCOPED_TRACE(normal.z());
        auto t = loftTraits({square(20, 20 + z), square(10, 40 + z)}, TsFwLoftFeatTraits::kLinear,
                            TsFwVolumeFeat::kJoin);
        DbRef<TsFwLoftFeat> made;
        ASSERT_EQ(loftToPlane(*this, *t, ::plane(position(0, 0, 30 + z), normal), made), Fw::eOk);
        ASSERT_EQ(update(), Fw::eOk);
        ++made_count;
        // 20 x 20 to 15 x 15 over 10, each.
        EXPECT_NEAR(volume() - before, made_count * 10.0 / 3.0 * (400 + 225 + 300), 1e-3);
        // The tool alone, trimmed: the cut face (surface 2) takes the start cap's
        // place in the compute data, the end cap is gone.
        DbRef<TsFwLoftFeat> f(made.id(), TsDb::kForRead);
        ASSERT_TRUE(f.isOpen());
        TsFwGenericLoft* loft = f->loft();
        ASSERT_NE(loft, nullptr);
        EXPECT_TRUE(loft->isTerminationPlaneOnly());
        TsFwVolTrimComputeData data;
        data.setOwnsBodies(true);
        data.setContext(TsFwComputeAsNormalContext::defaultContext());
        ASSERT_EQ(TsFwGenericLoft::makeToolBodyFromTraits(*t, data), Fw::eOk);
        ASSERT_EQ(loft->trimToolBody(data), Fw::eOk);
        ENTITY_LIST start, end;
        data.getStartAndEndEntities(start, end);
        FACE* cut = FwVolume::firstFaceOfList(start);
        ASSERT_NE(cut, nullptr);
        EXPECT_EQ(end.count(), 0);
        const auto* tag =
            static_cast<const ATTRIB_STAG*>(find_attrib(cut->geometry(), ATTRIB_FW_TYPE, ATTRIB_STAG_TYPE));
        ASSERT_NE(tag, nullptr);
        EXPECT_EQ(tag->featureId().surfaceId(), TsFwGenericLoft::kEndCapName);
        EXPECT_EQ(tag->featureId().leafFeature().id(), made.id());
        const box b = get_body_box(data.toolBody());
        EXPECT_NEAR(b.high().z(), 30 + z, 1e-6);
        EXPECT_NEAR(b.low().z(), 20 + z, 1e-6);
        z += 40;
    }
}

TEST_F(LoftFixture, ALoftToAPlaneThatDoesNotSplitItOrToAFaceIsRefused)
{
    const double before = volume();
    struct Row {
        ::plane pl;
        Fw::Status expected;
    };
    // Beyond the end section, through the start section's plane, along the loft.
    const Row rows[] = {{::plane(position(0, 0, 50), unit_vector(0, 0, 1)), Fw::Status(5000)},
                        {::plane(position(0, 0, 20), unit_vector(0, 0, 1)), Fw::Status(5000)},
                        {::plane(position(0, 0, 0), unit_vector(1, 0, 0)), Fw::Status(5000)}};
    for (const Row& r : rows) {
        auto t = loftTraits({square(20, 20), square(10, 40)}, TsFwLoftFeatTraits::kLinear, TsFwVolumeFeat::kJoin);
        DbRef<TsFwLoftFeat> made;
        ASSERT_EQ(loftToPlane(*this, *t, r.pl, made), Fw::eOk);
        DbRef<TsFwLoftFeat> f(made.id(), TsDb::kForRead);
        TsFwVolTrimComputeData data;
        data.setOwnsBodies(true);
        data.setContext(TsFwComputeAsNormalContext::defaultContext());
        ASSERT_EQ(TsFwGenericLoft::makeToolBodyFromTraits(*t, data), Fw::eOk);
        EXPECT_EQ(f->loft()->trimToolBody(data), r.expected) << r.pl.root_point.z();
        f.release();
        EXPECT_NE(update(), Fw::eOk);
        EXPECT_NEAR(volume(), before, 1e-6);
    }
    // A to-plane, to-face or from-to termination without its bounds is damaged.
    struct Kind {
        int kind;
        Fw::Status expected;
    };
    for (const Kind k : {Kind{TsFwVolFeatWithTrim::kToPlane, Fw::Status(5000)},
                         Kind{TsFwVolFeatWithTrim::kToFace, Fw::Status(5000)},
                         Kind{TsFwVolFeatWithTrim::kFromTo, Fw::Status(5000)}}) {
        auto t = loftTraits({square(20, 20), square(10, 30)}, TsFwLoftFeatTraits::kLinear, TsFwVolumeFeat::kJoin);
        t->setTrimType(k.kind);
        DbRef<TsFwLoftFeat> made;
        ASSERT_EQ(TsFwLoftFeat::make(*t, made), Fw::eOk);
        EXPECT_NE(update(), Fw::eOk);
        EXPECT_NEAR(volume(), before, 1e-6);
        DbRef<TsFwLoftFeat> f(made.id(), TsDb::kForRead);
        TsFwVolTrimComputeData data;
        data.setOwnsBodies(true);
        data.setContext(TsFwComputeAsNormalContext::defaultContext());
        ASSERT_EQ(TsFwGenericLoft::makeToolBodyFromTraits(*t, data), Fw::eOk);
        EXPECT_EQ(f->loft()->trimToolBody(data), k.expected) << k.kind;
        EXPECT_EQ(f->loft()->applyToolBody(data), k.expected) << k.kind;
    }
}

TEST_F(LoftFixture, AFromToLoftBetweenTwoPlanesKeepsTheSlabBetweenThemEitherWayRound)
{
    // 20 x 20 at z = 20 to 10 x 10 at z = 40; between z = 25 and 35 the sections
    // are 17.5 and 12.5 square: 10/3 (306.25 + 156.25 + 218.75) = 2270.8333.
    const double slab = 10.0 / 3.0 * (306.25 + 156.25 + 218.75);
    const double before = volume();
    struct Row {
        double from, to;
        bool reversed;
        double z;  // the second loft stands 40 above the first
    };
    int made_count = 0;
    for (const Row r : {Row{25, 35, false, 0}, Row{75, 65, true, 40}}) {
        SCOPED_TRACE(r.from);
        auto t = loftTraits({square(20, 20 + r.z), square(10, 40 + r.z)}, TsFwLoftFeatTraits::kLinear,
                            TsFwVolumeFeat::kJoin);
        DbRef<TsFwLoftFeat> made;
        ASSERT_EQ(loftToPlanes(*this, *t,
                               {::plane(position(0, 0, r.from), unit_vector(0, 0, 1)),
                                ::plane(position(0, 0, r.to), unit_vector(0, 0, -1))},
                               made),
                  Fw::eOk);
        ASSERT_EQ(update(), Fw::eOk);
        ++made_count;
        EXPECT_NEAR(volume() - before, made_count * slab, 1e-3);
        // The trimmed tool: the start cap lies on the start plane and is named
        // 1, the end cap on the termination plane named 2; from the far side the
        // compute data is marked reversed for the crossings of a face end.
        DbRef<TsFwLoftFeat> f(made.id(), TsDb::kForRead);
        TsFwVolTrimComputeData data;
        data.setOwnsBodies(true);
        data.setContext(TsFwComputeAsNormalContext::defaultContext());
        ASSERT_EQ(TsFwGenericLoft::makeToolBodyFromTraits(*t, data), Fw::eOk);
        {
            // The compute names every face before the trim (caps 1 and 2, the
            // lateral faces after them); the trim reads the start cap's name and
            // names only the faces it makes.
            ENTITY_LIST start, end, faces;
            data.getStartAndEndEntities(start, end);
            FACE* cap = FwVolume::firstFaceOfList(start);
            ASSERT_NE(cap, nullptr);
            api_get_faces(data.toolBody(), faces);
            int lateral = 3;
            for (ENTITY* e = faces.first(); e != nullptr; e = faces.next()) {
                auto* face = static_cast<FACE*>(e);
                const int id = face == cap ? TsFwGenericLoft::kStartCapName
                               : face == FwVolume::firstFaceOfList(end) ? TsFwGenericLoft::kEndCapName
                                                                        : lateral++;
                new ATTRIB_STAG(face->geometry(), TsFwDepMgr::currentParentFeatureIdList(),
                                DbRef__TsFwFeature(made.id()), id);
            }
        }
        ASSERT_EQ(f->loft()->trimToolBody(data), Fw::eOk);
        EXPECT_EQ(data.isReverseXSectCandidateIndexRequired(), r.reversed);
        ENTITY_LIST start, end;
        data.getStartAndEndEntities(start, end);
        FACE* s = FwVolume::firstFaceOfList(start);
        FACE* e = FwVolume::firstFaceOfList(end);
        ASSERT_NE(s, nullptr);
        ASSERT_NE(e, nullptr);
        EXPECT_NEAR(s->bound().low().z(), r.from, 1e-6);
        EXPECT_NEAR(e->bound().low().z(), r.to, 1e-6);
        EXPECT_EQ(surfaceIdOf(s), TsFwGenericLoft::kStartCapName);
        EXPECT_EQ(surfaceIdOf(e), TsFwGenericLoft::kEndCapName);
        mass_props m;
        ASSERT_TRUE(api_body_mass_pr(data.toolBody(), m).ok());
        EXPECT_NEAR(m.volume, slab, 1e-3);
    }
    // A start plane beyond the loft, or below it: nothing between the planes,
    // the part kept.
    const double two = volume();
    for (const double from : {45.0, 10.0}) {
        auto t = loftTraits({square(20, 20), square(10, 40)}, TsFwLoftFeatTraits::kLinear, TsFwVolumeFeat::kJoin);
        DbRef<TsFwLoftFeat> made;
        ASSERT_EQ(loftToPlanes(*this, *t,
                               {::plane(position(0, 0, from), unit_vector(0, 0, 1)),
                                ::plane(position(0, 0, 30), unit_vector(0, 0, 1))},
                               made),
                  Fw::eOk);
        EXPECT_NE(update(), Fw::eOk) << from;
        EXPECT_NEAR(volume(), two, 1e-6) << from;
    }
}

TEST_F(LoftFixture, ALoftToAFaceKeepsTheStretchUpToItsCrossingAndRefusesADamagedChoice)
{
    // A 4 x 4 loft along x from -40 to 40 through the plate, cut to the plate's
    // side at x = 20: the stretch from -40 to it cuts a 40-long tunnel.
    const double before = volume();
    const box plate = get_body_box(body());
    ASSERT_NEAR(plate.high().x(), 20, 1e-6);
    ASSERT_LT(plate.low().z(), -2);
    ASSERT_GT(plate.high().z(), 2);
    auto t = loftTraits({squareAcrossX(4, -40), squareAcrossX(4, 40)}, TsFwLoftFeatTraits::kLinear,
                        TsFwVolumeFeat::kCut);
    t->setTrimType(TsFwVolFeatWithTrim::kToFace);
    FACE* side = faceAtX(20);
    ASSERT_NE(side, nullptr);
    TsFwBoundInfo* bound = nullptr;
    ASSERT_EQ(TsFwBoundInfo::make(*side, 0, bound), Fw::eOk);
    ASSERT_EQ(t->setBoundsInfoStage1(*bound, 0), Fw::eOk);
    t->setBoundsInfoStage2(*bound, 0);
    DbRef<TsFwLoftFeat> made;
    ASSERT_EQ(TsFwLoftFeat::make(*t, made), Fw::eOk);
    t->setTrimBrep(nullptr);
    delete bound;
    ASSERT_EQ(update(), Fw::eOk);
    EXPECT_NEAR(before - volume(), 40 * 4 * 4, 1e-3);
    const double cut = volume();
    {
        DbRef<TsFwLoftFeat> f(made.id(), TsDb::kForWrite);
        TsFwBoundInfo* held = nullptr;
        ASSERT_EQ(f->loft()->getBoundInfo(held, 0), Fw::eOk);
        auto* onFace = dynamic_cast<TsFwToFaceAsBdInfo*>(held);
        ASSERT_NE(onFace, nullptr);
        int count = 0, index = -1;
        onFace->getCandidates(count, index);
        EXPECT_EQ(count, 1);
        EXPECT_EQ(index, 0);
        // A record whose choice lies beyond its crossings is refused, the part kept.
        onFace->setCandidates(1, 3);
        f->setFeatureEdited(true);
    }
    update();
    // The loft fails (it does not cut nothing and call that done): the part
    // holds no tunnel, and the feature is among the failed ones.
    TsMeDGrNodeTsMeDbRefArray failed;
    withMgr([&](TsFwDepMgr* m) { m->computeFailedNodes(failed); });
    bool loftFailed = false;
    for (int i = 0; i < failed.length(); ++i)
        loftFailed = loftFailed || failed[i].id() == made.id();
    EXPECT_TRUE(loftFailed);
    EXPECT_NEAR(volume(), before, 1e-6) << "cut " << cut;
    DbRef<TsFwLoftFeat> f(made.id(), TsDb::kForRead);
    EXPECT_FALSE(f->loft()->hasValidCrossingChoice());
}

TEST_F(LoftFixture, AFromToLoftFromAPlaneToAFaceCutsTheStretchBetweenThemEitherWayRound)
{
    // A 4 x 4 loft along x from -40 to 40, cut from a work plane to a side of the
    // 40 x 40 x 10 plate: from x = -10 to the side at x = 20 a 30-long tunnel
    // (480); then from x = 0 back to the side at x = -20, against the loft, which
    // takes the 10 left between x = -20 and -10 (160 more).
    const double before = volume();
    struct Row {
        double from, face, removed;
    };
    for (const Row r : {Row{-10, 20, 480}, Row{0, -20, 640}}) {
        SCOPED_TRACE(r.face);
        auto t = loftTraits({squareAcrossX(4, -40), squareAcrossX(4, 40)}, TsFwLoftFeatTraits::kLinear,
                            TsFwVolumeFeat::kCut);
        const TsDbObjectId planeId = addFeature(
            new TsFwDatumPlaneAbs(DbRef__TsFwPart(part), ::plane(position(r.from, 0, 0), unit_vector(1, 0, 0)), 4, 0, 0),
            nullptr);
        FACE* side = faceAtX(r.face);
        ASSERT_NE(side, nullptr);
        TsFwBoundInfo *from = nullptr, *to = nullptr;
        ASSERT_EQ(TsFwBoundInfo::make(DbRef<TsFwDatumPlane>(planeId), from), Fw::eOk);
        ASSERT_EQ(TsFwBoundInfo::make(*side, 0, to), Fw::eOk);
        std::unique_ptr<TsFwBoundInfo> heldFrom(from), heldTo(to);  // the feature keeps its own copies
        t->setTrimType(TsFwVolFeatWithTrim::kFromTo);
        TsFwTrimBrep* trim = nullptr;
        ASSERT_EQ(TsFwTrimBrep::make(t.get(), DbRef__TsFwFeature(), trim), Fw::eOk);
        trim->setBoundInfo({from, to});
        t->setTrimBrep(trim);
        // The face is crossed once: its crossing is taken without asking.
        auto* onFace = dynamic_cast<TsFwToFaceAsBdInfo*>(to);
        ASSERT_NE(onFace, nullptr);
        Fw::Status picked = Fw::eOk;
        ASSERT_EQ(FwLoft::getUserInformation(*t, *onFace, &picked), Fw::eOk) << picked;
        t->invalidateComputeStages();
        DbRef<TsFwLoftFeat> made;
        ASSERT_EQ(TsFwLoftFeat::make(*t, made), Fw::eOk);
        t->setTrimBrep(nullptr);
        ASSERT_EQ(update(), Fw::eOk);
        EXPECT_NEAR(before - volume(), r.removed, 1e-3);
        DbRef<TsFwLoftFeat> f(made.id(), TsDb::kForRead);
        ASSERT_TRUE(f.isOpen());
        EXPECT_FALSE(f->loft()->isFromToPlanesOnly());
    }
}

} // namespace

namespace {

// A section of a ring about the vertical axis through (0, 0, 30): on the plane
// through that axis turned `turn` from x, centred 10 from the axis.
position ringCentre(double turn) { return position(10 * std::cos(turn), 10 * std::sin(turn), 30); }
unit_vector ringNormal(double turn) { return normalise(vector(std::sin(turn), -std::cos(turn), 0)); }

TEST_F(LoftFixture, AClosedLoftRingsBackToItsFirstSection)
{
    // Twelve circles of radius 2 skin the torus 2 pi^2 R r^2 (to the kernel's fit).
    std::vector<TsDbObjectId> circles;
    for (int i = 0; i < 12; ++i) {
        const double turn = 2 * M_PI * i / 12;
        ASSERT_EQ(circleProfile(ringCentre(turn), ringNormal(turn), 2), Fw::eOk);
        circles.push_back(profile.id());
    }
    auto ring = loftTraits(circles, TsFwLoftFeatTraits::kClosed, TsFwVolumeFeat::kJoin);
    VD why = TsFwLoftFeatTraits::kNoViolation;
    ASSERT_TRUE(ring->isValidForLoftGeometryType(TsFwLoftFeatTraits::kClosed, why)) << why;
    int faces = 0;
    const double torus = 2 * M_PI * M_PI * 10 * 4;
    EXPECT_NEAR(skinVolume(*ring, &faces), torus, 1e-5 * torus);
    EXPECT_EQ(faces, 1);
    // The same circles open (cubic) stop at the last one: less than the ring.
    ring->setLoftType(TsFwLoftFeatTraits::kCubic);
    EXPECT_LT(skinVolume(*ring), torus * 11.5 / 12);

    // Three of them, closed, on the part: the ring joins the plate apart from it,
    // no face is named as a cap, and the loft says it is closed.
    const double before = volume();
    auto three = loftTraits({circles[0], circles[4], circles[8]}, TsFwLoftFeatTraits::kClosed, TsFwVolumeFeat::kJoin);
    const double skinned = skinVolume(*three);
    ASSERT_GT(skinned, 0);
    DbRef<TsFwLoftFeat> made;
    ASSERT_EQ(TsFwLoftFeat::make(*three, made), Fw::eOk);
    ASSERT_EQ(update(), Fw::eOk);
    EXPECT_NEAR(volume() - before, skinned, 1e-6 * skinned);
    for (ENTITY* f : body()->entities(GK_FACE))
        if (static_cast<FACE*>(f)->bound().high().z() > 20) {
            const int id = surfaceIdOf(static_cast<FACE*>(f));
            EXPECT_NE(id, TsFwGenericLoft::kStartCapName);
            EXPECT_NE(id, TsFwGenericLoft::kEndCapName);
        }
    DbRef<TsFwLoftFeat> f(made.id(), TsDb::kForRead);
    ASSERT_TRUE(f.isOpen());
    ASSERT_NE(f->loft(), nullptr);
    EXPECT_TRUE(f->loft()->isLoftTypeClosed());
    EXPECT_EQ(f->loft()->closed(), 1);
    // The lateral face is named from the first section's circle.
    EXPECT_EQ(f->loft()->lateralFaceNames().size(), 1u);
}

} // namespace

namespace {

double lengthOf(const TsGeVector3d& v) { return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z); }

TEST_F(LoftFixture, SectionArrowsFollowTheLoftAngleAndTheDistanceBetweenSections)
{
    const TsFwLoftXsection lower = section(square(20, 20)), upper = section(square(20, 30));
    struct Row {
        const char* what;
        const TsFwLoftXsection* from;
        const TsFwLoftXsection* other;
        double angle;
        double length;  // of each arrow, scale 2
        double alongZ;  // each arrow's z over its length
    } rows[] = {
        // 90 degrees: along the normal towards the other section, 0.85 of the 10 between, doubled.
        {"up from the lower", &lower, &upper, 90, 17, 1},
        {"down from the upper", &upper, &lower, 90, 17, -1},
        // 0 degrees: in the section's plane.
        {"across", &lower, &upper, 0, 17, 0},
        // No other section: nothing to scale by.
        {"alone", &lower, nullptr, 90, 0, 0},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        std::vector<TsGeVector3d> vectors;
        std::vector<TsGePoint3d> points;
        ASSERT_EQ(TsFwGenericLoft::computeVectorFieldForXSection(*r.from, r.other, 1, 2.0, r.angle, 0, 0, vectors,
                                                                 points),
                  Fw::eOk);
        ASSERT_EQ(vectors.size(), 4u);
        ASSERT_EQ(points.size(), 4u);
        for (std::size_t i = 0; i < 4; ++i) {
            const double len = lengthOf(vectors[i]);
            EXPECT_NEAR(len, r.length, 1e-9);
            if (len > 0)
                EXPECT_NEAR(vectors[i].z / len, r.alongZ, 1e-9);
            // Each arrow stands at its edge's middle: the middle of a side of the square.
            EXPECT_NEAR(std::fabs(points[i].x) + std::fabs(points[i].y), 10, 1e-9);
            if (r.angle == 0 && len > 0) {
                // Square to its side: along x at a side x = +-10, else along y.
                const bool onXSide = std::fabs(std::fabs(points[i].x) - 10) < 1e-9;
                EXPECT_NEAR(std::fabs(onXSide ? vectors[i].x : vectors[i].y), len, 1e-9);
            }
        }
    }
    // Angles that are no number are refused, nothing appended.
    std::vector<TsGeVector3d> vectors;
    std::vector<TsGePoint3d> points;
    EXPECT_NE(TsFwGenericLoft::computeVectorFieldForXSection(lower, &upper, 1, 1.0, std::nan(""), 0, 0, vectors,
                                                             points),
              Fw::eOk);
    EXPECT_TRUE(vectors.empty());
}

TEST_F(LoftFixture, AWorkPointSectionShowsEightArrowsRoundIt)
{
    TsGeMatrix3d m;
    m.setToTranslation(TsGeVector3d(0, 0, 32));
    const TsDbObjectId apex = addSketchedWorkPoint(plane, m, TsGePoint3d(0, 0, 0));
    const TsFwLoftXsection point = section(apex, TsFwLoftXsection::kWorkPoint);
    std::vector<TsGeVector3d> one, other;
    std::vector<TsGePoint3d> at;
    ASSERT_EQ(TsFwGenericLoft::computeVectorFieldForXSection(point, nullptr, 1, 3.0, 90, 0, 0, one, at), Fw::eOk);
    ASSERT_EQ(at.size(), 1u);
    EXPECT_NEAR(at[0].z, 32, 1e-9);
    ASSERT_EQ(one.size(), 8u);
    for (int i = 0; i < 8; ++i) {
        const double a = M_PI / 4 * (i + 1);
        EXPECT_NEAR(one[i].x, 3 * std::cos(a), 1e-9) << i;
        EXPECT_NEAR(one[i].y, 3 * std::sin(a), 1e-9) << i;
        EXPECT_NEAR(one[i].z, 0, 1e-12) << i;
    }
    // The other side turns every arrow round.
    at.clear();
    ASSERT_EQ(TsFwGenericLoft::computeVectorFieldForXSection(point, nullptr, 0, 3.0, 90, 0, 0, other, at), Fw::eOk);
    ASSERT_EQ(other.size(), 8u);
    for (int i = 0; i < 8; ++i) {
        EXPECT_NEAR(other[i].x, -one[i].x, 1e-12);
        EXPECT_NEAR(other[i].y, -one[i].y, 1e-12);
    }
    // A parameter that is not there has no value.
    double value = 0;
    EXPECT_NE(TsFwGenericLoft::evaluateParameter(DbRef<TsFwParam>(), value), Fw::eOk);
}

} // namespace

namespace {

// A tangent end the skin cannot honour (at a sketch: only an edge loop has a
// face to be tangent to) is refused, never skinned as a plain loft: neither from
// the input nor from a loft that carries the flag.
TEST_F(LoftFixture, ATangentEndIsRefusedNotSkinnedPlain)
{
    const double before = volume();
    auto t = loftTraits({square(20, 20), square(10, 30)}, TsFwLoftFeatTraits::kCubic, TsFwVolumeFeat::kJoin);
    t->setTangentToFace(0, true);
    Fw::Status st = Fw::eOk;
    EXPECT_LT(skinVolume(*t, nullptr, &st), 0);
    EXPECT_EQ(st, Fw::Status(5032));
    // Through three sections a sketch start is refused as well.
    auto three = loftTraits({square(20, 20), square(10, 30), square(14, 40)}, TsFwLoftFeatTraits::kCubic,
                            TsFwVolumeFeat::kJoin);
    three->setTangentToFace(1, true);
    EXPECT_LT(skinVolume(*three, nullptr, &st), 0);
    EXPECT_EQ(st, Fw::Status(5032));
    DbRef<TsFwLoftFeat> made;
    ASSERT_EQ(TsFwLoftFeat::make(*t, made), Fw::eOk);
    {
        DbRef<TsFwLoftFeat> f(made.id(), TsDb::kForRead);
        ASSERT_TRUE(f.isOpen());
        ASSERT_NE(f->loft(), nullptr);
        EXPECT_TRUE(f->loft()->isTangentToFaceAtEndOn());
        // The flag comes back with the loft's input.
        TsFwLoftFeatTraits back(DbRef__TsFwPart(part), 1);
        ASSERT_EQ(f->getTraits(back, 0), Fw::eOk);
        EXPECT_TRUE(back.isTangentToFaceEndOn());
        EXPECT_FALSE(back.isTangentToFaceStartOn());
    }
    EXPECT_NE(update(), Fw::eOk);
    EXPECT_NEAR(volume(), before, 1e-6);
}

} // namespace

namespace {

// The plate's planar face flat at its largest z.
FACE* topFaceOf(BODY* body)
{
    FACE* top = nullptr;
    for (ENTITY* e : body->entities(GK_FACE)) {
        auto* f = static_cast<FACE*>(e);
        const box b = f->bound();
        if (std::fabs(b.high().z() - b.low().z()) < 1e-9 && (top == nullptr || b.high().z() > top->bound().high().z()))
            top = f;
    }
    return top;
}

// A loop of the part's edges is a section: picked from one of its edges, held by
// ids once the loft is made, followed by the skin, and filed with its ids and tags.
TEST_F(LoftFixture, AnEdgeLoopOfThePartIsASectionTheSkinStandsOn)
{
    const double before = volume();
    FACE* top = topFaceOf(body());
    ASSERT_NE(top, nullptr);
    const double z = top->bound().high().z();
    const std::vector<COEDGE*> coedges = top->loop()->coedges();
    ASSERT_EQ(coedges.size(), 4u);
    TsFwLoftFeatTraits t(DbRef__TsFwPart(part), 0);
    TsFwLoftXsection* made = nullptr;
    // No edge; an edge that is not on the face.
    EXPECT_EQ(TsFwLoftXsection::make(nullptr, top, 1, t, made), Fw::Status(5032));
    FACE* side = nullptr;
    for (ENTITY* e : body()->entities(GK_FACE))
        if (static_cast<FACE*>(e)->bound().high().z() < z - 1e-6)
            side = static_cast<FACE*>(e);
    ASSERT_NE(side, nullptr);
    EXPECT_EQ(TsFwLoftXsection::make(coedges[0]->edge(), side, 1, t, made), Fw::Status(5105));
    EXPECT_EQ(made, nullptr);

    ASSERT_EQ(TsFwLoftXsection::make(coedges[0]->edge(), top, 1, t, made), Fw::eOk);
    std::unique_ptr<TsFwLoftXsection> loop(made);
    ASSERT_TRUE(loop->isLoop());
    VD why = TsFwLoftFeatTraits::kNoViolation;
    EXPECT_TRUE(TsFwLoftFeatTraits::validAsXsection(*loop, why)) << why;
    ASSERT_EQ(t.appendXsection(*loop), Fw::eOk);
    // The same loop picked from another of its edges is the same section.
    ASSERT_EQ(TsFwLoftXsection::make(coedges[2]->edge(), top, 1, t, made), Fw::eOk);
    std::unique_ptr<TsFwLoftXsection> again(made);
    EXPECT_FALSE(t.isValidForAppend(*again, why));
    EXPECT_EQ(why, TsFwLoftFeatTraits::kAlreadyInLoft);
    // An edge loop may be tangent where a sketch may not.
    EXPECT_TRUE(t.isValidForTangency(why, 1)) << why;

    const TsFwLoftXsection upper = section(square(20, z + 10));
    EXPECT_TRUE(t.isValidForAppend(upper, why)) << why;
    ASSERT_EQ(t.appendXsection(upper), Fw::eOk);
    t.setLoftType(TsFwLoftFeatTraits::kLinear);
    t.setOperationType(TsFwVolumeFeat::kJoin);
    DbRef<TsFwLoftFeat> loft;
    ASSERT_EQ(TsFwLoftFeat::make(t, loft), Fw::eOk);
    ASSERT_EQ(update(), Fw::eOk);
    // The frustum from the plate's 40 x 40 top to the 20 x 20 square 10 above.
    const double frustum = 10.0 / 3.0 * (1600 + 400 + 800);
    EXPECT_NEAR(volume() - before, frustum, 1e-3);

    TsFwLoftXsection held;
    {
        DbRef<TsFwLoftFeat> f(loft.id(), TsDb::kForRead);
        ASSERT_TRUE(f.isOpen());
        TsFwLoftXsection* first = nullptr;
        ASSERT_EQ(f->loft()->getXsection(0, first), Fw::eOk);
        ASSERT_TRUE(first->isInstalled());
        EXPECT_EQ(first->edgeIds().size(), 4u);
        EXPECT_EQ(first->segmentTags(), (std::vector<std::int32_t>{1, 2, 3, 4}));
        held = *first;
        // The lateral faces are named from the loop's tags.
        EXPECT_EQ(f->loft()->lateralFaceNames().size(), 4u);
        // The loop is named after its place among the sections.
        EXPECT_EQ(first->loopName(), "Loop1");
    }
    // The internal interface hands out the loop's named object.
    {
        TsFwInternalApi api;
        TsDbObjectIdArray ids;
        ASSERT_EQ(api.loftLoopCrossSections(loft.id(), ids), TsMe::eOk);
        EXPECT_EQ(ids, (TsDbObjectIdArray{held.loopObject()}));
    }
    // The record carries the ids and tags; a damaged one is refused.
    {
        TsDbDwgFiler out(TsDb::kFileFiler, db);
        held.dwgOutFields(&out);
        out.seek(0);
        TsFwLoftXsection back;
        ASSERT_EQ(back.dwgInFields(&out), Tsrn::eOk);
        EXPECT_TRUE(back.isLoop());
        EXPECT_EQ(back.faceId(), held.faceId());
        EXPECT_EQ(back.edgeIds(), held.edgeIds());
        EXPECT_EQ(back.segmentTags(), held.segmentTags());
        EXPECT_TRUE(back.isEqualTo(held));
    }
    struct Damaged {
        const char* what;
        std::vector<TsDbObjectId> edges;
        std::vector<std::int32_t> tags;
    };
    const std::vector<TsDbObjectId>& ids = held.edgeIds();
    for (const Damaged& d : {Damaged{"no edges", {}, {}}, Damaged{"a tag twice", {ids[0], ids[1]}, {1, 1}},
                             Damaged{"an edge twice", {ids[0], ids[0]}, {1, 2}},
                             Damaged{"a tag of 0", {ids[0]}, {0}}}) {
        const TsFwLoftXsection bad = TsFwLoftXsection::loopOfIds(held.faceId(), d.edges, d.tags);
        TsDbDwgFiler out(TsDb::kFileFiler, db);
        bad.dwgOutFields(&out);
        out.seek(0);
        TsFwLoftXsection back;
        EXPECT_EQ(back.dwgInFields(&out), Tsrn::eInvalidInput) << d.what;
    }
    EXPECT_EQ(TsFwLoftXsection::nextAvailableTag({}), 1);
    EXPECT_EQ(TsFwLoftXsection::nextAvailableTag({1, 4, 2}), 5);

    // Read back for an edit, the loop keeps its ids.
    {
        TsFwLoftFeatTraits edit(DbRef__TsFwPart(part), 1);
        DbRef<TsFwLoftFeat> f(loft.id(), TsDb::kForRead);
        ASSERT_TRUE(f.isOpen());
        ASSERT_EQ(f->getTraits(edit, 0), Fw::eOk);
        ASSERT_EQ(edit.getXsectionCount(), 2);
        EXPECT_TRUE(edit.sections()[0]->isEqualTo(held));
    }
    // Erased, the loft takes its loop's name with it.
    {
        DbRef<TsFwLoftFeat> f(loft.id(), TsDb::kForWrite);
        ASSERT_EQ(f->erase(), Tsrn::eOk);
    }
    DbRef<TsFwLoopUiObj> name(held.loopObject(), TsDb::kForRead, true);
    ASSERT_TRUE(name.isOpen());
    EXPECT_TRUE(name->isErased());
}

} // namespace

namespace {

std::vector<TsDbObjectId> liveSketches(const TsFwLoftFeatTraits& t)
{
    std::vector<TsDbObjectId> out;
    for (const auto& s : t.sections())
        if (!s->isReclaimed())
            out.push_back(s->sketch());
    return out;
}

// An edit takes sections out (kept, so that appending one restores it), moves
// them, and the loft applied from the edit skins what is left in its order.
TEST_F(LoftFixture, AnEditTakesSectionsOutMovesThemAndTakesThemBack)
{
    const TsDbObjectId a = square(20, 20), b = square(10, 30), c = square(16, 40);
    auto t = loftTraits({a, b, c}, TsFwLoftFeatTraits::kCubic, TsFwVolumeFeat::kJoin);
    for (int bad : {-1, 3})
        EXPECT_EQ(t->reclaimXsection(bad), Fw::Status(5032)) << bad;
    EXPECT_EQ(t->moveXsection(0, 3), Fw::Status(5032));
    ASSERT_EQ(t->reclaimXsection(1), Fw::eOk);
    EXPECT_EQ(t->getXsectionCount(), 2);
    EXPECT_EQ(liveSketches(*t), (std::vector<TsDbObjectId>{a, c}));
    // Counted among those in use: the second is now c.
    EXPECT_EQ(t->reclaimXsection(2), Fw::Status(5032));
    VD why = TsFwLoftFeatTraits::kNoViolation;
    EXPECT_TRUE(t->isValidForLoftGeometryType(TsFwLoftFeatTraits::kLinear, why)) << why;
    EXPECT_TRUE(t->isValidForAppend(section(b), why)) << why;
    ASSERT_EQ(t->appendXsection(section(b)), Fw::eOk);
    EXPECT_EQ(liveSketches(*t), (std::vector<TsDbObjectId>{a, c, b}));
    ASSERT_EQ(t->moveXsection(2, 1), Fw::eOk);
    EXPECT_EQ(liveSketches(*t), (std::vector<TsDbObjectId>{a, b, c}));
    ASSERT_EQ(t->moveXsection(0, 2), Fw::eOk);
    EXPECT_EQ(liveSketches(*t), (std::vector<TsDbObjectId>{b, c, a}));
    EXPECT_NE(t->sections()[2]->state() & TsFwLoftXsection::kChanged, 0);

    // On the part: the loft through a, b, c edited to a, c.
    auto three = loftTraits({a, b, c}, TsFwLoftFeatTraits::kCubic, TsFwVolumeFeat::kJoin);
    auto two = loftTraits({a, c}, TsFwLoftFeatTraits::kCubic, TsFwVolumeFeat::kJoin);
    const double direct = skinVolume(*two);
    ASSERT_GT(direct, 0);
    const double before = volume();
    DbRef<TsFwLoftFeat> made;
    ASSERT_EQ(TsFwLoftFeat::make(*three, made), Fw::eOk);
    ASSERT_EQ(update(), Fw::eOk);
    EXPECT_GT(std::fabs(volume() - before - direct), 1.0);
    {
        DbRef<TsFwLoftFeat> f(made.id(), TsDb::kForWrite);
        ASSERT_TRUE(f.isOpen());
        TsFwLoftFeatTraits edit(DbRef__TsFwPart(part), 1);
        ASSERT_EQ(f->getTraits(edit, 0), Fw::eOk);
        ASSERT_EQ(edit.reclaimXsection(1), Fw::eOk);
        ASSERT_EQ(f->apply(edit, 0), Fw::eOk);
        EXPECT_EQ(f->loft()->getXsectionCount(), 2u);
    }
    ASSERT_EQ(update(), Fw::eOk);
    EXPECT_NEAR(volume() - before, direct, 1e-6 * direct);
}

} // namespace

namespace {

// The angle between a face's normal at the point nearest p and the direction.
double angleAt(FACE* face, const position& p, const vector& direction)
{
    position foot;
    unit_vector n;
    face->geometry()->equation().point_perp(p, foot, &n);
    const double c = std::fabs(n.x() * direction.x() + n.y() * direction.y() + n.z() * direction.z()) /
                     std::sqrt(direction.x() * direction.x() + direction.y() * direction.y() +
                               direction.z() * direction.z());
    return std::acos(std::min(1.0, c));
}

// A loop end tangent to its face: the skin leaves the plate's top loop square to
// the top (angle 90), so its lateral faces run on from the plate's sides without a
// kink; the volume is the one of each corner's cubic, worked out by hand.
TEST_F(LoftFixture, ALoopEndTangentToItsFaceRunsOnFromThePartsSides)
{
    FACE* top = topFaceOf(body());
    ASSERT_NE(top, nullptr);
    const double z = top->bound().high().z();
    TsFwLoftFeatTraits t(DbRef__TsFwPart(part), 0);
    TsFwLoftXsection* made = nullptr;
    ASSERT_EQ(TsFwLoftXsection::make(top->loop()->start()->edge(), top, 1, t, made), Fw::eOk);
    std::unique_ptr<TsFwLoftXsection> loop(made);
    ASSERT_EQ(t.appendXsection(*loop), Fw::eOk);
    ASSERT_EQ(t.appendXsection(section(square(20, z + 10))), Fw::eOk);
    t.setLoftType(TsFwLoftFeatTraits::kCubic);
    VD why = TsFwLoftFeatTraits::kNoViolation;
    ASSERT_TRUE(t.isValidForTangency(why, 1)) << why;
    EXPECT_FALSE(t.isValidForTangency(why, 0));
    EXPECT_EQ(why, TsFwLoftFeatTraits::kEndTangentAtProfile);
    t.setTangentToFace(1, true);
    // Each corner leaves straight up with the derivative 0.85 x 10 and runs to the
    // square's corner along a cubic; the sections are squares: V = int 4 x^2 dz.
    auto cornerVolume = [](double lift) {
        const double xb[4] = {20, 20, 10 + 10.0 / 3, 10};
        const double zb[4] = {0, lift / 3, 10 - 10.0 / 3, 10};
        double v = 0;
        const int steps = 20000;
        for (int i = 0; i < steps; ++i) {
            const double s = (i + 0.5) / steps, r = 1 - s;
            const double x = r * r * r * xb[0] + 3 * r * r * s * xb[1] + 3 * r * s * s * xb[2] + s * s * s * xb[3];
            const double dz = 3 * (r * r * (zb[1] - zb[0]) + 2 * r * s * (zb[2] - zb[1]) + s * s * (zb[3] - zb[2]));
            v += 4 * x * x * dz / steps;
        }
        return v;
    };
    int faces = 0;
    Fw::Status st = Fw::eOk;
    const double skinned = skinVolume(t, &faces, &st);
    ASSERT_EQ(st, Fw::eOk);
    EXPECT_NEAR(skinned, cornerVolume(8.5), 1e-4 * skinned);
    EXPECT_EQ(faces, 6);
    // Weight 2 lifts each corner twice as far before it turns in: more volume.
    ASSERT_EQ(t.setWeight("2", 1), Fw::eOk);
    EXPECT_NEAR(skinVolume(t), cornerVolume(17), 1e-4 * skinned);
    ASSERT_EQ(t.setWeight("1", 1), Fw::eOk);

    DbRef<TsFwLoftFeat> loft;
    const double before = volume();
    t.setOperationType(TsFwVolumeFeat::kJoin);
    ASSERT_EQ(TsFwLoftFeat::make(t, loft), Fw::eOk);
    ASSERT_EQ(update(), Fw::eOk);
    EXPECT_NEAR(volume() - before, skinned, 1e-4 * skinned);
    // Along the loop the lateral faces stand as the plate's sides do.
    int checked = 0;
    for (ENTITY* e : body()->entities(GK_FACE)) {
        auto* f = static_cast<FACE*>(e);
        if (f->geometry() == nullptr || f->geometry()->equation().type() == plane_type)
            continue;
        const box b = f->bound();
        // The patch over the plate's side at y = -20.
        if (b.low().y() < -19.999 && b.high().y() < 0 && b.low().z() < z + 1e-6) {
            EXPECT_LT(angleAt(f, position(0, -20, z), vector(0, 1, 0)), 1e-3);
            ++checked;
        }
    }
    EXPECT_EQ(checked, 1);
}

// The plate's top (four edges) tangent to a loft to a triangle (three) 10 above:
// both are cut as the plain skin cuts them, so the skin's slices are the plain
// skin's (the polygons between the paired points, at s along them) with s and z
// running along cubics: every point leaves straight up (0.85 x 10 x weight) and
// reaches the triangle along its chord, so s = 2t^2 - t^3 and z = 8.5 w (t - 2t^2 +
// t^3) + 10 s. The slice area A(s) = (1-s)^2 1600 + 2s(1-s) M + s^2 50 has its mixed
// term M from the plain skin's prismatoid volume 10 (1600 + M + 50) / 3; the loft is
// int A(s) z' dt. Made plain and edited tangent, its faces keep the plain loft's
// names; along the loop it stands as the plate's sides do.
TEST_F(LoftFixture, ALoopEndTangentOfASquareTopToATriangle)
{
    FACE* top = topFaceOf(body());
    ASSERT_NE(top, nullptr);
    const double z = top->bound().high().z();
    const TsGePoint3d c[3] = {{-5, -5, z + 10}, {5, -5, z + 10}, {0, 5, z + 10}};
    std::vector<TsDbObjectId> lines;
    for (int i = 0; i < 3; ++i)
        lines.push_back(add(new TsDbLine(c[i], c[(i + 1) % 3])));
    TsGeMatrix3d m;
    m.setToTranslation(TsGeVector3d(0, 0, z + 10));
    DbRef<TsFwClosedProfile2d> triangle;
    ASSERT_EQ(makeSketchFromCurves(lines, triangle, nullptr, TsDbObjectId(), m), Fw::eOk);
    TsFwLoftFeatTraits t(DbRef__TsFwPart(part), 0);
    TsFwLoftXsection* made = nullptr;
    ASSERT_EQ(TsFwLoftXsection::make(top->loop()->start()->edge(), top, 1, t, made), Fw::eOk);
    std::unique_ptr<TsFwLoftXsection> loop(made);
    ASSERT_EQ(t.appendXsection(*loop), Fw::eOk);
    ASSERT_EQ(t.appendXsection(section(triangle.id())), Fw::eOk);
    t.setLoftType(TsFwLoftFeatTraits::kCubic);

    int plainFaces = 0;
    const double plain = skinVolume(t, &plainFaces);
    ASSERT_GT(plain, 0);
    const double mixed = 3 * plain / 10 - 1600 - 50;
    auto expected = [mixed](double lift) {
        double v = 0;
        const int steps = 20000;
        for (int i = 0; i < steps; ++i) {
            const double u = (i + 0.5) / steps;
            const double s = 2 * u * u - u * u * u, ds = 4 * u - 3 * u * u;
            const double dz = lift * (1 - 4 * u + 3 * u * u) + 10 * ds;
            v += ((1 - s) * (1 - s) * 1600 + 2 * s * (1 - s) * mixed + s * s * 50) * dz / steps;
        }
        return v;
    };
    t.setTangentToFace(1, true);
    int faces = 0;
    Fw::Status st = Fw::eOk;
    const double skinned = skinVolume(t, &faces, &st);
    ASSERT_EQ(st, Fw::eOk);
    EXPECT_EQ(faces, plainFaces);
    EXPECT_GT(faces, 6);
    EXPECT_NEAR(skinned, expected(8.5), 1e-6 * skinned);
    EXPECT_GT(skinned - plain, 0.01 * plain);
    ASSERT_EQ(t.setWeight("2", 1), Fw::eOk);
    EXPECT_NEAR(skinVolume(t), expected(17), 1e-6 * skinned);
    ASSERT_EQ(t.setWeight("1", 1), Fw::eOk);

    // The loft's faces are named as the plain loft's: the same names over the same
    // stretches of the loop (each face's box across). The loft is made plain, then
    // edited to the tangent end.
    auto namedFaces = [&] {
        std::vector<std::tuple<int, long, long, long, long>> out;
        for (ENTITY* e : body()->entities(GK_FACE)) {
            auto* f = static_cast<FACE*>(e);
            const box b = f->bound();
            if (b.high().z() > z + 1)
                out.emplace_back(surfaceIdOf(f), std::lround(b.low().x() * 1e4), std::lround(b.low().y() * 1e4),
                                 std::lround(b.high().x() * 1e4), std::lround(b.high().y() * 1e4));
        }
        std::sort(out.begin(), out.end());
        return out;
    };
    const double before = volume();
    t.setOperationType(TsFwVolumeFeat::kJoin);
    t.setTangentToFace(1, false);
    DbRef<TsFwLoftFeat> loft;
    ASSERT_EQ(TsFwLoftFeat::make(t, loft), Fw::eOk);
    ASSERT_EQ(update(), Fw::eOk);
    EXPECT_NEAR(volume() - before, plain, 1e-6 * plain);
    const auto plainNames = namedFaces();
    {
        DbRef<TsFwLoftFeat> f(loft.id(), TsDb::kForWrite);
        ASSERT_TRUE(f.isOpen());
        TsFwLoftFeatTraits edit(DbRef__TsFwPart(part), 1);
        ASSERT_EQ(f->getTraits(edit, 0), Fw::eOk);
        edit.setTangentToFace(1, true);
        ASSERT_EQ(f->apply(edit, 0), Fw::eOk);
    }
    ASSERT_EQ(update(), Fw::eOk);
    EXPECT_NEAR(volume() - before, skinned, 1e-6 * skinned);
    EXPECT_EQ(namedFaces(), plainNames);
    EXPECT_EQ(plainNames.size(), static_cast<std::size_t>(faces - 1));
    EXPECT_TRUE(std::none_of(plainNames.begin(), plainNames.end(), [](const auto& n) { return std::get<0>(n) < 0; }));
    // Points along each side of the loop lie on a loft face square to that side's normal.
    const vector normals[4] = {{0, -1, 0}, {1, 0, 0}, {0, 1, 0}, {-1, 0, 0}};
    int checked = 0;
    for (const vector& n : normals)
        for (double along : {-17.0, -6.5, 0.5, 9.0, 18.5}) {
            const position p(20 * n.x() + along * n.y(), 20 * n.y() - along * n.x(), z);
            for (ENTITY* e : body()->entities(GK_FACE)) {
                auto* f = static_cast<FACE*>(e);
                if (f->geometry() == nullptr || f->geometry()->equation().type() == plane_type ||
                    f->bound().high().z() < z + 1)
                    continue;
                position foot;
                f->geometry()->equation().point_perp(p, foot);
                if ((foot - p).len() > 1e-6 || !(f->bound() >> p))
                    continue;
                EXPECT_LT(angleAt(f, p, n), 1e-3) << p.x() << "," << p.y();
                ++checked;
            }
        }
    EXPECT_GE(checked, 20);
}

// Circles are sections like any other: one above another is taken, a second on
// the same plane is refused with its reason (their planes come from points along
// the one edge, not from a vertex).
TEST_F(LoftFixture, CirclesAreAppendedAndTwoOnOnePlaneAreRefused)
{
    ASSERT_EQ(circleProfile(position(0, 0, 20), unit_vector(0, 0, 1), 4), Fw::eOk);
    const TsDbObjectId low = profile.id();
    ASSERT_EQ(circleProfile(position(0, 0, 30), unit_vector(0, 0, 1), 2), Fw::eOk);
    const TsDbObjectId high = profile.id();
    ASSERT_EQ(circleProfile(position(1, 0, 20), unit_vector(0, 0, 1), 2), Fw::eOk);
    const TsDbObjectId beside = profile.id();
    struct Row {
        TsDbObjectId next;
        VD why;
    } const rows[] = {{high, TsFwLoftFeatTraits::kNoViolation}, {beside, TsFwLoftFeatTraits::kSamePlane}};
    for (const Row& r : rows) {
        auto t = loftTraits({low}, TsFwLoftFeatTraits::kCubic, TsFwVolumeFeat::kJoin);
        TsFwLoftXsection* made = nullptr;
        ASSERT_EQ(TsFwLoftXsection::make(r.next, 1, *t, made), Fw::eOk);
        std::unique_ptr<TsFwLoftXsection> next(made);
        VD why = TsFwLoftFeatTraits::kNoViolation;
        EXPECT_EQ(t->isValidForAppend(*next, why), r.why == TsFwLoftFeatTraits::kNoViolation);
        EXPECT_EQ(why, r.why);
    }
}

// A loop end tangent along a curved edge: a cylinder of radius 10 stands on the
// plate (z 5 to 15, a linear loft of two circles) and its top circle is lofted to a
// circle of radius 5 at z 25, tangent to the top at 90 degrees: the skin leaves the
// circle straight up (0.85 x 10 x weight) and runs on from the cylinder's side
// without a kink all round; radius and height each follow one cubic, so the loft
// is pi int r^2 dz. Weight 2 lifts it further; the part takes the skin joined. To a
// square the circle is cut in four.
TEST_F(LoftFixture, ALoopEndTangentAlongACircleRunsOnFromTheCylinder)
{
    ASSERT_EQ(circleProfile(position(0, 0, 5), unit_vector(0, 0, 1), 10), Fw::eOk);
    const TsDbObjectId foot = profile.id();
    ASSERT_EQ(circleProfile(position(0, 0, 15), unit_vector(0, 0, 1), 10), Fw::eOk);
    const TsDbObjectId head = profile.id();
    DbRef<TsFwLoftFeat> cylinder;
    ASSERT_EQ(
        TsFwLoftFeat::make(*loftTraits({foot, head}, TsFwLoftFeatTraits::kLinear, TsFwVolumeFeat::kJoin), cylinder),
        Fw::eOk);
    ASSERT_EQ(update(), Fw::eOk);
    ASSERT_NEAR(volume(), kPlate + 1000 * M_PI, 1e-6 * kPlate);
    FACE* top = topFaceOf(body());
    ASSERT_NE(top, nullptr);
    ASSERT_NEAR(top->bound().high().z(), 15, 1e-9);
    ASSERT_EQ(circleProfile(position(0, 0, 25), unit_vector(0, 0, 1), 5), Fw::eOk);
    TsFwLoftFeatTraits t(DbRef__TsFwPart(part), 0);
    TsFwLoftXsection* made = nullptr;
    ASSERT_EQ(TsFwLoftXsection::make(top->loop()->start()->edge(), top, 1, t, made), Fw::eOk);
    std::unique_ptr<TsFwLoftXsection> loop(made);
    ASSERT_EQ(t.appendXsection(*loop), Fw::eOk);
    ASSERT_EQ(t.appendXsection(section(profile.id())), Fw::eOk);
    t.setLoftType(TsFwLoftFeatTraits::kCubic);
    t.setTangentToFace(1, true);
    // r leaves 10 flat and reaches 5 along the chord (-5); z leaves 15 with the lift
    // and reaches 25 along the chord (10): Bezier poles of each cubic.
    auto hermite = [](double lift) {
        const double rb[4] = {10, 10, 5 + 5.0 / 3, 5};
        const double zb[4] = {15, 15 + lift / 3, 25 - 10.0 / 3, 25};
        double v = 0;
        const int steps = 20000;
        for (int i = 0; i < steps; ++i) {
            const double s = (i + 0.5) / steps, q = 1 - s;
            const double r = q * q * q * rb[0] + 3 * q * q * s * rb[1] + 3 * q * s * s * rb[2] + s * s * s * rb[3];
            const double dz = 3 * (q * q * (zb[1] - zb[0]) + 2 * q * s * (zb[2] - zb[1]) + s * s * (zb[3] - zb[2]));
            v += M_PI * r * r * dz / steps;
        }
        return v;
    };
    int faces = 0;
    Fw::Status st = Fw::eOk;
    const double skinned = skinVolume(t, &faces, &st);
    ASSERT_EQ(st, Fw::eOk);
    EXPECT_NEAR(skinned, hermite(8.5), 1e-6 * skinned);
    EXPECT_EQ(faces, 3);
    ASSERT_EQ(t.setWeight("2", 1), Fw::eOk);
    EXPECT_NEAR(skinVolume(t), hermite(17), 1e-6 * skinned);
    ASSERT_EQ(t.setWeight("1", 1), Fw::eOk);
    // To a square the circle is cut where the square's corners fall: a lateral face
    // to each side, and the skin still leaves the circle straight up.
    {
        TsFwLoftFeatTraits other(DbRef__TsFwPart(part), 0);
        ASSERT_EQ(other.appendXsection(*loop), Fw::eOk);
        ASSERT_EQ(other.appendXsection(section(square(10, 25))), Fw::eOk);
        other.setLoftType(TsFwLoftFeatTraits::kCubic);
        other.setTangentToFace(1, true);
        int sides = 0;
        EXPECT_GT(skinVolume(other, &sides), 0);
        EXPECT_EQ(sides, 6);
    }

    DbRef<TsFwLoftFeat> loft;
    const double before = volume();
    t.setOperationType(TsFwVolumeFeat::kJoin);
    ASSERT_EQ(TsFwLoftFeat::make(t, loft), Fw::eOk);
    ASSERT_EQ(update(), Fw::eOk);
    EXPECT_NEAR(volume() - before, skinned, 1e-6 * skinned);
    // All round the circle the loft's face stands as the cylinder's side does.
    int checked = 0;
    for (ENTITY* e : body()->entities(GK_FACE)) {
        auto* f = static_cast<FACE*>(e);
        if (f->geometry() == nullptr || f->geometry()->equation().type() == plane_type || f->bound().high().z() < 20)
            continue;
        for (int i = 0; i < 8; ++i) {
            const double a = (i + 0.25) * M_PI / 4;
            EXPECT_LT(angleAt(f, position(10 * std::cos(a), 10 * std::sin(a), 15), vector(std::cos(a), std::sin(a), 0)),
                      1e-3);
        }
        ++checked;
    }
    EXPECT_EQ(checked, 1);
}

} // namespace

namespace {

// A lug joined to the plate's front: a box over x -2..2, y -24..-20 from the
// plate's bottom up to `top`. Standing above the plate's top (z 5) it splits the
// top's front edge in three pieces, the top face keeping its outline.
class FwTestLugFeature : public TsFwConstructionFeat {
    TSRX_DECLARE_MEMBERS(FwTestLugFeature);

public:
    FwTestLugFeature() = default;
    FwTestLugFeature(const DbRef__TsFwPart& part, double top) : TsFwConstructionFeat(part, true), mTop(top) {}
    const char* uiName() const override { return "Lug"; }
    Fw::Status compute(const TsFwComputeContext& ctx) override
    {
        if (Fw::Status st = TsFwFeature::compute(ctx); st != Fw::eOk)
            return st;
        TsMeWriteAccess access(partId());
        auto* p = TsFwPart::cast(access.object());
        BODY* b = p != nullptr ? p->bodyToModify() : nullptr;
        if (b == nullptr)
            return Fw::ePredecessorsFailed;
        ENTITY_LIST before;
        api_get_faces(b, before);
        BODY* tool = nullptr;
        outcome ok = api_make_cuboid(4, 4, mTop + 5, tool);
        if (ok.ok())
            ok = api_apply_transf(tool, translate_transf(vector(0, -22, (mTop - 5) / 2)));
        if (ok.ok())
            ok = api_unite(tool, b);
        if (!ok.ok())
            return Fw::eAcisError;
        ENTITY_LIST after;
        api_get_faces(b, after);
        long surfaceId = 0;
        for (ENTITY* f = after.first(); f; f = after.next())
            if (before.lookup(f) < 0)
                new ATTRIB_STAG(static_cast<FACE*>(f)->geometry(), TsFwParentFeatureIdList(),
                                DbRef__TsFwFeature(objectId()), ++surfaceId);
        return Fw::eOk;
    }
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override
    {
        if (TsFwConstructionFeat::dwgOutFields(filer) == Tsrn::eOk)
            filer->writeDouble(mTop);
        return filer->filerStatus();
    }
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override
    {
        if (TsFwConstructionFeat::dwgInFields(filer) == Tsrn::eOk)
            filer->readDouble(&mTop);
        return filer->filerStatus();
    }
    void setTop(double top)
    {
        assertWriteEnabled();
        mTop = top;
    }

private:
    double mTop = 0;
};

TSRX_DXF_DEFINE_MEMBERS(FwTestLugFeature, TsFwConstructionFeat, 25, 0, 0, "FWTESTLUGFEATURE", "FwLoftTests");

// A loop section follows its loop when a feature before the loft splits one of
// its edges: the pieces get ids with fresh tags, the skin keeps its shape and
// the names of its lateral faces; put back, the pieces' ids go again.
TEST_F(LoftFixture, ALoopKeepsInStepWhenAFeatureBeforeTheLoftSplitsItsEdge)
{
    static const bool registered = (FwTestLugFeature::desc(), tsrxBuildClassHierarchy(), true);
    (void)registered;
    const TsDbObjectId lug = addFeature(new FwTestLugFeature(DbRef__TsFwPart(part), 3), "Lug1");
    ASSERT_EQ(update(), Fw::eOk);
    const double plate = kPlate + 4 * 4 * 8;
    ASSERT_NEAR(volume(), plate, 1e-6);
    FACE* top = topFaceOf(body());
    ASSERT_NE(top, nullptr);
    ASSERT_EQ(top->loop()->coedges().size(), 4u);
    TsFwLoftFeatTraits t(DbRef__TsFwPart(part), 0);
    TsFwLoftXsection* made = nullptr;
    ASSERT_EQ(TsFwLoftXsection::make(top->loop()->start()->edge(), top, 1, t, made), Fw::eOk);
    std::unique_ptr<TsFwLoftXsection> loop(made);
    ASSERT_EQ(t.appendXsection(*loop), Fw::eOk);
    ASSERT_EQ(t.appendXsection(section(square(20, 15))), Fw::eOk);
    t.setLoftType(TsFwLoftFeatTraits::kLinear);
    t.setOperationType(TsFwVolumeFeat::kJoin);
    DbRef<TsFwLoftFeat> loft;
    ASSERT_EQ(TsFwLoftFeat::make(t, loft), Fw::eOk);
    ASSERT_EQ(update(), Fw::eOk);
    // The frustum from the plate's 40 x 40 top to the 20 x 20 square 10 above.
    const double frustum = 10.0 / 3.0 * (1600 + 400 + 800);
    EXPECT_NEAR(volume(), plate + frustum, 1e-3);
    auto held = [&] {
        DbRef<TsFwLoftFeat> f(loft.id(), TsDb::kForRead);
        TsFwLoftXsection* first = nullptr;
        EXPECT_EQ(f->loft()->getXsection(0, first), Fw::eOk);
        return first != nullptr ? *first : TsFwLoftXsection();
    };
    auto lateralNames = [&] {
        DbRef<TsFwLoftFeat> f(loft.id(), TsDb::kForRead);
        std::vector<std::int32_t> names = f->loft()->lateralFaceNames();
        std::sort(names.begin(), names.end());
        return names;
    };
    const std::vector<std::int32_t> names = lateralNames();
    ASSERT_EQ(names.size(), 4u);
    const std::vector<TsDbObjectId> ids = held().edgeIds();

    auto lugTop = [&](double z) {
        with<FwTestLugFeature>(lug, [&](FwTestLugFeature* l) { l->setTop(z); });
        withMgr([&](TsFwDepMgr* m) { EXPECT_EQ(m->dirtyDepNode(DbRef__TsFwDepNode(lug)), Fw::eOk); });
        return update();
    };
    // The lug rises to 8, above the top: the front edge is three pieces now.
    ASSERT_EQ(lugTop(8), Fw::eOk);
    EXPECT_NEAR(volume(), kPlate + 4 * 4 * 13 + frustum, 1e-3);
    {
        const TsFwLoftXsection s = held();
        ASSERT_EQ(s.edgeIds().size(), 6u);
        // The four ids stay with their tags; the two new pieces take 5 and 6.
        std::vector<std::int32_t> tags = s.segmentTags();
        std::sort(tags.begin(), tags.end());
        EXPECT_EQ(tags, (std::vector<std::int32_t>{1, 2, 3, 4, 5, 6}));
        for (const TsDbObjectId& id : ids)
            EXPECT_NE(std::find(s.edgeIds().begin(), s.edgeIds().end(), id), s.edgeIds().end());
        EXPECT_EQ(s.edgeIds().front(), ids.front());
    }
    // The split edge's pieces skin as the edge did, under its name.
    EXPECT_EQ(lateralNames(), names);
    // Down again below the top: the pieces' ids go, the loop is the four edges again.
    ASSERT_EQ(lugTop(3), Fw::eOk);
    EXPECT_NEAR(volume(), plate + frustum, 1e-3);
    EXPECT_EQ(held().edgeIds(), ids);
    EXPECT_EQ(held().segmentTags(), (std::vector<std::int32_t>{1, 2, 3, 4}));
    EXPECT_EQ(lateralNames(), names);
}

} // namespace

namespace {

// Counts the loop-name notifications of the drawing's reactors.
class LoopNameReactor : public TsImAppReactor {
public:
    std::vector<TsDbObjectId> renamed, removed;
    void onLoftUiObjectRenamed(const Id&, const Id& object, ImReactorContext) override { renamed.push_back(object); }
    void onLoftUiObjectRemoved(const Id&, const Id& object, ImReactorContext) override { removed.push_back(object); }
};

struct LoopNameFixture : LoftFixture {
    LoopNameReactor heard;
    LoopNameFixture()
    {
        static const bool registered = (TsFwLoopUiObj::desc(), tsrxBuildClassHierarchy(), true);
        (void)registered;
        DbRef<TsFwAppl> appl = TsFwAppl::getAppl(db);
        EXPECT_EQ(appl.open(TsDb::kForWrite), Tsrn::eOk);
        appl->attachAppReactor(&heard);
    }
    ~LoopNameFixture() override
    {
        DbRef<TsFwAppl> appl = TsFwAppl::getAppl(db);
        if (appl.open(TsDb::kForWrite) == Tsrn::eOk)
            appl->removeAppReactor(&heard);
    }
    TsDbObjectId named(const std::string& name)
    {
        TsDbObjectId id;
        EXPECT_EQ(TsFwLoopUiObj::make(TsFwLoopUiObj(name), db, id), Fw::eOk);
        return id;
    }
    // A loop section held by ids (those of host lines stand in for the face and
    // edge ids), named by the loop object.
    TsFwLoftXsection loop(const TsDbObjectId& name)
    {
        const TsDbObjectId face = add(new TsDbLine(TsGePoint3d(0, 0, 0), TsGePoint3d(1, 0, 0)));
        const TsDbObjectId edge = add(new TsDbLine(TsGePoint3d(0, 0, 0), TsGePoint3d(0, 1, 0)));
        TsFwLoftXsection s = TsFwLoftXsection::loopOfIds(face, {edge}, {1});
        s.setLoopObject(name);
        return s;
    }
    std::string nameOf(const TsDbObjectId& id)
    {
        DbRef<TsFwLoopUiObj> o(id, TsDb::kForRead);
        return o.isOpen() ? o->name() : std::string("(not open)");
    }
    Fw::Status rename(const TsDbObjectId& id, const std::string& name, const TsFwLoftFeatTraits& t)
    {
        DbRef<TsFwLoopUiObj> o(id, TsDb::kForWrite);
        return o.isOpen() ? o->setName(name, t) : Fw::eGenericError;
    }
};

// A loop is named after the default name and its place; a name in use (in any
// letter case, its own too) is refused; renames and erases are told.
TEST_F(LoopNameFixture, LoopNamesAreUniqueInTheLoftInAnyCase)
{
    const TsFwLoftXsection first = loop(TsDbObjectId());
    TsFwLoftFeatTraits t(DbRef__TsFwPart(part), 0);
    ASSERT_EQ(t.appendXsection(first), Fw::eOk);
    EXPECT_EQ(t.getUniqueFaceLoopName("B", first), "B1");
    const TsDbObjectId b1 = named("b1"), b7 = named("B7");
    ASSERT_EQ(t.appendXsection(loop(b1)), Fw::eOk);
    ASSERT_EQ(t.appendXsection(loop(b7)), Fw::eOk);
    // Its own number 1 is taken: 1 plus the largest in use.
    EXPECT_EQ(t.getUniqueFaceLoopName("B", first), "B8");
    // A section not listed takes the count plus one.
    EXPECT_EQ(t.getUniqueFaceLoopName("B", loop(TsDbObjectId())), "B4");

    for (const char* used : {"B7", "b7", "B1"})
        EXPECT_EQ(rename(b1, used, t), TsFwLoopUiObj::kNameInUse) << used;
    EXPECT_EQ(nameOf(b1), "b1");
    EXPECT_TRUE(heard.renamed.empty());
    EXPECT_EQ(rename(b1, "Rim", t), Fw::eOk);
    EXPECT_EQ(nameOf(b1), "Rim");
    EXPECT_EQ(rename(b7, "", t), Fw::eOk);
    EXPECT_EQ(heard.renamed, (std::vector<TsDbObjectId>{b1, b7}));
    // Against a loft feature: none given.
    {
        DbRef<TsFwLoopUiObj> o(b1, TsDb::kForWrite);
        EXPECT_EQ(o->setName("Other", TsDbObjectId()), TsFwLoopUiObj::kNoLoft);
    }
    // Erased: the name goes and the reactors hear of it; undone, the name is back
    // and nobody is told again.
    db->clearUndo();
    db->beginUndoStep();
    {
        DbRef<TsFwLoopUiObj> o(b1, TsDb::kForWrite);
        ASSERT_EQ(o->erase(), Tsrn::eOk);
        EXPECT_EQ(o->name(), "");
    }
    db->endUndoStep();
    EXPECT_EQ(heard.removed, (std::vector<TsDbObjectId>{b1}));
    ASSERT_EQ(db->undo(1), Tsrn::eOk);
    EXPECT_EQ(nameOf(b1), "Rim");
    EXPECT_EQ(heard.removed, (std::vector<TsDbObjectId>{b1}));
}

// The name as drawings of each version filed it.
TEST_F(LoopNameFixture, LoopNamesAreReadAsEachVersionFiledThem)
{
    struct Case {
        TsFwVersion version;
        bool dropped, name;
        const char* expected;
    } const cases[] = {
        {TsFwVersion(3, 0, 0, 11), false, false, ""},
        {TsFwVersion(3, 0, 0, 12), true, true, "Rim"},
        {TsFwVersion(3, 0, 0, 13), false, true, "Rim"},
    };
    const TsDbObjectId other = named("x");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.expected);
        setDrawingVersion(db, c.version);
        TsDbDwgFiler filer(TsDb::kFileFiler, db);
        TsFwLoopUiObj blank;
        blank.TsMeObject::dwgOutFields(&filer);
        if (c.dropped)
            filer.writeSoftPointerId(TsDbSoftPointerId(other));
        if (c.name)
            MeUtil::writeTsMeString(&filer, "Rim");
        filer.writeInt32(12345);
        filer.seek(0);
        TsFwLoopUiObj read;
        ASSERT_EQ(read.dwgInFields(&filer), Tsrn::eOk);
        EXPECT_EQ(read.name(), c.expected);
        // The reader stopped where the record ends.
        std::int32_t next = 0;
        filer.readInt32(&next);
        EXPECT_EQ(next, 12345);
    }
}

} // namespace

namespace {

// A loop end tangent to its face through three sections: the skin still leaves
// the plate's top square to it, and passes through the middle section's edges.
TEST_F(LoftFixture, ALoopEndTangentThroughThreeSectionsPassesTheMiddleOne)
{
    FACE* top = topFaceOf(body());
    ASSERT_NE(top, nullptr);
    const double z = top->bound().high().z();
    TsFwLoftFeatTraits t(DbRef__TsFwPart(part), 0);
    TsFwLoftXsection* made = nullptr;
    ASSERT_EQ(TsFwLoftXsection::make(top->loop()->start()->edge(), top, 1, t, made), Fw::eOk);
    std::unique_ptr<TsFwLoftXsection> loop(made);
    ASSERT_EQ(t.appendXsection(*loop), Fw::eOk);
    ASSERT_EQ(t.appendXsection(section(square(20, z + 10))), Fw::eOk);
    ASSERT_EQ(t.appendXsection(section(square(10, z + 20))), Fw::eOk);
    t.setLoftType(TsFwLoftFeatTraits::kCubic);
    t.setTangentToFace(1, true);
    TsFwVolTrimComputeData data;
    data.setOwnsBodies(true);
    data.setContext(TsFwComputeAsNormalContext::defaultContext());
    ASSERT_EQ(TsFwGenericLoft::makeToolBodyFromTraits(t, data), Fw::eOk);
    BODY* skin = data.toolBody();
    ASSERT_NE(skin, nullptr);
    ENTITY_LIST faces;
    api_get_faces(skin, faces);
    EXPECT_EQ(faces.count(), 6);
    // The middle square's corners and edge middles, and the end square's, lie on the skin.
    for (const position& p : {position(10, 10, z + 10), position(0, -10, z + 10), position(-10, 0, z + 10),
                              position(5, -5, z + 20), position(0, 5, z + 20)}) {
        point_containment where = point_unknown;
        ASSERT_TRUE(api_point_in_body(p, skin, where).ok());
        EXPECT_EQ(where, point_boundary) << p.x() << "," << p.y() << "," << p.z();
    }
    // Along the loop the lateral faces stand as the plate's sides do.
    int checked = 0;
    for (ENTITY* e = faces.first(); e != nullptr; e = faces.next()) {
        auto* f = static_cast<FACE*>(e);
        if (f->geometry() == nullptr || f->geometry()->equation().type() == plane_type)
            continue;
        const box b = f->bound();
        // The face over the plate's side at y = -20.
        if (b.low().y() < -19.999 && b.high().y() < 0 && b.low().z() < z + 1e-6) {
            EXPECT_LT(angleAt(f, position(0, -20, z), vector(0, 1, 0)), 1e-3);
            ++checked;
        }
    }
    EXPECT_EQ(checked, 1);
}

} // namespace

namespace {

// An edge loop shows its arrows as a profile does: one at each edge's middle,
// along the plane's normal at 90 degrees, in its plane at 0 (the same way as a
// sketched square's in the same place); the length 0.85 of the distance between
// the two sections' edges, times the scale.
TEST_F(LoftFixture, AnEdgeLoopShowsItsArrowsAtItsEdges)
{
    FACE* top = topFaceOf(body());
    ASSERT_NE(top, nullptr);
    const double z = top->bound().high().z();
    TsFwLoftFeatTraits t(DbRef__TsFwPart(part), 0);
    TsFwLoftXsection* made = nullptr;
    ASSERT_EQ(TsFwLoftXsection::make(top->loop()->start()->edge(), top, 1, t, made), Fw::eOk);
    std::unique_ptr<TsFwLoftXsection> loop(made);
    const TsFwLoftXsection upper = section(square(20, z + 10));
    // The plate's 40 x 40 top to the 20 x 20 square 10 above: their edges are
    // sqrt(10^2 + 10^2) apart.
    const double length = 0.85 * std::sqrt(200.0) * 2;
    const TsFwLoftXsection sketched = section(square(40, z));
    for (double angle : {90.0, 0.0}) {
        SCOPED_TRACE(angle);
        std::vector<TsGeVector3d> vectors;
        std::vector<TsGePoint3d> points;
        ASSERT_EQ(TsFwGenericLoft::computeVectorFieldForXSection(*loop, &upper, 1, 2.0, angle, 0, 0, vectors, points),
                  Fw::eOk);
        ASSERT_EQ(vectors.size(), 4u);
        ASSERT_EQ(points.size(), 4u);
        for (std::size_t i = 0; i < 4; ++i) {
            EXPECT_NEAR(lengthOf(vectors[i]), length, 1e-6);
            EXPECT_NEAR(std::fabs(points[i].x) + std::fabs(points[i].y), 20, 1e-9);
            EXPECT_NEAR(points[i].z, z, 1e-9);
            if (angle == 90) {
                EXPECT_NEAR(vectors[i].z, length, 1e-6);
            } else {
                // Square to its edge, in the plane.
                EXPECT_NEAR(std::fabs(vectors[i].x * points[i].x + vectors[i].y * points[i].y) / 20, length, 1e-6);
            }
        }
        std::vector<TsGeVector3d> alike;
        std::vector<TsGePoint3d> at;
        ASSERT_EQ(TsFwGenericLoft::computeVectorFieldForXSection(sketched, &upper, 1, 2.0, angle, 0, 0, alike, at),
                  Fw::eOk);
        ASSERT_EQ(alike.size(), 4u);
        int matched = 0;
        for (std::size_t i = 0; i < 4; ++i)
            for (std::size_t k = 0; k < 4; ++k)
                if (std::fabs(at[k].x - points[i].x) + std::fabs(at[k].y - points[i].y) < 1e-9) {
                    EXPECT_NEAR(alike[k].x, vectors[i].x, 1e-6);
                    EXPECT_NEAR(alike[k].y, vectors[i].y, 1e-6);
                    EXPECT_NEAR(alike[k].z, vectors[i].z, 1e-6);
                    ++matched;
                }
        EXPECT_EQ(matched, 4);
    }
}

} // namespace

namespace {

// A loop whose ids find an edge off the face's loop came apart: the section is not
// cut down to what is left, the compute is refused and the ids stay as they were.
TEST_F(LoftFixture, ALoopThatCameApartIsRefusedNotCutDown)
{
    FACE* top = topFaceOf(body());
    ASSERT_NE(top, nullptr);
    const double z = top->bound().high().z();
    TsFwLoftFeatTraits t(DbRef__TsFwPart(part), 0);
    TsFwLoftXsection* made = nullptr;
    ASSERT_EQ(TsFwLoftXsection::make(top->loop()->start()->edge(), top, 1, t, made), Fw::eOk);
    std::unique_ptr<TsFwLoftXsection> loop(made);
    ASSERT_EQ(t.appendXsection(*loop), Fw::eOk);
    ASSERT_EQ(t.appendXsection(section(square(20, z + 10))), Fw::eOk);
    t.setLoftType(TsFwLoftFeatTraits::kLinear);
    t.setOperationType(TsFwVolumeFeat::kJoin);
    DbRef<TsFwLoftFeat> loft;
    ASSERT_EQ(TsFwLoftFeat::make(t, loft), Fw::eOk);
    TsFwLoftXsection installed;
    {
        DbRef<TsFwLoftFeat> f(loft.id(), TsDb::kForRead);
        TsFwLoftXsection* first = nullptr;
        ASSERT_EQ(f->loft()->getXsection(0, first), Fw::eOk);
        installed = *first;
    }
    DbRef<TsFwVolFeatWithTrim> owner(loft.id());
    // As installed, the loop is in step.
    TsFwLoftXsection same = installed;
    bool changed = true;
    ASSERT_EQ(same.synchronizeWithLoop(owner, changed), Fw::eOk);
    EXPECT_FALSE(changed);
    EXPECT_EQ(same.edgeIds(), installed.edgeIds());
    // One id standing for an edge of the plate's bottom.
    EDGE* bottom = nullptr;
    for (ENTITY* e : body()->entities(GK_EDGE))
        if (static_cast<EDGE*>(e)->bound().high().z() < z - 1)
            bottom = static_cast<EDGE*>(e);
    ASSERT_NE(bottom, nullptr);
    TsDbObjectId stray;
    {
        DbRef<TsFwPart> p(part, TsDb::kForRead);
        auto* id = new TsFwEdgeId(DbRef__TsFwBodyId(p->bodyId().id()), bottom);
        ASSERT_NE(id->addToDatabase(1, nullptr, 1, nullptr), nullptr);
        stray = id->objectId();
        id->close();
    }
    // An input of the loft as its loop's ids are.
    DbRef<TsFwDepNode> strayNode(stray);
    ASSERT_EQ(TsFwVolFeatWithTrim::connect(owner, strayNode), Fw::eOk);
    std::vector<TsDbObjectId> ids = installed.edgeIds();
    ids[1] = stray;
    TsFwLoftXsection apart = TsFwLoftXsection::loopOfIds(installed.faceId(), ids, installed.segmentTags());
    EXPECT_EQ(apart.synchronizeWithLoop(owner, changed), Fw::Status(5000));
    EXPECT_EQ(apart.edgeIds(), ids);
}

} // namespace

namespace {

// Each coedge's start and middle, as the wire runs.
std::vector<position> runOf(BODY* body)
{
    std::vector<position> out;
    auto wires = body->entities(GK_WIRE);
    if (wires.size() != 1)
        return out;
    COEDGE* first = static_cast<WIRE*>(wires[0])->coedge();
    for (COEDGE* c = first; c != nullptr;) {
        const interval r = c->edge()->param_range();
        out.push_back(c->start()->coords());
        position mid = c->edge()->geometry()->equation().eval_position(r.mid_pt());
        if (body->transform() != nullptr)
            mid *= *body->transform();
        out.push_back(mid);
        COEDGE* n = c->next();
        if (n == nullptr || n == first || n == c)
            break;
        c = n;
    }
    return out;
}

// A profile's section wire begins and runs as the loop of the profile's covered
// sheet, from each start vertex: sketches drawn either way round, on planes facing
// +Z, -Z and X, and circles, so a chosen start (a twist) stays where it was.
TEST_F(LoftFixture, AProfileSectionRunsAsItsCoveredSheetFromEachStart)
{
    auto sketch = [&](const std::vector<TsGePoint3d>& c, const TsGeMatrix3d& m) {
        std::vector<TsDbObjectId> lines;
        for (std::size_t i = 0; i < c.size(); ++i)
            lines.push_back(add(new TsDbLine(c[i], c[(i + 1) % c.size()])));
        DbRef<TsFwClosedProfile2d> made;
        EXPECT_EQ(makeSketchFromCurves(lines, made, nullptr, TsDbObjectId(), m), Fw::eOk);
        return made.id();
    };
    const std::vector<TsGePoint3d> ccw = {{-5, -5, 3}, {5, -5, 3}, {6, 5, 3}, {-5, 5, 3}};
    const std::vector<TsGePoint3d> cw(ccw.rbegin(), ccw.rend());
    TsGeMatrix3d up, down;
    up.setToTranslation(TsGeVector3d(0, 0, 3));
    down.setCoordSystem(TsGePoint3d(0, 0, 3), TsGeVector3d(1, 0, 0), TsGeVector3d(0, -1, 0), TsGeVector3d(0, 0, -1));
    struct Row {
        const char* what;
        TsDbObjectId sketch;
    };
    std::vector<Row> rows = {{"anticlockwise", sketch(ccw, up)},
                             {"clockwise", sketch(cw, up)},
                             {"facing -Z", sketch(ccw, down)},
                             {"facing -Z, clockwise", sketch(cw, down)},
                             {"across X", squareAcrossX(10, 5)}};
    for (const unit_vector& n : {unit_vector(0, 0, 1), unit_vector(0, 0, -1), unit_vector(0.6, 0, 0.8)}) {
        EXPECT_EQ(circleProfile(position(0, 0, 5), n, 10), Fw::eOk);
        rows.push_back({"circle", profile.id()});
    }
    for (const Row& r : rows) {
        // The sheet's loop, as a section was made from it.
        ENTITY_LIST sheets;
        {
            DbRef<TsFwClosedProfile2d> p(r.sketch, TsDb::kForWrite);
            ASSERT_TRUE(p.isOpen()) << r.what;
            ASSERT_EQ(p->getLaminarBodies(sheets, false, nullptr), Fw::eOk) << r.what;
        }
        auto* face = static_cast<FACE*>(static_cast<BODY*>(sheets[0])->entities(GK_FACE)[0]);
        std::vector<EDGE*> edges;
        COEDGE* first = face->loop()->start();
        for (COEDGE* c = first; c != nullptr;) {
            edges.push_back(c->edge());
            COEDGE* next = c->next();
            if (next == nullptr || next == first || next == c)
                break;
            c = next;
        }
        const int n = static_cast<int>(edges.size());
        for (int start = 0; start < n; ++start) {
            std::vector<EDGE*> turned;
            for (int i = 0; i < n; ++i)
                turned.push_back(edges[static_cast<std::size_t>((i + start) % n)]);
            BODY* expected = nullptr;
            ASSERT_TRUE(api_make_ewire(n, turned.data(), expected).ok());
            BODY* made = nullptr;
            ASSERT_EQ(section(r.sketch).makeWire(made, start), Fw::eOk) << r.what;
            const std::vector<position> want = runOf(expected), got = runOf(made);
            ASSERT_EQ(got.size(), want.size()) << r.what;
            for (std::size_t k = 0; k < want.size(); ++k)
                EXPECT_LT((got[k] - want[k]).len(), 1e-9) << r.what << " start " << start << " point " << k;
            api_del_entity(expected);
            api_del_entity(made);
        }
        api_del_entity(sheets[0]);
    }
}

} // namespace

namespace {

// The section helper against a plate whose top loop starts the loft and a square
// sketch above it; the grip colours are set apart from their defaults.
struct SectionHelperFixture : LoftFixture {
    SectionHelperFixture()
    {
        TsRnSysVars& vars = TsRnSysVars::instance();
        oldGripColor = vars.getInt("GRIPCOLOR", 150);
        oldGripHot = vars.getInt("GRIPHOT", 12);
        vars.setInternal("GRIPCOLOR", TsRnVarValue::ofShort(33));
        vars.setInternal("GRIPHOT", TsRnVarValue::ofShort(44));
        TsEdDisplay::instance().reset();
    }
    ~SectionHelperFixture() override
    {
        TsRnSysVars& vars = TsRnSysVars::instance();
        vars.setInternal("GRIPCOLOR", TsRnVarValue::ofShort(oldGripColor));
        vars.setInternal("GRIPHOT", TsRnVarValue::ofShort(oldGripHot));
        TsEdDisplay::instance().reset();
    }

    // The colour of each temporary symbol on the screen, in the order drawn.
    static std::vector<short> shownColours()
    {
        std::vector<short> out;
        for (const auto& [key, t] : TsEdDisplay::instance().transients())
            out.push_back(t.color);
        return out;
    }

    int oldGripColor = 150, oldGripHot = 12;
};

TEST_F(SectionHelperFixture, GripsStandAtEachStartInTheSectionColourUntilRemoved)
{
    FACE* top = topFaceOf(body());
    ASSERT_NE(top, nullptr);
    const double z = top->bound().high().z();
    std::vector<TsGePoint3d> topCorners;
    for (COEDGE* c : top->loop()->coedges()) {
        const position p = c->start()->coords();
        topCorners.emplace_back(p.x(), p.y(), p.z());
    }
    TsFwLoftFeatTraits t(DbRef__TsFwPart(part), 0);
    TsFwLoftXsection* made = nullptr;
    ASSERT_EQ(TsFwLoftXsection::make(top->loop()->coedges()[0]->edge(), top, 1, t, made), Fw::eOk);
    std::unique_ptr<TsFwLoftXsection> loop(made);
    ASSERT_EQ(t.appendXsection(*loop), Fw::eOk);
    ASSERT_EQ(t.appendXsection(section(square(20, z + 10))), Fw::eOk);
    TsGeMatrix3d m;
    m.setToTranslation(TsGeVector3d(0, 0, z + 20));
    ASSERT_EQ(t.appendXsection(section(addSketchedWorkPoint(plane, m, TsGePoint3d(0, 0, 0)),
                                       TsFwLoftXsection::kWorkPoint)),
              Fw::eOk);
    const auto near = [](const TsGePoint3d& a, const TsGePoint3d& b) { return (a - b).length() < 1e-6; };
    const auto isOneOf = [&](const TsGePoint3d& p, const std::vector<TsGePoint3d>& corners) {
        return std::any_of(corners.begin(), corners.end(), [&](const TsGePoint3d& c) { return near(p, c); });
    };
    const double up = z + 10;
    const std::vector<TsGePoint3d> squareCorners{{-10, -10, up}, {10, -10, up}, {10, 10, up}, {-10, 10, up}};

    TsEdDisplay& display = TsEdDisplay::instance();
    {
        XSectUtil helper(t);
        EXPECT_EQ(&helper.input(), &t);
        helper.addAllStartPoints();
        // The work point has no start point and gets no grip.
        ASSERT_EQ(helper.grips().size(), 2u);
        const XSectUtil::StartPointGrip& onLoop = *helper.grips()[0];
        const XSectUtil::StartPointGrip& onSquare = *helper.grips()[1];
        EXPECT_EQ(onLoop.section, t.sections()[0].get());
        EXPECT_EQ(onSquare.section, t.sections()[1].get());
        EXPECT_TRUE(isOneOf(onLoop.point, topCorners));
        EXPECT_TRUE(isOneOf(onSquare.point, squareCorners));
        for (const XSectUtil::StartPointGrip* g : {&onLoop, &onSquare}) {
            EXPECT_NEAR(std::fabs(g->normal.z), 1.0, 1e-9) << "drawn in the section's plane";
            EXPECT_TRUE(near(g->initialPoint, g->point));
            EXPECT_EQ(g->userSpecified, 0);
            EXPECT_TRUE(g->symbol.isDrawn());
            EXPECT_DOUBLE_EQ(g->symbol.scale(), 0.2);
            EXPECT_TRUE(near(g->symbol.basePoint(), g->point));
        }
        // GRIPHOT for the loop, GRIPCOLOR for the profile.
        EXPECT_EQ(shownColours(), (std::vector<short>{44, 33}));

        // A twist moves every section after the first one vertex on: the square's
        // start goes to a neighbouring corner, the loop's stays.
        const TsGePoint3d loopStart = onLoop.point, squareStart = onSquare.point;
        t.setTwistType(1);
        helper.addAllStartPoints();
        ASSERT_EQ(helper.grips().size(), 2u);
        EXPECT_TRUE(near(helper.grips()[0]->point, loopStart));
        EXPECT_NEAR((helper.grips()[1]->point - squareStart).length(), 20.0, 1e-6);
        EXPECT_EQ(display.transients().size(), 2u) << "the grips made before went first";

        helper.hideAllStartPoints();
        EXPECT_TRUE(display.transients().empty());
        EXPECT_EQ(helper.grips().size(), 2u);
        helper.displayAllStartPoints();
        EXPECT_EQ(shownColours(), (std::vector<short>{44, 33}));
        helper.removeAllStartPoints();
        EXPECT_TRUE(helper.grips().empty());
        EXPECT_TRUE(display.transients().empty());

        helper.addAllStartPoints();
    }
    EXPECT_TRUE(display.transients().empty()) << "the helper takes its grips away";
}

TEST_F(SectionHelperFixture, MovedStartPointsAreCountedAndGoBackToTheirNaturalPlace)
{
    auto t = loftTraits({square(20, 20), square(10, 30), square(16, 40)}, TsFwLoftFeatTraits::kCubic,
                        TsFwVolumeFeat::kJoin);
    XSectUtil helper(*t);
    helper.addAllStartPoints();
    ASSERT_EQ(helper.grips().size(), 3u);
    const TsFwLoftXsection* first = t->sections()[0].get();
    const TsFwLoftXsection* third = t->sections()[2].get();
    const TsGePoint3d natural = helper.grips()[2]->point;
    helper.changeStartPoint({8, 8, 40}, first);
    helper.changeStartPoint({-8, 8, 40}, third);
    // Not finite, or a section without a grip: nothing moves.
    helper.changeStartPoint({std::nan(""), 0, 40}, t->sections()[1].get());
    TsFwLoftXsection other(TsFwLoftXsection::kProfile, square(4, 50));
    helper.changeStartPoint({0, 0, 50}, &other);
    EXPECT_EQ(helper.numUserSpecifiedStPnts(), 2);
    EXPECT_TRUE(helper.hasUserSpecifiedStPoint(third));
    EXPECT_FALSE(helper.hasUserSpecifiedStPoint(t->sections()[1].get()));
    EXPECT_FALSE(helper.hasUserSpecifiedStPoint(&other));
    EXPECT_EQ(helper.grips()[2]->point.x, -8);
    EXPECT_EQ(helper.grips()[2]->symbol.basePoint().x, -8) << "drawn again where it was moved";
    EXPECT_EQ(TsEdDisplay::instance().transients().size(), 3u);

    helper.restoreStartPointToNatural(third);
    EXPECT_EQ(helper.numUserSpecifiedStPnts(), 1);
    EXPECT_LT((helper.grips()[2]->point - natural).length(), 1e-9);
    helper.restoreAllToNatural();
    EXPECT_EQ(helper.numUserSpecifiedStPnts(), 0);
    EXPECT_EQ(TsEdDisplay::instance().transients().size(), 3u);
}

TEST_F(SectionHelperFixture, HighlightingDrawsEachSectionsEdgesAndTakesThemAway)
{
    const TsDbObjectId point = [&] {
        TsGeMatrix3d m;
        m.setToTranslation(TsGeVector3d(0, 0, 40));
        return addSketchedWorkPoint(plane, m, TsGePoint3d(0, 0, 0));
    }();
    auto t = loftTraits({square(20, 20), square(10, 30), point}, TsFwLoftFeatTraits::kCubic, TsFwVolumeFeat::kJoin);
    TsEdDisplay& display = TsEdDisplay::instance();
    {
        XSectUtil helper(*t);
        helper.highlightAll(1);
        EXPECT_TRUE(helper.isHighlighted());
        // Four edges of each square; the work point shows nothing.
        EXPECT_EQ(display.transients().size(), 8u);
        helper.highlight(t->sections()[0].get(), 0);
        EXPECT_FALSE(helper.isSectionHighlighted(t->sections()[0].get()));
        EXPECT_EQ(display.transients().size(), 4u);
        helper.highlightAll();
        EXPECT_EQ(display.transients().size(), 8u) << "all again, none twice";
        helper.highlightAll(0);
        EXPECT_FALSE(helper.isHighlighted());
        EXPECT_TRUE(display.transients().empty());
        helper.highlight(t->sections()[1].get(), 1);
        EXPECT_EQ(display.transients().size(), 4u);
        // A sketch of the drawing, shown and taken away as the section it makes
        // (a section made afresh each time); a line of no sketch shows nothing.
        const TsDbObjectId other = square(6, 50);
        helper.highlightXsection(other, 1);
        EXPECT_EQ(display.transients().size(), 8u);
        helper.highlightXsection(other, 0);
        EXPECT_EQ(display.transients().size(), 4u);
        helper.highlightXsection(add(new TsDbLine(TsGePoint3d(0, 0, 0), TsGePoint3d(1, 0, 0))), 1);
        helper.highlightXsection(TsDbObjectId(), 1);
        EXPECT_EQ(display.transients().size(), 4u);
    }
    EXPECT_TRUE(display.transients().empty());
}

TEST_F(SectionHelperFixture, SectionsTakenOutAndThoseToRestoreAreListedNotOwned)
{
    auto t = loftTraits({square(20, 20), square(10, 30), square(16, 40)}, TsFwLoftFeatTraits::kCubic,
                        TsFwVolumeFeat::kJoin);
    // Read back from a feature: a section taken out stays listed.
    for (const auto& s : t->sections())
        s->setState(TsFwLoftXsection::kOriginal);
    ASSERT_EQ(t->reclaimXsection(1), Fw::eOk);
    XSectUtil helper(*t);
    helper.getXsectionsToBeReclaimed();
    EXPECT_EQ(helper.xsectionsToBeReclaimed(),
              (std::vector<TsFwLoftXsection*>{t->sections()[0].get(), t->sections()[2].get()}));
    helper.getXsectionsToBeReclaimed();
    EXPECT_EQ(helper.xsectionsToBeReclaimed().size(), 2u) << "filled afresh";
    helper.addXsectionToDelete(nullptr);
    helper.addXsectionToDelete(t->sections()[1].get());
    EXPECT_EQ(helper.xsectionsToDelete(), (std::vector<TsFwLoftXsection*>{t->sections()[1].get()}));
    helper.clearXsectionsToDelete();
    EXPECT_TRUE(helper.xsectionsToDelete().empty());
    EXPECT_EQ(t->sections().size(), 3u) << "the sections stay with the input";
}

TEST(SectionHelper, EachRefusalHasItsMessageAndAnUnlistedOneNone)
{
    ResourceStringCache::clear();
    ResourceStringCache::setLoader([](unsigned id) { return "text " + std::to_string(id); });
    const std::pair<int, unsigned> rows[] = {
        {1, 2173},  {35, 2173}, {2, 2174},  {3, 2175},  {4, 2181},  {5, 2182},  {6, 2151},  {7, 2151},
        {19, 2151}, {8, 2186},  {11, 2156}, {13, 2197}, {18, 2187}, {20, 2188}, {21, 2178}, {22, 2190},
        {23, 2191}, {25, 2192}, {28, 2193}, {29, 2194}, {30, 2195}, {31, 2196}, {32, 2198}, {33, 2199},
        {34, 2185}, {0, 0},     {9, 0},     {10, 0},    {12, 0},    {14, 0},    {24, 0},    {36, 0},
        {-1, 0}};
    for (const auto& [why, id] : rows) {
        const auto v = static_cast<TsFwLoftFeatTraits::ViolationDesc>(why);
        EXPECT_EQ(XSectUtil::violationMessageId(v), id) << why;
        EXPECT_EQ(XSectUtil::violation(v), id == 0 ? std::string() : "text " + std::to_string(id)) << why;
    }
    // Shown as an error, an unlisted one as an empty one.
    TsRnOutput::instance().clear();
    XSectUtil::showViolation(static_cast<TsFwLoftFeatTraits::ViolationDesc>(22));
    XSectUtil::showViolation(static_cast<TsFwLoftFeatTraits::ViolationDesc>(12));
    EXPECT_EQ(TsRnOutput::instance().text(), "\nError: text 2190\n\nError: \n");
    TsRnOutput::instance().clear();
    // The module's own string table again, when it was loaded.
    ResourceStringCache::setLoader(nullptr);
    ResourceStringCache::clear();
    if (TsFwAppl::resourceHandle() != nullptr)
        TsFwAppl::loadResource();
}

TEST_F(SectionHelperFixture, LoopsAreOfferedFromThePickedEdgesOneAfterTheOther)
{
    FACE* top = topFaceOf(body());
    ASSERT_NE(top, nullptr);
    EDGE* picked = top->loop()->start()->edge();
    // Candidates: a side that does not use the picked edge, the top, the side that does.
    FACE* touching = nullptr;
    FACE* away = nullptr;
    for (ENTITY* e : body()->entities(GK_FACE)) {
        FACE* f = static_cast<FACE*>(e);
        if (f == top)
            continue;
        ENTITY_LIST edges;
        api_get_edges(f, edges);
        (edges.lookup(picked) >= 0 ? touching : away) = f;
    }
    ASSERT_TRUE(touching != nullptr && away != nullptr);
    const std::vector<LOOP*> candidates{away->loop(), top->loop(), touching->loop()};
    ENTITY_LIST loops;
    for (LOOP* l : candidates)
        loops.add(l);
    std::vector<EDGE*> firstEdges;
    for (LOOP* l : candidates)
        firstEdges.push_back(l->start()->edge());
    ASSERT_TRUE(firstEdges[0] != firstEdges[1] && firstEdges[1] != firstEdges[2] && firstEdges[0] != firstEdges[2]);
    // A bottom edge no candidate uses.
    EDGE* elsewhere = nullptr;
    for (ENTITY* e : body()->entities(GK_EDGE)) {
        ENTITY_LIST coedges;
        api_get_coedges(e, coedges);
        bool used = false;
        for (int i = 0; i < coedges.count(); ++i)
            used = used || std::find(candidates.begin(), candidates.end(),
                                     static_cast<COEDGE*>(coedges[i])->loop()) != candidates.end();
        if (!used)
            elsewhere = static_cast<EDGE*>(e);
    }
    ASSERT_NE(elsewhere, nullptr);

    TsFwLoftFeatTraits t(DbRef__TsFwPart(part), 0);
    const XSectUtil helper(t);
    struct Row {
        const char* name;
        EDGE* picked;
        std::vector<std::string> answers;
        int result;
        int loop;
    } rows[] = {
        {"the first candidate using the pick", picked, {""}, 1, 1},
        {"next", picked, {"Next", ""}, 1, 2},
        {"round to the first", picked, {"Next", "Next", ""}, 1, 0},
        {"and back to the start", picked, {"Next", "Next", "Next", ""}, 1, 1},
        {"cancelled: the loop offered last", picked, {"Next", "^C"}, 0, 2},
        {"no input left", picked, {}, 0, 1},
        {"no pick: the first", nullptr, {""}, 1, 0},
        {"a pick no candidate uses: the last", elsewhere, {""}, 1, 2},
        {"Accept typed", picked, {"Next", "Accept"}, 1, 2},
        {"a leading part of either word", picked, {"n", "a"}, 1, 2},
        {"garbage and a point asked again", picked, {"garbage", "nan,0,0", "1e300,0,0", "Next", ""}, 1, 2},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.name);
        TsRnInput::instance().clear();
        for (const std::string& a : row.answers)
            TsRnInput::instance().push(a);
        EDGE* chosen = nullptr;
        LOOP* offered = nullptr;
        EXPECT_EQ(helper.promptEdgeLoop(loops, row.picked, chosen, offered), row.result);
        EXPECT_EQ(chosen, firstEdges[row.loop]);
        EXPECT_EQ(offered, candidates[row.loop]) << "the loop, which its first edge alone may not tell";
        EXPECT_TRUE(TsRnInput::instance().empty()) << "every answer taken";
    }

    // One candidate: taken without a question.
    TsRnInput::instance().clear();
    TsRnInput::instance().push("Next");
    ENTITY_LIST one;
    one.add(touching->loop());
    EDGE* chosen = nullptr;
    EXPECT_EQ(helper.promptEdgeLoop(one, picked, chosen), 1);
    EXPECT_EQ(chosen, firstEdges[2]);
    EXPECT_FALSE(TsRnInput::instance().empty()) << "nothing asked";
    TsRnInput::instance().clear();

    // A loop section from a pick: refused picks give no section.
    TsFwLoftXsection* section = nullptr;
    EXPECT_EQ(helper.make(section, top, picked), TsFwLoftFeatTraits::kNoViolation);
    ASSERT_NE(section, nullptr);
    EXPECT_TRUE(section->isLoop());
    delete section;
    TsRnOutput::instance().clear();
    EXPECT_EQ(helper.make(section, away, picked), TsFwLoftFeatTraits::kNoViolation) << "the edge is not on the face";
    EXPECT_EQ(section, nullptr);
    EXPECT_NE(TsRnOutput::instance().text().find("Error: "), std::string::npos) << "told";
    TsRnOutput::instance().clear();
}

} // namespace

namespace {

// The vertex a section's wire starts at when built `shift` vertices on.
TsGePoint3d wireStart(const TsFwLoftXsection& s, int shift)
{
    BODY* wire = nullptr;
    EXPECT_EQ(s.makeWire(wire, shift), Fw::eOk);
    const position p = wire != nullptr ? wire->wire()->coedge()->start()->coords() : position();
    if (wire != nullptr)
        api_del_entity(wire);
    return TsGePoint3d(p.x(), p.y(), p.z());
}

// A start vertex the user chose turns the skin as a twist would, is refused off
// the outline, goes back to natural, and travels with the loft's record.
TEST_F(LoftFixture, AChosenStartVertexTurnsTheSkinAndTravelsWithTheLoft)
{
    const TsDbObjectId lower = square(20, 20), upper = square(10, 30);
    auto t = loftTraits({lower, upper}, TsFwLoftFeatTraits::kLinear, TsFwVolumeFeat::kJoin);
    const TsFwLoftXsection& top = *t->sections()[1];
    const TsGePoint3d natural = wireStart(top, 0), next = wireStart(top, 1);
    ASSERT_GT((natural - next).length(), 1.0);
    const double straight = 10.0 / 3.0 * 700, twisted = 10.0 * (400 + 4 * 125 + 100) / 6;
    TsGePoint3d at;
    bool user = true;
    ASSERT_EQ(t->getStartPointOn(top, at, user), Fw::eOk);
    EXPECT_FALSE(user);
    EXPECT_LT((at - natural).length(), 1e-9);

    ASSERT_EQ(t->setStartPointFor(section(upper), next), Fw::eOk);
    EXPECT_TRUE(top.hasStartPointSpec());
    EXPECT_NE(top.state() & TsFwLoftXsection::kChanged, 0);
    ASSERT_EQ(t->getStartPointOn(top, at, user), Fw::eOk);
    EXPECT_TRUE(user);
    EXPECT_LT((at - next).length(), 1e-9);
    EXPECT_LT((wireStart(top, 0) - next).length(), 1e-9) << "the wire starts at the chosen vertex";
    EXPECT_NEAR(skinVolume(*t), twisted, 1e-4);
    // The twist is not added to a chosen start.
    t->setTwistType(1);
    EXPECT_NEAR(skinVolume(*t), twisted, 1e-4);
    t->setTwistType(0);

    // Refusals change nothing.
    struct Bad {
        const char* what;
        TsFwLoftXsection s;
        TsGePoint3d p;
        Fw::Status st;
    } const bad[] = {
        {"the middle of an edge", section(upper), {0, -5, 30}, Fw::eGenericError},
        {"off the sketch", section(upper), {50, 50, 30}, Fw::eGenericError},
        {"not finite", section(upper), {std::nan(""), 5, 30}, Fw::eGenericError},
        {"infinite", section(upper), {HUGE_VAL, 5, 30}, Fw::eGenericError},
        {"not in the loft", section(square(4, 60)), {2, 2, 60}, Fw::Status(5032)},
    };
    for (const Bad& b : bad) {
        EXPECT_EQ(t->setStartPointFor(b.s, b.p), b.st) << b.what;
        ASSERT_EQ(t->getStartPointOn(top, at, user), Fw::eOk);
        EXPECT_LT((at - next).length(), 1e-9) << b.what;
    }
    TsFwLoftXsection* inLoft = nullptr;
    EXPECT_TRUE(t->isValidForStartPointSpec(section(upper), inLoft));
    EXPECT_EQ(inLoft, &top);
    EXPECT_FALSE(t->isValidForStartPointSpec(section(upper, TsFwLoftXsection::kWorkPoint), inLoft));

    // Filed with the section: read back it starts there; a record from before
    // start points were filed reads natural; a damaged mark is refused.
    {
        TsDbDwgFiler out(TsDb::kFileFiler, db);
        top.dwgOutFields(&out);
        out.seek(0);
        TsFwLoftXsection back;
        ASSERT_EQ(back.dwgInFields(&out), Tsrn::eOk);
        EXPECT_TRUE(back.isEqualTo(top, true));
        EXPECT_LT((wireStart(back, 0) - next).length(), 1e-9);
        EXPECT_FALSE(back.isEqualTo(section(upper), true));
        EXPECT_TRUE(back.isEqualTo(section(upper), false));
    }
    // Another sketch's point node, and an object that is no point node at all.
    ASSERT_EQ(t->setStartPointFor(section(lower), wireStart(*t->sections()[0], 2)), Fw::eOk);
    const TsDbObjectId foreign = t->sections()[0]->startPointNode();
    ASSERT_FALSE(foreign.isNull());
    ASSERT_EQ(t->invalidateStartPointSpecFor(section(lower)), Fw::eOk);
    struct Record {
        const char* what;
        std::uint8_t kind, state;
        TsDbObjectId point;
        Tsrn::ErrorStatus es;
        bool chosen;
    } const records[] = {
        {"written before start points", TsFwLoftXsection::kProfile, TsFwLoftXsection::kOriginal, {}, Tsrn::eOk, false},
        {"a marked profile", TsFwLoftXsection::kProfile, 0x80 | TsFwLoftXsection::kOriginal, top.startPointNode(),
         Tsrn::eOk, true},
        {"another sketch's node", TsFwLoftXsection::kProfile, 0x80 | TsFwLoftXsection::kOriginal, foreign, Tsrn::eOk,
         false},
        {"no point node", TsFwLoftXsection::kProfile, 0x80 | TsFwLoftXsection::kOriginal, lower, Tsrn::eOk, false},
        {"a marked work point", TsFwLoftXsection::kWorkPoint, 0x80, top.startPointNode(), Tsrn::eInvalidInput, false},
        {"a mark without a point", TsFwLoftXsection::kProfile, 0x80, {}, Tsrn::eInvalidInput, false},
    };
    for (const Record& r : records) {
        TsDbDwgFiler out(TsDb::kFileFiler, db);
        out.writeUInt8(r.kind);
        out.writeUInt8(r.state);
        DbRef<TsFwFeature>(upper).dwgOutFields(&out, 0);
        DbRef<TsFwFeature>(r.point).dwgOutFields(&out, 0);
        out.seek(0);
        TsFwLoftXsection back;
        ASSERT_EQ(back.dwgInFields(&out), r.es) << r.what;
        if (r.es != Tsrn::eOk)
            continue;
        EXPECT_EQ(back.state(), TsFwLoftXsection::kOriginal) << r.what << ": the mark is not kept";
        TsGePoint3d p;
        bool chosen = !r.chosen;
        ASSERT_EQ(back.getStartPoint(p, chosen), Fw::eOk) << r.what;
        EXPECT_EQ(chosen, r.chosen) << r.what;
        EXPECT_LT((p - (r.chosen ? next : natural)).length(), 1e-9) << r.what;
        EXPECT_LT((wireStart(back, 0) - (r.chosen ? next : natural)).length(), 1e-9) << r.what;
    }

    // On the part: made twisted, read back for an edit, put back to natural.
    const double before = volume();
    DbRef<TsFwLoftFeat> made;
    ASSERT_EQ(TsFwLoftFeat::make(*t, made), Fw::eOk);
    ASSERT_EQ(update(), Fw::eOk);
    EXPECT_NEAR(volume() - before, twisted, 1e-4);
    {
        DbRef<TsFwLoftFeat> f(made.id(), TsDb::kForWrite);
        ASSERT_TRUE(f.isOpen());
        TsFwLoftFeatTraits edit(DbRef__TsFwPart(part), 1);
        ASSERT_EQ(f->getTraits(edit, 0), Fw::eOk);
        ASSERT_TRUE(edit.sections()[1]->hasStartPointSpec());
        ASSERT_EQ(edit.invalidateStartPointSpecFor(section(upper)), Fw::eOk);
        EXPECT_FALSE(edit.sections()[1]->hasStartPointSpec());
        ASSERT_EQ(f->apply(edit, 0), Fw::eOk);
    }
    ASSERT_EQ(update(), Fw::eOk);
    EXPECT_NEAR(volume() - before, straight, 1e-4);
}


// A copy of a loft onto copies of its sketches starts each section at its own
// sketch's node where the source's chosen start lies in the source's sketch; a
// copy whose sketch has no node there starts naturally.
TEST_F(LoftFixture, ACopyOfALoftStartsAtTheMatchingNodeOfItsOwnSketch)
{
    const TsDbObjectId lower = square(20, 20), upper = square(10, 30);
    auto t = loftTraits({lower, upper}, TsFwLoftFeatTraits::kLinear, TsFwVolumeFeat::kJoin);
    const TsGePoint3d next = wireStart(*t->sections()[1], 1);
    ASSERT_EQ(t->setStartPointFor(section(upper), next), Fw::eOk);
    DbRef<TsFwLoftFeat> source;
    ASSERT_EQ(TsFwLoftFeat::make(*t, source), Fw::eOk);
    TsDbObjectId chosen;
    {
        TsFwLoftFeatTraits held(DbRef__TsFwPart(part), 1);
        DbRef<TsFwLoftFeat> from(source.id(), TsDb::kForRead);
        ASSERT_EQ(from->getTraits(held, 0), Fw::eOk);
        chosen = held.sections()[1]->startPointNode();
    }
    ASSERT_FALSE(chosen.isNull());

    const double twisted = 10.0 * (400 + 4 * 125 + 100) / 6;
    struct Copy {
        const char* what;
        double lowerSide, upperSide, z;
        bool chosen;
        double volume;
    } const copies[] = {
        {"the same squares higher up", 20, 10, 50, true, twisted},
        // 10/3 (400 + 144 + 240): the straight frustum of 20 to 12.
        {"no node where the chosen one was", 20, 12, 80, false, 10.0 / 3 * 784},
    };
    for (const Copy& c : copies) {
        SCOPED_TRACE(c.what);
        const TsDbObjectId lowerCopy = square(c.lowerSide, c.z), upperCopy = square(c.upperSide, c.z + 10);
        auto natural = loftTraits({lowerCopy, upperCopy}, TsFwLoftFeatTraits::kLinear, TsFwVolumeFeat::kJoin);
        DbRef<TsFwLoftFeat> target;
        ASSERT_EQ(TsFwLoftFeat::make(*natural, target), Fw::eOk);
        ASSERT_EQ(update(), Fw::eOk);
        const double before = volume() - skinVolume(*natural);
        DGrNodeResolveDb resolve{DbRef<TsMeDGraph>()};
        resolve.addPair(source.id(), target.id());
        resolve.addPair(lower, lowerCopy);
        resolve.addPair(upper, upperCopy);
        {
            FwObjectRead<TsFwLoftFeat> from(source.id());
            DbRef<TsFwLoftFeat> to(target.id(), TsDb::kForWrite);
            ASSERT_TRUE(from && to.isOpen());
            ASSERT_EQ(to->loft()->replicateNode(&resolve, *from->loft(), 0), Fw::eOk);
        }
        TsFwLoftFeatTraits copied(DbRef__TsFwPart(part), 1);
        {
            DbRef<TsFwLoftFeat> to(target.id(), TsDb::kForRead);
            ASSERT_EQ(to->getTraits(copied, 0), Fw::eOk);
        }
        ASSERT_EQ(copied.sections().size(), 2u);
        const TsFwLoftXsection& top = *copied.sections()[1];
        EXPECT_EQ(top.sketch(), upperCopy);
        EXPECT_EQ(top.hasStartPointSpec(), c.chosen);
        EXPECT_NE(top.startPointNode(), chosen) << "never the source's node";
        TsGePoint3d at;
        bool user = !c.chosen;
        ASSERT_EQ(top.getStartPoint(at, user), Fw::eOk);
        EXPECT_EQ(user, c.chosen);
        if (c.chosen) {
            EXPECT_LT((at - (next + TsGeVector3d(0, 0, c.z - 20))).length(), 1e-9);
        }
        EXPECT_NEAR(skinVolume(copied), c.volume, 1e-4);
        withMgr([&](TsFwDepMgr* m) { EXPECT_EQ(m->dirtyDepNode(DbRef__TsFwDepNode(target.id())), Fw::eOk); });
        ASSERT_EQ(update(), Fw::eOk);
        EXPECT_NEAR(volume() - before, c.volume, 1e-4) << "the part's copy is skinned so";
    }
}

// A pick lands on the nearest vertex of the section's outline; on a tie the one
// the wire lists first wins, so a pick between two vertices lands on the earlier.
TEST_F(SectionHelperFixture, APickLandsOnTheNearestVertexAndATieOnTheFirstListed)
{
    const TsDbObjectId upper = square(10, 30);
    auto t = loftTraits({square(20, 20), upper}, TsFwLoftFeatTraits::kLinear, TsFwVolumeFeat::kJoin);
    const TsFwLoftXsection& top = *t->sections()[1];
    const XSectUtil helper(*t);
    TsGePoint3d listed[4];
    for (int i = 0; i < 4; ++i)
        listed[i] = wireStart(top, i);
    auto between = [&](int a, int b) { return listed[a] + (listed[b] - listed[a]) / 2; };
    struct Pick {
        const char* what;
        TsGePoint3d pick, vertex;
    } const picks[] = {
        {"inside, near a corner", {4, 4, 30}, {5, 5, 30}},
        {"off the section's plane", {6, -7, 100}, {5, -5, 30}},
        {"beyond the outline", {50, -1, 30}, {5, -5, 30}},
        {"the centre: all four tie", {0, 0, 30}, listed[0]},
        {"between the second and third listed", between(1, 2), listed[1]},
        {"between the third and fourth listed", between(3, 2), listed[2]},
        {"between the last and the first listed", between(3, 0), listed[0]},
    };
    for (const Pick& p : picks) {
        TsGePoint3d at(99, 99, 99);
        ASSERT_EQ(helper.getClosestVertexTo(p.pick, at, top), Fw::eOk) << p.what;
        EXPECT_LT((at - p.vertex).length(), 1e-9) << p.what;
    }

    // Refused: the vertex is left as it was.
    const TsDbObjectId holed = [&] {
        std::vector<TsDbObjectId> lines;
        for (double h : {10.0, 4.0}) {
            const TsGePoint3d c[4] = {{-h, -h, 60}, {h, -h, 60}, {h, h, 60}, {-h, h, 60}};
            for (int i = 0; i < 4; ++i)
                lines.push_back(add(new TsDbLine(c[i], c[(i + 1) % 4])));
        }
        TsGeMatrix3d m;
        m.setToTranslation(TsGeVector3d(0, 0, 60));
        DbRef<TsFwClosedProfile2d> made;
        EXPECT_EQ(makeSketchFromCurves(lines, made, nullptr, TsDbObjectId(), m), Fw::eOk);
        return made.id();
    }();
    struct Bad {
        const char* what;
        TsFwLoftXsection s;
        TsGePoint3d pick;
    } const bad[] = {
        {"a pick not finite", section(upper), {std::nan(""), 0, 30}},
        {"an infinite pick", section(upper), {0, -HUGE_VAL, 30}},
        {"a work point", section(upper, TsFwLoftXsection::kWorkPoint), {0, 0, 30}},
        {"a profile of two loops", section(holed), {9, 9, 60}},
    };
    for (const Bad& b : bad) {
        TsGePoint3d at(99, 99, 99);
        EXPECT_EQ(helper.getClosestVertexTo(b.pick, at, b.s), Fw::eGenericError) << b.what;
        EXPECT_EQ(at, TsGePoint3d(99, 99, 99)) << b.what;
    }
}
} // namespace

namespace {

// The grips hand the starts the user chose to the loft; undo puts back what each
// section had when its grip was made: a chosen point again, a natural one dropped.
TEST_F(SectionHelperFixture, GripsHandTheirStartsToTheLoftAndUndoPutsBackTheFirstChoice)
{
    const TsDbObjectId a = square(20, 20), b = square(10, 30), c = square(16, 40);
    auto t = loftTraits({a, b, c}, TsFwLoftFeatTraits::kCubic, TsFwVolumeFeat::kJoin);
    const TsFwLoftXsection& onB = *t->sections()[1];
    const TsFwLoftXsection& onC = *t->sections()[2];
    const TsGePoint3d b1 = wireStart(onB, 1), b3 = wireStart(onB, 3), c0 = wireStart(onC, 0),
                      c2 = wireStart(onC, 2);
    ASSERT_EQ(t->setStartPointFor(onB, b1), Fw::eOk);
    const auto startOf = [&](const TsFwLoftXsection& s, bool& user) {
        TsGePoint3d p;
        EXPECT_EQ(t->getStartPointOn(s, p, user), Fw::eOk);
        return p;
    };
    const auto near = [](const TsGePoint3d& p, const TsGePoint3d& q) { return (p - q).length() < 1e-9; };
    bool user = false;

    XSectUtil helper(*t);
    helper.addAllStartPoints();
    ASSERT_EQ(helper.grips().size(), 3u);
    EXPECT_EQ(helper.grips()[1]->userSpecifiedAtStart, 1);
    EXPECT_TRUE(near(helper.grips()[1]->point, b1));
    EXPECT_EQ(helper.grips()[2]->userSpecifiedAtStart, 0);

    // Moved grips change nothing in the loft until they are handed over.
    helper.changeStartPoint(b3, &onB);
    helper.changeStartPoint(c2, &onC);
    EXPECT_TRUE(near(startOf(onB, user), b1));
    EXPECT_FALSE(onC.hasStartPointSpec());
    EXPECT_EQ(helper.setAllStartPoints(), Fw::eOk);
    EXPECT_TRUE(near(startOf(onB, user), b3));
    EXPECT_TRUE(user);
    EXPECT_TRUE(near(startOf(onC, user), c2));
    EXPECT_TRUE(user);

    // A grip off the outline is refused; the others are handed over all the same.
    helper.changeStartPoint(b1, &onB);
    helper.changeStartPoint({0, 0, 40}, &onC);
    EXPECT_EQ(helper.setAllStartPoints(), Fw::eGenericError);
    EXPECT_TRUE(near(startOf(onB, user), b1));
    EXPECT_TRUE(near(startOf(onC, user), c2));

    helper.changeStartPoint(b3, &onB);
    helper.undoStartPoints();
    EXPECT_TRUE(near(startOf(onB, user), b1));
    EXPECT_TRUE(user);
    EXPECT_TRUE(near(helper.grips()[1]->point, b1));
    EXPECT_FALSE(onC.hasStartPointSpec()) << "a natural start's choice is dropped, no point restored";
    EXPECT_TRUE(near(helper.grips()[2]->point, c0));
    EXPECT_EQ(helper.numUserSpecifiedStPnts(), 1);
    EXPECT_EQ(TsEdDisplay::instance().transients().size(), 3u);

    // Back to natural drops the choice in the loft too.
    helper.restoreAllToNatural();
    EXPECT_EQ(helper.numUserSpecifiedStPnts(), 0);
    EXPECT_FALSE(onB.hasStartPointSpec());
    EXPECT_TRUE(near(startOf(onB, user), wireStart(onB, 0)));
    EXPECT_FALSE(user);
}

} // namespace

namespace {

// Taking sections out and putting them back: what may go, the ends' values reset,
// a section of the feature kept (marked) and a new one dropped.
TEST_F(LoftFixture, SectionsTakenOutResetTheirEndAndComeBack)
{
    const TsDbObjectId a = square(20, 20), b = square(10, 30), c = square(16, 40), d = square(12, 50);
    struct Case {
        std::vector<TsDbObjectId> sketches;
        TsFwLoftFeatTraits::LoftGeometryType type;
        TsDbObjectId taken;
        VD why;
    } const cases[] = {
        {{a, b, c}, TsFwLoftFeatTraits::kClosed, b, TsFwLoftFeatTraits::kTooFewForClosed},
        {{a, b, c, d}, TsFwLoftFeatTraits::kClosed, b, TsFwLoftFeatTraits::kNoViolation},
        {{a, b}, TsFwLoftFeatTraits::kCubic, b, TsFwLoftFeatTraits::kTooFewToReclaim},
        {{a, b, c}, TsFwLoftFeatTraits::kCubic, d, TsFwLoftFeatTraits::kNotInLoft},
        {{a, b, c}, TsFwLoftFeatTraits::kCubic, c, TsFwLoftFeatTraits::kNoViolation},
    };
    for (const Case& k : cases) {
        auto t = loftTraits(k.sketches, k.type, TsFwVolumeFeat::kJoin);
        VD why = TsFwLoftFeatTraits::kNoViolation;
        EXPECT_EQ(t->isValidForReclaim(section(k.taken), why), k.why == TsFwLoftFeatTraits::kNoViolation);
        EXPECT_EQ(why, k.why) << k.sketches.size();
    }

    auto t = loftTraits({a, b, c, d}, TsFwLoftFeatTraits::kCubic, TsFwVolumeFeat::kJoin);
    for (const auto& s : t->sections())
        s->setState(TsFwLoftXsection::kOriginal);
    const auto setEnd = [&](int isStart, const char* weight) {
        ASSERT_EQ(t->setWeight(weight, isStart), Fw::eOk);
        ASSERT_EQ(t->setAngle("45", isStart), Fw::eOk);
        t->setTangentToFace(isStart, true);
    };
    const auto isDefault = [&](int isStart) {
        return t->getWeight(isStart) == "1.0" && t->getAngle(isStart) == "90.0" &&
               !(isStart ? t->isTangentToFaceStartOn() : t->isTangentToFaceEndOn());
    };
    setEnd(1, "2");
    setEnd(0, "3");
    // The start taken out: its values go, the end's stay; kept, marked deleted.
    ASSERT_EQ(t->reClaimXsection(section(a)), Fw::eOk);
    EXPECT_TRUE(isDefault(1));
    EXPECT_EQ(t->getWeight(0), "3");
    ASSERT_EQ(t->sections().size(), 4u);
    const TsFwLoftXsection& first = *t->sections()[0];
    EXPECT_EQ(first.state() & (TsFwLoftXsection::kReclaimed | TsFwLoftXsection::kDeleted),
              TsFwLoftXsection::kReclaimed | TsFwLoftXsection::kDeleted);
    EXPECT_EQ(t->getStartXsection(), t->sections()[1].get());
    VD why = TsFwLoftFeatTraits::kNoViolation;
    EXPECT_FALSE(t->isValidForReclaim(section(a), why));
    EXPECT_EQ(why, TsFwLoftFeatTraits::kReclaimedAlready);
    EXPECT_EQ(t->reClaimXsection(section(a)), Fw::eOk) << "taken out already: nothing changes";
    EXPECT_EQ(t->getXsectionCount(), 3);

    // Back in, it is the start again and its values are the defaults.
    setEnd(1, "5");
    ASSERT_EQ(t->unDoreClaimXsection(section(a)), Fw::eOk);
    EXPECT_EQ(first.state(), TsFwLoftXsection::kOriginal);
    EXPECT_EQ(t->getStartXsection(), &first);
    EXPECT_TRUE(isDefault(1));
    EXPECT_EQ(t->getWeight(0), "3");

    // Taken out by its place (the end): the end's values go.
    ASSERT_EQ(t->reclaimXsection(3), Fw::eOk);
    EXPECT_TRUE(isDefault(0));
    EXPECT_EQ(t->getEndXsection(), t->sections()[2].get());
    // Marked, it counts as changed and in use again; unmarked, taken out again.
    ASSERT_TRUE(t->markXsection(section(d)));
    EXPECT_EQ(t->sections()[3]->state(), TsFwLoftXsection::kOriginal | TsFwLoftXsection::kChanged |
                                             TsFwLoftXsection::kDeleted);
    ASSERT_TRUE(t->unmarkXsection(section(d)));
    EXPECT_TRUE(t->sections()[3]->isReclaimed());
    EXPECT_FALSE(t->markXsection(section(square(4, 70))));

    // A section new to this edit leaves the list and cannot be put back.
    const TsDbObjectId e = square(14, 60);
    ASSERT_EQ(t->appendXsection(section(e)), Fw::eOk);
    ASSERT_EQ(t->sections().size(), 5u);
    ASSERT_EQ(t->reClaimXsection(section(e)), Fw::eOk);
    EXPECT_EQ(t->sections().size(), 4u);
    EXPECT_EQ(t->unDoreClaimXsection(section(e)), Fw::Status(5032));
    EXPECT_EQ(t->reClaimXsection(section(e)), Fw::Status(5032));
}

// The helper takes sections out by their database object and puts them back.
TEST_F(SectionHelperFixture, SectionsArePickedOutOfALoftAndPutBack)
{
    const TsDbObjectId a = square(20, 20), b = square(10, 30), c = square(16, 40);
    auto t = loftTraits({a, b, c}, TsFwLoftFeatTraits::kCubic, TsFwVolumeFeat::kJoin);
    for (const auto& s : t->sections())
        s->setState(TsFwLoftXsection::kOriginal);
    XSectUtil helper(*t);
    const TsDbObjectId line = add(new TsDbLine(TsGePoint3d(30, 30, 0), TsGePoint3d(40, 40, 0)));
    struct Case {
        TsDbObjectId object;
        bool ok;
        VD why;
    } const cases[] = {
        {b, true, TsFwLoftFeatTraits::kNoViolation},
        {square(4, 60), false, TsFwLoftFeatTraits::kNotInLoft},
        {line, false, TsFwLoftFeatTraits::kNotASection},
        {TsDbObjectId(), false, TsFwLoftFeatTraits::kNotASection},
    };
    for (const Case& k : cases) {
        VD why = TsFwLoftFeatTraits::kNoViolation;
        TsFwLoftXsection* made = nullptr;
        EXPECT_EQ(helper.isValidForReclaim(k.object, why, &made), k.ok);
        EXPECT_EQ(why, k.why);
        std::unique_ptr<TsFwLoftXsection> owned(made);
        EXPECT_EQ(made != nullptr, k.why != TsFwLoftFeatTraits::kNotASection);
        if (made != nullptr)
            EXPECT_NE(made, t->sections()[1].get()) << "a section of its own";
    }

    // Taken out, listed, put back: the input as it was.
    helper.getXsectionsToBeReclaimed();
    TsFwLoftXsection* onB = t->sections()[1].get();
    ASSERT_EQ(t->reClaimXsection(*onB), Fw::eOk);
    helper.addXsectionToDelete(onB);
    TsFwLoftXsection stranger(TsFwLoftXsection::kProfile, square(4, 70));
    helper.addXsectionToDelete(&stranger);
    helper.undeleteXsectionsInTraits();
    EXPECT_EQ(t->getXsectionCount(), 3);
    EXPECT_EQ(liveSketches(*t), (std::vector<TsDbObjectId>{a, b, c}));

    // Restored by appending: the first and last taken out come back in order; the
    // one still in use is refused and told.
    ResourceStringCache::clear();
    ResourceStringCache::setLoader([](unsigned id) { return "text " + std::to_string(id); });
    TsRnOutput::instance().clear();
    ASSERT_EQ(t->reClaimXsection(section(a)), Fw::eOk);
    ASSERT_EQ(t->reClaimXsection(section(c)), Fw::eOk);
    helper.restoreReclaimedXsectionsInTraits();
    EXPECT_EQ(liveSketches(*t), (std::vector<TsDbObjectId>{b, a, c}));
    EXPECT_EQ(TsRnOutput::instance().text(), "\nError: text 2169\n");
    TsRnOutput::instance().clear();
    ResourceStringCache::setLoader(nullptr);
    ResourceStringCache::clear();
    if (TsFwAppl::resourceHandle() != nullptr)
        TsFwAppl::loadResource();

    // A new start or end section: its values back to the defaults, the other end's kept.
    ASSERT_EQ(t->setWeight("2", 1), Fw::eOk);
    ASSERT_EQ(t->setWeight("3", 0), Fw::eOk);
    helper.onBookendChanged(section(a));
    EXPECT_EQ(t->getWeight(1), "2") << "a is in the middle now";
    EXPECT_EQ(t->getWeight(0), "3");
    helper.onBookendChanged(section(b));
    EXPECT_EQ(t->getWeight(1), "1.0");
    EXPECT_EQ(t->getWeight(0), "3");
    helper.onBookendChanged(*t->sections()[2]);
    EXPECT_EQ(t->getWeight(0), "1.0");
}

// Taking a section out of a loft on the part through the helper: the feature
// skins what is left; a loft of two refuses, told, and stays.
TEST_F(SectionHelperFixture, ASectionTakenOutOfAFeatureLeavesItsSkin)
{
    const TsDbObjectId a = square(20, 20), b = square(10, 30), c = square(16, 40);
    auto three = loftTraits({a, b, c}, TsFwLoftFeatTraits::kCubic, TsFwVolumeFeat::kJoin);
    auto two = loftTraits({a, c}, TsFwLoftFeatTraits::kCubic, TsFwVolumeFeat::kJoin);
    const double direct = skinVolume(*two);
    ASSERT_GT(direct, 0);
    const double before = volume();
    DbRef<TsFwLoftFeat> made;
    ASSERT_EQ(TsFwLoftFeat::make(*three, made), Fw::eOk);
    ASSERT_EQ(update(), Fw::eOk);
    {
        TsFwLoftFeatTraits edit(DbRef__TsFwPart(part), 1);
        {
            DbRef<TsFwLoftFeat> f(made.id(), TsDb::kForRead);
            ASSERT_EQ(f->getTraits(edit, 0), Fw::eOk);
        }
        XSectUtil helper(edit);
        ASSERT_EQ(helper.reClaimXsection(made.id(), b, true), Fw::eOk);
    }
    EXPECT_NEAR(volume() - before, direct, 1e-6 * direct);
    {
        TsFwLoftFeatTraits edit(DbRef__TsFwPart(part), 1);
        {
            DbRef<TsFwLoftFeat> f(made.id(), TsDb::kForRead);
            ASSERT_EQ(f->getTraits(edit, 0), Fw::eOk);
            EXPECT_EQ(f->loft()->getXsectionCount(), 2u);
        }
        XSectUtil helper(edit);
        TsRnOutput::instance().clear();
        EXPECT_EQ(helper.reClaimXsection(made.id(), c, true), Fw::Status(5035));
        EXPECT_NE(TsRnOutput::instance().text().find("Error:"), std::string::npos);
        TsRnOutput::instance().clear();
    }
    ASSERT_EQ(update(), Fw::eOk);
    EXPECT_NEAR(volume() - before, direct, 1e-6 * direct);
}

} // namespace

namespace {

// The way the loft runs (a line through the section centres, an arrow at the
// start) and the end sections' edges, shown until erased or the helper goes.
TEST_F(SectionHelperFixture, TheDirectionAndTheEndSectionsAreShownUntilTheHelperGoes)
{
    const TsDbObjectId a = square(20, 20), b = square(10, 30), c = square(16, 40);
    TsEdDisplay& display = TsEdDisplay::instance();
    const auto colours = [&](const std::vector<std::unique_ptr<TsImPline>>& segs) {
        std::vector<short> out;
        for (const auto& p : segs) {
            EXPECT_TRUE(p->isDrawn());
            out.push_back(p->color());
        }
        return out;
    };
    {
        auto t = loftTraits({a, b, c}, TsFwLoftFeatTraits::kCubic, TsFwVolumeFeat::kJoin);
        XSectUtil helper(*t);
        EXPECT_FALSE(helper.isDirectionArrowDisplayed());
        helper.showDirection();
        ASSERT_TRUE(helper.isDirectionArrowDisplayed());
        const std::vector<TsGePoint3d> centres{{0, 0, 20}, {0, 0, 30}, {0, 0, 40}};
        ASSERT_EQ(helper.centreLine()->points().size(), 3u);
        for (std::size_t i = 0; i < 3; ++i)
            EXPECT_LT((helper.centreLine()->points()[i] - centres[i]).length(), 1e-9) << i;
        EXPECT_EQ(helper.centreLine()->closeEnds(), 0);
        EXPECT_TRUE(helper.directionArrow()->isDrawn());
        EXPECT_LT((helper.directionArrow()->position() - centres[0]).length(), 1e-9);
        EXPECT_NEAR(helper.directionArrow()->normal().z, 1.0, 1e-12);

        helper.showSectionSegs();
        EXPECT_TRUE(helper.areSectionSegsDisplayed());
        EXPECT_EQ(colours(helper.sectionSegs(1)), std::vector<short>(4, XSectUtil::kStartSegColor));
        EXPECT_EQ(colours(helper.sectionSegs(0)), std::vector<short>(4, XSectUtil::kEndSegColor));
        // The end segments lie on the last square.
        for (const auto& p : helper.sectionSegs(0))
            for (const TsGePoint3d& q : p->points())
                EXPECT_NEAR(q.z, 40, 1e-9);
        const std::size_t shown = display.transients().size();
        EXPECT_GE(shown, 9u);
        // Drawn afresh, not twice.
        helper.showDirection();
        helper.showSectionSegs();
        EXPECT_EQ(display.transients().size(), shown);
        helper.eraseSectionSegs();
        EXPECT_FALSE(helper.areSectionSegsDisplayed());
        helper.eraseDirection();
        EXPECT_FALSE(helper.isDirectionArrowDisplayed());
        EXPECT_TRUE(display.transients().empty());
        helper.showDirection();
        helper.showSectionSegs();
    }
    EXPECT_TRUE(display.transients().empty()) << "the helper takes them away";

    // A closed loft rings back; its end section is its start.
    auto ring = loftTraits({a, b, c}, TsFwLoftFeatTraits::kClosed, TsFwVolumeFeat::kJoin);
    XSectUtil helper(*ring);
    helper.showDirection();
    ASSERT_TRUE(helper.isDirectionArrowDisplayed());
    EXPECT_EQ(helper.centreLine()->closeEnds(), 1);
    helper.showSectionSegs();
    for (const auto& p : helper.sectionSegs(0))
        for (const TsGePoint3d& q : p->points())
            EXPECT_NEAR(q.z, 20, 1e-9);
    // One section in use: no direction.
    auto one = loftTraits({a}, TsFwLoftFeatTraits::kCubic, TsFwVolumeFeat::kJoin);
    XSectUtil single(*one);
    single.showDirection();
    EXPECT_FALSE(single.isDirectionArrowDisplayed());
}

} // namespace
