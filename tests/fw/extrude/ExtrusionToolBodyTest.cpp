// Extrusions of a sketched profile cut from the 40 x 40 x 10 plate (z from -5 to 5):
// the volume each termination and draft removes, the depth limits, and a changed
// depth parameter computing again.
#include "../feature/PartTestSupport.h"
#include "ToolBodyFaceIds.h"

#include "app/TrxApi.h"
#include "app/TsFwAppl.h"
#include "depid/ATTRIB_FW_NAMED_INT.h"
#include "depid/ATTRIB_STAG.h"
#include "depmgr/TsFwComputeAsNormalContext.h"
#include "feature/extrude/FwExtrusionFrame.h"
#include "feature/extrude/TsFwBasicExtrusion.h"
#include "feature/extrude/TsFwExtrusionTraits.h"
#include "feature/extrude/TsFwExtrusionFromTo.h"
#include "feature/extrude/TsFwRevolutionTraits.h"
#include "feature/extrude/TsFwThruExtrusion.h"
#include "feature/extrude/TsFwToFaceExtrusion.h"
#include "feature/extrude/TsFwToPlaneExtrusion.h"
#include "feature/volume/FwToolBodyConstruction.h"
#include "feature/volume/TsFwBoundInfo.h"
#include "feature/volume/TsFwThinInfo.h"
#include "feature/volume/TsFwVolTrimComputeData.h"
#include "feature/volume/TsFwToFaceAsBdInfo.h"
#include "feature/volume/TsFwTrimBrep.h"
#include "feature/volume/TsFwVolTrimComputeData.h"
#include "depid/ATTRIB_STAG.h"
#include "depmgr/TsFwComputeAsInstanceContext.h"
#include "depmgr/TsFwComputeAsNormalContext.h"
#include "feature/work/TsFwDatumPlaneAbs.h"
#include "feature/volume/TsFwVolFeatWithTrim.h"
#include "params/TsFwParam.h"
#include "part/TsFwBase.h"
#include "part/TsFwPart.h"
#include "part/TsFwPartInstance.h"
#include "profile/TsFwClosedProfile2d.h"
#include "sketch/commands/FwSketchCommand.h"
#include "sketch/FwSketchDimXdata.h"
#include "sketch/TsFwConstraintGroup.h"

#include <asm/TsAsmService.h>
#include <gkr/api.h>
#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TdsName.h>
#include <tsdb/TsRxClass.h>
#include <tsme/DbUtil.h>
#include <tsme/TsMeRegistry.h>
#include <tsdb/entities/TsDb2LineAngularDimension.h>
#include <tsdb/entities/TsDbAlignedDimension.h>
#include <tsdb/entities/TsDbCircle.h>
#include <tsdb/entities/TsDbLine.h>
#include <tsrn/TsRnInput.h>
#include <tsrn/TsRnOutput.h>
#include <win/WinReg.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <memory>
#include <set>
#include <unistd.h>

namespace {
constexpr double kPlate = 40.0 * 40.0 * 10.0;

struct ExtrudeFixture : PartFixture {
    DbRef<TsFwClosedProfile2d> sketch;

    // A 4 x 2 rectangle at z = 0, with a circle of radius 0.5 inside when asked.
    explicit ExtrudeFixture(bool hole)
    {
        static const bool registered =
            (TsFwClosedProfile2d::desc(), TsFwBlindExtrusion::desc(), TsFwMidplaneExtrusion::desc(),
             TsFwThruExtrusion::desc(), TsFwMidplaneThruExtrusion::desc(), TsFwToPlaneExtrusion::desc(), TsFwToFaceExtrusion::desc(), TsFwExtrusionFromTo::desc(),
             TsFwDatumPlaneAbs::desc(), TsFwExtrusionTraits::desc(),
             tsrxBuildClassHierarchy(), true);
        (void)registered;
        {
            DbRef<TsFwAppl> appl = TsFwAppl::getAppl(db);
            EXPECT_EQ(appl.open(TsDb::kForWrite), Tsrn::eOk);
            appl->setActivePart(TsFwPartInstance(DbRef__TsFwPart(part)), 0);
        }
        const TsGePoint3d c[] = {{0, 0, 0}, {4, 0, 0}, {4, 2, 0}, {0, 2, 0}};
        std::vector<TsDbObjectId> curves;
        for (int k = 0; k < 4; ++k)
            curves.push_back(add(new TsDbLine(c[k], c[(k + 1) % 4])));
        if (hole)
            curves.push_back(add(new TsDbCircle(TsGePoint3d(2, 1, 0), TsGeVector3d(0, 0, 1), 0.5)));
        EXPECT_EQ(makeSketchFromCurves(curves, sketch), Fw::eOk);
        EXPECT_EQ(update(), Fw::eOk);
        TsRnOutput::instance().clear();
    }
    Fw::Status update()
    {
        Fw::Status st = Fw::eGenericError;
        withMgr([&](TsFwDepMgr* m) { st = m->updateModel(1, 0, nullptr); });
        return st;
    }
    Fw::Status extrude(int kind, const char* depth, const char* draft, DbRef<TsFwVolFeatWithTrim>& made)
    {
        TsFwExtrusionTraits traits(DbRef__TsFwPart(part), 0);
        traits.setProfile(DbRef<TsFwClosedProfile2d>(sketch.id()));
        traits.setTrimType(kind);
        traits.setOperationType(TsFwVolumeFeat::kCut);
        EXPECT_EQ(traits.setDepth(depth), Fw::eOk);
        EXPECT_EQ(traits.setDraftAngle(draft), Fw::eOk);
        const Fw::Status st = TsFwVolFeatWithTrim::make(traits, made);
        return st != Fw::eOk ? st : update();
    }
    // A cut up to a new work plane of the part through the point with the normal.
    Fw::Status cutToPlane(const position& root, const vector& normal, DbRef<TsFwVolFeatWithTrim>& made)
    {
        const TsDbObjectId planeId = addFeature(
            new TsFwDatumPlaneAbs(DbRef__TsFwPart(part), plane(root, normalise(normal)), 4, 0, 0), "WorkPlane1");
        TsFwExtrusionTraits traits(DbRef__TsFwPart(part), 0);
        traits.setProfile(DbRef<TsFwClosedProfile2d>(sketch.id()));
        traits.setTrimType(1);
        traits.setOperationType(TsFwVolumeFeat::kCut);
        TsFwBoundInfo* bound = nullptr;
        EXPECT_EQ(TsFwBoundInfo::make(DbRef<TsFwDatumPlane>(planeId), bound), Fw::eOk);
        TsFwTrimBrep* trim = nullptr;
        EXPECT_EQ(TsFwTrimBrep::make(&traits, DbRef__TsFwFeature(), trim), Fw::eOk);
        trim->setBoundInfo({bound});
        traits.setTrimBrep(trim);
        const Fw::Status st = TsFwVolFeatWithTrim::make(traits, made);
        traits.setTrimBrep(nullptr);
        delete bound;  // the feature keeps a copy
        return st != Fw::eOk ? st : update();
    }
    // An extrusion of the sketch ending at the face (to face), or at the next face
    // it meets when there is none (to next).
    Fw::Status extrudeTo(const DbRef<TsFwClosedProfile2d>& profile, int operation, FACE* face,
                         DbRef<TsFwVolFeatWithTrim>& made)
    {
        TsFwExtrusionTraits traits(DbRef__TsFwPart(part), 0);
        traits.setProfile(profile);
        traits.setTrimType(face != nullptr ? 3 : 7);
        traits.setOperationType(operation);
        TsFwBoundInfo* bound = nullptr;
        if (face != nullptr) {
            EXPECT_EQ(TsFwBoundInfo::make(*face, 0, bound), Fw::eOk);
            TsFwTrimBrep* trim = nullptr;
            EXPECT_EQ(TsFwTrimBrep::make(&traits, DbRef__TsFwFeature(), trim), Fw::eOk);
            trim->setBoundInfo({bound});
            traits.setTrimBrep(trim);
        }
        const Fw::Status st = TsFwVolFeatWithTrim::make(traits, made);
        traits.setTrimBrep(nullptr);
        delete bound;
        return st != Fw::eOk ? st : update();
    }
    // A work plane of the part at height z, as a bound.
    TsFwBoundInfo* levelPlane(double z, const unit_vector& normal = unit_vector(0, 0, 1))
    {
        return planeBound(position(0, 0, z), normal);
    }
    TsFwBoundInfo* planeBound(const position& root, const unit_vector& normal)
    {
        const TsDbObjectId id =
            addFeature(new TsFwDatumPlaneAbs(DbRef__TsFwPart(part), plane(root, normal), 4, 0, 0), nullptr);
        TsFwBoundInfo* bound = nullptr;
        EXPECT_EQ(TsFwBoundInfo::make(DbRef<TsFwDatumPlane>(id), bound), Fw::eOk);
        return bound;
    }
    // A cut of the sketch from one bound to the other (both deleted here).
    Fw::Status cutFromTo(TsFwBoundInfo* from, TsFwBoundInfo* to, DbRef<TsFwVolFeatWithTrim>& made,
                         const char* draft = "0")
    {
        TsFwExtrusionTraits traits(DbRef__TsFwPart(part), 0);
        traits.setProfile(DbRef<TsFwClosedProfile2d>(sketch.id()));
        EXPECT_EQ(traits.setDraftAngle(draft), Fw::eOk);
        traits.setTrimType(5);
        traits.setOperationType(TsFwVolumeFeat::kCut);
        TsFwTrimBrep* trim = nullptr;
        EXPECT_EQ(TsFwTrimBrep::make(&traits, DbRef__TsFwFeature(), trim), Fw::eOk);
        trim->setBoundInfo({from, to});
        traits.setTrimBrep(trim);
        const Fw::Status st = TsFwVolFeatWithTrim::make(traits, made);
        traits.setTrimBrep(nullptr);
        delete from;
        delete to;
        return st != Fw::eOk ? st : update();
    }
    // The part's face lying level at height z.
    FACE* levelFaceAt(double z) const
    {
        DbRef<TsFwPart> p(part, TsDb::kForRead);
        for (ENTITY* e : p->getBody()->entities(GK_FACE)) {
            const box b = static_cast<FACE*>(e)->bound();
            if (std::fabs(b.low().z() - z) < 1e-6 && std::fabs(b.high().z() - z) < 1e-6)
                return static_cast<FACE*>(e);
        }
        return nullptr;
    }
    double volume() const
    {
        DbRef<TsFwPart> p(part, TsDb::kForRead);
        mass_props m;
        return p->getBody() != nullptr && api_body_mass_pr(p->getBody(), m).ok() ? m.volume : -1;
    }
};
} // namespace

