// The base feature of a part made from a host box: it keeps the solid, tags
// its faces, hands the part a copy on every update, files itself in every
// form, follows solid edits and goes with its erase.
#include "PartFixture.h"

#include "app/TsFwAppl.h"
#include "app/TsFwNamedAppl.h"
#include "depid/ATTRIB_BASE_STAG.h"
#include "depid/ATTRIB_STAG.h"
#include "depmgr/TsFwComputeAsInstanceContext.h"
#include "depmgr/TsFwComputeAsNormalContext.h"
#include "depmgr/TsFwDepMgr.h"
#include "depmgr/TsFwDepNodeDbContext.h"
#include "feature/TsFwParentFeatureIdList.h"
#include "part/FwPartTags.h"
#include "part/TsFwBase.h"

#include <gkr/api.h>
#include <gkr/topology.h>
#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbDictionary.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/TsRxClass.h>
#include <tsdb/entities/TsDb3dSolid.h>
#include <tsrn/TsApDocManager.h>

#include <memory>
#include <utility>

namespace {

// Per surface of the body in kernel order: (leaf feature, surface id) of each SURFACE_ID tag.
using SurfaceTags = std::vector<std::vector<std::pair<TsDbObjectId, long>>>;

// An untagged surface still adds an empty row, so the outer index stays the kernel index of the
// surface. Comparing the result with numberedBy() therefore catches a missing tag, a second tag on
// one surface and a wrong order. A null body gives an empty list instead of a crash.
SurfaceTags surfaceTags(BODY* body)
{
    SurfaceTags out;
    ENTITY_LIST surfaces;
    if (body)
        get_all_surfaces(body, surfaces);
    for (int i = 0; i < surfaces.count(); ++i) {
        ENTITY_LIST tags;
        collectStagAttribs(surfaces[i], tags);
        std::vector<std::pair<TsDbObjectId, long>> row;
        for (int j = 0; j < tags.count(); ++j) {
            const TsFwFeatureId& id = static_cast<ATTRIB_STAG*>(tags[j])->featureId();
            row.emplace_back(id.leafFeature().id(), id.surfaceId());
        }
        out.push_back(row);
    }
    return out;
}

// Each surface tagged once by `feature`, numbered 1, 2, 3, ...
SurfaceTags numberedBy(const TsDbObjectId& feature, int count)
{
    SurfaceTags out;
    // For count 3 this builds {{feature, 1}}, {{feature, 2}}, {{feature, 3}}: one row per surface
    // with exactly one pair in it.
    for (int i = 1; i <= count; ++i)
        out.push_back({{feature, i}});
    return out;
}

std::vector<int> baseNumbers(BODY* body)
{
    std::vector<int> out;
    ENTITY_LIST surfaces;
    get_all_surfaces(body, surfaces);
    for (int i = 0; i < surfaces.count(); ++i)
        out.push_back(getBaseSurfaceId(surfaces[i]));
    return out;
}

// A construction feature after the base that leaves the body alone.
class FwBaseTestFollower : public TsFwConstructionFeat {
public:
    TSRX_DECLARE_MEMBERS(FwBaseTestFollower);
    FwBaseTestFollower() = default;
    explicit FwBaseTestFollower(const DbRef__TsFwPart& part) : TsFwConstructionFeat(part, true) {}
    Fw::Status compute(const TsFwComputeContext&) override { return Fw::eOk; }
};

class BaseFeatureTest : public PartFixture {
protected:
    // The sides 10, 20 and 30 give the volume 10 * 20 * 30 = 6000 that the tests of this fixture
    // compare with.
    DbRef__TsFwPart box()
    {
        DbRef__TsFwPart part = boxPart("0,0,0", "10,20,30");
        EXPECT_FALSE(part.isNull());
        return part;
    }
    // With a second construction feature behind it the base is no longer the only one, so its
    // record carries the body itself instead of naming the part's. It returns void because the
    // ASSERT below needs that; a failed ASSERT leaves only this helper, not the calling test.
    void follow(const DbRef__TsFwPart& part)
    {
        // The static runs the comma expression once per process, on the first call. The class has
        // to be described and the hierarchy rebuilt before the first follower goes into a
        // database.
        static const bool registered = (FwBaseTestFollower::desc(), tsrxBuildClassHierarchy(), true);
        (void)registered;
        auto* f = new FwBaseTestFollower(part);
        TsFwDepNodeDbContext ctx(db(), nullptr, 1);
        ASSERT_NE(f->addToDatabase(&ctx), nullptr);
        // The feature is still open after it was added; it is closed here so that the update that
        // follows can open it.
        f->close();
    }
    TsDbObjectId baseOf(const DbRef__TsFwPart& part)
    {
        DbRef__TsFwPart p(part.id(), TsDb::kForRead);
        return p.isOpen() ? p->base().id() : TsDbObjectId();
    }
    // A manager that does not open is reported by the EXPECT and again by the error status, so a
    // caller's ASSERT_EQ stops the test before anything relies on an update that never ran. ASSERT
    // itself cannot stand in a function that returns a value.
    Fw::Status update()
    {
        DbRef<TsFwDepMgr> mgr(TsFwAppl::getDepMgr(db()).id(), TsDb::kForWrite);
        EXPECT_TRUE(mgr.isOpen());
        return mgr.isOpen() ? mgr->updateModel(1, 0, nullptr) : Fw::eGenericError;
    }
    // The body stays the part's own: the read access has ended when the pointer is returned, so
    // callers must not delete it, and should fetch it anew after an update.
    BODY* partBody(const DbRef__TsFwPart& part)
    {
        DbRef__TsFwPart p(part.id(), TsDb::kForRead);
        return p.isOpen() ? p->getBody() : nullptr;
    }
};

} // namespace

