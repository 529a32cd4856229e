// Sweep records of drawings before 4.0.0.2: read into the current computation
// objects, each read with its own values, and the damaged ones refused.
#include "SweepFixture.h"

#include "OlderVolumeRecord.h"

#include "feature/extrude/TsFwOlderRecord.h"
#include "feature/path3d/TsFwPath3dFeat.h"
#include "feature/sweeploft/TsFwOlderSweep.h"
#include "feature/volume/src/FwComputationClasses.h"
#include "feature/work/TsFwDatumPlane.h"

#include <tsdb/TsDbDwgFiler.h>
#include <tsme/TsMeDatabaseMgr.h>

#include <cstdint>
#include <functional>

namespace {

// Files sweep records by hand in the layouts of several drawing versions, reads them through the
// older feature classes and checks which computation object comes out. The work runs through the
// fixture's read: it sets the drawing's version, adds a feature to the database, writes the common
// volume fields and a tail given by the test, rewinds and reads. The outcome is an OldSweep, whose
// sweep pointer leads into that feature and is null when no sweep object came out. The version set
// on the drawing and the one that picks the filed fields must agree, or the reader looks for the
// wrong fields. The last test calls the termination readers directly.
struct OldSweep {
    TsDbObjectId id;
    Tsrn::ErrorStatus read = Tsrn::eOk;
    bool atEnd = false;
    TsFwBasicSweep* sweep = nullptr; // valid while the fixture lives
};

struct OlderSweepFixture : SweepFixture {
    TsDbObjectId profileId, pathId, draftId, path3dId, planeA, planeB;

    OlderSweepFixture()
    {
        // The comma expression touches the three class descriptors first and builds the class
        // hierarchy after them. As a function-local static it runs once per process, however many
        // fixtures are made.
        static const bool registered = (TsFwSweep::desc(), TsFwSweepToFace::desc(),
                                        TsFwSweepMidplaneConstrained::desc(), tsrxBuildClassHierarchy(), true);
        (void)registered;
        // Stand-ins of the referenced objects: the read only files their ids.
        profileId = group;
        pathId = plane;
        draftId = part;
        path3dId = group;
        // Two work planes, at x = 5 and x = 9, are added as real features. The records file their
        // ids as terminations, and the tests count the bounds that come of them.
        planeA = addFeature(
            new TsFwDatumPlaneAbs(DbRef__TsFwPart(part), ::plane(position(5, 0, 0), unit_vector(1, 0, 0)), 4, 0, 0),
            nullptr);
        planeB = addFeature(
            new TsFwDatumPlaneAbs(DbRef__TsFwPart(part), ::plane(position(9, 0, 0), unit_vector(1, 0, 0)), 4, 0, 0),
            nullptr);
    }

    // The sweep fields as the drawing's version filed them.
    void sweepFields(TsDbDwgFiler& filer, std::uint8_t method, const TsFwVersion& v)
    {
        // The order is fixed: operation byte, method byte, then the ids of profile, path and
        // draft. Nothing in the record labels a field, so it is known by its position alone.
        filer.writeUInt8(TsFwVolumeFeat::kCut);
        filer.writeUInt8(method);
        for (const TsDbObjectId& id : {profileId, pathId, draftId})
            filer.writeSoftPointerId(id);
        if (!(v < TsFwVersion(3, 0, 0, 2)))
            filer.writeSoftPointerId(path3dId);
    }