TEST(ExtrusionToolBody, CutsByTerminationDraftAndHole)
{
    const double hole = M_PI * 0.25;
    const double t = std::tan(M_PI / 36);  // 5 degrees inward
    // a 4 x 2 rectangle tapered inward over h: prismoid h/6 (A0 + 4 Am + Ah)
    auto tapered = [&](double h) {
        return h / 6 * (8 + 4 * (4 - 2 * t * h / 2) * (2 - 2 * t * h / 2) + (4 - 2 * t * h) * (2 - 2 * t * h));
    };
    struct Case {
        const char* name;
        bool hole;
        int kind;
        const char* depth;
        const char* draft;
        double removed;
    } const cases[] = {
        {"blind", false, 0, "3", "0", 8 * 3},
        {"blind with hole", true, 0, "3", "0", (8 - hole) * 3},
        {"midplane", false, 4, "4", "0", 8 * 4},  // 2 each way, both inside the plate
        {"blind with draft", false, 0, "3", "5", tapered(3)},
        // through: up from the sketch plane to the plate's top (5), or both ways (10)
        {"through", false, 2, "1", "0", 8 * 5},
        {"through with hole", true, 2, "1", "0", (8 - hole) * 5},
        {"midplane through", false, 6, "1", "0", 8 * 10},
        {"through with draft", false, 2, "1", "5", tapered(5)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExtrudeFixture f(c.hole);
        DbRef<TsFwVolFeatWithTrim> made;
        ASSERT_EQ(f.extrude(c.kind, c.depth, c.draft, made), Fw::eOk) << TsRnOutput::instance().text();
        EXPECT_NEAR(f.volume(), kPlate - c.removed, 1e-6);
    }
}

TEST(ExtrusionToolBody, ADepthBeyondTheLimitsFailsAndTellsThem)
{
    ExtrudeFixture f(false);
    DbRef<TsFwVolFeatWithTrim> made;
    EXPECT_NE(f.extrude(0, "-1", "0", made), Fw::eOk);
    EXPECT_NE(TsRnOutput::instance().text().find("allowable extrusion depth 1000000.000000"), std::string::npos);
    EXPECT_NEAR(f.volume(), kPlate, 1e-6);
}

TEST(ExtrusionToolBody, ANewDepthComputesAgain)
{
    ExtrudeFixture f(false);
    DbRef<TsFwVolFeatWithTrim> made;
    ASSERT_EQ(f.extrude(0, "2", "0", made), Fw::eOk);
    EXPECT_NEAR(f.volume(), kPlate - 16, 1e-6);
    DbRef<TsFwParam> depth;
    {
        DbRef<TsFwVolFeatWithTrim> feat(made.id(), TsDb::kForRead);
        ASSERT_EQ(feat->getDepth(depth), Fw::eOk);
    }
    {
        DbRef<TsFwParam> p(depth.id(), TsDb::kForWrite);
        ASSERT_EQ(p->setNewValue("4", 1), Fw::eOk);
    }
    ASSERT_EQ(f.update(), Fw::eOk);
    EXPECT_NEAR(f.volume(), kPlate - 32, 1e-6);
}

TEST(ExtrusionFrame, TheFrameBoxIsTheBoxOfTheBodyTurnedIntoTheFrame)
{
    // Along the model's axes the box is taken from the body's own box; any other
    // direction turns a copy. Both must give the box of the body turned into the frame.
    BODY* body = nullptr;
    ASSERT_TRUE(api_make_cuboid(40, 20, 10, body).ok());
    ASSERT_TRUE(api_apply_transf(body, translate_transf(vector(1, 2, 3))).ok());
    const vector directions[] = {{0, 0, 1}, {0, 0, -1}, {1, 0, 0}, {0, -1, 0}, {1, 1, 1}, {0, 3, 4}};
    for (const vector& d : directions) {
        SCOPED_TRACE(testing::Message() << d.x() << "," << d.y() << "," << d.z());
        const transf frame = FwExtrude::extrusionFrame(normalise(d));
        BODY* copy = nullptr;
        ASSERT_TRUE(api_copy_body(body, copy).ok());
        ASSERT_TRUE(api_apply_transf(copy, frame.inverse()).ok());
        ASSERT_TRUE(api_change_body_trans(copy, nullptr).ok());
        const box expected = get_body_box(copy);
        api_del_entity(copy);
        box got;
        ASSERT_EQ(FwExtrude::frameBox(body, frame, got), Fw::eOk);
        for (int k = 0; k < 3; ++k) {
            EXPECT_NEAR(got.low().coordinate(k), expected.low().coordinate(k), 1e-6);
            EXPECT_NEAR(got.high().coordinate(k), expected.high().coordinate(k), 1e-6);
        }
    }
    api_del_entity(body);
}

TEST(ExtrusionToolBody, ACutToAPlaneStopsAtThePlane)
{
    struct Case {
        const char* name;
        position root;
        vector normal;
        double removed;
    } const cases[] = {
        {"level plane inside the plate", {0, 0, 3}, {0, 0, 1}, 8 * 3},
        {"level plane facing down", {0, 0, 3}, {0, 0, -1}, 8 * 3},
        {"plane above the plate", {0, 0, 8}, {0, 0, 1}, 8 * 5},
        // z = 3 - x over the 4 x 2 rectangle: a wedge 3 high over x from 0 to 3
        {"sloping plane", {0, 0, 3}, {1, 0, 1}, 2 * 4.5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExtrudeFixture f(false);
        DbRef<TsFwVolFeatWithTrim> made;
        ASSERT_EQ(f.cutToPlane(c.root, c.normal, made), Fw::eOk) << TsRnOutput::instance().text();
        EXPECT_NEAR(f.volume(), kPlate - c.removed, 1e-6);
    }
}

TEST(ExtrusionToolBody, APlaneAlongTheDirectionIsRefusedAndThePartStays)
{
    ExtrudeFixture f(false);
    DbRef<TsFwVolFeatWithTrim> made;
    EXPECT_NE(f.cutToPlane(position(0, 0, 0), vector(1, 0, 0), made), Fw::eOk);
    EXPECT_NEAR(f.volume(), kPlate, 1e-6);
}

namespace {
Fw::Status setDepth(const DbRef<TsFwVolFeatWithTrim>& feature, const char* value)
{
    DbRef<TsFwParam> depth;
    {
        DbRef<TsFwVolFeatWithTrim> feat(feature.id(), TsDb::kForRead);
        if (Fw::Status st = feat->getDepth(depth); st != Fw::eOk)
            return st;
    }
    DbRef<TsFwParam> p(depth.id(), TsDb::kForWrite);
    return p->setNewValue(value, 1);
}
} // namespace

// A 1 x 1 square sketched inside the rectangle's plane is cut up to a face of a
// pad extruded from the rectangle: the cut follows the face when the pad's depth
// changes, and to-next stops at the first face the tool leaves.
TEST(ExtrusionToFace, ACutToAFaceFollowsTheFaceWhenThePadBeneathItChanges)
{
    ExtrudeFixture f(false);
    DbRef<TsFwVolFeatWithTrim> pad, cut;
    {
        TsFwExtrusionTraits traits(DbRef__TsFwPart(f.part), 0);
        traits.setProfile(DbRef<TsFwClosedProfile2d>(f.sketch.id()));
        traits.setTrimType(0);
        traits.setOperationType(TsFwVolumeFeat::kJoin);
        ASSERT_EQ(traits.setDepth("10"), Fw::eOk);
        ASSERT_EQ(TsFwVolFeatWithTrim::make(traits, pad), Fw::eOk);
        ASSERT_EQ(f.update(), Fw::eOk);
    }
    // The pad stands 5 above the plate (z 0 to 10) over the 4 x 2 rectangle.
    ASSERT_NEAR(f.volume(), kPlate + 8 * 5, 1e-6);
    const TsGePoint3d c[] = {{1, 0.5, 0}, {2, 0.5, 0}, {2, 1.5, 0}, {1, 1.5, 0}};
    std::vector<TsDbObjectId> curves;
    for (int k = 0; k < 4; ++k)
        curves.push_back(f.add(new TsDbLine(c[k], c[(k + 1) % 4])));
    DbRef<TsFwClosedProfile2d> square;
    ASSERT_EQ(makeSketchFromCurves(curves, square), Fw::eOk);
    ASSERT_EQ(f.update(), Fw::eOk);
    FACE* padTop = f.levelFaceAt(10);
    ASSERT_NE(padTop, nullptr);
    ASSERT_EQ(f.extrudeTo(square, TsFwVolumeFeat::kCut, padTop, cut), Fw::eOk) << TsRnOutput::instance().text();
    EXPECT_NEAR(f.volume(), kPlate + 40 - 10, 1e-6);
    {
        DbRef<TsFwVolFeatWithTrim> feat(cut.id(), TsDb::kForRead);
        EXPECT_STREQ(feat->uiName(), "ExtrusionToFace");
    }
    ASSERT_EQ(setDepth(pad, "12"), Fw::eOk);
    ASSERT_EQ(f.update(), Fw::eOk) << TsRnOutput::instance().text();
    EXPECT_NEAR(f.volume(), kPlate + 56 - 12, 1e-6);
}

TEST(ExtrusionToFace, ToNextCutsUpToTheFirstFaceTheToolLeavesThrough)
{
    ExtrudeFixture f(false);
    DbRef<TsFwVolFeatWithTrim> cut;
    // The rectangle lies inside the plate at z 0: the tool leaves it at its top.
    ASSERT_EQ(f.extrudeTo(f.sketch, TsFwVolumeFeat::kCut, nullptr, cut), Fw::eOk) << TsRnOutput::instance().text();
    EXPECT_NEAR(f.volume(), kPlate - 8 * 5, 1e-6);
    DbRef<TsFwVolFeatWithTrim> feat(cut.id(), TsDb::kForRead);
    EXPECT_STREQ(feat->uiName(), "ExtrusionToNext");
}

// From one bound to another: the 4 x 2 rectangle sketched at z 0 inside the plate
// (z -5 to 5) is cut between two work planes or two faces of the plate, on either
// side of the sketch plane or across it.
TEST(ExtrusionFromTo, CutsTheSlabBetweenItsTwoBounds)
{
    struct Case {
        const char* name;
        double from, to;  // heights of level work planes or of the plate's faces
        bool fromFace, toFace;
        double removed;
    } const cases[] = {
        {"planes across the sketch plane", -2, 3, false, false, 8 * 5},
        {"planes given the other way round", 3, -2, false, false, 8 * 5},
        {"planes above the sketch plane", 1, 4, false, false, 8 * 3},
        {"planes below, one outside the plate", -1, -8, false, false, 8 * 4},
        {"the plate's bottom and top faces", -5, 5, true, true, 8 * 10},
        // One plane and one face: the side of the plane that leads to the face.
        {"a plane to the top face", 2, 5, false, true, 8 * 3},
        {"the bottom face to a plane", -5, -1, true, false, 8 * 4},
        {"a plane across the sketch plane to the bottom face", 3, -5, false, true, 8 * 8},
        {"the top face to a plane outside the plate", 5, -8, true, false, 8 * 10},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExtrudeFixture f(false);
        TsFwBoundInfo *from = nullptr, *to = nullptr;
        if (c.fromFace)
            ASSERT_EQ(TsFwBoundInfo::make(*f.levelFaceAt(c.from), 0, from), Fw::eOk);
        else
            from = f.levelPlane(c.from);
        if (c.toFace)
            ASSERT_EQ(TsFwBoundInfo::make(*f.levelFaceAt(c.to), 0, to), Fw::eOk);
        else
            to = f.levelPlane(c.to);
        DbRef<TsFwVolFeatWithTrim> made;
        ASSERT_EQ(f.cutFromTo(from, to, made), Fw::eOk) << TsRnOutput::instance().text();
        EXPECT_NEAR(f.volume(), kPlate - c.removed, 1e-6);
        DbRef<TsFwVolFeatWithTrim> feat(made.id(), TsDb::kForRead);
        EXPECT_STREQ(feat->uiName(), "ExtrusionFromTo");
    }
}

TEST(ExtrusionFromTo, BoundsItCannotUseFailAndLeaveThePlate)
{
    struct Case {
        const char* name;
        bool mixed;  // a plane along the direction and a face; else one plane twice over
    } const cases[] = {{"a plane along the direction and a face", true}, {"two planes at one height", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExtrudeFixture f(false);
        TsFwBoundInfo* from = c.mixed ? f.levelPlane(2, unit_vector(1, 0, 0)) : f.levelPlane(2);
        TsFwBoundInfo* to = nullptr;
        if (c.mixed)
            ASSERT_EQ(TsFwBoundInfo::make(*f.levelFaceAt(5), 0, to), Fw::eOk);
        else
            to = f.levelPlane(2);
        DbRef<TsFwVolFeatWithTrim> made;
        EXPECT_NE(f.cutFromTo(from, to, made), Fw::eOk);
        EXPECT_NEAR(f.volume(), kPlate, 1e-6);
    }
}

namespace {
// A cut of the 4 x 2 rectangle to the face as the command sets it up: the
// termination worked out first (both directions tried), then the feature made.
// With extended, the cut ends at the face's surface grown beyond the face.
Fw::Status cutToFaceSetUp(ExtrudeFixture& f, FACE* face, bool flip, DbRef<TsFwVolFeatWithTrim>& made,
                          bool extended = false)
{
    TsFwExtrusionTraits traits(DbRef__TsFwPart(f.part), 0);
    traits.setProfile(DbRef<TsFwClosedProfile2d>(f.sketch.id()));
    traits.setTrimType(extended ? 8 : 3);
    traits.setOperationType(TsFwVolumeFeat::kCut);
    TsFwBoundInfo* bound = nullptr;
    EXPECT_EQ(TsFwBoundInfo::make(*face, 0, bound), Fw::eOk);
    if (extended)
        static_cast<TsFwToFaceAsBdInfo*>(bound)->setToExtendedFaceOn();
    Fw::Status st = traits.setBoundsInfoStage1(*bound, 0);
    if (st == Fw::eOk && traits.isNeedToResolveToFaceDirection())
        traits.setFlagToResolveToFaceDirection(flip ? 1 : 0);
    if (st == Fw::eOk)
        st = traits.setBoundsInfoStage2(*bound, 0);
    if (st == Fw::eOk)
        st = TsFwVolFeatWithTrim::make(traits, made);
    traits.setTrimBrep(nullptr);
    delete bound;
    return st != Fw::eOk ? st : f.update();
}

// The entities of the drawing that are dimensions, in drawing order.
std::vector<TsDbObjectId> dimensionsOf()
{
    std::vector<TsDbObjectId> out;
    TdsName name = {0, 0}, next = {0, 0};
    for (const std::intptr_t* at = nullptr; tsdbEntNext(at, next) == 5100; at = name) {
        tdsNameSet(next, name);
        TsDbObjectId id;
        tsdbGetObjectId(id, name);
        if (TsDbDimension::cast(tsmePeekObject(id)) != nullptr)
            out.push_back(id);
    }
    return out;
}

// The draft and depth shown on the model: an angular dimension opened by the
// draft (a tenth of a degree for none) and an aligned one as long as the depth,
// from the sketch plane or centred on it; shown in the grip colour as temporary
// graphics, named for the parameter they show, and taken away again.
TEST(ExtrusionDimensions, DepthAndDraftAreShownOnTheModelAndTakenAway)
{
    struct Case {
        const char* name;
        int kind;
        const char* draft;
        double angle;  // degrees between the angular dimension's lines
        double from, to; // z of the aligned dimension's ends
    } const cases[] = {
        {"blind, no draft", 0, "0", 0.1, 0, 2},
        {"blind, a draft of 5 degrees", 0, "5", 5, 0, 2},
        {"midplane", 4, "0", 0.1, -1, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExtrudeFixture f(false);
        DbRef<TsFwVolFeatWithTrim> made;
        ASSERT_EQ(f.extrude(c.kind, "2", c.draft, made), Fw::eOk);
        ENTITY_LIST faces;
        {
            DbRef<TsFwPart> p(f.part, TsDb::kForRead);
            api_get_faces(p->getBody(), faces);
        }
        // The face the extrusion starts from (on the sketch plane, or below it for
        // a midplane one), picked on its edge along x: the draft leg leans away
        // from the face, across that edge.
        const position onEdge(1, 0, c.from);
        FACE* cap = nullptr;
        for (ENTITY* e = faces.first(); e != nullptr && cap == nullptr; e = faces.next()) {
            auto* face = static_cast<FACE*>(e);
            position foot;
            unit_vector n;
            face->geometry()->equation().point_perp(onEdge, foot, &n);
            if ((foot - onEdge).len() < 1e-9 && std::fabs(n.z()) > 0.999)
                cap = face;
        }
        ASSERT_NE(cap, nullptr);
        for (int twice = 0; twice < 2; ++twice) {
            DbRef<TsFwVolFeatWithTrim> feat(made.id(), TsDb::kForWrite);
            ASSERT_EQ(feat->displayDimensions(cap, TsGePoint3d(1, 0, c.from), TsGeMatrix3d::kIdentity), Fw::eOk);
        }
        const std::vector<TsDbObjectId> dims = dimensionsOf();
        ASSERT_EQ(dims.size(), 2u) << "a second display replaces the first";
        {
            DbRef<TsDb2LineAngularDimension> angular(dims[0], TsDb::kForRead);
            DbRef<TsDbAlignedDimension> aligned(dims[1], TsDb::kForRead);
            ASSERT_TRUE(angular.isOpen());
            ASSERT_TRUE(aligned.isOpen());
            // No draft opens the lines by 0.0017453 along the leg (about a tenth of a degree).
            EXPECT_NEAR(angular->measurement() / 0.017453292519943295, c.angle, 1e-6);
            if (c.angle > 1)
                EXPECT_LT(angular->xLine1End().y, -1e-3) << "the draft leg leans out across the picked edge";
            EXPECT_NEAR(aligned->measurement(), 2.0, 1e-9);
            // The texts are the parameters' values as the dimension style writes them.
            EXPECT_EQ(aligned->dimensionText(), "2.0000");
            EXPECT_EQ(angular->dimensionText(), std::string(c.draft) + "%%d");
            EXPECT_NEAR(aligned->xLine1Point().z, c.from, 1e-9);
            EXPECT_NEAR(aligned->xLine2Point().z, c.to, 1e-9);
            EXPECT_EQ(angular->colorIndex(), 150);
            EXPECT_EQ(aligned->colorIndex(), 150);
        }
        for (const TsDbObjectId& id : dims)
            EXPECT_TRUE(DbUtil::isEntTempGraphic(id));
        // The modify-dimension command finds the depth through the aligned one.
        DbRef<TsFwParam> depth;
        {
            DbRef<TsFwVolFeatWithTrim> feat(made.id(), TsDb::kForRead);
            ASSERT_EQ(feat->getDepth(depth), Fw::eOk);
        }
        TsDbObjectId partId, paramId;
        {
            DbRef<TsDbObject> aligned(dims[1], TsDb::kForRead);
            ASSERT_EQ(getParameterFromDimension(aligned.get(), partId, paramId), Fw::eOk);
        }
        EXPECT_EQ(paramId, depth.id());
        {
            DbRef<TsFwVolFeatWithTrim> feat(made.id(), TsDb::kForWrite);
            feat->undisplayDimensions();
        }
        EXPECT_TRUE(dimensionsOf().empty());
        EXPECT_FALSE(DbUtil::isEntTempGraphic(dims[1]));
    }
}


// Dimensions of a part that is not the active one are shown on its profile, made
// the active sketch in the transform the part is seen in; the active part's
// profile keeps its own.
TEST(ExtrusionDimensions, TheProfileOfAPartThatIsNotActiveBecomesTheActiveSketch)
{
    for (const bool active : {true, false}) {
        SCOPED_TRACE(active ? "active part" : "another part active");
        ExtrudeFixture f(false);
        DbRef<TsFwVolFeatWithTrim> made;
        ASSERT_EQ(f.extrude(0, "2", "0", made), Fw::eOk);
        if (!active) {
            DbRef<TsFwAppl> appl = TsFwAppl::getAppl(f.db);
            ASSERT_EQ(appl.open(TsDb::kForWrite), Tsrn::eOk);
            appl->clearActivePart();
        }
        TsGeMatrix3d moved;
        moved.setToTranslation(TsGeVector3d(5, 0, 0));
        {
            DbRef<TsFwVolFeatWithTrim> feat(made.id(), TsDb::kForWrite);
            ASSERT_EQ(feat->displayDimensions(nullptr, TsGePoint3d(6, 1, 0), moved), Fw::eOk);
            feat->undisplayDimensions();
        }
        TsDbObjectId groupId;
        {
            DbRef<TsFwClosedProfile2d> profile(f.sketch.id(), TsDb::kForRead);
            groupId = profile->refConstraintGroup().id();
        }
        DbRef<TsFwConstraintGroup> group(groupId, TsDb::kForRead);
        ASSERT_TRUE(group.isOpen());
        EXPECT_EQ(group->matPartInstanceTrans() == moved, !active);
    }
}

// The feature edit hands the traits to the user-interface module and applies
// what the user accepts; without the module, or when the user declines,
// nothing changes.
TEST(ExtrusionDimensions, TheFeatureEditAppliesTheTraitsTheUserAccepts)
{
    struct Dialog : Klvx::Fw::TrxApi {
        int answer = 0;
        std::string seenDepth;
        int editExtrusion(TsFwExtrusionTraits& traits) override
        {
            seenDepth = traits.depth();
            traits.setDepth("4");
            return answer;
        }
    } dialog;
    struct Case {
        const char* name;
        Klvx::Fw::TrxApi* api;
        int answer;
        Fw::Status status;
        double removed;
    } const cases[] = {
        {"accepted", &dialog, 0, Fw::eOk, 32},
        {"declined", &dialog, 5014, Fw::Status(5014), 16},
        {"no user-interface module", nullptr, 0, Fw::eGenericError, 16},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExtrudeFixture f(false);
        DbRef<TsFwVolFeatWithTrim> made;
        ASSERT_EQ(f.extrude(0, "2", "0", made), Fw::eOk);
        Klvx::Fw::TrxApi::set(c.api);
        dialog.answer = c.answer;
        Fw::Status st = Fw::eOk;
        {
            DbRef<TsFwVolFeatWithTrim> feat(made.id(), TsDb::kForWrite);
            TsFwFeatureId id;
            st = feat->computation()->edit(id);
        }
        Klvx::Fw::TrxApi::set(nullptr);
        EXPECT_EQ(st, c.status);
        if (c.api != nullptr)
            EXPECT_EQ(dialog.seenDepth, "2");
        ASSERT_EQ(f.update(), Fw::eOk);
        EXPECT_NEAR(f.volume(), kPlate - c.removed, 1e-6);
    }
}

} // namespace

// The rectangle lies at z 0 inside the plate and extrudes up (+z) unflipped.
TEST(ExtrusionToFace, TheSetUpTakesTheDirectionInWhichTheFaceIsMet)
{
    struct Case {
        const char* name;
        double faceZ;
        double removed;
    } const cases[] = {
        {"the top face, ahead", 5, 8 * 5},
        // Behind the profile: only the opposite direction meets it, taken unasked.
        {"the bottom face, behind", -5, 8 * 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExtrudeFixture f(false);
        DbRef<TsFwVolFeatWithTrim> made;
        ASSERT_EQ(cutToFaceSetUp(f, f.levelFaceAt(c.faceZ), false, made), Fw::eOk) << TsRnOutput::instance().text();
        EXPECT_NEAR(f.volume(), kPlate - c.removed, 1e-6);
        const box b = [&] {
            DbRef<TsFwPart> p(f.part, TsDb::kForRead);
            return get_body_box(p->getBody());
        }();
        EXPECT_NEAR(b.high().z() - b.low().z(), 10, 1e-6);
    }
}

TEST(ExtrusionToFace, AFaceMetInNeitherDirectionIsRefusedAndThePlateStays)
{
    ExtrudeFixture f(false);
    DbRef<TsFwVolFeatWithTrim> made;
    FACE* side = nullptr;
    {
        DbRef<TsFwPart> p(f.part, TsDb::kForRead);
        for (ENTITY* e : p->getBody()->entities(GK_FACE))
            if (std::fabs(static_cast<FACE*>(e)->bound().low().x() - 20) < 1e-6)
                side = static_cast<FACE*>(e);
    }
    ASSERT_NE(side, nullptr);
    EXPECT_EQ(cutToFaceSetUp(f, side, false, made), Fw::Status(5026));
    EXPECT_NEAR(f.volume(), kPlate, 1e-6);
}

// To a face's surface extended: the plate's top and bottom as their planes (the
// bottom lies behind the profile and is reached the other way), and a side whose
// plane runs along the direction, met neither way.
TEST(ExtrusionToExtendedFace, TheCutEndsAtTheFacesPlaneInTheDirectionThatMeetsIt)
{
    struct Case {
        const char* name;
        double sideX;  // a side face at this x, else a level face at z
        double faceZ;
        Fw::Status status;
        double removed;
    } const cases[] = {
        {"the top face", 0, 5, Fw::eOk, 8 * 5},
        {"the bottom face, behind", 0, -5, Fw::eOk, 8 * 5},
        {"a side along the direction", 20, 0, Fw::Status(5026), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExtrudeFixture f(false);
        FACE* face = nullptr;
        if (c.sideX != 0) {
            DbRef<TsFwPart> p(f.part, TsDb::kForRead);
            for (ENTITY* e : p->getBody()->entities(GK_FACE))
                if (std::fabs(static_cast<FACE*>(e)->bound().low().x() - c.sideX) < 1e-6)
                    face = static_cast<FACE*>(e);
        } else {
            face = f.levelFaceAt(c.faceZ);
        }
        ASSERT_NE(face, nullptr);
        DbRef<TsFwVolFeatWithTrim> made;
        EXPECT_EQ(cutToFaceSetUp(f, face, false, made, true), c.status) << TsRnOutput::instance().text();
        EXPECT_NEAR(f.volume(), kPlate - c.removed, 1e-6);
        if (c.status == Fw::eOk) {
            DbRef<TsFwVolFeatWithTrim> feat(made.id(), TsDb::kForRead);
            EXPECT_STREQ(feat->uiName(), "ExtrusionToExtFace");
        }
    }
}

namespace {
// Beside the 4 x 2 rectangle (y 0 to 2), curved faces of the plate that never
// reach over the rectangle, though their surfaces grown along y do.
BODY* cylinderHole()
{
    // A blind hole of radius 2.2 about the line x = 2, z = 2.5, drilled in from the
    // plate's side y = 20 to y = 8.
    BODY* rod = nullptr;
    EXPECT_TRUE(api_make_frustum(17, 2.2, 2.2, 2.2, rod).ok());
    EXPECT_TRUE(
        api_apply_transf(rod, rotate_transf(-M_PI / 2, vector(1, 0, 0)) * translate_transf(vector(2, 8, 2.5))).ok());
    return rod;
}

// A trough along y from 8 to 18.
BODY* splineTrough()
{
    // The floor z = 4 - 6t + 6t^2 with t = (x + 6) / 15, a Bezier in the plane
    // y = 8 from x = -6 to 9 (lowest, 2.5, at x = 1.5), closed above the plate.
    EDGE* edges[4] = {};
    EXPECT_TRUE(
        api_curve_bezier(position(-6, 8, 4), position(-1, 8, 2), position(4, 8, 2), position(9, 8, 4), edges[0]).ok());
    EXPECT_TRUE(api_curve_line(position(9, 8, 4), position(9, 8, 8), edges[1]).ok());
    EXPECT_TRUE(api_curve_line(position(9, 8, 8), position(-6, 8, 8), edges[2]).ok());
    EXPECT_TRUE(api_curve_line(position(-6, 8, 8), position(-6, 8, 4), edges[3]).ok());
    BODY* wire = nullptr;
    EXPECT_TRUE(api_make_ewire(4, edges, wire).ok());
    EXPECT_TRUE(api_cover_wires(wire).ok());
    BODY* solid = nullptr;
    EXPECT_TRUE(api_extrude_profile(wire, vector(0, 10, 0), 0, solid).ok());
    for (EDGE* e : edges)
        api_del_entity(e->body());
    api_del_entity(wire);
    return solid;
}

// Carves the tool out of the part's base body and computes the base again, so
// that the faces it leaves are named as the base's own.
void carveBase(ExtrudeFixture& f, BODY* tool)
{
    TsDbObjectId base;
    {
        DbRef<TsFwPart> p(f.part, TsDb::kForRead);
        base = p->base().id();
    }
    f.with<TsFwBase>(base, [&](TsFwBase* b) {
        BODY* body = b->getBaseBody();
        ASSERT_FALSE(body == nullptr || TsFwBase::isMarker(body));
        EXPECT_TRUE(api_subtract(tool, body).ok());
        b->setFeatureEdited(true);
    });
    EXPECT_EQ(f.update(), Fw::eOk);
}

// The part's face of the surface kind whose box reaches down to z.
FACE* curvedFaceDownTo(ExtrudeFixture& f, int kind, double z)
{
    DbRef<TsFwPart> p(f.part, TsDb::kForRead);
    for (ENTITY* e : p->getBody()->entities(GK_FACE)) {
        auto* face = static_cast<FACE*>(e);
        if (face->geometry()->equation().type() == kind && std::fabs(face->bound().low().z() - z) < 1e-6)
            return face;
    }
    return nullptr;
}
} // namespace

// To the grown surface of a curved face beside the profile. The spline trough's
// floor z = 4 - 6t + 6t^2 (t = (x + 6) / 15), carried on along y over the
// rectangle, is met once: the cut leaves 2 x 15 x [4t - 3t^2 + 2t^3] from t 0.4 to
// 2/3 = 20.337778. The hole's cylinder, grown along its axis, is met twice over the
// rectangle, at z = 2.5 -+ sqrt(4.84 - (x-2)^2), both inside the plate; the cut
// ends at the farther meeting: 2 (10 + 2 (sqrt 0.84 + 2.42 asin(2/2.2))) =
// 34.711880. The hole takes pi 2.2^2 x 12 away first, the trough 10 x (75 - 45).
TEST(ExtrusionToExtendedFace, TheCutEndsAtACurvedFacesSurfaceGrownBeyondTheFace)
{
    struct Case {
        const char* name;
        BODY* (*carve)();
        int kind;
        double floorZ;
        double trough;
        double removed;
    } const cases[] = {
        {"a cylinder", cylinderHole, cone_type, 0.3, M_PI * 2.2 * 2.2 * 12,
         2 * (10 + 2 * (std::sqrt(0.84) + 2.42 * std::asin(2 / 2.2)))},
        {"a spline", splineTrough, spline_type, 2.5, 300, 30 * (52.0 / 27 - 1.248)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExtrudeFixture f(false);
        carveBase(f, c.carve());
        EXPECT_NEAR(f.volume(), kPlate - c.trough, 1e-4);
        FACE* floor = curvedFaceDownTo(f, c.kind, c.floorZ);
        ASSERT_NE(floor, nullptr);
        DbRef<TsFwVolFeatWithTrim> made;
        EXPECT_EQ(cutToFaceSetUp(f, floor, false, made, true), Fw::eOk) << TsRnOutput::instance().text();
        EXPECT_NEAR(f.volume(), kPlate - c.trough - c.removed, 1e-4);
    }
}

// Setting the termination up builds and throws away bodies that nobody undoes:
// the kernel keeps no board of that work (with logging left on it keeps dozens),
// and logging is on again after it. Only the check of the face itself in the
// opposite direction runs as logging was, leaving its one board.
TEST(ExtrusionToExtendedFace, TheTerminationSetUpLeavesNoKernelBoards)
{
    ExtrudeFixture f(false);
    FACE* top = f.levelFaceAt(5);
    ASSERT_NE(top, nullptr);
    auto boards = [] {
        int n = 0;
        for (BULLETIN_BOARD* b = get_default_stream()->current_delta_state()->bb(); b != nullptr; b = b->next())
            ++n;
        return n;
    };
    clear_current_delta_state();
    ASSERT_EQ(logging_opt_on(), 1);
    const int before = boards();
    TsFwExtrusionTraits traits(DbRef__TsFwPart(f.part), 0);
    traits.setProfile(DbRef<TsFwClosedProfile2d>(f.sketch.id()));
    traits.setTrimType(8);
    traits.setOperationType(TsFwVolumeFeat::kCut);
    TsFwBoundInfo* bound = nullptr;
    ASSERT_EQ(TsFwBoundInfo::make(*top, 0, bound), Fw::eOk);
    static_cast<TsFwToFaceAsBdInfo*>(bound)->setToExtendedFaceOn();
    EXPECT_EQ(traits.setBoundsInfoStage1(*bound, 0), Fw::eOk);
    EXPECT_EQ(logging_opt_on(), 1);
    EXPECT_LE(boards(), before + 1);
    traits.setBoundsInfoStage2(*bound, 0);
    delete bound;
}

// The depth and draft angle typed at the command line: a blind cut of depth 2
// (16 out of the plate) edited, then the model updated.
TEST(ExtrusionDimensions, TheDepthAndDraftAreEditedAtTheCommandLine)
{
    struct Case {
        const char* name;
        std::vector<std::string> answers;
        Fw::Status status;
        double removed;  // after the update
        const char* told;
    } const cases[] = {
        {"a new depth, the draft kept", {"4", ""}, Fw::eOk, 32, ""},
        {"an expression that does not evaluate is asked again", {"nope+", "3", ""}, Fw::eOk, 24,
         "Invalid input. Try again."},
        {"a depth of 0", {"0"}, Fw::Status(5032), 16, "Extrusion depth must be greater than 0.0."},
        // The depth typed before a refused draft is not applied.
        {"a draft beyond 90 degrees", {"4", "90.5"}, Fw::Status(5032), 16,
         "Draft angle must be between -90 and 90 degrees."},
        {"cancelled at the draft", {"4", "^C"}, Fw::Status(5014), 16, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExtrudeFixture f(false);
        DbRef<TsFwVolFeatWithTrim> made;
        ASSERT_EQ(f.extrude(0, "2", "0", made), Fw::eOk);
        TsRnInput::instance().clear();
        for (const std::string& a : c.answers)
            TsRnInput::instance().push(a);
        TsRnOutput::instance().clear();
        Fw::Status st = Fw::eGenericError;
        {
            DbRef<TsFwVolFeatWithTrim> feat(made.id(), TsDb::kForRead);
            st = feat->editDimensions();
        }
        TsRnInput::instance().clear();
        EXPECT_EQ(st, c.status);
        EXPECT_NE(TsRnOutput::instance().text().find(c.told), std::string::npos) << TsRnOutput::instance().text();
        ASSERT_EQ(f.update(), Fw::eOk);
        EXPECT_NEAR(f.volume(), kPlate - c.removed, 1e-6);
    }
}

namespace {
// A 4 x 2 block over the rectangle from z0 to z1 standing for a tool body: its
// faces named as a sweep names them (bottom 0, top 1, sides 0x10000 and up), the
// bottom and top its start and end caps.
BODY* toolBlock(const DbRef<TsFwVolFeatWithTrim>& feature, double z0, double z1, TsFwVolTrimComputeData& data,
                double dx = 0)
{
    BODY* b = nullptr;
    EXPECT_TRUE(api_make_cuboid(4, 2, z1 - z0, b).ok());
    api_apply_transf(b, translate_transf(vector(2 + dx, 1, 0.5 * (z0 + z1))));
    api_change_body_trans(b, nullptr);
    ENTITY_LIST start, end;
    long side = 0x10000;
    for (ENTITY* e : b->entities(GK_FACE)) {
        auto* face = static_cast<FACE*>(e);
        const box fb = get_face_box(face);
        const bool cap = std::fabs(fb.high().z() - fb.low().z()) < 1e-9;
        const bool bottom = cap && std::fabs(fb.low().z() - z0) < 1e-9;
        new ATTRIB_STAG(face->geometry(), TsFwParentFeatureIdList(), DbRef__TsFwFeature(feature.id()),
                        cap ? (bottom ? 0 : 1) : side++);
        if (cap)
            (bottom ? start : end).add(face);
    }
    data.setStartAndEndEntities(start, end);
    data.setToolBody(b);
    return b;
}

// The test or trim of the feature's computation object on the compute data,
// its bounds first replaced by the given ones (none: kept).
Fw::Status askComputation(const DbRef<TsFwVolFeatWithTrim>& made, TsFwVolTrimComputeData& data, bool trim,
                          std::vector<TsFwBoundInfo*> bounds = {})
{
    DbRef<TsFwVolFeatWithTrim> feat(made.id(), TsDb::kForWrite);
    TsFwGenericTrimVol* vol = feat->computation();
    if (!bounds.empty())
        vol->setBoundInfo(bounds);
    return trim ? vol->trimToolBody(data) : vol->testToolBody(data);
}

double bodyVolume(BODY* b)
{
    mass_props m;
    return api_body_mass_pr(b, m).ok() ? m.volume : -1;
}

// The surface id the face's SURFACE_ID tag gives; -1 without one.
long surfaceIdOf(const ENTITY_LIST& slot)
{
    const auto* face = slot.count() > 0 ? dynamic_cast<FACE*>(slot[0]) : nullptr;
    const auto* tag = face != nullptr && face->geometry() != nullptr
                          ? static_cast<ATTRIB_STAG*>(find_attrib(face->geometry(), ATTRIB_FW_TYPE, ATTRIB_STAG_TYPE))
                          : nullptr;
    return tag != nullptr ? tag->featureId().surfaceId() : -1;
}

double levelOf(const ENTITY_LIST& slot)
{
    return slot.count() > 0 ? get_face_box(static_cast<FACE*>(slot[0])).low().z() : HUGE_VAL;
}

const char* const kMayNotReach = "may not go through the termination plane";
} // namespace

// The to-plane test on a tool from z 0 to 3: a plane the tool may fall short of
// only warns; one along the direction is refused, 5025 when the test line (up
// from the centre of the tool's lowest face, x 2 y 1) lies in it; a pattern
// instance moves the plane with the tool.
TEST(ExtrusionTrims, TheToPlaneTestWarnsOrRefusesByWhereThePlaneLies)
{
    struct Case {
        const char* name;
        position root;
        unit_vector normal;
        double instanceLift; // the instance transform's rise; 0 for a normal compute
        bool context;
        Fw::Status status;
        bool warned;
    } const cases[] = {
        {"a plane inside the tool", {0, 0, 2}, {0, 0, 1}, 0, true, Fw::eOk, false},
        {"a plane beyond the tool", {0, 0, 5}, {0, 0, -1}, 0, true, Fw::eOk, true},
        {"a plane taken beyond the tool by the instance", {0, 0, 2}, {0, 0, 1}, 2, true, Fw::eOk, true},
        {"a plane along the direction through the test line", {2, 1, 0}, {1, 0, 0}, 0, true, Fw::Status(5025), false},
        {"a plane along the direction beside the tool", {0, 0, 0}, {1, 0, 0}, 0, true, Fw::Status(5026), false},
        {"no compute context", {0, 0, 2}, {0, 0, 1}, 0, false, Fw::eGenericError, false},
    };
    ExtrudeFixture f(false);
    DbRef<TsFwVolFeatWithTrim> made;
    ASSERT_EQ(f.cutToPlane(position(0, 0, 3), vector(0, 0, 1), made), Fw::eOk) << TsRnOutput::instance().text();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TsFwVolTrimComputeData data;
        if (c.instanceLift != 0)
            data.setContext(TsFwComputeAsInstanceContext(TsGeMatrix3d::translation(TsGeVector3d(0, 0, c.instanceLift)),
                                                         TsFwParentFeatureIdList(), false));
        else if (c.context)
            data.setContext(TsFwComputeAsNormalContext());
        toolBlock(made, 0, 3, data);
        TsRnOutput::instance().clear();
        EXPECT_EQ(askComputation(made, data, false, {f.planeBound(c.root, c.normal)}), c.status);
        EXPECT_EQ(TsRnOutput::instance().text().find(kMayNotReach) != std::string::npos, c.warned)
            << TsRnOutput::instance().text();
    }
}

// The to-plane trim of a tool from z 0 to 10 at the plane z = 3: the part beyond
// goes and the new cap is named 2; a pattern instance lifted by 2 cuts at 5; a
// plane along the direction is told and refused, the tool left whole.
TEST(ExtrusionTrims, TheToPlaneTrimCutsAtThePlaneInTheInstancesSpace)
{
    struct Case {
        const char* name;
        unit_vector normal;
        double instanceLift;
        Fw::Status status;
        double volume;
    } const cases[] = {
        {"a level plane", {0, 0, 1}, 0, Fw::eOk, 8 * 3},
        {"a level plane facing down", {0, 0, -1}, 0, Fw::eOk, 8 * 3},
        {"a level plane moved by the instance", {0, 0, 1}, 2, Fw::eOk, 8 * 5},
        {"a plane along the direction", {1, 0, 0}, 0, Fw::eGenericError, 8 * 10},
    };
    ExtrudeFixture f(false);
    DbRef<TsFwVolFeatWithTrim> made;
    ASSERT_EQ(f.cutToPlane(position(0, 0, 3), vector(0, 0, 1), made), Fw::eOk) << TsRnOutput::instance().text();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TsFwVolTrimComputeData data;
        if (c.instanceLift != 0)
            data.setContext(TsFwComputeAsInstanceContext(TsGeMatrix3d::translation(TsGeVector3d(0, 0, c.instanceLift)),
                                                         TsFwParentFeatureIdList(), false));
        else
            data.setContext(TsFwComputeAsNormalContext());
        BODY* tool = toolBlock(made, 0, 10, data);
        TsRnOutput::instance().clear();
        ASSERT_EQ(askComputation(made, data, true, {f.planeBound(position(0.5, 0, 3), c.normal)}), c.status);
        EXPECT_NEAR(bodyVolume(tool), c.volume, 1e-6);
        if (c.status != Fw::eOk) {
            EXPECT_NE(TsRnOutput::instance().text().find("Termination plane is parallel to extrusion direction."),
                      std::string::npos);
            continue;
        }
        // The one face at the cut's height carries the name 2.
        ENTITY_LIST top;
        for (ENTITY* e : tool->entities(GK_FACE))
            if (std::fabs(get_face_box(static_cast<FACE*>(e)).low().z() - c.volume / 8) < 1e-9)
                top.add(e);
        ASSERT_EQ(top.count(), 1);
        EXPECT_EQ(surfaceIdOf(top), 2);
    }
}

// The through test against the plate (z -5 to 5): a tool that stops inside it
// warns with the feature's name, one that passes does not, one beside the plate
// is told it misses; the compute goes on (0) in each case.
TEST(ExtrusionTrims, TheThroughTestWarnsWhenThePartReachesBeyondTheTool)
{
    struct Case {
        const char* name;
        double z1, dx;
        const char* told; // null: nothing printed
    } const cases[] = {
        {"a tool stopping inside the plate", 3, 0, "may not go all the way through the part"},
        {"a tool passing through", 8, 0, nullptr},
        {"a tool beside the plate", 8, 100, "misses the part"},
    };
    ExtrudeFixture f(false);
    DbRef<TsFwVolFeatWithTrim> made;
    ASSERT_EQ(f.extrude(2, "1", "0", made), Fw::eOk) << TsRnOutput::instance().text();
    std::string name;
    {
        DbRef<TsFwVolFeatWithTrim> feat(made.id(), TsDb::kForRead);
        name = feat->name();
    }
    // The part is named by the assembly modeller's definition of its block.
    ASSERT_TRUE(TsAsmService::registerService());
    TsAsmService::instance()->setDefinitionName(f.db->modelSpaceId(), "Plate");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TsFwVolTrimComputeData data;
        data.setContext(TsFwComputeAsNormalContext());
        toolBlock(made, 0, c.z1, data, c.dx);
        TsRnOutput::instance().clear();
        EXPECT_EQ(askComputation(made, data, false), Fw::eOk);
        const std::string text = TsRnOutput::instance().text();
        if (c.told == nullptr) {
            EXPECT_EQ(text, "");
        } else {
            EXPECT_NE(text.find(c.told), std::string::npos) << text;
            EXPECT_NE(text.find("(" + name + ")"), std::string::npos) << text;
            EXPECT_NE(text.find("part (Plate)"), std::string::npos) << text;
        }
    }
    TsAsmService::instance()->clearDefinitionNames();
    TsAsmService::removeService();
}

// The from-to test on a tool from z -3 to 3: a plane bound beyond the tool warns
// for its bound (message 29 for bound 1, 30 for bound 0), a face bound is not
// tested, and a plane along the direction through the tool's centre line is
// refused with 5025.
TEST(ExtrusionTrims, TheFromToTestWarnsForEachPlaneTheToolMayNotReach)
{
    ExtrudeFixture f(false);
    DbRef<TsFwVolFeatWithTrim> made;
    ASSERT_EQ(f.cutFromTo(f.levelPlane(-2), f.levelPlane(3), made), Fw::eOk) << TsRnOutput::instance().text();
    struct Case {
        const char* name;
        double from, to; // heights; NAN for the plate's top face as the bound
        bool alongFrom;
        Fw::Status status;
        int warnings;
    } const cases[] = {
        {"both planes inside the tool", -2, 2, false, Fw::eOk, 0},
        {"the from plane beyond the tool", 5, -2, false, Fw::eOk, 1},
        {"both planes beyond the tool", 6, 7, false, Fw::eOk, 2},
        {"a face bound is not tested", 6, NAN, false, Fw::eOk, 1},
        {"a plane along the direction through the centre line", 0, 2, true, Fw::Status(5025), 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TsFwVolTrimComputeData data;
        data.setContext(TsFwComputeAsNormalContext());
        toolBlock(made, -3, 3, data);
        TsFwBoundInfo* from =
            c.alongFrom ? f.planeBound(position(2, 1, 0), unit_vector(1, 0, 0)) : f.levelPlane(c.from);
        TsFwBoundInfo* to = nullptr;
        if (std::isnan(c.to))
            EXPECT_EQ(TsFwBoundInfo::make(*f.levelFaceAt(5), 0, to), Fw::eOk);
        else
            to = f.levelPlane(c.to);
        TsRnOutput::instance().clear();
        EXPECT_EQ(askComputation(made, data, false, {from, to}), c.status);
        const std::string text = TsRnOutput::instance().text();
        int warnings = 0;
        for (size_t at = text.find(kMayNotReach); at != std::string::npos; at = text.find(kMayNotReach, at + 1))
            ++warnings;
        EXPECT_EQ(warnings, c.warnings) << text;
    }
}

// The from-to trim between two planes on a tool from z -20 to 20: the slab
// between them stays, the cap on bound 1's plane named 0 in the start slot and
// the one on bound 0's named 1 in the end slot; bound 1 above bound 0 reverses
// the order, renames the start cap 1 and tells the selective boolean so. A
// pattern instance lifted by 1 moves both planes with the tool.
TEST(ExtrusionTrims, TheFromToTrimBetweenTwoPlanesFillsTheCapSlots)
{
    struct Case {
        const char* name;
        double from, to;
        bool reversed;
        double lift;
    } const cases[] = {
        {"the from plane below", -2, 3, false, 0},
        {"the from plane above", 3, -2, true, 0},
        {"both planes moved by the instance", -2, 3, false, 1},
    };
    ExtrudeFixture f(false);
    DbRef<TsFwVolFeatWithTrim> made;
    ASSERT_EQ(f.cutFromTo(f.levelPlane(-2), f.levelPlane(3), made), Fw::eOk) << TsRnOutput::instance().text();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TsFwVolTrimComputeData data;
        if (c.lift != 0)
            data.setContext(TsFwComputeAsInstanceContext(TsGeMatrix3d::translation(TsGeVector3d(0, 0, c.lift)),
                                                         TsFwParentFeatureIdList(), false));
        else
            data.setContext(TsFwComputeAsNormalContext());
        BODY* tool = toolBlock(made, -20, 20, data);
        ASSERT_EQ(askComputation(made, data, true, {f.levelPlane(c.from), f.levelPlane(c.to)}), Fw::eOk)
            << TsRnOutput::instance().text();
        EXPECT_NEAR(bodyVolume(tool), 8 * 5, 1e-6);
        ENTITY_LIST start, end;
        ASSERT_EQ(data.getFace(start, 1), Fw::eOk);
        ASSERT_EQ(data.getFace(end, 0), Fw::eOk);
        EXPECT_NEAR(levelOf(start), c.from + c.lift, 1e-9);
        EXPECT_EQ(surfaceIdOf(start), 0);
        EXPECT_NEAR(levelOf(end), c.to + c.lift, 1e-9);
        EXPECT_EQ(surfaceIdOf(end), 1);
        EXPECT_EQ(data.isReverseXSectCandidateIndexRequired(), c.reversed);
    }
}

// Two planes that cross inside the tool leave it on both sides of the first:
// the trim cannot tell which to keep and refuses, the tool left whole.
TEST(ExtrusionTrims, TheFromToTrimRefusesPlanesThatCrossInsideTheTool)
{
    ExtrudeFixture f(false);
    DbRef<TsFwVolFeatWithTrim> made;
    ASSERT_EQ(f.cutFromTo(f.levelPlane(-2), f.levelPlane(3), made), Fw::eOk) << TsRnOutput::instance().text();
    TsFwVolTrimComputeData data;
    data.setContext(TsFwComputeAsNormalContext());
    BODY* tool = toolBlock(made, -20, 20, data);
    EXPECT_EQ(askComputation(made, data, true,
                             {f.levelPlane(0), f.planeBound(position(2, 1, 0), normalise(vector(1, 0, 1)))}),
              Fw::eGenericError);
    EXPECT_NEAR(bodyVolume(tool), 8 * 40, 1e-6);
}

// A plane with a face, the plane oblique to the rectangle's diagonals: the disc
// dividing the tool must cover the whole of the tool's section there (the
// rectangle sheared), else the division fails or keeps the wrong cells. From the
// plane z = 1 - (y - 1) - (x - 2) to the plate's top face: 8 x (5 - 1) goes.
TEST(ExtrusionTrims, AnObliquePlaneToAFaceCutsTheWholeSection)
{
    ExtrudeFixture f(false);
    TsFwBoundInfo* from = f.planeBound(position(2, 1, 1), normalise(vector(1, 1, 1)));
    TsFwBoundInfo* to = nullptr;
    ASSERT_EQ(TsFwBoundInfo::make(*f.levelFaceAt(5), 0, to), Fw::eOk);
    DbRef<TsFwVolFeatWithTrim> made;
    ASSERT_EQ(f.cutFromTo(from, to, made), Fw::eOk) << TsRnOutput::instance().text();
    EXPECT_NEAR(f.volume(), kPlate - 8 * 4, 1e-6);
}

// A drafted tool from a level plane to the plate's top face (z 5): swept both
// ways from the sketch plane, it tapers away from it (5 degrees inward) or
// widens (outward, its corners sharp), so the disc at the plane must cover a
// section wider than the caps, or wider than the profile. Removed: the integral
// of the section (4 -+ 2s)(2 -+ 2s), s = |z| tan 5.
TEST(ExtrusionTrims, ADraftedToolIsDividedAtAPlaneWhereverItIsWidest)
{
    const double t = std::tan(M_PI / 36);
    // From 0 to h: inward sign -1, outward +1.
    auto grown = [&](double h, double sign) { return 8 * h + sign * 6 * t * h * h + 4.0 * t * t * h * h * h / 3; };
    struct Case {
        const char* name;
        const char* draft;
        double from;
        double removed;
    } const cases[] = {
        {"inward, across the sketch plane", "5", -4, grown(4, -1) + grown(5, -1)},
        {"inward, above the sketch plane", "5", 2, grown(5, -1) - grown(2, -1)},
        {"outward, across the sketch plane", "-5", -4, grown(4, 1) + grown(5, 1)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExtrudeFixture f(false);
        TsFwBoundInfo* from = f.levelPlane(c.from);
        TsFwBoundInfo* to = nullptr;
        ASSERT_EQ(TsFwBoundInfo::make(*f.levelFaceAt(5), 0, to), Fw::eOk);
        DbRef<TsFwVolFeatWithTrim> made;
        ASSERT_EQ(f.cutFromTo(from, to, made, c.draft), Fw::eOk) << TsRnOutput::instance().text();
        EXPECT_NEAR(f.volume(), kPlate - c.removed, 1e-6);
    }
}


namespace {
// The surface ids the feature gave the faces of the part body.
std::multiset<long> surfaceIdsOf(ExtrudeFixture& f, const TsDbObjectId& feature, long* curved = nullptr)
{
    std::multiset<long> out;
    DbRef<TsFwPart> p(f.part, TsDb::kForRead);
    ENTITY_LIST faces;
    api_get_faces(p->getBody(), faces);
    for (int i = 0; i < faces.count(); ++i) {
        auto* face = static_cast<FACE*>(faces[i]);
        for (ATTRIB* a = find_attrib(face->geometry(), ATTRIB_FW_TYPE, ATTRIB_STAG_TYPE); a != nullptr;
             a = find_next_attrib(a, ATTRIB_FW_TYPE, ATTRIB_STAG_TYPE)) {
            const TsFwFeatureId& id = static_cast<ATTRIB_STAG*>(a)->featureId();
            if (id.leafFeature().id() != feature)
                continue;
            out.insert(id.surfaceId());
            if (curved != nullptr && face->geometry()->equation().type() != plane_type)
                *curved = id.surfaceId();
        }
    }
    return out;
}
} // namespace

// The walls of a cut are named from the profile's segments (the lateral bit over
// the segment's tag), its caps 0 and 1, with or without a draft: the drafted
// walls of the hole (a cone) keep the name the straight ones (a cylinder) have.
TEST(ExtrusionToolBody, TheWallsOfADraftedProfileWithAHoleKeepTheirProfileNames)
{
    const std::multiset<long> named = {0, 1, 0x10001, 0x10003, 0x10005, 0x10007, 0x10400};
    for (const char* draft : {"0", "5"}) {
        SCOPED_TRACE(draft);
        ExtrudeFixture f(true);
        DbRef<TsFwVolFeatWithTrim> made;
        ASSERT_EQ(f.extrude(0, "2", draft, made), Fw::eOk) << TsRnOutput::instance().text();
        long hole = -1;
        EXPECT_EQ(surfaceIdsOf(f, made.id(), &hole), named);
        EXPECT_EQ(hole, 0x10400);
    }
}

namespace {
// A tool body of the traits alone, outside an update; its box and the heights
// of its start and end caps.
struct ToolBodyOfTraits {
    Fw::Status status = Fw::eGenericError;
    box extent;
    double startZ = NAN, endZ = NAN;
};

ToolBodyOfTraits toolBodyOf(TsFwExtrusionTraits& traits)
{
    ToolBodyOfTraits out;
    TsFwVolTrimComputeData data;
    data.setContext(TsFwComputeAsNormalContext::defaultContext());
    out.status = TsFwBasicExtrusion::makeToolBodyFromTraits(traits, data);
    if (BODY* tool = data.toolBody()) {
        out.extent = get_body_box(tool);
        ENTITY_LIST start, end;
        data.getStartAndEndEntities(start, end);
        if (FACE* s = FwVolume::firstFaceOfList(start))
            out.startZ = s->bound().low().z();
        if (FACE* e = FwVolume::firstFaceOfList(end))
            out.endZ = e->bound().low().z();
        data.deleteToolBody();
    }
    return out;
}
} // namespace

// A tool body built while the bounds were set comes with the record: a blind
// extrusion computes with it as it is; a from-to builds its own.
TEST(ExtrusionToolBody, AToolBodyInTheRecordIsUsedExceptByFromTo)
{
    for (const int kind : {0, 5}) {
        SCOPED_TRACE(kind);
        ExtrudeFixture f(false);
        DbRef<TsFwVolFeatWithTrim> made;
        if (kind == 5)
            ASSERT_EQ(f.cutFromTo(f.levelPlane(-2), f.levelPlane(3), made), Fw::eOk);
        else
            ASSERT_EQ(f.extrude(kind, "4", "0", made), Fw::eOk) << TsRnOutput::instance().text();
        TsFwVolTrimComputeData data;
        data.setOwnsBodies(true);
        data.setContext(TsFwComputeAsNormalContext::defaultContext());
        BODY* cached = nullptr;
        ASSERT_TRUE(api_make_cuboid(1, 1, 1, cached).ok());
        data.setToolBody(cached);
        DbRef<TsFwVolFeatWithTrim> feat(made.id(), TsDb::kForWrite);
        ASSERT_EQ(feat->computation()->makeToolBody(data), Fw::eOk);
        if (kind == 5) {
            ASSERT_NE(data.toolBody(), nullptr);
            EXPECT_NEAR(get_body_box(data.toolBody()).high().x(), 4, 1e-6);
        } else {
            EXPECT_EQ(data.toolBody(), cached);
        }
        data.deleteToolBody();
    }
}

// An instance computes in its own place: the profile and the direction turn with it
// (a quarter turn about x takes the 4 x 2 rectangle into the xz plane and the sweep
// along -y).
TEST(ExtrusionToolBody, AnInstanceSweepsItsTurnedProfileAlongItsTurnedDirection)
{
    ExtrudeFixture f(false);
    TsFwExtrusionTraits traits(DbRef__TsFwPart(f.part), 0);
    traits.setProfile(DbRef<TsFwClosedProfile2d>(f.sketch.id()));
    traits.setTrimType(0);
    traits.setOperationType(TsFwVolumeFeat::kCut);
    ASSERT_EQ(traits.setDepth("3"), Fw::eOk);
    ASSERT_EQ(traits.setDraftAngle("0"), Fw::eOk);
    TsFwVolTrimComputeData data;
    data.setContext(TsFwComputeAsInstanceContext(TsGeMatrix3d::rotation(M_PI / 2, TsGeVector3d(1, 0, 0)),
                                                 TsFwParentFeatureIdList(), false));
    ASSERT_EQ(TsFwBasicExtrusion::makeToolBodyFromTraits(traits, data), Fw::eOk);
    ASSERT_NE(data.toolBody(), nullptr);
    const box b = get_body_box(data.toolBody());
    EXPECT_NEAR(b.low().x(), 0, 1e-6);
    EXPECT_NEAR(b.high().x(), 4, 1e-6);
    EXPECT_NEAR(b.low().y(), -3, 1e-6);
    EXPECT_NEAR(b.high().y(), 0, 1e-6);
    EXPECT_NEAR(b.low().z(), 0, 1e-6);
    EXPECT_NEAR(b.high().z(), 2, 1e-6);
    data.deleteToolBody();
}

// A midplane body goes both ways only for its feature; traits without one (a
// new feature's bounds being set) sweep one way, except from-to, whose second
// sweep finds the other bound. The second sweep's far cap is the new start.
TEST(ExtrusionToolBody, TheSecondSweepRunsForTheKindsThatGoBothWays)
{
    {
        SCOPED_TRACE("midplane of a feature");
        ExtrudeFixture f(false);
        DbRef<TsFwVolFeatWithTrim> made;
        ASSERT_EQ(f.extrude(4, "4", "0", made), Fw::eOk);
        TsFwExtrusionTraits traits(DbRef__TsFwPart(f.part), 0);
        {
            DbRef<TsFwVolFeatWithTrim> feat(made.id(), TsDb::kForRead);
            ASSERT_EQ(feat->computation()->getTraits(traits, 0), Fw::eOk);
        }
        DbRef__TsFwFeature feature;
        traits.getFeature(feature);
        ASSERT_EQ(feature.id(), made.id());
        const ToolBodyOfTraits t = toolBodyOf(traits);
        ASSERT_EQ(t.status, Fw::eOk);
        EXPECT_NEAR(t.extent.low().z(), -2, 1e-6);
        EXPECT_NEAR(t.extent.high().z(), 2, 1e-6);
        EXPECT_NEAR(t.startZ, -2, 1e-6);
        EXPECT_NEAR(t.endZ, 2, 1e-6);
    }
    struct Case {
        const char* name;
        int kind;
        double low;  // expected lowest z, or (NAN) below -5
        double high; // expected highest z, or (NAN) above 5
    } const cases[] = {
        {"midplane", 4, 0, 2},
        {"midplane through", 6, 0, NAN},
        {"from-to", 5, -3.3, 3.3}, // 1.1 times the farther plane, each way
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExtrudeFixture f(false);
        // The trim body keeps the bounds it is given: they outlive the traits.
        std::unique_ptr<TsFwBoundInfo> from, to;
        TsFwExtrusionTraits traits(DbRef__TsFwPart(f.part), 0);
        traits.setProfile(DbRef<TsFwClosedProfile2d>(f.sketch.id()));
        traits.setTrimType(c.kind);
        traits.setOperationType(TsFwVolumeFeat::kCut);
        ASSERT_EQ(traits.setDepth("4"), Fw::eOk);
        ASSERT_EQ(traits.setDraftAngle("0"), Fw::eOk);
        if (c.kind == 5) {
            from.reset(f.levelPlane(-2));
            to.reset(f.levelPlane(3));
            TsFwTrimBrep* trim = nullptr;
            ASSERT_EQ(TsFwTrimBrep::make(&traits, DbRef__TsFwFeature(), trim), Fw::eOk);
            trim->setBoundInfo({from.get(), to.get()});
            traits.setTrimBrep(trim);
        }
        const ToolBodyOfTraits t = toolBodyOf(traits);
        ASSERT_EQ(t.status, Fw::eOk);
        if (std::isnan(c.low))
            EXPECT_LT(t.extent.low().z(), -5);
        else
            EXPECT_NEAR(t.extent.low().z(), c.low, 1e-6);
        if (std::isnan(c.high))
            EXPECT_GT(t.extent.high().z(), 5);
        else
            EXPECT_NEAR(t.extent.high().z(), c.high, 1e-6);
    }
}

// Features read from older drawings sweep as they did: gap type 0 before 4.0 beta
// 1, draft repair level 1 before release 5; new features and traits without a
// feature gap type 2 and no repair.
TEST(ExtrusionToolBody, TheSweepOptionsFollowTheAgeOfTheFeature)
{
    ExtrudeFixture f(false);
    DbRef<TsFwVolFeatWithTrim> made;
    ASSERT_EQ(f.extrude(0, "2", "5", made), Fw::eOk);
    struct Case {
        const char* name;
        std::uint32_t bits;
        bool feature;
        int gap, repair;
    } const cases[] = {
        {"no feature", 0, false, 2, 0},
        {"a new feature", 0, true, 2, 0},
        {"read before 4.0 beta 1", TsFwVolFeatWithTrim::kPreKLV40BetaOneFile, true, 0, 0},
        {"older than release 5", TsFwVolFeatWithTrim::kPreKLV50Feature, true, 2, 1},
        {"both", TsFwVolFeatWithTrim::kPreKLV40BetaOneFile | TsFwVolFeatWithTrim::kPreKLV50Feature, true, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        {
            DbRef<TsFwVolFeatWithTrim> feat(made.id(), TsDb::kForWrite);
            feat->setFlagBitOff(TsFwVolFeatWithTrim::kPreKLV40BetaOneFile | TsFwVolFeatWithTrim::kPreKLV50Feature);
            if (c.bits != 0)
                feat->setFlagBitOn(c.bits);
        }
        const sweep_options o = TsFwBasicExtrusion::toolBodySweepOptions(
            c.feature ? DbRef__TsFwFeature(made.id()) : DbRef__TsFwFeature(), 0.25);
        EXPECT_EQ(o.get_gap_type(), c.gap);
        EXPECT_EQ(o.get_draft_repair_level(), c.repair);
        EXPECT_EQ(o.get_draft_angle(), 0.25);
        EXPECT_TRUE(o.get_solid());
    }
    // An older feature computes as a new one does: the stand-in kernel only
    // records the gap type and the repair level. 3 deep, tapered 5 degrees in.
    ASSERT_EQ(setDepth(made, "3"), Fw::eOk);
    ASSERT_EQ(f.update(), Fw::eOk);
    const double t = std::tan(M_PI / 36);
    EXPECT_NEAR(f.volume(), kPlate - 0.5 * (8 + 4 * (4 - 3 * t) * (2 - 3 * t) + (4 - 6 * t) * (2 - 6 * t)), 1e-6);
}

namespace {
// The product's settings in a folder of the test's own, with "KVFEATCHECK" set
// to the value (none when negative); the earlier settings come back after.
struct FeatCheckSetting {
    std::filesystem::path dir;
    std::string saved;
    bool hadSaved = false;
    explicit FeatCheckSetting(int value)
    {
        if (const char* d = std::getenv("FW_REGISTRY_DIR")) {
            saved = d;
            hadSaved = true;
        }
        dir = std::filesystem::temp_directory_path() / ("fw-featcheck-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        setenv("FW_REGISTRY_DIR", dir.c_str(), 1);
        winRegistryReload();
        if (value >= 0) {
            EXPECT_TRUE(TsMeRegistry::kelvora().set("KVFEATCHECK", value));
        }
    }
    ~FeatCheckSetting()
    {
        if (hadSaved)
            setenv("FW_REGISTRY_DIR", saved.c_str(), 1);
        else
            unsetenv("FW_REGISTRY_DIR");
        winRegistryReload();
        std::filesystem::remove_all(dir);
    }
};

// Two cubes in one body where they overlap: faces that are not neighbours cut
// through each other.
BODY* overlappingCubes()
{
    BODY* a = nullptr;
    BODY* b = nullptr;
    EXPECT_TRUE(api_make_cuboid(2, 2, 2, a).ok() && api_make_cuboid(2, 2, 2, b).ok());
    EXPECT_TRUE(api_apply_transf(b, translate_transf(vector(1, 1, 1))).ok());
    EXPECT_TRUE(api_combine_body(b, a).ok());
    return a;
}
} // namespace

// Bit 0 of "KVFEATCHECK" with a draft checks the tool body's faces; the value the
// module writes (56), no value, or no draft leave the body unchecked.
TEST(ExtrusionToolBody, TheFaceCheckRunsWhenAskedForDraftedBodies)
{
    ExtrudeFixture f(false);
    struct Case {
        const char* name;
        int setting;
        double degrees;
        Fw::Status status;
    } const cases[] = {
        {"bit 0 and a draft", 57, 5, Fw::Status(5128)},
        {"bit 0 alone and a draft outward", 1, -5, Fw::Status(5128)},
        {"the value the module writes", 56, 5, Fw::eOk},
        {"no value", -1, 5, Fw::eOk},
        {"no draft", 57, 0, Fw::eOk},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        FeatCheckSetting setting(c.setting);
        TsFwExtrusionTraits traits(DbRef__TsFwPart(f.part), 0);
        BODY* bad = overlappingCubes();
        EXPECT_EQ(TsFwBasicExtrusion::checkToolBodyFaces(traits, bad, c.degrees * M_PI / 180), c.status);
        api_del_entity(bad);
    }
}

// A failed check of a thin wall that reaches on to the part takes the trim
// marks off the part body; a wall that stops at its ends leaves them.
TEST(ExtrusionToolBody, AFailedFaceCheckOfAWallReachingThePartTakesItsMarksOff)
{
    for (const bool extend : {true, false}) {
        SCOPED_TRACE(extend ? "reaching on" : "stopping at its ends");
        ExtrudeFixture f(false);
        FeatCheckSetting setting(57);
        FACE* top = f.levelFaceAt(5);
        ASSERT_NE(top, nullptr);
        new ATTRIB_FW_NAMED_INT(top, "INTERSECTION", 2);
        TsFwExtrusionTraits traits(DbRef__TsFwPart(f.part), 0);
        TsFwThinInfo* thin = nullptr;
        ASSERT_EQ(TsFwThinInfo::make(TsFwThinInfo::ThinType(1), thin), Fw::eOk);
        thin->setToExtend(extend);
        traits.setThinInfo(thin);
        BODY* bad = overlappingCubes();
        EXPECT_EQ(TsFwBasicExtrusion::checkToolBodyFaces(traits, bad, 0.1), Fw::Status(5128));
        api_del_entity(bad);
        FACE* after = f.levelFaceAt(5);
        ASSERT_NE(after, nullptr);
        EXPECT_EQ(ATTRIB_FW_NAMED_INT::find(after, "INTERSECTION") != nullptr, !extend);
    }
}

// With the check on, sound drafted cuts pass it and cut what they cut without it,
// also where the walls meet before the depth and the tool ends in a ridge.
TEST(ExtrusionToolBody, DraftedCutsComputeWithTheFaceCheckOn)
{
    struct Case {
        const char* name;
        bool hole;
        int kind;
        const char* depth;
        const char* draft;
        bool ok;
    } const cases[] = {
        {"blind with a hole", true, 0, "2", "5", true},
        {"midplane", false, 4, "4", "-10", true},
        {"walls meeting before the depth", false, 0, "3", "20", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        double unchecked = 0;
        for (const int value : {56, 57}) {
            ExtrudeFixture f(c.hole);
            FeatCheckSetting setting(value);
            DbRef<TsFwVolFeatWithTrim> made;
            EXPECT_EQ(f.extrude(c.kind, c.depth, c.draft, made) == Fw::eOk, c.ok) << TsRnOutput::instance().text();
            if (value == 56)
                unchecked = f.volume();
            else
                EXPECT_NEAR(f.volume(), unchecked, 1e-6);
            if (!c.ok) {
                EXPECT_NEAR(f.volume(), kPlate, 1e-6);
            }
        }
    }
}

// Extrusions swept both ways name every face of their tool body, each face
// apart, and a new depth computes the same names again. Without a draft the
// sides of either sweep merge; with one they stay apart.
TEST(ExtrusionToolBody, BothWaysEveryFaceIsNamedAndANewDepthKeepsTheNames)
{
    struct Case {
        const char* name;
        int kind;
        bool hole;
        const char* draft;
        std::size_t faces;
    } const cases[] = {
        {"midplane", 4, false, "0", 6},
        {"midplane with hole", 4, true, "0", 7},
        {"midplane with draft", 4, false, "5", 10},
        {"midplane with hole and draft", 4, true, "5", 12},
        {"midplane through", 6, false, "0", 6},
        {"from-to", 5, false, "0", 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExtrudeFixture f(c.hole);
        DbRef<TsFwVolFeatWithTrim> made;
        if (c.kind == 5)
            ASSERT_EQ(f.cutFromTo(f.levelPlane(-2), f.levelPlane(3), made), Fw::eOk);
        else
            ASSERT_EQ(f.extrude(c.kind, "4", c.draft, made), Fw::eOk) << TsRnOutput::instance().text();
        const std::vector<long> ids = toolBodyFaceIds<TsFwExtrusionTraits, TsFwBasicExtrusion>(f.part, made);
        EXPECT_EQ(ids.size(), c.faces);
        EXPECT_EQ(std::count(ids.begin(), ids.end(), -1000), 0);
        EXPECT_EQ(std::set<long>(ids.begin(), ids.end()).size(), ids.size());
        EXPECT_EQ(std::count(ids.begin(), ids.end(), 0), 1);
        EXPECT_EQ(std::count(ids.begin(), ids.end(), 1), 1);
        if (std::string(c.draft) != "0") {
            // The second sweep's sides take their names from the first's: passed
            // on once more, each below its neighbour (the hole's wall too).
            const std::set<long> all(ids.begin(), ids.end());
            int passedOn = 0;
            for (long id : all) {
                if ((id >> 16) == 1) {
                    EXPECT_EQ(all.count(id + 0x10000), 1u) << std::hex << id;
                    ++passedOn;
                }
            }
            EXPECT_EQ(passedOn, c.hole ? 5 : 4);
        }
        if (c.kind != 4)
            continue;
        ASSERT_EQ(setDepth(made, "3"), Fw::eOk);
        ASSERT_EQ(f.update(), Fw::eOk);
        EXPECT_EQ((toolBodyFaceIds<TsFwExtrusionTraits, TsFwBasicExtrusion>(f.part, made)), ids);
    }
}

// Each termination answers its own names, with a second pair once it has a wall;
// the base answers "Extrusion" and no user name.
TEST(ExtrusionKinds, EachKindAnswersItsNamesWithAndWithoutAWall)
{
    TsFwBasicExtrusion basic;
    TsFwBlindExtrusion blind;
    TsFwMidplaneExtrusion midplane;
    TsFwThruExtrusion through;
    TsFwMidplaneThruExtrusion midplaneThrough;
    TsFwToPlaneExtrusion toPlane;
    TsFwToFaceExtrusion toNext;
    struct Case {
        const char* name;
        TsFwBasicExtrusion& object;
        int kind;
        const char* ui;
        const char* user;
        const char* thinUi;
        const char* thinUser;
    } const cases[] = {
        {"basic", basic, 0, "Extrusion", "", "Extrusion", ""},
        {"blind", blind, 0, "ExtrusionBlind", "Extrusion Blind", "ThinExtrusionBlind", "Thin ExtrusionBlind"},
        {"midplane", midplane, 4, "ExtrusionMidplane", "Extrusion Midplane blind", "ThinExtrusionMidplane",
         "Thin ExtrusionMidplane"},
        {"through", through, 2, "ExtrusionThru", "Extrusion Through", "ThinExtrusionThru", "Thin ExtrusionThru"},
        {"midplane through", midplaneThrough, 6, "ExtrusionMidThru", "Extrusion Midplane Through",
         "ThinExtrusionMidThru", "Thin ExtrusionMidThru"},
        {"to plane", toPlane, 1, "ExtrusionToPlane", "Extrusion To plane", "ThinExtrusionToPlane",
         "Thin ExtrusionToPlane"},
        {"to next", toNext, 7, "ExtrusionToNext", "Extrusion To Next", "ThinExtrusionToNext", "ThinExtrusion To Next"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.object.getTrimType(), c.kind);
        EXPECT_STREQ(c.object.uiName(), c.ui);
        EXPECT_STREQ(c.object.userName().c_str(), c.user);
        c.object.setThinInfoPresent();
        EXPECT_STREQ(c.object.uiName(), c.thinUi);
        EXPECT_STREQ(c.object.userName().c_str(), c.thinUser);
    }
}

// A blind cut made a through cut hands its draft parameter on and erases its
// depth parameter; made blind again it gets a new depth parameter.
TEST(ExtrusionKinds, AChangeOfTerminationKeepsTheDraftAndErasesTheDepth)
{
    ExtrudeFixture f(false);
    DbRef<TsFwVolFeatWithTrim> made;
    ASSERT_EQ(f.extrude(0, "2", "3", made), Fw::eOk);
    auto params = [&](DbRef<TsFwParam>& draft, DbRef<TsFwParam>& depth) {
        DbRef<TsFwVolFeatWithTrim> feat(made.id(), TsDb::kForRead);
        const auto* object = dynamic_cast<const TsFwBasicExtrusion*>(feat->computation());
        ASSERT_NE(object, nullptr);
        draft = object->rDraftParam();
        if (feat->getDepth(depth) != Fw::eOk)
            depth = DbRef<TsFwParam>();
    };
    auto changeTo = [&](int kind, const char* depth) {
        DbRef<TsFwVolFeatWithTrim> feat(made.id(), TsDb::kForWrite);
        TsFwExtrusionTraits traits(DbRef__TsFwPart(f.part), 0);
        EXPECT_EQ(feat->computation()->getTraits(traits, 0), Fw::eOk);
        EXPECT_EQ(traits.draftAngle(), "3");
        traits.setTrimType(kind);
        EXPECT_EQ(traits.setDepth(depth), Fw::eOk);
        EXPECT_EQ(traits.setDraftAngle("0"), Fw::eOk);
        return feat->apply(traits, 0);
    };
    DbRef<TsFwParam> draft, depth;
    params(draft, depth);
    ASSERT_FALSE(draft.isNull());
    ASSERT_FALSE(depth.isNull());

    ASSERT_EQ(changeTo(2, "2"), Fw::eOk);
    DbRef<TsFwParam> draftNow, depthNow;
    params(draftNow, depthNow);
    EXPECT_EQ(draftNow.id(), draft.id());
    EXPECT_TRUE(depthNow.isNull());
    EXPECT_TRUE(depth.isErased());
    ASSERT_EQ(f.update(), Fw::eOk);
    EXPECT_NEAR(f.volume(), kPlate - 8 * 5, 1e-6);

    // Back to blind: the same draft parameter, a new depth parameter.
    {
        DbRef<TsFwVolFeatWithTrim> feat(made.id(), TsDb::kForWrite);
        TsFwExtrusionTraits traits(DbRef__TsFwPart(f.part), 0);
        ASSERT_EQ(feat->computation()->getTraits(traits, 0), Fw::eOk);
        traits.setTrimType(0);
        ASSERT_EQ(traits.setDepth("3"), Fw::eOk);
        ASSERT_EQ(feat->apply(traits, 0), Fw::eOk);
    }
    params(draftNow, depthNow);
    EXPECT_EQ(draftNow.id(), draft.id());
    ASSERT_FALSE(depthNow.isNull());
    EXPECT_NE(depthNow.id(), depth.id());
    ASSERT_EQ(f.update(), Fw::eOk);
    EXPECT_NEAR(f.volume(), kPlate - 8 * 3, 1e-6);
}

// The flip is the feature's reversed-direction bit, the direction the object
// answers: midplane and from-to run both ways and clear it. An edit that changes
// it marks the feature edited, one that keeps it does not. Traits of another
// volume kind are refused.
TEST(ExtrusionFlip, TheFlipIsTheFeaturesReversedDirectionBit)
{
    struct Case {
        const char* name;
        int kind;
        bool flip;
        bool reversed;
    } const cases[] = {
        {"blind", 0, false, false},
        {"blind flipped", 0, true, true},
        {"through flipped", 2, true, true},
        {"midplane flipped", 4, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ExtrudeFixture f(false);
        TsFwExtrusionTraits traits(DbRef__TsFwPart(f.part), 0);
        traits.setProfile(DbRef<TsFwClosedProfile2d>(f.sketch.id()));
        traits.setTrimType(c.kind);
        traits.setOperationType(TsFwVolumeFeat::kCut);
        ASSERT_EQ(traits.setDepth("2"), Fw::eOk);
        if (c.flip)
            traits.setFlipOn();
        DbRef<TsFwVolFeatWithTrim> made;
        ASSERT_EQ(TsFwVolFeatWithTrim::make(traits, made), Fw::eOk);
        ASSERT_EQ(f.update(), Fw::eOk);
        DbRef<TsFwVolFeatWithTrim> feat(made.id(), TsDb::kForWrite);
        EXPECT_EQ(feat->IsReversedDirBitOn(), c.reversed);
        unit_vector dir;
        ASSERT_EQ(feat->computation()->getStartDirection(dir), Fw::eOk);
        EXPECT_NEAR(dir.z(), c.reversed ? -1.0 : 1.0, 1e-12);
        TsFwExtrusionTraits back(DbRef__TsFwPart(f.part), 0);
        ASSERT_EQ(feat->computation()->getTraits(back, 0), Fw::eOk);
        EXPECT_EQ(back.isFlipOn() != 0, c.reversed);
    }

    ExtrudeFixture f(false);
    DbRef<TsFwVolFeatWithTrim> made;
    ASSERT_EQ(f.extrude(0, "2", "0", made), Fw::eOk);
    DbRef<TsFwVolFeatWithTrim> feat(made.id(), TsDb::kForWrite);
    TsFwRevolutionTraits other(DbRef__TsFwPart(f.part), 0);
    EXPECT_EQ(feat->computation()->getTraits(other, 0), Fw::eBadInput);
    for (bool flip : {false, true}) {
        SCOPED_TRACE(flip ? "flipped by the edit" : "flip kept");
        TsFwExtrusionTraits traits(DbRef__TsFwPart(f.part), 0);
        ASSERT_EQ(feat->computation()->getTraits(traits, 0), Fw::eOk);
        if (flip)
            traits.setFlipOn();
        ASSERT_EQ(feat->apply(traits, 0), Fw::eOk);
        EXPECT_EQ(feat->featureEdited(), flip);
        EXPECT_EQ(feat->IsReversedDirBitOn(), flip);
    }
    // Made midplane, the flipped cut runs both ways.
    TsFwExtrusionTraits traits(DbRef__TsFwPart(f.part), 0);
    ASSERT_EQ(feat->computation()->getTraits(traits, 0), Fw::eOk);
    ASSERT_TRUE(traits.isFlipOn());
    traits.setTrimType(4);
    ASSERT_EQ(feat->apply(traits, 0), Fw::eOk);
    EXPECT_FALSE(feat->IsReversedDirBitOn());
}

// A cut with a wall (thin info) made blind 2 and then midplane 4: the new
// termination takes the thin info over and the edit computes (a closed profile
// sweeps its regions): 8 x 2, then 8 x 4.
TEST(ExtrusionKinds, AChangeOfTerminationKeepsTheThinInfo)
{
    ExtrudeFixture f(false);
    TsFwExtrusionTraits traits(DbRef__TsFwPart(f.part), 0);
    traits.setProfile(DbRef<TsFwClosedProfile2d>(f.sketch.id()));
    traits.setTrimType(0);
    traits.setOperationType(TsFwVolumeFeat::kCut);
    ASSERT_EQ(traits.setDepth("2"), Fw::eOk);
    TsFwThinInfo* thin = nullptr;
    ASSERT_EQ(TsFwThinInfo::make(TsFwThinInfo::kMidplane, thin), Fw::eOk);
    thin->setThickness("0.5", true);
    traits.setThinInfo(thin);
    DbRef<TsFwVolFeatWithTrim> made;
    ASSERT_EQ(TsFwVolFeatWithTrim::make(traits, made), Fw::eOk);
    ASSERT_EQ(f.update(), Fw::eOk);
    EXPECT_NEAR(f.volume(), kPlate - 16, 1e-6);
    {
        DbRef<TsFwVolFeatWithTrim> feat(made.id(), TsDb::kForWrite);
        TsFwExtrusionTraits edit(DbRef__TsFwPart(f.part), 0);
        ASSERT_EQ(feat->computation()->getTraits(edit, 0), Fw::eOk);
        ASSERT_TRUE(edit.isThinInfoPresent());
        edit.setTrimType(4);
        ASSERT_EQ(edit.setDepth("4"), Fw::eOk);
        ASSERT_EQ(feat->apply(edit, 0), Fw::eOk);
        EXPECT_STREQ(feat->uiName(), "ThinExtrusionMidplane");
        TsFwThinInfo* kept = nullptr;
        EXPECT_EQ(feat->computation()->getThinInfo(kept), Fw::eOk);
        EXPECT_NE(kept, nullptr);
    }
    ASSERT_EQ(f.update(), Fw::eOk);
    EXPECT_NEAR(f.volume(), kPlate - 32, 1e-6);
}
