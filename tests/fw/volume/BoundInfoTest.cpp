// Bound infos: what older drawings filed, equality, copies of their own class,
// and how a trim body hands out the bound of a termination.
#include "VolumeTestSupport.h"

#include "feature/volume/TsFwToFaceAsBdInfo.h"
#include "feature/volume/TsFwToPlaneAsBdInfo.h"
#include "feature/volume/TsFwTrimBrep.h"

#include "app/TsFwVersion.h"

#include <gkr/api.h>
#include <gkr/topology.h>

#include <memory>

namespace {

// A plane bound with candidates 4 / 2 written, read back by the filer kind and version.
TEST(BoundInfo, CandidatesAndFaceFlagsAreReadOnlyFromDrawingsThatFiledThem)
{
    VolumeFixture f;
    struct {
        const char* name;
        TsDb::FilerType kind;
        TsFwVersion version;
        bool read;
    } cases[] = {
        {"file before 5.0.0.1", TsDb::kFileFiler, TsFwVersion(5, 0, 0, 0), false},
        {"file of 5.0.0.6", TsDb::kFileFiler, TsFwVersion(5, 0, 0, 6), true},
        {"undo of any version", TsDb::kUndoFiler, TsFwVersion(4, 0, 0, 0), true},
    };
    // Each row files the same two records and varies just the filer kind and the version given to
    // the reader.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TsFwToPlaneAsBdInfo plane{DbRef<TsFwDatumPlane>(f.profile)};
        plane.setCandidates(4, 2);
        TsFwToFaceAsBdInfo face;
        face.setToExtendedFaceOn();
        TsDbDwgFiler filer(c.kind, f.db);
        // Both records go into one filer back to back, so a plane reader that takes too much or
        // too little also spoils the face record behind it.
        ASSERT_EQ(plane.dwgOutFields(&filer), Tsrn::eOk);
        ASSERT_EQ(face.dwgOutFields(&filer), Tsrn::eOk);
        filer.seek(0);
        TsFwToPlaneAsBdInfo planeBack;
        TsFwToFaceAsBdInfo faceBack;
        // The writer is given no version and files the candidates in every row. The reader alone
        // decides by version, so after an old-version read the position must be moved over the
        // count and index by hand.
        ASSERT_EQ(planeBack.dwgInFields(&filer, c.version), Tsrn::eOk);
        // An old drawing's plane record ends before the candidates: the face
        // record starts where the plane's reference ended.
        if (!c.read)
            filer.seek(static_cast<std::int64_t>(filer.tell()) + 2);
        ASSERT_EQ(faceBack.dwgInFields(&filer, c.version), Tsrn::eOk);
        int count = 0, index = 0;
        planeBack.getCandidates(count, index);
        // Values that were not read keep their defaults, 0 for the count and -1 for the index.
        EXPECT_EQ(count, c.read ? 4 : 0);
        EXPECT_EQ(index, c.read ? 2 : -1);
        EXPECT_EQ(faceBack.isTermToExtendedFace(), c.read ? 1 : 0);
        DbRef<TsFwDatumPlane> back;
        planeBack.getAsDPlane(back);
        // The plane reference itself is expected back in every row, old version or not.
        EXPECT_EQ(back.id(), f.profile);
    }
}

// Filing to an id filer succeeds but writes nothing, so a caller cannot take eOk as a sign that
// data was filed.
TEST(BoundInfo, OtherFilersCarryNothing)
{
    VolumeFixture f;
    TsFwToPlaneAsBdInfo plane{DbRef<TsFwDatumPlane>(f.profile)};
    TsDbDwgFiler filer(TsDb::kIdFiler, f.db);
    ASSERT_EQ(plane.dwgOutFields(&filer), Tsrn::eOk);
    EXPECT_EQ(filer.size(), 0u);
}

TEST(BoundInfo, FaceBoundsAreEqualByTheirCrossSectionIdAndNeverEqualAPlaneBound)
{
    VolumeFixture f;
    BODY* box = nullptr;
    ASSERT_TRUE(api_make_cuboid(1, 1, 1, box).ok());
    ENTITY_LIST faces;
    api_get_faces(box, faces);
    // The bounds are made from two different faces and then given the same cross-section id. Their
    // equality therefore shows that the id decides and not the face.
    TsFwToFaceAsBdInfo a(static_cast<FACE*>(faces[0]));
    TsFwToFaceAsBdInfo b(static_cast<FACE*>(faces[1]));
    a.setXsectId(DbRef<TsFwXsectId>(f.profile));
    b.setXsectId(DbRef<TsFwXsectId>(f.profile));
    TsFwToPlaneAsBdInfo plane{DbRef<TsFwDatumPlane>(f.profile)};
    EXPECT_TRUE(a.isEqualTo(b));
    // Comparison is tried in both directions, since each class has to reject the other kind.
    EXPECT_FALSE(a.isEqualTo(plane));
    EXPECT_FALSE(plane.isEqualTo(a));
    FACE* got = nullptr;
    EXPECT_EQ(plane.getAsFace(got), Fw::Status(5000));
    a.setToExtendedFaceOn();
    a.setToExtendedFaceOff();
    EXPECT_EQ(a.faceFlags(), 0);
    // The bounds were made from faces of this box, so it is deleted only after their last use.
    api_del_entity(box);
}