TSRX_DXF_DEFINE_MEMBERS(FwBaseTestFollower, TsFwConstructionFeat, 25, 0, 0, "FWBASETESTFOLLOWER", "FwPartTests");

// No update runs here, so this pins down the state right after creation. With one feature in the
// list, the first volume feature and the last construction feature are both index 0.
TEST_F(BaseFeatureTest, APartMadeFromABoxKeepsTheBoxInItsBaseFeatureFirstInTheList)
{
    const DbRef__TsFwPart part = box();
    DbRef__TsFwPart p(part.id(), TsDb::kForRead);
    ASSERT_TRUE(p.isOpen());
    ASSERT_EQ(p->getAllFeatures().length(), 1);
    EXPECT_EQ(p->getAllFeatures()[0].id(), p->base().id());
    EXPECT_EQ(p->firstVolumeFeatureIndex(), 0);
    EXPECT_EQ(p->lastConstructionFeatureIndex(), 0);
    DbRef__TsFwBase base(p->base().id(), TsDb::kForRead);
    ASSERT_TRUE(base.isOpen());
    EXPECT_NEAR(volume(base->getBaseBody()), 6000.0, 1e-6);
    // Equal shape but different pointers: the part works on a body of its own, so changes to it
    // cannot reach the solid kept by the base.
    EXPECT_NE(base->getBaseBody(), p->getBody());
    EXPECT_EQ(base->isUserCreated(), 1);
    EXPECT_EQ(base->operationType(), TsFwVolumeFeat::kJoin);
    EXPECT_EQ(base->part().id(), part.id());
    EXPECT_STREQ(base->uiName(), "Base");
}

TEST_F(BaseFeatureTest, AnUpdateHandsThePartATaggedCopyOfTheBaseBody)
{
    const DbRef__TsFwPart part = box();
    const TsDbObjectId base = baseOf(part);
    ASSERT_EQ(update(), Fw::eOk);
    BODY* body = partBody(part);
    EXPECT_NEAR(volume(body), 6000.0, 1e-6);
    // Six faces, each tagged once by the base, numbered 1 to 6 in kernel order. The base's own
    // body is held to the same list below, so the copy has to bring the tags along.
    EXPECT_EQ(surfaceTags(body), numberedBy(base, 6));
    DbRef__TsFwBase b(base, TsDb::kForRead);
    EXPECT_EQ(surfaceTags(b->getBaseBody()), numberedBy(base, 6));
    EXPECT_NE(b->getBaseBody(), body);
}

