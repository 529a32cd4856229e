// A trimmed-volume feature files its computation object's class name and
// fields after its own; a missing or unknown object, and damaged records, are
// read without harm; a created feature survives a save and an undo.
#include "VolumeTestSupport.h"

#include "feature/volume/TsFwToFaceAsBdInfo.h"
#include "feature/volume/TsFwToPlaneAsBdInfo.h"

#include "app/TsFwVersion.h"

#include <filesystem>

namespace {

// 16000. The usual 10 x 10 x 10 join brings it to 17000, and a refused or undone feature must
// bring it back to exactly this.
constexpr double kPlate = 40 * 40 * 10;

// Gives the bytes of the feature's own fields as an undo filer receives them. The feature is
// opened for read, so no caller may hold it open for write. The bytes are returned by value and
// outlive the filer.
std::vector<std::uint8_t> written(TsDbDatabase* db, const TsDbObjectId& feature)
{
    TsDbDwgFiler filer(TsDb::kUndoFiler, db);
    DbRef<TsFwVolFeatWithTrim> f(feature, TsDb::kForRead);
    EXPECT_EQ(f->dwgOutFields(&filer), Tsrn::eOk);
    return filer.buffer();
}

TEST(VolumeFiling, TheUndoRecordBringsBackTheComputationObjectWithItsFields)
{
    VolumeFixture f;
    TsDbObjectId feature;
    // Nearly all the numbers differ, so a field read in the wrong order shows up: y0 must come
    // back as -4 and depth as 7.
    ASSERT_EQ(f.make({-5, -4, 3, 2, 5, 7}, TsFwVolumeFeat::kIntersect, feature), Fw::eOk);
    TsDbDwgFiler filer(TsDb::kUndoFiler, f.db);
    filer.setBuffer(written(f.db, feature));

    // This feature was never added to a database, so all it knows afterwards comes from the
    // record.
    TsFwVolFeatWithTrim copy;
    ASSERT_EQ(copy.dwgInFields(&filer), Tsrn::eOk);
    const auto* object = dynamic_cast<const FwTestSweptVolume*>(copy.computation());
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->rect.y0, -4);
    EXPECT_EQ(object->rect.depth, 7);
    EXPECT_EQ(copy.getOperationType(), TsFwVolumeFeat::kIntersect);
    EXPECT_EQ(object->profile().id(), f.profile);
    // Reader and writer must agree on the length as well. A field written but not read would leave
    // bytes behind here.
    EXPECT_TRUE(filer.atEnd());
}

TEST(VolumeFiling, AFeatureWithoutAComputationObjectFilesThePlaceholderAndReadsBackWithoutOne)
{
    VolumeFixture f;
    TsFwVolFeatWithTrim empty;
    TsDbDwgFiler out(TsDb::kUndoFiler, f.db);
    ASSERT_EQ(empty.dwgOutFields(&out), Tsrn::eOk);

    // Read over a feature that has an object: the undo record takes it away.
    TsDbObjectId feature;
    ASSERT_EQ(f.make({-5, -5, 5, 5, 5, 10}, TsFwVolumeFeat::kJoin, feature), Fw::eOk);
    TsDbDwgFiler in(TsDb::kUndoFiler, f.db);
    in.setBuffer(out.buffer());
    f.with<TsFwVolFeatWithTrim>(feature, [&](TsFwVolFeatWithTrim* v) {
        EXPECT_EQ(v->dwgInFields(&in), Tsrn::eOk);
        EXPECT_EQ(v->computation(), nullptr);
        return 0;
    });
    // A feature left without an object cannot compute; the plate stays.
    EXPECT_NE(f.update(), Fw::eOk);
    EXPECT_NEAR(volumeOf(f.body()), kPlate, 1e-6);
}

TEST(VolumeFiling, DamagedRecordsAreRefusedWithoutHarm)
{
    VolumeFixture f;
    TsDbObjectId feature;
    ASSERT_EQ(f.make({-5, -5, 5, 5, 5, 10}, TsFwVolumeFeat::kJoin, feature), Fw::eOk);
    const std::vector<std::uint8_t> bytes = written(f.db, feature);
    // The object's six doubles come last in the record, so the two short cuts fall near its very
    // end. They are noticed only if the filer's status is checked after the last read.
    for (std::size_t cut : {bytes.size() / 2, bytes.size() - 9, bytes.size() - 1}) {
        SCOPED_TRACE(cut);
        TsDbDwgFiler filer(TsDb::kUndoFiler, f.db);
        filer.setBuffer(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(cut)));
        TsFwVolFeatWithTrim copy;
        EXPECT_NE(copy.dwgInFields(&filer), Tsrn::eOk);
    }
    // The object's own record with a bound count or a bound kind it never writes.
    struct {
        const char* name;
        // count is the number filed first and listed the one that precedes the bounds themselves.
        // In the last case they are 1 and 2, each plausible alone, so the reader has to compare
        // them.
        std::int32_t count, listed, kind;
    } cases[] = {{"negative count", -1, 0, 0}, {"huge count", 1 << 30, 1 << 30, 0}, {"unknown kind", 1, 1, 5},
                 {"count and list differ", 1, 2, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TsDbDwgFiler filer(TsDb::kUndoFiler, f.db);
        // These writes follow the order in which the object reads its fields. No bound data comes
        // after the kind, so a count of 1 << 30, over a thousand million, has nothing behind it.
        filer.writeSoftPointerId(TsDbSoftPointerId());
        filer.writeInt32(c.count);
        filer.writeUInt8(0);
        filer.writeUInt8(2);
        filer.writeInt32(c.listed);
        filer.writeInt32(c.kind);
        // Writing left the filer at its end; reading has to start from the beginning.
        filer.seek(0);
        FwTestSweptVolume object;
        EXPECT_NE(object.dwgInFields(&filer, TsFwVersion()), Tsrn::eOk);
        // A refused record must not leave half-read bounds in the object.
        EXPECT_TRUE(object.boundInfos().empty());
    }
}