TEST(BoundInfo, ACopyIsOfTheSourcesOwnClassAndABoundOfNeitherKindMakesNone)
{
    VolumeFixture f;
    TsFwToPlaneAsBdInfo plane{DbRef<TsFwDatumPlane>(f.profile)};
    plane.setCandidates(2, 1);
    TsFwBoundInfo* copy = nullptr;
    ASSERT_EQ(TsFwBoundInfo::make(plane, copy), Fw::eOk);
    // The copy belongs to the caller.
    std::unique_ptr<TsFwBoundInfo> owned(copy);
    ASSERT_TRUE(copy->isAdp());
    EXPECT_TRUE(copy->isEqualTo(plane));

    // Still derives from the plane bound but denies being one, so make finds no class to copy it
    // as.
    struct FwTestNeither : TsFwToPlaneAsBdInfo {
        int isAdp() const override { return 0; }
    } neither;
    TsFwBoundInfo* none = nullptr;
    EXPECT_EQ(TsFwBoundInfo::make(neither, none), Fw::Status(6));
    EXPECT_EQ(none, nullptr);
    // An out pointer that is already set comes back untouched with eOk, even for a bound that make
    // could not copy. A caller who wants a copy must start from null.
    TsFwBoundInfo* kept = &plane;
    EXPECT_EQ(TsFwBoundInfo::make(neither, kept), Fw::eOk);
    EXPECT_EQ(kept, &plane);
}

TEST(TrimBrep, HandsOutTheBoundOfEachTerminationAndTakesAtMostTwo)
{
    VolumeFixture f; // the module's classes are registered
    // Declared outside the loop so that the bounds outlive each trim body, which hands back these
    // same pointers rather than copies.
    TsFwToPlaneAsBdInfo from, to, third;
    struct {
        int trim;
        int isFrom;
        TsFwBoundInfo* expected;
    } cases[] = {{5, 1, &from}, {5, 0, &to}, {1, 0, &from}, {3, 1, &from}, {8, 0, &from},
                 // blind, through and midplane have none: the caller's pointer stays
                 {0, 0, &third}, {2, 1, &third}, {4, 0, &third}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.trim);
        FwTestSweepTraits traits;
        traits.setTrimType(c.trim);
        TsFwTrimBrep* trim = nullptr;
        ASSERT_EQ(TsFwTrimBrep::make(&traits, DbRef__TsFwFeature(), trim), Fw::eOk);
        // From here the test no longer deletes the trim body, whereas the next test, which gives
        // it to no traits, deletes its own.
        traits.setTrimBrep(trim);
        trim->setBoundsInfo(&from, 1);
        trim->setBoundsInfo(&to, 0);
        trim->setBoundsInfo(&third, 0); // a third is ignored
        TsFwBoundInfoTsMePtrArray all;
        trim->getBoundInfo(all);
        EXPECT_EQ(all, (TsFwBoundInfoTsMePtrArray{&from, &to}));
        // Starting from third makes an untouched pointer distinguishable from one set to from or
        // to.
        TsFwBoundInfo* got = &third;
        EXPECT_EQ(trim->getBoundsInfo(got, c.isFrom), Fw::eOk);
        EXPECT_EQ(got, c.expected);
    }
}

TEST(TrimBrep, NeedsTraitsOrAFeatureAndAnswersDefaultsForOtherTraits)
{
    VolumeFixture f;
    TsFwTrimBrep* trim = nullptr;
    EXPECT_EQ(TsFwTrimBrep::make(nullptr, DbRef__TsFwFeature(), trim), Fw::eBadInput);
    EXPECT_EQ(trim, nullptr);

    // Implements just what the base class demands and has no trim type or operation, so the trim
    // body must fall back to its defaults.
    struct FwTestOtherTraits : TsFwFeatureTraits {
        void reset() override {}
        Fw::Status apply() const override { return Fw::eOk; }
    } other;
    ASSERT_EQ(TsFwTrimBrep::make(&other, DbRef__TsFwFeature(), trim), Fw::eOk);
    EXPECT_EQ(trim->getTrimType(), 0);
    EXPECT_EQ(trim->getOperationType(), TsFwVolumeFeat::kJoin);
    // A non-null start value that must never be dereferenced; it proves that getToolBody sets the
    // pointer to null even when it reports failure.
    BODY* none = reinterpret_cast<BODY*>(&other);
    EXPECT_EQ(trim->getToolBody(none), Fw::Status(5000));
    EXPECT_EQ(none, nullptr);
    delete trim;
}

} // namespace