TEST_F(BaseFeatureTest, ASavedPartReopensWithItsBaseAndComputesFromIt)
{
    const DbRef__TsFwPart part = box();
    const TsDbObjectId base = baseOf(part);
    ASSERT_EQ(update(), Fw::eOk);
    const std::string path = file("base.dwg");
    ASSERT_EQ(db()->saveAs(path.c_str()), Tsrn::eOk);

    ASSERT_NE(TsApDocManager::instance().openDocument(path), nullptr);
    TsDbObjectId partId, baseId;
    // Object ids belong to the drawing as it was opened, while handles are stored in the file. The
    // old ids serve here only to supply the handles by which part and base are found again.
    ASSERT_EQ(db()->getTsDbObjectId(partId, false, part.id().handle()), Tsrn::eOk);
    ASSERT_EQ(db()->getTsDbObjectId(baseId, false, base.handle()), Tsrn::eOk);
    {
        DbRef__TsFwPart p(partId, TsDb::kForRead);
        ASSERT_TRUE(p.isOpen());
        EXPECT_EQ(p->base().id(), baseId);
        ASSERT_EQ(p->getAllFeatures().length(), 1);
        DbRef__TsFwBase b(baseId, TsDb::kForRead);
        ASSERT_TRUE(b.isOpen());
        // The only construction feature: the record names the part's body
        // instead, and the base takes a copy of it as soon as both are read.
        ASSERT_FALSE(TsFwBase::isMarker(b->getBaseBody()));
        EXPECT_NEAR(volume(b->getBaseBody()), 6000.0, 1e-6);
        EXPECT_EQ(b->isUserCreated(), 1);
    }
    {
        // The block above has ended and released its read access, so the base can be opened for
        // write here.
        DbRef<TsFwDepNode> b(baseId, TsDb::kForWrite);
        ASSERT_TRUE(b.isOpen());
        // Nothing was edited after loading, so the base is queued by hand to give the next update
        // something to compute.
        ASSERT_EQ(b->queueForUpdate(), Fw::eOk);
    }
    ASSERT_EQ(update(), Fw::eOk);
    DbRef__TsFwBase b(baseId, TsDb::kForRead);
    ASSERT_FALSE(TsFwBase::isMarker(b->getBaseBody()));
    EXPECT_NEAR(volume(b->getBaseBody()), 6000.0, 1e-6);
    // Computing again must neither renumber the faces nor tag them twice; a second tag would put a
    // second pair into a row and break the comparison.
    EXPECT_EQ(surfaceTags(b->getBaseBody()), numberedBy(baseId, 6));
    EXPECT_NEAR(volume(partBody(DbRef__TsFwPart(partId))), 6000.0, 1e-6);
    EXPECT_EQ(surfaceTags(partBody(DbRef__TsFwPart(partId))), numberedBy(baseId, 6));
}

