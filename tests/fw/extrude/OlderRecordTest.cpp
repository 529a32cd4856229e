// Extrusion and revolution records of drawings before 4.0.0.3 and 4.0.0.4: the old
// layout read into a current computation object that builds the saved tool body
// again, the current layout from the threshold on, the flags of old versions, and a
// record that cannot be converted kept as it is in the file.
#include "app/TsFwAppl.h"
#include "app/TsFwDbInfo.h"
#include "app/TsFwNamedAppl.h"
#include "app/TsFwVersion.h"
#include "depmgr/TsFwComputeAsNormalContext.h"
#include "depmgr/TsFwComputeAsToolBodyContext.h"
#include "feature/extrude/TsFwBasicRevolution.h"
#include "feature/extrude/TsFwBasicExtrusion.h"
#include "feature/extrude/TsFwExtrusionTraits.h"
#include "feature/extrude/TsFwOlderExtrusion.h"
#include "feature/extrude/TsFwOlderRevolution.h"
#include "feature/extrude/TsFwRevolutionTraits.h"
#include "feature/volume/TsFwVolFeatWithTrim.h"
#include "feature/volume/TsFwVolTrimComputeData.h"
#include "feature/volume/src/FwComputationClasses.h"
#include "params/TsFwParam.h"
#include "part/TsFwPart.h"
#include "profile/TsFwClosedProfile2d.h"

#include "OlderVolumeRecord.h"
#include "RevolveFixture.h"

#include "feature/extrude/TsFwToPlaneExtrusion.h"
#include "feature/extrude/TsFwToPlaneRevolution.h"
#include "feature/volume/TsFwBoundInfo.h"
#include "feature/volume/TsFwToFaceAsBdInfo.h"
#include "feature/work/TsFwDatumOrientedPlane.h"
#include "feature/work/TsFwDatumPlaneAbs.h"
#include "depmgr/TsFwDepMgrStateEdited.h"

#include <gkr/api.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/TsRxClass.h>

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <vector>

namespace {
struct OldRecord {
    TsDbObjectId id;
    Tsrn::ErrorStatus read = Tsrn::eOk;
    bool atEnd = false;
};

// A record of the class read from a filer holding blank base fields as a drawing
// of its version held them (those of `baseOf` when given, its part among them)
// and then what `tail` writes.
template <class Old, class Tail>
OldRecord readRecord(RevolveFixture& f, Tail tail, const TsDbObjectId& baseOf = TsDbObjectId())
{
    static const bool registered = (Old::desc(), tsrxBuildClassHierarchy(), true);
    (void)registered;
    OldRecord r;
    auto* old = new Old;
    EXPECT_EQ(f.db->addTsDbObject(r.id, old), Tsrn::eOk);
    TsDbDwgFiler filer(TsDb::kFileFiler, f.db);
    {
        Old blank;
        const std::vector<std::uint8_t> bytes =
            baseOf.isNull() ? olderVolumeFields(f.db, blank, *old)
                            : olderVolumeFields(f.db, *DbRef<TsFwVolFeatWithTrim>(baseOf, TsDb::kForRead).get(), *old);
        filer.writeBytes(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
    }
    tail(filer);
    filer.seek(0);
    r.read = old->dwgInFields(&filer);
    r.atEnd = filer.atEnd();
    old->close();
    return r;
}

// An old revolution record (operation, profile and, for the angle kinds, the made
// feature's angle parameter) or, with current, the made feature's computation object.
template <class Old>
OldRecord readOld(RevolveFixture& f, const DbRef<TsFwVolFeatWithTrim>& made, bool withAngle, bool current = false)
{
    return readRecord<Old>(f, [&](TsDbDwgFiler& filer) {
        DbRef<TsFwVolFeatWithTrim> feat(made.id(), TsDb::kForRead);
        if (current) {
            filer.writeString(feat->computation()->isA()->name());
            feat->computation()->dwgOutFields(&filer);
            return;
        }
        filer.writeUInt8(TsFwVolumeFeat::kCut);
        feat->computation()->profile().dwgOutFields(&filer, 0);
        DbRef<TsFwParam> angle;
        feat->getAngle(angle);
        if (withAngle)
            angle.dwgOutFields(&filer, 0);
    });
}

// The volume of the tool body the record's computation object builds again.
double rebuiltVolume(RevolveFixture& f, const TsDbObjectId& id)
{
    DbRef<TsFwVolFeatWithTrim> old(id, TsDb::kForRead);
    TsFwRevolutionTraits traits(DbRef__TsFwPart(f.part), 0);
    EXPECT_EQ(old->computation()->getTraits(traits, 0), Fw::eOk);
    traits.setTrimType(old->computation()->getTrimType());
    old.release();
    TsFwVolTrimComputeData data;
    data.setContext(TsFwComputeAsNormalContext::defaultContext());
    EXPECT_EQ(TsFwBasicRevolution::makeToolBodyFromTraits(traits, data), Fw::eOk);
    mass_props m;
    const double v = data.toolBody() != nullptr && api_body_mass_pr(data.toolBody(), m).ok() ? m.volume : -1;
    data.deleteToolBody();
    data.deleteWireBodies();
    return v;
}
} // namespace

TEST(OlderRevolution, OldRecordsBecomeCurrentFeaturesThatBuildTheSavedBody)
{
    const double quarter = 2 * M_PI * 1.5 * 4 / 4;
    RevolveFixture f(1, 2, {-10, 0, 0}, {-5, 0, 0});
    DbRef<TsFwVolFeatWithTrim> angle, midplane;
    ASSERT_EQ(f.revolve(0, "90", false, angle), Fw::eOk);
    ASSERT_EQ(f.revolve(4, "90", false, midplane), Fw::eOk);
    setDrawingVersion(f.db, TsFwVersion(4, 0, 0, 3));  // still the old layout
    struct Case {
        const char* name;
        OldRecord record;
        int trimType;
        double volume;
    } const cases[] = {
        {"angle", readOld<TsFwRevolutionAngle>(f, angle, true), 0, quarter},
        {"midplane", readOld<TsFwRevolutionMidplane>(f, midplane, true), 4, quarter},
        {"full", readOld<TsFwRevolutionFull>(f, angle, false), 0, 4 * quarter},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.record.read, Tsrn::eOk);
        EXPECT_TRUE(c.record.atEnd);
        DbRef<TsFwVolFeatWithTrim> old(c.record.id, TsDb::kForRead);
        ASSERT_NE(old->computation(), nullptr);
        EXPECT_EQ(old->computation()->getTrimType(), c.trimType);
        EXPECT_EQ(old->computation()->getOperationType(), TsFwVolumeFeat::kCut);
        EXPECT_EQ(old->computation()->profile().id(), f.sketch.id());
        EXPECT_TRUE(old->IsAPreKLV50Feature());
        EXPECT_FALSE(old->IsAPreKLV40Feature());
        old.release();
        EXPECT_NEAR(rebuiltVolume(f, c.record.id), c.volume, 1e-6);
    }
}

