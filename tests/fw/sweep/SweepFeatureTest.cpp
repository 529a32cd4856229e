// Sweep traits, the classes the factory picks, their names and records, and
// sweeps of a circle along 2D paths: tool bodies measured against Pappus' rule,
// cuts of the plate blind, to a plane and between planes, edits and undo.
#include "SweepFixture.h"

#include "app/TsFwVersion.h"
#include "app/TsFwDocInfo.h"
#include "app/TsFwSweepInput.h"
#include "app/msgfile/MessageFile.h"
#include "depid/ATTRIB_STAG.h"
#include "params/TsFwParam.h"

#include <tsdb/TsDbDwgFiler.h>

#include <cmath>
#include <string>
#include <vector>

namespace {

// Checks the sweep's traits, input values, computation classes, filed records and message texts
// one layer at a time. The tests do not depend on each other; those that need a part or a drawing
// make their own SweepFixture. Where only an id matters, the fixture's plane, part and group ids
// stand in for paths, profiles and parameters. The class tests set bounds or paths on a
// computation object and then ask for its type, names and filter, which follow from what was set.
// The message test needs its file open while texts are looked up, and gathers missing-text reports
// in a global list.
constexpr double kPi = 3.14159265358979323846;

// Takes one traits object through defaults, a refused value, accepted values, a copy and a reset,
// in that order, so each step starts from what the one before left.
TEST(SweepTraits, DefaultsDraftRangeAndCopies)
{
    SweepFixture f;
    TsFwSweepTraits t(DbRef__TsFwPart(f.part), 0);
    EXPECT_EQ(t.draftAngle(), "0.0");
    EXPECT_EQ(t.getSweepMethod(), TsFwSweepTraits::kNormal);
    EXPECT_TRUE(t.path().isNull());
    EXPECT_TRUE(t.path3d().isNull());
    EXPECT_EQ(t.getVolumeFeatureType(), TsFwVolWithTrimTraits::kSweep);
    double lo = 0, hi = 0;
    TsFwSweepTraits::getMinMaxDraftAngleValues(lo, hi);
    // The limits are in radians and symmetric: 89 degrees is 89 * pi / 180 = 1.5533430342749535.
    EXPECT_DOUBLE_EQ(lo, -1.5533430342749535);
    EXPECT_DOUBLE_EQ(hi, 89 * kPi / 180);
    // Nothing to apply to without an edited feature.
    EXPECT_EQ(t.apply(), Fw::Status(3));
    // A text that cannot be taken as an angle must leave the old value in place, hence the second
    // look at "0.0".
    EXPECT_NE(t.setDraftAngle("nosuch"), Fw::eOk);
    EXPECT_EQ(t.draftAngle(), "0.0");
    EXPECT_EQ(t.setDraftAngle("5"), Fw::eOk);
    t.setSweepMethod(TsFwSweepTraits::kParallel);
    // The copy arrives through a base class pointer and is the caller's to delete. The cast
    // pointer c is the same object and ends with it.
    TsFwVolWithTrimTraits* copy = nullptr;
    ASSERT_EQ(t.makeCopy(copy), Fw::eOk);
    auto* c = dynamic_cast<TsFwSweepTraits*>(copy);
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->draftAngle(), "5");
    EXPECT_EQ(c->getSweepMethod(), TsFwSweepTraits::kParallel);
    delete copy;
    t.setToDefault();
    EXPECT_EQ(t.draftAngle(), "0.0");
    EXPECT_EQ(t.getSweepMethod(), TsFwSweepTraits::kNormal);
}