TEST_F(BaseFeatureTest, AnUndoRecordCarriesTheBodyItsTagsTheFlagsAndTheSolid)
{
    const DbRef__TsFwPart part = box();
    const TsDbObjectId base = baseOf(part);
    ASSERT_EQ(update(), Fw::eOk);
    TsDbDwgFiler filer(TsDb::kUndoFiler, db());
    SurfaceTags written;
    {
        DbRef__TsFwBase b(base, TsDb::kForWrite);
        ASSERT_TRUE(b.isOpen());
        // One flag is set and the other left alone, so a reader that swaps the two or drops one
        // fails the checks on the copy.
        b->setSolidErased();
        written = surfaceTags(b->getBaseBody());
        ASSERT_EQ(b->dwgOutFields(&filer), Tsrn::eOk);
    }
    TsFwBase copy;
    // Writing left the position at the end of the record, so the filer has to be rewound before
    // the copy reads from it.
    filer.seek(0);
    ASSERT_EQ(copy.dwgInFields(&filer), Tsrn::eOk);
    EXPECT_NEAR(volume(copy.getBaseBody()), 6000.0, 1e-6);
    EXPECT_EQ(surfaceTags(copy.getBaseBody()), written);
    EXPECT_TRUE(copy.isSolidErased());
    EXPECT_FALSE(copy.isSolidEdited());

    // A record cut short anywhere in the body or the tags is refused.
    const std::vector<std::uint8_t>& bytes = filer.buffer();
    // For a record of 1000 bytes the cuts would fall at 500 and 988, one far inside and one just
    // short of the end. Each pass reads into a fresh target, so nothing left by a refused read can
    // affect the next.
    for (std::size_t cut : {bytes.size() / 2, bytes.size() - 12}) {
        TsDbDwgFiler shortFiler(TsDb::kUndoFiler, db());
        shortFiler.setBuffer(std::vector<std::uint8_t>(bytes.begin(), bytes.begin() + static_cast<long>(cut)));
        TsFwBase target;
        EXPECT_NE(target.dwgInFields(&shortFiler), Tsrn::eOk) << cut;
    }
}

TEST_F(BaseFeatureTest, DrawingsBeforeTheTaggedBaseReadTheBodyWithoutTagReferences)
{
    const DbRef__TsFwPart part = box();
    const TsDbObjectId base = baseOf(part);
    follow(part); // keeps the body in the base's own record
    ASSERT_EQ(update(), Fw::eOk);
    struct Case {
        const char* name;
        TsFwVersion version;
        bool tagsRead;
    } cases[] = {{"6.0.0.2", TsFwVersion(6, 0, 0, 2), false}, {"6.0.0.3", TsFwVersion(6, 0, 0, 3), true}};
    // The record is written once and its bytes are read under both versions, so the version stored
    // in the database is the only difference between the cases.
    TsDbDwgFiler filer(TsDb::kFileFiler, db());
    {
        DbRef__TsFwBase b(base, TsDb::kForRead);
        ASSERT_EQ(b->dwgOutFields(&filer), Tsrn::eOk);
    }
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The version is looked up through the database, so each case gets one of its own, and the
        // version record is in place before the target reads.
        auto old = std::make_unique<TsDbDatabase>();
        {
            TsDbDictionary* nod = nullptr;
            ASSERT_EQ(old->getNamedObjectsDictionary(nod, TsDb::kForWrite), Tsrn::eOk);
            auto* record = new TsFwNamedAppl;
            record->version = c.version;
            TsDbObjectId id;
            ASSERT_EQ(nod->setAt(TsFwNamedAppl::kKey, record, id), Tsrn::eOk);
            record->close();
            nod->close();
        }
        auto* target = new TsFwBase;
        TsDbObjectId id;
        // Once added, the base belongs to the database, which is why it is closed at the end of
        // the pass and not deleted.
        ASSERT_EQ(old->addTsDbObject(id, target), Tsrn::eOk);
        TsDbDwgFiler in(TsDb::kFileFiler, old.get());
        in.setBuffer(filer.buffer());
        ASSERT_EQ(target->dwgInFields(&in), Tsrn::eOk);
        ASSERT_NE(target->getBaseBody(), nullptr);
        ASSERT_FALSE(TsFwBase::isMarker(target->getBaseBody()));
        EXPECT_NEAR(volume(target->getBaseBody()), 6000.0, 1e-6);
        const SurfaceTags tags = surfaceTags(target->getBaseBody());
        ASSERT_EQ(tags.size(), 6u);
        EXPECT_EQ(tags[0].front().first == base, c.tagsRead);
        target->close();
    }
}