TEST(OlderRevolution, VersionDecidesTheLayoutAndTheFlags)
{
    RevolveFixture f(1, 2, {-10, 0, 0}, {-5, 0, 0});
    DbRef<TsFwVolFeatWithTrim> made;
    ASSERT_EQ(f.revolve(0, "90", false, made), Fw::eOk);
    {
        setDrawingVersion(f.db, TsFwVersion(3, 0, 0, 0));
        const OldRecord r = readOld<TsFwRevolutionAngle>(f, made, true);
        ASSERT_EQ(r.read, Tsrn::eOk);
        DbRef<TsFwVolFeatWithTrim> old(r.id, TsDb::kForRead);
        EXPECT_TRUE(old->IsAPreKLV40Feature());
        EXPECT_TRUE(old->usePreKLV40ProfileTaggingScheme());
    }
    {
        setDrawingVersion(f.db, TsFwVersion(4, 0, 0, 4));  // the current layout
        const OldRecord r = readOld<TsFwRevolutionAngle>(f, made, true, true);
        ASSERT_EQ(r.read, Tsrn::eOk);
        EXPECT_TRUE(r.atEnd);
        DbRef<TsFwVolFeatWithTrim> old(r.id, TsDb::kForRead);
        ASSERT_NE(old->computation(), nullptr);
        EXPECT_NE(dynamic_cast<TsFwAngleRevolution*>(old->computation()), nullptr);
    }
}

TEST(OlderRevolution, ARecordThatCannotBeConvertedIsKeptAsItIs)
{
    RevolveFixture f(1, 2, {-10, 0, 0}, {-5, 0, 0});
    DbRef<TsFwVolFeatWithTrim> made;
    ASSERT_EQ(f.revolve(0, "90", false, made), Fw::eOk);
    setDrawingVersion(f.db, TsFwVersion(4, 0, 0, 3));
    // No angle revolution is made while its class is out of reach.
    FwVolume::overrideComputationClass(3, 0, "NoSuchRevolution");
    const OldRecord r = readOld<TsFwRevolutionAngle>(f, made, true);
    FwVolume::overrideComputationClass(3, 0, nullptr);
    EXPECT_EQ(r.read, Tsrn::eMakeMeProxy);
}