// The writer chooses the kind by asking the bound, not by its C++ class: this one derives from the
// plane bound but denies being one, so no kind can be filed for it.
TEST(VolumeFiling, ABoundOfNeitherKindStopsTheWriteWithStatus20)
{
    struct FwTestOddBound : TsFwToPlaneAsBdInfo {
        int isAdp() const override { return 0; }
    };
    VolumeFixture f;
    FwTestSweptVolume object;
    object.setBoundInfo({new FwTestOddBound});
    TsDbDwgFiler filer(TsDb::kUndoFiler, f.db);
    EXPECT_EQ(object.dwgOutFields(&filer), static_cast<Tsrn::ErrorStatus>(20));
}

TEST(VolumeFiling, BoundsAreFiledByKindAndReadBackAsPhysical)
{
    VolumeFixture f;
    FwTestSweptVolume object;
    auto* plane = new TsFwToPlaneAsBdInfo(DbRef<TsFwDatumPlane>(f.profile));
    plane->setCandidates(3, 1);
    // Set so that the read has something to drop: the logical state is not carried by the record,
    // and the bound comes back physical.
    plane->setToLogical();
    auto* face = new TsFwToFaceAsBdInfo;
    face->setToExtendedFaceOn();
    object.setBoundInfo({plane, face});
    TsDbDwgFiler filer(TsDb::kUndoFiler, f.db);
    ASSERT_EQ(object.dwgOutFields(&filer), Tsrn::eOk);
    filer.seek(0);
    FwTestSweptVolume back;
    ASSERT_EQ(back.dwgInFields(&filer, TsFwVersion()), Tsrn::eOk);
    // Must stop the test on failure, since the next lines index both entries.
    ASSERT_EQ(back.boundInfos().size(), 2u);
    // The bounds return in the order they were set, plane then face, each in the class its filed
    // kind calls for.
    const auto* p = dynamic_cast<const TsFwToPlaneAsBdInfo*>(back.boundInfos()[0]);
    const auto* q = dynamic_cast<const TsFwToFaceAsBdInfo*>(back.boundInfos()[1]);
    ASSERT_TRUE(p != nullptr && q != nullptr);
    int count = 0, index = 0;
    p->getCandidates(count, index);
    EXPECT_EQ(count, 3);
    EXPECT_EQ(index, 1);
    EXPECT_FALSE(p->isOnLogical());
    EXPECT_TRUE(q->isTermToExtendedFace());
}

TEST(VolumeFiling, ASavedFeatureReopensWithItsComputationObjectAndBody)
{
    VolumeFixture f;
    TsDbObjectId feature;
    ASSERT_EQ(f.make({-5, -5, 5, 5, 5, 10}, TsFwVolumeFeat::kJoin, feature), Fw::eOk);
    ASSERT_EQ(f.update(), Fw::eOk);
    const std::string path = (std::filesystem::path(tempDir()) / "volume.dwg").string();
    ASSERT_EQ(f.db->saveAs(path.c_str()), Tsrn::eOk);

    TsDbDatabase back(false, true);
    ASSERT_EQ(back.readDwgFile(path.c_str()), Tsrn::eOk);
    for (const auto& problem : back.loadProblems())
        ADD_FAILURE() << problem.message;
    TsDbObjectId id, partId;
    // Object ids belong to one database, while handles are kept in the file. The feature and the
    // part are therefore looked up in the reopened drawing by their old handles.
    ASSERT_EQ(back.getTsDbObjectId(id, false, feature.handle()), Tsrn::eOk);
    ASSERT_EQ(back.getTsDbObjectId(partId, false, f.part.handle()), Tsrn::eOk);
    DbRef<TsFwVolFeatWithTrim> reopened(id, TsDb::kForRead);
    ASSERT_TRUE(reopened.isOpen());
    const auto* object = dynamic_cast<const FwTestSweptVolume*>(reopened->computation());
    ASSERT_NE(object, nullptr);
    EXPECT_EQ(object->rect.depth, 10);
    // The link back to the feature has to point into the reopened database, not to the id it had
    // before saving.
    EXPECT_EQ(object->feature().id(), id);
    EXPECT_EQ(reopened->getOperationType(), TsFwVolumeFeat::kJoin);
    DbRef<TsFwPart> part(partId, TsDb::kForRead);
    // The test runs no update on the reopened drawing, yet the part must already have its 17000
    // volume.
    EXPECT_NEAR(volumeOf(part->getBody()), kPlate + 1000, 1e-6);
}

TEST(VolumeFiling, UndoTakesACreatedFeatureAndItsVolumeAway)
{
    VolumeFixture f;
    // The step encloses both the creation and the update, so a single undo reverts the feature and
    // the body it changed. The plate was there before the step and stays.
    f.db->beginUndoStep();
    TsDbObjectId feature;
    ASSERT_EQ(f.make({-5, -5, 5, 5, 5, 10}, TsFwVolumeFeat::kJoin, feature), Fw::eOk);
    ASSERT_EQ(f.update(), Fw::eOk);
    f.db->endUndoStep();
    ASSERT_NEAR(volumeOf(f.body()), kPlate + 1000, 1e-6);

    ASSERT_EQ(f.db->undo(), Tsrn::eOk);
    // The id remains usable after the undo and reports its object as erased.
    EXPECT_TRUE(feature.isErased());
    EXPECT_NEAR(volumeOf(f.body()), kPlate, 1e-6);
}

} // namespace