    // Old is the feature class that reads the record, and tail writes what follows the volume
    // fields. A refused record is no failure here: its status goes back to the caller, which
    // decides what to expect.
    template <class Old>
    OldSweep read(const TsFwVersion& v, const std::function<void(TsDbDwgFiler&)>& tail)
    {
        // This has to come before the read, because dwgInFields is given no version of its own
        // here and the layout goes by the drawing's.
        setDrawingVersion(db, v);
        OldSweep r;
        auto* old = new Old;
        EXPECT_EQ(db->addTsDbObject(r.id, old), Tsrn::eOk);
        TsDbDwgFiler filer(TsDb::kFileFiler, db);
        {
            // The volume fields open the record as ready-made bytes, and the tail follows
            // directly, with no length or separator between them.
            Old blank;
            const std::vector<std::uint8_t> bytes = olderVolumeFields(db, blank, *old);
            filer.writeBytes(bytes.data(), static_cast<std::uint32_t>(bytes.size()));
        }
        tail(filer);
        // Writing left the filer behind the last byte, so the read needs it back at the first.
        filer.seek(0);
        r.read = old->dwgInFields(&filer);
        r.atEnd = filer.atEnd();
        // The cast also lets through the to-plane and between-planes objects, which the tests
        // receive by this same pointer. It gives null when the feature has no computation object.
        r.sweep = dynamic_cast<TsFwBasicSweep*>(old->computation());
        // The feature is closed and not deleted: it stays in the database, so r.sweep remains
        // usable and a test can open r.id again.
        old->close();
        return r;
    }
};

TEST(OlderSweep, RecordsBecomeTheCurrentComputationObjects)
{
    OlderSweepFixture f;
    const TsFwVersion v3001(3, 0, 0, 1), v3002(3, 0, 0, 2), v20010(2, 0, 0, 10);
    {
        SCOPED_TRACE("along the path, 3.0.0.1: no 3D path");
        const OldSweep r = f.read<TsFwSweep>(v3001, [&](TsDbDwgFiler& w) { f.sweepFields(w, 0, v3001); });
        ASSERT_EQ(r.read, Tsrn::eOk);
        EXPECT_TRUE(r.atEnd);
        ASSERT_NE(r.sweep, nullptr);
        EXPECT_STREQ(r.sweep->isA()->name(), "TsFwBasicSweep");
        EXPECT_EQ(r.sweep->getOperationType(), TsFwVolumeFeat::kCut);
        EXPECT_EQ(r.sweep->getSweepMethod(), TsFwBasicSweep::kParallel);
        EXPECT_EQ(r.sweep->profile().id(), f.profileId);
        EXPECT_EQ(r.sweep->rPath().id(), f.pathId);
        EXPECT_EQ(r.sweep->rDraft().id(), f.draftId);
        EXPECT_TRUE(r.sweep->rPath3d().isNull());
        DbRef<TsFwVolFeatWithTrim> feat(r.id, TsDb::kForRead);
        EXPECT_TRUE(feat->IsAPreKLV40Feature());
        EXPECT_TRUE(feat->IsAPreKLV50Feature());
        EXPECT_EQ(feat->customFilter(), FW_SWEP_PATH_ONLY_FEAT);
    }
    {
        SCOPED_TRACE("along the path, 3.0.0.2: the 3D path");
        const OldSweep r = f.read<TsFwSweep>(v3002, [&](TsDbDwgFiler& w) { f.sweepFields(w, 1, v3002); });
        ASSERT_EQ(r.read, Tsrn::eOk);
        EXPECT_TRUE(r.atEnd);
        ASSERT_NE(r.sweep, nullptr);
        EXPECT_EQ(r.sweep->rPath3d().id(), f.path3dId);
        EXPECT_EQ(r.sweep->getSweepMethod(), TsFwBasicSweep::kNormal);
    }
    // The class made follows the record's class, not its terminations: all three cases give a
    // TsFwSweepTo, even with zero bounds. In the first, a null face and plane A give one bound and
    // trim type 1.
    struct Case {
        const char* name;
        TsFwVersion v;
        bool plane; // a work-plane termination is filed
        std::size_t bounds;
    } const toFace[] = {
        {"to face, 3.0.0.1: its work plane", v3001, true, 1},
        {"to face, 3.0.0.1: no termination", v3001, false, 0},
        // Before 2.0.0.11 the record holds no work plane.
        {"to face, 2.0.0.10", v20010, false, 0},
    };
    for (const Case& c : toFace) {
        SCOPED_TRACE(c.name);
        const OldSweep r = f.read<TsFwSweepToFace>(c.v, [&](TsDbDwgFiler& w) {
            f.sweepFields(w, 1, c.v);
            w.writeSoftPointerId(TsDbObjectId()); // no face
            if (!(c.v < TsFwVersion(2, 0, 0, 11)))
                w.writeSoftPointerId(c.plane ? f.planeA : TsDbObjectId());
        });
        ASSERT_EQ(r.read, Tsrn::eOk);
        EXPECT_TRUE(r.atEnd);
        ASSERT_NE(r.sweep, nullptr);
        EXPECT_STREQ(r.sweep->isA()->name(), "TsFwSweepTo");
        EXPECT_EQ(r.sweep->boundInfos().size(), c.bounds);
        if (c.bounds == 1)
            EXPECT_EQ(r.sweep->getTrimType(), 1);
    }
    {
        SCOPED_TRACE("between two work planes");
        const OldSweep r = f.read<TsFwSweepMidplaneConstrained>(v3001, [&](TsDbDwgFiler& w) {
            f.sweepFields(w, 1, v3001);
            // Two null ids stand ahead of the work planes and add no bounds, so the two expected
            // come from planes A and B.
            w.writeSoftPointerId(TsDbObjectId());
            w.writeSoftPointerId(TsDbObjectId());
            w.writeSoftPointerId(f.planeA);
            w.writeSoftPointerId(f.planeB);
        });
        ASSERT_EQ(r.read, Tsrn::eOk);
        EXPECT_TRUE(r.atEnd);
        ASSERT_NE(r.sweep, nullptr);
        EXPECT_STREQ(r.sweep->isA()->name(), "TsFwSweepFromTo");
        EXPECT_EQ(r.sweep->boundInfos().size(), 2u);
    }
}

// A converted record writes the current layout under its own class name: read back
// from a drawing of today's version (the writers write its layout), and by the undo
// filer whatever the drawing's version.
TEST(OlderSweep, AConvertedRecordWritesAndReadsTheCurrentLayout)
{
    OlderSweepFixture f;
    // The version is taken before the read below, which sets the drawing to 3.0.0.2.
    const TsFwVersion today = TsFwAppl::getDatabaseVersion(f.db);
    ASSERT_FALSE(today < TsFwSweep::currentLayoutVersion());
    const TsFwVersion v(3, 0, 0, 2);
    const OldSweep r = f.read<TsFwSweepToFace>(v, [&](TsDbDwgFiler& w) {
        f.sweepFields(w, 0, v);
        w.writeSoftPointerId(TsDbObjectId());
        w.writeSoftPointerId(f.planeA);
    });
    ASSERT_EQ(r.read, Tsrn::eOk);
    for (TsDb::FilerType kind : {TsDb::kFileFiler, TsDb::kUndoFiler}) {
        SCOPED_TRACE(kind == TsDb::kFileFiler ? "file" : "undo");
        setDrawingVersion(f.db, kind == TsDb::kFileFiler ? today : v);
        TsDbDwgFiler out(kind, f.db);
        {
            DbRef<TsFwVolFeatWithTrim> old(r.id, TsDb::kForRead);
            EXPECT_STREQ(old->isA()->name(), "TsFwSweepToFace");
            ASSERT_EQ(old->dwgOutFields(&out), Tsrn::eOk);
        }
        TsDbDwgFiler in(kind, f.db);
        in.setBuffer(out.buffer());
        // This object never enters the database, so its computation object is used only within
        // this pass of the loop, while it lives.
        TsFwSweepToFace back;
        ASSERT_EQ(back.dwgInFields(&in), Tsrn::eOk);
        EXPECT_TRUE(in.atEnd());
        auto* sweep = dynamic_cast<TsFwSweepTo*>(back.computation());
        ASSERT_NE(sweep, nullptr);
        EXPECT_EQ(sweep->getSweepMethod(), TsFwBasicSweep::kParallel);
        EXPECT_EQ(sweep->rPath().id(), f.pathId);
        EXPECT_EQ(sweep->rPath3d().id(), f.path3dId);
        EXPECT_EQ(sweep->boundInfos().size(), 1u);
    }
}

// Each read keeps the values it read: a record read after another does not take
// the first one's method, and a damaged one leaves the earlier sweep as it was.
TEST(OlderSweep, RecordsReadInARowKeepTheirOwnMethods)
{
    OlderSweepFixture f;
    const TsFwVersion v(3, 0, 0, 1);
    const OldSweep parallel = f.read<TsFwSweep>(v, [&](TsDbDwgFiler& w) { f.sweepFields(w, 0, v); });
    const OldSweep normal = f.read<TsFwSweepToFace>(v, [&](TsDbDwgFiler& w) {
        f.sweepFields(w, 1, v);
        w.writeSoftPointerId(TsDbObjectId());
        w.writeSoftPointerId(TsDbObjectId());
    });
    ASSERT_NE(parallel.sweep, nullptr);
    ASSERT_NE(normal.sweep, nullptr);
    // Both methods are checked after both reads, so a value shared between the two would show as
    // kNormal on the first sweep.
    EXPECT_EQ(parallel.sweep->getSweepMethod(), TsFwBasicSweep::kParallel);
    EXPECT_EQ(normal.sweep->getSweepMethod(), TsFwBasicSweep::kNormal);
    // A 3.0.0.1 record after one with a 3D path has none.
    const TsFwVersion v3002(3, 0, 0, 2);
    // Both records file method 1 and differ only in the 3D path, so an id left over from the first
    // read would show up in the second.
    const OldSweep with3d = f.read<TsFwSweep>(v3002, [&](TsDbDwgFiler& w) { f.sweepFields(w, 1, v3002); });
    const OldSweep without3d = f.read<TsFwSweep>(v, [&](TsDbDwgFiler& w) { f.sweepFields(w, 1, v); });
    ASSERT_NE(with3d.sweep, nullptr);
    ASSERT_NE(without3d.sweep, nullptr);
    EXPECT_EQ(with3d.sweep->rPath3d().id(), f.path3dId);
    EXPECT_TRUE(without3d.sweep->rPath3d().isNull());
    // A record cut short after its operation: refused, nothing carried over.
    const OldSweep cut = f.read<TsFwSweep>(v, [&](TsDbDwgFiler& w) { w.writeUInt8(TsFwVolumeFeat::kCut); });
    EXPECT_NE(cut.read, Tsrn::eOk);
    EXPECT_EQ(cut.sweep, nullptr);
    // The first sweep is looked at again after the refused read; its feature is still in the
    // fixture's database, so the pointer holds.
    EXPECT_EQ(parallel.sweep->getSweepMethod(), TsFwBasicSweep::kParallel);
}

// Each kind of refusal has its own status, and in none of them does the feature end up with a
// sweep object.
TEST(OlderSweep, DamagedRecordsAreRefused)
{
    OlderSweepFixture f;
    const TsFwVersion v(3, 0, 0, 1);
    // An unknown method.
    const OldSweep unknown = f.read<TsFwSweep>(v, [&](TsDbDwgFiler& w) { f.sweepFields(w, 7, v); });
    EXPECT_EQ(unknown.read, Tsrn::eInvalidInput);
    EXPECT_EQ(unknown.sweep, nullptr);
    // No computation object can be made: kept as it is in the file.
    FwVolume::overrideComputationClass(1, 0, "NoSuchSweep");
    const OldSweep orphan = f.read<TsFwSweep>(v, [&](TsDbDwgFiler& w) { f.sweepFields(w, 0, v); });
    FwVolume::overrideComputationClass(1, 0, nullptr);
    EXPECT_EQ(orphan.read, Tsrn::eMakeMeProxy);
    EXPECT_EQ(orphan.sweep, nullptr);
    // A drawing in proxy state.
    TsMeDatabaseMgr::setProxyState(f.db, true);
    const OldSweep proxy = f.read<TsFwSweep>(v, [&](TsDbDwgFiler& w) { f.sweepFields(w, 0, v); });
    TsMeDatabaseMgr::setProxyState(f.db, false);
    EXPECT_EQ(proxy.read, static_cast<Tsrn::ErrorStatus>(301));
    EXPECT_EQ(proxy.sweep, nullptr);
}

// Terminations that cannot be handed over answer 6, the between-two record's as
// the to-face record's.
TEST(OlderSweep, AFailedHandOverAnswersSixForEveryRecord)
{
    OlderSweepFixture f;
    setDrawingVersion(f.db, TsFwVersion(3, 0, 0, 1));
    for (int between : {0, 1}) {
        SCOPED_TRACE(between);
        TsDbDwgFiler filer(TsDb::kFileFiler, f.db);
        // The between-two record holds four termination ids and the to-face record two. All are
        // null, and the readers get nullptr in place of an object to hand them to.
        for (int i = 0; i < (between ? 4 : 2); ++i)
            filer.writeSoftPointerId(TsDbObjectId());
        filer.seek(0);
        const Tsrn::ErrorStatus es = between ? TsFwOlderRecord::readFromToTerminations(&filer, nullptr)
                                             : TsFwOlderRecord::readFaceAndPlaneTerminations(&filer, nullptr);
        EXPECT_EQ(es, static_cast<Tsrn::ErrorStatus>(6));
    }
}

} // namespace