TEST(OlderRevolution, AToPlaneRecordTerminatesAtItsWorkPlane)
{
    static const bool registered =
        (TsFwDatumPlaneAbs::desc(), TsFwToPlaneRevolution::desc(), tsrxBuildClassHierarchy(), true);
    (void)registered;
    RevolveFixture f(1, 2, {-10, 0, 0}, {-5, 0, 0});
    DbRef<TsFwVolFeatWithTrim> made;
    ASSERT_EQ(f.revolve(0, "90", false, made), Fw::eOk);
    const TsDbObjectId planeId = f.addFeature(
        new TsFwDatumPlaneAbs(DbRef__TsFwPart(f.part), plane(position(0, 0, 0), unit_vector(0, 0, 1)), 4, 0, 0),
        "WorkPlane1");
    setDrawingVersion(f.db, TsFwVersion(4, 0, 0, 3));
    for (bool withPlane : {true, false}) {
        SCOPED_TRACE(withPlane ? "with its plane" : "a null plane");
        const OldRecord r = readRecord<TsFwRevolutionToPlane>(f, [&](TsDbDwgFiler& filer) {
            DbRef<TsFwVolFeatWithTrim> feat(made.id(), TsDb::kForRead);
            filer.writeUInt8(TsFwVolumeFeat::kCut);
            feat->computation()->profile().dwgOutFields(&filer, 0);
            DbRef<TsFwDatumPlane>(withPlane ? planeId : TsDbObjectId()).dwgOutFields(&filer, 0);
        });
        ASSERT_EQ(r.read, Tsrn::eOk);
        EXPECT_TRUE(r.atEnd);
        DbRef<TsFwVolFeatWithTrim> old(r.id, TsDb::kForRead);
        ASSERT_NE(dynamic_cast<TsFwToPlaneRevolution*>(old->computation()), nullptr);
        TsFwBoundInfo* bound = nullptr;
        if (withPlane) {
            ASSERT_EQ(old->computation()->getBoundInfo(bound, 0), Fw::eOk);
            DbRef<TsFwDatumPlane> read;
            ASSERT_TRUE(bound != nullptr && bound->isAdp());
            EXPECT_EQ(bound->getAsDPlane(read), Fw::eOk);
            EXPECT_EQ(read.id(), planeId);
        } else {
            EXPECT_TRUE(old->computation()->boundInfos().empty());
        }
    }
}