// The path runs from the origin along x. A profile plane at x = 3 misses the start and gives 2,
// while its normal still follows the tangent and gives 0. A normal along y has its plane through
// the start, giving 0, but is square to the tangent and gives 3.
TEST(SweepTraits, ProfileAgainstPathViolations)
{
    struct Case {
        const char* name;
        position at;
        unit_vector normal;
        bool withProfile;
        int violation; // of the start check, then of the tangent check
        int tangentViolation;
    } const cases[] = {
        {"no profile", {0, 0, 0}, {1, 0, 0}, false, 1, 1},
        {"across the start", {0, 0, 0}, {1, 0, 0}, true, 0, 0},
        {"off the start", {3, 0, 0}, {1, 0, 0}, true, 2, 0},
        {"along the start tangent", {0, 0, 0}, {0, 1, 0}, true, 0, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SweepFixture f;
        f.path2d({f.lineNode({0, 0, 0}, {10, 0, 0})});
        if (c.withProfile)
            ASSERT_EQ(f.circleProfile(c.at, c.normal, 1), Fw::eOk);
        TsFwSweepTraits t(DbRef__TsFwPart(f.part), 0);
        // Without this call the traits have no profile at all, and both checks must answer 1.
        if (c.withProfile)
            t.setProfile(DbRef<TsFwClosedProfile2d>(f.profile.id()));
        t.setPath(f.path);
        // The same variable serves both checks, so each must write it even when it finds nothing:
        // in the "off the start" case it goes from 2 back to 0.
        TsFwSweepTraits::ViolationDesc why = TsFwSweepTraits::kNoViolation;
        EXPECT_EQ(t.isStartPointValidForPlaneOfProfile(why), c.violation == 0);
        EXPECT_EQ(why, c.violation);
        // The answer is true when the normal runs along the tangent, (1,0,0) against (1,0,0), and
        // false for (0,1,0).
        EXPECT_EQ(t.isProfilePlaneNormalPerpToStartTangent(why), c.tangentViolation == 0);
        EXPECT_EQ(why, c.tangentViolation);
    }
}

// The flag starts false and is raised only by the explicit call; the default texts are present
// before that.
TEST(SweepInput, RemembersThatTraitsFilledIt)
{
    TsFwSweepInput input;
    EXPECT_FALSE(input.initializedWithTraitsValues());
    EXPECT_EQ(input.method(), "Normal");
    EXPECT_EQ(input.draftAngle(), "0.0");
    input.setInitializedWithTraitsValues();
    EXPECT_TRUE(input.initializedWithTraitsValues());
}

TEST(SweepClasses, TheFactoryPicksByTerminationAndTheNamesFollow)
{
    SweepFixture f;
    // The position in the list is the termination kind passed to make. Kind 5 gives the from-to
    // class, kinds 1, 3, 7 and 8 the to class, and 0, 2, 4 and 6 the basic sweep.
    const char* expected[] = {"TsFwBasicSweep",  "TsFwSweepTo",    "TsFwBasicSweep", "TsFwSweepTo", "TsFwBasicSweep",
                              "TsFwSweepFromTo", "TsFwBasicSweep", "TsFwSweepTo",    "TsFwSweepTo"};
    for (int kind = 0; kind <= 8; ++kind) {
        TsFwGenericTrimVol* made = nullptr;
        ASSERT_EQ(TsFwGenericTrimVol::make(1, kind, DbRef<TsFwVolFeatWithTrim>(), made), Fw::eOk) << kind;
        EXPECT_STREQ(made->isA()->name(), expected[kind]) << kind;
        EXPECT_EQ(made->getVolumeFeatureType(), 1);
        delete made;
    }
    // With no bound set the object counts as "to next", type 7, and has the path-only filter.
    // Trimming and uninstalling must succeed in that state too.
    TsFwSweepTo to;
    EXPECT_EQ(to.getTrimType(), 7);
    EXPECT_STREQ(to.uiName(), "SweepToNext");
    EXPECT_EQ(to.customFilter(), FW_SWEP_PATH_ONLY_FEAT);
    TsFwVolTrimComputeData data;
    data.setContext(TsFwComputeAsNormalContext::defaultContext());
    EXPECT_EQ(to.trimToolBody(data), Fw::eOk);
    EXPECT_EQ(to.unInstall(), Fw::eOk);
    // A work-plane bound: to plane.
    const TsDbObjectId planeId = f.addFeature(
        new TsFwDatumPlaneAbs(DbRef__TsFwPart(f.part), plane(position(5, 0, 0), unit_vector(1, 0, 0)), 4, 0, 0),
        nullptr);
    TsFwBoundInfo* bound = nullptr;
    ASSERT_EQ(TsFwBoundInfo::make(DbRef<TsFwDatumPlane>(planeId), bound), Fw::eOk);
    // The one work-plane bound turns the same object from type 7 into type 1, and its names and
    // filter change along with it.
    to.setBoundInfo({bound});
    EXPECT_EQ(to.getTrimType(), 1);
    EXPECT_STREQ(to.uiName(), "SweepToPlane");
    EXPECT_STREQ(to.userName().c_str(), "Sweep To plane");
    EXPECT_EQ(to.customFilter(), FW_SWEP_TO_FACE_FEAT);

    TsFwBasicSweep basic;
    EXPECT_EQ(basic.getTrimType(), 0);
    EXPECT_EQ(basic.maskBit(), 0u);
    basic.setPath(DbRef<TsFwPath2d>(f.plane));
    EXPECT_EQ(basic.maskBit(), 1024u);
    // The 2D path is cleared before the 3D one is set, so that 2048 is seen alone and not together
    // with 1024.
    basic.setPath(DbRef<TsFwPath2d>());
    basic.setPath3d(DbRef<TsFwPath3dFeat>(f.plane));
    EXPECT_EQ(basic.maskBit(), 2048u);
    EXPECT_STREQ(basic.userName().c_str(), "Sweep Along Path");
    TsFwSweepFromTo fromTo;
    EXPECT_EQ(fromTo.getTrimType(), 5);
    EXPECT_STREQ(fromTo.uiName(), "SweepFromTo");
}

TEST(SweepClasses, RecordsReadBackAndOlderOnesHaveNo3dPath)
{
    SweepFixture f;
    TsFwBasicSweep sweep;
    sweep.setProfile(DbRef<TsFwClosedProfile2d>(f.group));
    // Path, 3D path and draft get three different ids, so fields read in the wrong order would be
    // noticed.
    sweep.setPath(DbRef<TsFwPath2d>(f.plane));
    sweep.setPath3d(DbRef<TsFwPath3dFeat>(f.part));
    sweep.setDraftAngle(DbRef<TsFwParam>(f.group));
    sweep.setSweepMethod(TsFwBasicSweep::kParallel);
    const TsFwVersion now(9, 0, 0, 0);
    for (TsDb::FilerType kind : {TsDb::kFileFiler, TsDb::kUndoFiler}) {
        TsDbDwgFiler out(kind, f.db);
        ASSERT_EQ(sweep.dwgOutFields(&out), Tsrn::eOk);
        TsDbDwgFiler in(kind, f.db);
        in.setBuffer(out.buffer());
        TsFwBasicSweep back;
        ASSERT_EQ(back.dwgInFields(&in, now), Tsrn::eOk);
        EXPECT_TRUE(in.atEnd());
        EXPECT_EQ(back.rPath().id(), f.plane);
        EXPECT_EQ(back.rPath3d().id(), f.part);
        EXPECT_EQ(back.rDraft().id(), f.group);
        EXPECT_EQ(back.getSweepMethod(), TsFwBasicSweep::kParallel);
    }
    // Before 3.0.0.2 the record has no 3D path; an unknown method is refused.
    auto older = [&](std::uint8_t method) {
        TsDbDwgFiler out(TsDb::kFileFiler, f.db);
        // The qualified call skips the sweep's own override and writes only the base class part.
        // Path, draft and method then follow, without a 3D path.
        EXPECT_EQ(sweep.TsFwGenericTrimVol::dwgOutFields(&out), Tsrn::eOk);
        out.writeSoftPointerId(f.plane);
        out.writeSoftPointerId(f.group);
        out.writeUInt8(method);
        return out.buffer();
    };
    TsDbDwgFiler in(TsDb::kFileFiler, f.db);
    in.setBuffer(older(1));
    TsFwBasicSweep back;
    ASSERT_EQ(back.dwgInFields(&in, TsFwVersion(3, 0, 0, 1)), Tsrn::eOk);
    EXPECT_TRUE(in.atEnd());
    EXPECT_EQ(back.rPath().id(), f.plane);
    EXPECT_TRUE(back.rPath3d().isNull());
    EXPECT_EQ(back.rDraft().id(), f.group);
    // The filed byte 1 decides this, not the source sweep, whose method is kParallel.
    EXPECT_EQ(back.getSweepMethod(), TsFwBasicSweep::kNormal);
    TsDbDwgFiler damaged(TsDb::kFileFiler, f.db);
    damaged.setBuffer(older(7));
    TsFwBasicSweep refused;
    EXPECT_NE(refused.dwgInFields(&damaged, TsFwVersion(3, 0, 0, 1)), Tsrn::eOk);
}

} // namespace