TEST(OlderExtrusion, BlindAndMidplaneRecordsBuildTheSavedBodyAndOthersAreKept)
{
    static const bool registered =
        (TsFwBlindExtrusion::desc(), TsFwMidplaneExtrusion::desc(), TsFwExtrusionTraits::desc(),
         tsrxBuildClassHierarchy(), true);
    (void)registered;
    RevolveFixture f(1, 2, {-10, 0, 0}, {-5, 0, 0});
    DbRef<TsFwVolFeatWithTrim> made;
    {
        TsFwExtrusionTraits traits(DbRef__TsFwPart(f.part), 0);
        traits.setProfile(DbRef<TsFwClosedProfile2d>(f.sketch.id()));
        traits.setOperationType(TsFwVolumeFeat::kCut);
        ASSERT_EQ(traits.setDepth("3"), Fw::eOk);
        ASSERT_EQ(TsFwVolFeatWithTrim::make(traits, made), Fw::eOk);
        ASSERT_EQ(f.update(), Fw::eOk);
    }
    setDrawingVersion(f.db, TsFwVersion(4, 0, 0, 2));  // the old layout
    // Operation, profile, draft and depth parameters, as the old layout lays them out.
    auto tail = [&](TsDbDwgFiler& filer) {
        DbRef<TsFwVolFeatWithTrim> feat(made.id(), TsDb::kForRead);
        filer.writeUInt8(TsFwVolumeFeat::kCut);
        feat->computation()->profile().dwgOutFields(&filer, 0);
        DbRef<TsFwParam> p;
        feat->getDraftAngle(p);
        p.dwgOutFields(&filer, 0);
        feat->getDepth(p);
        p.dwgOutFields(&filer, 0);
    };
    struct Case {
        const char* name;
        OldRecord record;
        int trimType;
    } const cases[] = {
        {"blind", readRecord<TsFwExtrusionBlind>(f, tail), 0},
        {"midplane", readRecord<TsFwExtrusionMidplane>(f, tail), 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(c.record.read, Tsrn::eOk);
        EXPECT_TRUE(c.record.atEnd);
        DbRef<TsFwVolFeatWithTrim> old(c.record.id, TsDb::kForRead);
        ASSERT_NE(old->computation(), nullptr);
        EXPECT_EQ(old->computation()->getTrimType(), c.trimType);
        EXPECT_EQ(old->computation()->getOperationType(), TsFwVolumeFeat::kCut);
        EXPECT_TRUE(old->IsAPreKLV40BetaOneFile());
        EXPECT_FALSE(old->IsAPreKLV40Feature());
        TsFwExtrusionTraits traits(DbRef__TsFwPart(f.part), 0);
        ASSERT_EQ(old->computation()->getTraits(traits, 0), Fw::eOk);
        traits.setTrimType(old->computation()->getTrimType());
        old.release();
        TsFwVolTrimComputeData data;
        data.setContext(TsFwComputeAsNormalContext::defaultContext());
        ASSERT_EQ(TsFwBasicExtrusion::makeToolBodyFromTraits(traits, data), Fw::eOk);
        mass_props m;
        ASSERT_TRUE(api_body_mass_pr(data.toolBody(), m).ok());
        EXPECT_NEAR(m.volume, 4 * 1 * 3, 1e-6);
        data.deleteToolBody();
    }
    // A to-plane record: its work plane follows the draft and becomes the termination.
    static const bool planes = (TsFwDatumPlaneAbs::desc(), tsrxBuildClassHierarchy(), true);
    (void)planes;
    const TsDbObjectId planeId = f.addFeature(
        new TsFwDatumPlaneAbs(DbRef__TsFwPart(f.part), plane(position(0, 0, 2), unit_vector(0, 0, 1)), 4, 0, 0),
        "WorkPlane1");
    const OldRecord toPlane = readRecord<TsFwExtrusionToPlane>(f, [&](TsDbDwgFiler& filer) {
        DbRef<TsFwVolFeatWithTrim> feat(made.id(), TsDb::kForRead);
        filer.writeUInt8(TsFwVolumeFeat::kCut);
        feat->computation()->profile().dwgOutFields(&filer, 0);
        DbRef<TsFwParam> p;
        feat->getDraftAngle(p);
        p.dwgOutFields(&filer, 0);
        DbRef<TsFwDatumPlane>(planeId).dwgOutFields(&filer, 0);
    });
    ASSERT_EQ(toPlane.read, Tsrn::eOk);
    EXPECT_TRUE(toPlane.atEnd);
    DbRef<TsFwVolFeatWithTrim> old(toPlane.id, TsDb::kForRead);
    ASSERT_NE(dynamic_cast<TsFwToPlaneExtrusion*>(old->computation()), nullptr);
    TsFwBoundInfo* bound = nullptr;
    ASSERT_EQ(old->computation()->getBoundInfo(bound, 0), Fw::eOk);
    ASSERT_TRUE(bound != nullptr && bound->isAdp());
}

namespace {
// The cross-section id of the feature's bound (isFrom 1: the start of a from-to).
DbRef<TsFwXsectId> xsectOf(const TsDbObjectId& feature, int which)
{
    DbRef<TsFwVolFeatWithTrim> feat(feature, TsDb::kForRead);
    TsFwBoundInfo* bound = nullptr;
    DbRef<TsFwXsectId> out;
    if (feat->computation()->getBoundInfo(bound, which) == Fw::eOk)
        if (auto* face = dynamic_cast<TsFwToFaceAsBdInfo*>(bound))
            face->getXsectId(out);
    return out;
}
} // namespace

// To-face and from-to records: the faces (and, from 2.0.0.11 on, the work planes)
// after the base fields become the terminations of a current to-face or from-to
// revolution; null references make none.
TEST(OlderRevolution, ToFaceAndFromToRecordsTakeTheirFacesAndPlanes)
{
    RevolveFixture f(1, 2, {-10, -5, 0}, {-5, -5, 0});
    DbRef<TsFwVolFeatWithTrim> toFace, fromTo;
    ASSERT_EQ(revolveToFaces(f, 3, TsFwVolumeFeat::kCut, {5}, false, {""}, toFace), Fw::eOk);
    ASSERT_EQ(revolveToFaces(f, 5, TsFwVolumeFeat::kCut, {-5, 5}, false, {""}, fromTo), Fw::eOk);
    const DbRef<TsFwXsectId> top = xsectOf(toFace.id(), 0), from = xsectOf(fromTo.id(), 1), to = xsectOf(fromTo.id(), 0);
    ASSERT_FALSE(top.isNull());
    ASSERT_FALSE(from.isNull());
    ASSERT_FALSE(to.isNull());
    auto base = [&](TsDbDwgFiler& filer) {
        filer.writeUInt8(TsFwVolumeFeat::kCut);
        DbRef<TsFwClosedProfile2d>(f.sketch.id()).dwgOutFields(&filer, 0);
    };
    setDrawingVersion(f.db, TsFwVersion(4, 0, 0, 3));
    {
        const OldRecord r = readRecord<TsFwRevolutionToFace>(f, [&](TsDbDwgFiler& filer) {
            base(filer);
            top.dwgOutFields(&filer, 0);
        });
        ASSERT_EQ(r.read, Tsrn::eOk);
        EXPECT_TRUE(r.atEnd);
        ASSERT_NE(dynamic_cast<TsFwToFaceRevolution*>(DbRef<TsFwVolFeatWithTrim>(r.id, TsDb::kForRead)->computation()),
                  nullptr);
        EXPECT_EQ(xsectOf(r.id, 0).id(), top.id());
    }
    struct Case {
        const char* name;
        TsFwVersion version;
        bool withPlanes, withFaces;
        std::size_t bounds;
    } const cases[] = {
        {"two faces", TsFwVersion(4, 0, 0, 3), true, true, 2},
        {"no terminations", TsFwVersion(4, 0, 0, 3), true, false, 0},
        // Before 2.0.0.11 the record holds no work planes.
        {"2.0.0.10, two faces", TsFwVersion(2, 0, 0, 10), false, true, 2},
        {"2.0.0.10, no terminations", TsFwVersion(2, 0, 0, 10), false, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setDrawingVersion(f.db, c.version);
        const OldRecord r = readRecord<TsFwRevolutionMidplaneConstrained>(f, [&](TsDbDwgFiler& filer) {
            base(filer);
            (c.withFaces ? from : DbRef<TsFwXsectId>()).dwgOutFields(&filer, 0);
            (c.withFaces ? to : DbRef<TsFwXsectId>()).dwgOutFields(&filer, 0);
            if (c.withPlanes) {
                DbRef<TsFwDatumPlane>().dwgOutFields(&filer, 0);
                DbRef<TsFwDatumPlane>().dwgOutFields(&filer, 0);
            }
        });
        ASSERT_EQ(r.read, Tsrn::eOk);
        EXPECT_TRUE(r.atEnd);
        {
            DbRef<TsFwVolFeatWithTrim> old(r.id, TsDb::kForRead);
            ASSERT_NE(dynamic_cast<TsFwRevolutionFromTo*>(old->computation()), nullptr);
            EXPECT_EQ(old->computation()->boundInfos().size(), c.bounds);
        }
        if (c.bounds == 2) {
            EXPECT_EQ(xsectOf(r.id, 1).id(), from.id());
            EXPECT_EQ(xsectOf(r.id, 0).id(), to.id());
        }
    }
}

// The older to-face revolution computes without being given a context: with the
// normal one, as the update would. Outside an update the part is not
// materialized, which only the normal context checks (5079); a tool-body context
// refuses the face termination first (5143).
TEST(OlderRevolution, AToFaceRecordComputesWithTheNormalContext)
{
    RevolveFixture f(1, 2, {-10, -5, 0}, {-5, -5, 0});
    DbRef<TsFwVolFeatWithTrim> toFace;
    ASSERT_EQ(revolveToFaces(f, 3, TsFwVolumeFeat::kCut, {5}, false, {""}, toFace), Fw::eOk);
    const DbRef<TsFwXsectId> top = xsectOf(toFace.id(), 0);
    setDrawingVersion(f.db, TsFwVersion(4, 0, 0, 3));
    const OldRecord r = readRecord<TsFwRevolutionToFace>(f, [&](TsDbDwgFiler& filer) {
        filer.writeUInt8(TsFwVolumeFeat::kJoin);
        DbRef<TsFwClosedProfile2d>(f.sketch.id()).dwgOutFields(&filer, 0);
        top.dwgOutFields(&filer, 0);
    });
    ASSERT_EQ(r.read, Tsrn::eOk);
    DbRef<TsFwRevolutionToFace> old(r.id, TsDb::kForWrite);
    ASSERT_TRUE(old.isOpen());
    // Each compute gets the record the update engine would hand the computation object.
    auto computeWith = [&](const TsFwComputeContext* context) {
        TsFwVolTrimComputeData data(r.id);
        old->computation()->setComputeData(&data);
        const Fw::Status st = context != nullptr ? old->compute(*context) : old->compute();
        old->computation()->setComputeData(nullptr);
        return st;
    };
    const TsFwComputeAsToolBodyContext asTool;
    EXPECT_EQ(computeWith(nullptr), computeWith(&TsFwComputeAsNormalContext::defaultContext()));
    EXPECT_EQ(computeWith(nullptr), Fw::Status(5079));
    EXPECT_EQ(computeWith(&asTool), Fw::Status(5143));
}

// An extrusion record that lost its profile takes the profile it is an input of;
// one that is no profile's input erases itself. Both count one error fixed.
TEST(OlderExtrusion, TheAuditGivesALostProfileBackOrErasesTheFeature)
{
    static const bool registered =
        (TsFwBlindExtrusion::desc(), TsFwExtrusionTraits::desc(), tsrxBuildClassHierarchy(), true);
    (void)registered;
    RevolveFixture f(1, 2, {-10, 0, 0}, {-5, 0, 0});
    DbRef<TsFwVolFeatWithTrim> made;
    ASSERT_EQ(f.revolve(0, "90", false, made), Fw::eOk);
    setDrawingVersion(f.db, TsFwVersion(4, 0, 0, 2));
    auto noProfile = [&](TsDbDwgFiler& filer) {
        filer.writeUInt8(TsFwVolumeFeat::kCut);
        DbRef<TsFwClosedProfile2d>().dwgOutFields(&filer, 0);
        DbRef<TsFwParam>().dwgOutFields(&filer, 0);
        DbRef<TsFwParam>().dwgOutFields(&filer, 0);
    };
    for (bool input : {true, false}) {
        SCOPED_TRACE(input ? "an input of the profile" : "no profile's input");
        const OldRecord r = readRecord<TsFwExtrusionBlind>(f, noProfile, made.id());
        ASSERT_EQ(r.read, Tsrn::eOk);
        DbRef<TsFwExtrusionBlind> old(r.id, TsDb::kForWrite);
        ASSERT_TRUE(old->computation()->profile().isNull());
        // The base fields come from the revolution: its inputs are dropped first.
        old->disconnectNode();
        if (input) {
            f.withMgr([&](TsFwDepMgr* m) { m->addGraphNode(DbRef<TsMeDGrNode>(r.id)); });
            ASSERT_EQ(old->connectDepNode(DbRef__TsFwDepNode(f.sketch.id()), true), Fw::eOk);
        }
        int found = 0, fixed = 0;
        EXPECT_EQ(old->audit(found, fixed), 1);
        EXPECT_EQ(found, 1);
        EXPECT_EQ(fixed, 1);
        EXPECT_EQ(old->isErased(), !input);
        if (input)
            EXPECT_EQ(old->computation()->profile().id(), f.sketch.id());
        // A feature with its profile is left alone.
        found = fixed = 0;
        if (input) {
            EXPECT_EQ(old->audit(found, fixed), 1);
            EXPECT_EQ(found, 0);
        }
        if (input)
            old->disconnectNode(DbRef<TsMeDGrNode>(f.sketch.id()));
    }
}

// A full turn converted on this load gets the angle parameter "360.0" of the next
// free name, as its input; a record of the current layout keeps what it has.
TEST(OlderRevolution, AConvertedFullTurnGetsItsAngleParameter)
{
    RevolveFixture f(1, 2, {-10, 0, 0}, {-5, 0, 0});
    DbRef<TsFwVolFeatWithTrim> made;
    ASSERT_EQ(f.revolve(0, "90", false, made), Fw::eOk);
    setDrawingVersion(f.db, TsFwVersion(4, 0, 0, 3));
    const OldRecord r = readRecord<TsFwRevolutionFull>(
        f,
        [&](TsDbDwgFiler& filer) {
            filer.writeUInt8(TsFwVolumeFeat::kCut);
            DbRef<TsFwClosedProfile2d>(f.sketch.id()).dwgOutFields(&filer, 0);
        },
        made.id());
    ASSERT_EQ(r.read, Tsrn::eOk);
    DbRef<TsFwParam> angle;
    {
        DbRef<TsFwRevolutionFull> old(r.id, TsDb::kForWrite);
        ASSERT_EQ(old->getAngle(angle), Fw::eGenericError);
        old->postRestore();
        ASSERT_EQ(old->getAngle(angle), Fw::eOk);
        EXPECT_TRUE(old->hasPredecessor(angle.id()));
    }
    DbRef<TsFwParam> p(angle.id(), TsDb::kForRead);
    ASSERT_TRUE(p.isOpen());
    EXPECT_EQ(p->valueString(), "360.0");
    double value = 0;
    ASSERT_EQ(p->getResult(value), Fw::eOk);
    EXPECT_NEAR(value, 360, 1e-12);
    p.release();
    EXPECT_NEAR(rebuiltVolume(f, r.id), 2 * M_PI * 1.5 * 4, 1e-6);
}

namespace {
// The sketch plane is put on a work plane through the sketch whose normal
// points up or down (its fields read from a plane made so).
void placeSketchOnWorkPlane(RevolveFixture& f, double workPlaneZ)
{
    const TsDbObjectId workPlane = f.addFeature(new TsFwDatumPlaneAbs(
        DbRef__TsFwPart(f.part), plane(position(0, 0, 0), unit_vector(0, 0, workPlaneZ)), 4, 0, 0));
    TsDbObjectId planeId;
    {
        DbRef<TsFwClosedProfile2d> p(f.sketch.id(), TsDb::kForRead);
        planeId = p->sketchPlane();
    }
    DbRef<TsFwDatumOrientedPlane> onPlane(planeId, TsDb::kForWrite);
    ASSERT_TRUE(onPlane.isOpen());
    TsFwDatumOrientedPlane given(DbRef__TsFwPart(f.part), workPlane, TsDbObjectId(), 1, 0, 0);
    given.setTransform(onPlane->getTransform());
    TsDbDwgFiler filer(TsDb::kFileFiler, f.db);
    given.dwgOutFields(&filer);
    filer.seek(0);
    ASSERT_EQ(onPlane->dwgInFields(&filer), Tsrn::eOk);
    ASSERT_EQ(onPlane->rDatumPlane(), workPlane);
}
} // namespace

// Drawings of 3.0.0.0 to 7.0.0.3 kept the turn of a profile whose sketch plane
// faces away from its work plane the other way round: the audit toggles the
// feature's reversed bit once for an angle revolution, never for a midplane one,
// nor outside those versions or for a sketch plane facing its work plane's way.
TEST(RevolutionAudit, AProfileFacingAwayFromItsWorkPlaneHasItsTurnMended)
{
    static const bool registered = (TsFwDatumPlaneAbs::desc(), tsrxBuildClassHierarchy(), true);
    (void)registered;
    struct Case {
        const char* name;
        int kind;
        TsFwVersion version;
        double workPlaneZ;  // the direction of the work plane's normal
        int fixed;
    } const cases[] = {
        {"facing away", 0, TsFwVersion(5, 0, 0, 0), -1, 1},
        {"facing away, first version", 0, TsFwVersion(3, 0, 0, 0), -1, 1},
        {"facing away, last version", 0, TsFwVersion(7, 0, 0, 3), -1, 1},
        {"facing away, a later drawing", 0, TsFwVersion(7, 0, 0, 4), -1, 0},
        {"facing its work plane's way", 0, TsFwVersion(5, 0, 0, 0), 1, 0},
        {"midplane, facing away", 4, TsFwVersion(5, 0, 0, 0), -1, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RevolveFixture f(1, 2, {-10, 0, 0}, {-5, 0, 0});
        DbRef<TsFwVolFeatWithTrim> made;
        ASSERT_EQ(f.revolve(c.kind, "90", false, made), Fw::eOk);
        placeSketchOnWorkPlane(f, c.workPlaneZ);
        setDrawingVersion(f.db, c.version);
        DbRef<TsFwVolFeatWithTrim> feat(made.id(), TsDb::kForWrite);
        const bool before = feat->IsReversedDirBitOn();
        int found = 0, fixed = 0;
        feat->audit(found, fixed);
        EXPECT_EQ(fixed, c.fixed);
        EXPECT_EQ(found, c.fixed);
        EXPECT_EQ(feat->IsReversedDirBitOn(), c.fixed == 1 ? !before : before);
    }
}

// Pickers select extrusions and revolutions by the bit each kind answers; the
// older classes answer the bits they always did, some of them crossed over
// between extrusion and revolution.
TEST(SelectionFilters, EachExtrusionAndRevolutionKindAnswersItsBit)
{
    struct Case {
        const char* name;
        unsigned long got, want;
    } const cases[] = {
        {"older extrusion", TsFwExtrusion().customFilter(), FW_EXTR_FEAT},
        {"older blind extrusion", TsFwExtrusionBlind().customFilter(), FW_EXTR_BLIND_FEAT},
        {"older through extrusion", TsFwExtrusionThru().customFilter(), FW_EXTR_THRU_FEAT},
        {"older to-plane extrusion", TsFwExtrusionToPlane().customFilter(), FW_REVO_TO_PLANE_FEAT},
        {"older midplane extrusion", TsFwExtrusionMidplane().customFilter(), FW_REVO_MID_PLANE_FEAT},
        {"older to-face extrusion", TsFwExtrusionToFace().customFilter(), FW_REVO_TO_PLANE_FEAT},
        {"older from-to extrusion", TsFwExtrusionMidplaneConstrained().customFilter(), FW_REVO_MID_PLANE_CONSTR_FEAT},
        {"older revolution", TsFwRevolution().customFilter(), FW_REVO_FEAT},
        {"older angle revolution", TsFwRevolutionAngle().customFilter(), FW_REVO_ANGLE_FEAT},
        {"older full revolution", TsFwRevolutionFull().customFilter(), FW_REVO_FULL_FEAT},
        {"older to-plane revolution", TsFwRevolutionToPlane().customFilter(), FW_EXTR_TO_PLANE_FEAT},
        {"older midplane revolution", TsFwRevolutionMidplane().customFilter(), FW_EXTR_MID_PLANE_FEAT},
        {"older to-face revolution", TsFwRevolutionToFace().customFilter(), FW_EXTR_TO_FACE_FEAT},
        {"older from-to revolution", TsFwRevolutionMidplaneConstrained().customFilter(),
         FW_REVO_MID_PLANE_CONSTR_FEAT},
        {"blind extrusion", TsFwBlindExtrusion().customFilter(), FW_EXTR_BLIND_FEAT},
        {"midplane extrusion", TsFwMidplaneExtrusion().customFilter(), FW_REVO_MID_PLANE_FEAT},
        {"to-plane extrusion", TsFwToPlaneExtrusion().customFilter(), FW_EXTR_TO_PLANE_FEAT},
        {"to-plane revolution", TsFwToPlaneRevolution().customFilter(), FW_REVO_TO_PLANE_FEAT},
        {"angle revolution", TsFwAngleRevolution().customFilter(), FW_REVO_ANGLE_FEAT},
        {"midplane revolution", TsFwMidplaneRevolution().customFilter(), FW_EXTR_MID_PLANE_FEAT},
        {"from-to revolution", TsFwRevolutionFromTo().customFilter(), FW_REVO_MID_PLANE_CONSTR_FEAT},
    };
    for (const Case& c : cases)
        EXPECT_EQ(c.got, c.want) << c.name;
}

// Drawings before 3.0.0.14 kept the flip of an extrusion whose sketch plane faces
// away from its work plane the other way round: restoring one on a stable model
// toggles the feature's reversed bit once; with an edit pending the check waits
// for the next compute. Later drawings, and a sketch plane facing its work
// plane's way, keep the bit. Before 4.0.0.15 the beta-one bit is set as well.
TEST(OlderExtrusion, ARestoredFlipFacingAwayFromItsWorkPlaneIsMended)
{
    struct Case {
        const char* name;
        TsFwVersion version;
        double workPlaneZ;
        bool stable;
        bool toggled;
        bool betaOne;
    } const cases[] = {
        {"3.0.0.13, facing away", TsFwVersion(3, 0, 0, 13), -1, true, true, true},
        {"3.0.0.13, facing away, an edit pending", TsFwVersion(3, 0, 0, 13), -1, false, true, true},
        {"3.0.0.14, facing away", TsFwVersion(3, 0, 0, 14), -1, true, false, true},
        {"3.0.0.13, facing its work plane's way", TsFwVersion(3, 0, 0, 13), 1, true, false, true},
        {"4.0.0.15, facing away", TsFwVersion(4, 0, 0, 15), -1, true, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        RevolveFixture f(1, 2, {-10, 0, 0}, {-5, 0, 0});
        DbRef<TsFwVolFeatWithTrim> made;
        {
            TsFwExtrusionTraits traits(DbRef__TsFwPart(f.part), 0);
            traits.setProfile(DbRef<TsFwClosedProfile2d>(f.sketch.id()));
            traits.setTrimType(0);
            traits.setOperationType(TsFwVolumeFeat::kCut);
            ASSERT_EQ(traits.setDepth("2"), Fw::eOk);
            ASSERT_EQ(TsFwVolFeatWithTrim::make(traits, made), Fw::eOk);
        }
        ASSERT_EQ(f.update(), Fw::eOk);
        placeSketchOnWorkPlane(f, c.workPlaneZ);
        ASSERT_EQ(f.update(), Fw::eOk);
        setDrawingVersion(f.db, c.version);
        if (!c.stable)
            f.withMgr([&](TsFwDepMgr* m) {
                EXPECT_EQ(m->changeState(new TsFwDepMgrStateEdited(DbRef__TsFwDepMgr(f.mgr))), Fw::eOk);
            });
        {
            DbRef<TsFwVolFeatWithTrim> feat(made.id(), TsDb::kForWrite);
            ASSERT_FALSE(feat->IsReversedDirBitOn());
            feat->postRestore();
            EXPECT_EQ(feat->IsReversedDirBitOn(), c.toggled && c.stable);
            EXPECT_EQ(feat->IsNonAccessibleSketchPlaneBitOn(), !c.stable);
            EXPECT_EQ(feat->IsAPreKLV40BetaOneFile(), c.betaOne);
        }
        if (c.stable)
            continue;
        {
            DbRef<TsFwVolFeatWithTrim> feat(made.id(), TsDb::kForWrite);
            feat->setFeatureEdited(true);
        }
        EXPECT_EQ(f.update(), Fw::eOk);
        DbRef<TsFwVolFeatWithTrim> feat(made.id(), TsDb::kForRead);
        EXPECT_EQ(feat->IsReversedDirBitOn(), c.toggled);
        EXPECT_FALSE(feat->IsNonAccessibleSketchPlaneBitOn());
    }
}