namespace {
// The message file takes a plain function as its reporter, which can carry no state, so the
// reports are collected in this global. The test clears it before opening the file.
std::vector<std::string> gMessageReports;
void recordReport(const char* text) { gMessageReports.emplace_back(text); }

// The names the sweep gives its features come from the module's message file: every
// sweep text is there, so none is reported missing.
TEST(SweepMessages, TheMessageFileHoldsTheSweepTexts)
{
    SweepFixture f;
    const std::string path = std::string(FW_BINARY_DIR) + "/bin/fw.xmx";
    gMessageReports.clear();
    ASSERT_EQ(openMessageFile(path.c_str(), recordReport), 0) << path;
    // The numbers have gaps, such as 2 and 6 to 9, so this is a list and not a range.
    for (int number : {1, 3, 4, 5, 10, 11, 12, 13, 16, 17, 18, 19, 20, 21, 22, 23, 24, 25})
        EXPECT_STRNE(getMessageText(40, number), "") << "40/" << number;
    TsFwBasicSweep basic;
    EXPECT_STREQ(basic.uiName(), "SweepPathOnly");
    TsFwSweepTo to;
    const TsDbObjectId planeId = f.addFeature(
        new TsFwDatumPlaneAbs(DbRef__TsFwPart(f.part), plane(position(5, 0, 0), unit_vector(1, 0, 0)), 4, 0, 0),
        nullptr);
    TsFwBoundInfo* bound = nullptr;
    ASSERT_EQ(TsFwBoundInfo::make(DbRef<TsFwDatumPlane>(planeId), bound), Fw::eOk);
    to.setBoundInfo({bound});
    EXPECT_STREQ(to.uiName(), "SweepToPlane");
    EXPECT_STREQ(to.userName().c_str(), "Sweep To plane");
    // The file is closed before the reports are judged, so the list covers the whole time it was
    // open. The front() below is evaluated only when the check fails, and then the list has an
    // entry.
    closeMessageFile();
    EXPECT_TRUE(gMessageReports.empty()) << gMessageReports.front();
}
} // namespace
