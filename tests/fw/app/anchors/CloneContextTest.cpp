// The deep-clone context as clone code sees it during the host's copy and
// wblock, and the application object a wblock's destination gets.
#include "../../part/PartFixture.h"

#include "app/TsFwAppl.h"
#include "app/TsFwDbInfo.h"
#include "app/TsFwEditorReactor.h"
#include "app/TsFwNamedAppl.h"
#include "depmgr/TsFwDepMgr.h"
#include "params/TsFwParamMgr.h"

#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbIdMapping.h>
#include <tsdb/entities/TsDbLine.h>
#include <tsme/TsImSysVarManager.h>
#include <tsrn/TsEditorReactor.h>

#include <gtest/gtest.h>

#include <functional>
#include <memory>

namespace {

// What clone code would see when the clone's ids are translated.
struct Seen {
    // Starts at -1, a value no test expects, so a clone that never reached the callback cannot
    // pass for one that was seen in progress.
    int inProgress = -1;
    TsDb::DeepCloneType type = TsDb::kDcCopy;
    TsDbDatabase* from = nullptr;
    TsDbDatabase* to = nullptr;
    TsDbObjectId depMgr, appl, namedAppl;
    // Where the id map sends the source drawing's application object. Equal to appl when the
    // object the context answers with is also the one that references to the source's object get
    // translated to.
    TsDbObjectId srcApplMappedTo;
    bool paramMgrWithoutCreate = true;
};

// Copies the context's answers at the moment ids are translated. The tests look at them only after
// the host call has returned, when the context itself has gone back to its defaults, so they have
// to be recorded here.
class Probe : public TsEditorReactor {
public:
    Seen seen;
    // Must be set before a clone starts, since the callback looks it up in the map; SetUp fills it
    // from the source drawing.
    TsDbObjectId srcAppl;
    void beginDeepCloneXlation(TsDbIdMapping& map, Tsrn::ErrorStatus*) override
    {
        seen.inProgress = TsFwEditorReactor::dcInProgress();
        seen.type = TsFwEditorReactor::dcContext();
        seen.from = TsFwEditorReactor::dcFromDb();
        seen.to = TsFwEditorReactor::dcToDb();
        // Asked first without creating: a wblock sets nothing up for it.
        seen.paramMgrWithoutCreate = TsFwEditorReactor::dcParamMgr(nullptr, false) != nullptr;
        // Ids are kept instead of pointers so that they can still be compared once the clone is
        // over. A query that answers null leaves its id null.
        if (TsFwDepMgr* m = TsFwEditorReactor::dcDepMgr())
            seen.depMgr = m->objectId();
        if (TsFwAppl* a = TsFwEditorReactor::dcAppl())
            seen.appl = a->objectId();
        if (TsFwNamedAppl* n = TsFwEditorReactor::dcNAppl())
            seen.namedAppl = n->objectId();
        // Looked up after the queries above, so that a mapping added while they set up the
        // destination is included.
        seen.srcApplMappedTo = map.lookup(srcAppl);
        // Runs last, so whatever a test does to the map or the context in its hook cannot alter
        // the values already recorded. The check is needed because calling an empty std::function
        // throws.
        if (onXlation)
            onXlation(map);
    }
    // Optional step of a single test, run while the clone is still in progress. A hook may capture
    // the test's locals by reference, so it must not be called after the test body has returned.
    std::function<void(TsDbIdMapping&)> onXlation;
};

class CloneContext : public PartFixture {
protected:
    void SetUp() override
    {
        PartFixture::SetUp();
        tsedEditor()->addReactor(&mProbe);
        mProbe.srcAppl = TsFwAppl::getAppl(db()).id();
    }
    // The editor was given the address of a fixture member, and gtest destroys the fixture after
    // each test, so the probe has to be unregistered here or later clones would call into a dead
    // object.
    void TearDown() override
    {
        tsedEditor()->removeReactor(&mProbe);
        PartFixture::TearDown();
    }
    // Appends a short line to model space and returns its id. The database owns the line once it
    // is appended, so it is closed and not deleted; both objects are closed before returning so
    // that a clone can open them.
    TsDbObjectId line()
    {
        TsDbBlockTableRecord* ms = nullptr;
        EXPECT_EQ(tsdbOpenObject(ms, db()->modelSpaceId(), TsDb::kForWrite), Tsrn::eOk);
        auto* l = new TsDbLine(TsGePoint3d(0, 0, 0), TsGePoint3d(1, 0, 0));
        TsDbObjectId id;
        ms->appendTsDbEntity(id, l);
        l->close();
        ms->close();
        return id;
    }
    // Gives a null id when the application object cannot be opened. The read reference ends with
    // the return, so the caller can open the manager for write without it in the way.
    TsDbObjectId sysVarMgr(TsDbDatabase* d)
    {
        DbRef<TsFwAppl> appl(TsFwAppl::getAppl(d).id(), TsDb::kForRead);
        return appl.isOpen() ? appl->sysVarMgr().id() : TsDbObjectId();
    }

    Probe mProbe;
};

TEST_F(CloneContext, WithoutACloneEveryQueryAnswersItsDefault)
{
    EXPECT_EQ(TsFwEditorReactor::dcInProgress(), 0);
    EXPECT_EQ(TsFwEditorReactor::dcContext(), TsDb::kDcCopy);
    EXPECT_EQ(TsFwEditorReactor::dcMap(), nullptr);
    EXPECT_EQ(TsFwEditorReactor::dcPrimary(), 1);
    // The argument differs from the default of 1, so a stored value would show up in the next
    // check.
    EXPECT_EQ(TsFwEditorReactor::dcSetPrimary(0), 1);
    EXPECT_EQ(TsFwEditorReactor::dcPrimary(), 1); // nothing stored
    EXPECT_EQ(TsFwEditorReactor::dcCanCloneTsMeObjects(), 1);
    EXPECT_EQ(TsFwEditorReactor::dcDepMgr(), nullptr);
    EXPECT_EQ(TsFwEditorReactor::dcAppl(), nullptr);
    EXPECT_TRUE(TsFwEditorReactor::getPartFromMap(db()->modelSpaceId()).isNull());
}

TEST_F(CloneContext, ACopyInTheDrawingSeesItsOwnManagersAndEndsWithTheClone)
{
    const TsDbObjectId l = line();
    TsDbIdMapping map;
    ASSERT_EQ(db()->deepCloneObjects({l}, db()->modelSpaceId(), map), Tsrn::eOk);
    EXPECT_EQ(mProbe.seen.inProgress, 1);
    EXPECT_EQ(mProbe.seen.type, TsDb::kDcCopy);
    EXPECT_EQ(mProbe.seen.from, db());
    // Source and destination are the same drawing here, so the context must answer with the
    // managers the drawing already has and not with new ones.
    EXPECT_EQ(mProbe.seen.depMgr, TsFwAppl::getDepMgr(db()).id());
    EXPECT_EQ(mProbe.seen.appl, TsFwAppl::getAppl(db()).id());
    EXPECT_TRUE(mProbe.seen.paramMgrWithoutCreate);
    EXPECT_EQ(TsFwEditorReactor::dcInProgress(), 0);
    EXPECT_EQ(TsFwEditorReactor::dcLingeringContext(), TsDb::kDcCopy);
}

TEST_F(CloneContext, AWblockOfAPartGivesTheDestinationItsOwnApplicationObject)
{
    const DbRef__TsFwPart part = boxPart("0,0,0", "2,2,2");
    ASSERT_FALSE(part.isNull());
    {
        // The block closes the write reference before the wblock starts, which has to read these
        // variables. Both writes return 0 on success.
        DbRef<TsImSysVarManager> vars(sysVarMgr(db()), TsDb::kForWrite);
        ASSERT_TRUE(vars.isOpen());
        ASSERT_EQ(vars->writeIntSysVar("KVCOMPSV", 0), 0);
        ASSERT_EQ(vars->writeStrSysVar("KVPARTSPFX", "PX"), 0);
    }
    TsDbDatabase* raw = nullptr;
    ASSERT_EQ(db()->wblock(raw, std::vector<TsDbObjectId>{part.id()}), Tsrn::eOk);
    // Declared ahead of the DbRefs below: locals are destroyed in reverse order, so those
    // references close while their database still exists.
    std::unique_ptr<TsDbDatabase> out(raw);

    EXPECT_EQ(mProbe.seen.type, TsDb::kDcWblock);
    // The part's clone set the destination up before the translation.
    EXPECT_TRUE(mProbe.seen.paramMgrWithoutCreate);
    EXPECT_EQ(TsFwEditorReactor::dcInProgress(), 0); // gone with the end of the wblock

    // The first query set the destination up: its own record, object and
    // managers, the source's object mapped to it.
    ASSERT_FALSE(mProbe.seen.depMgr.isNull());
    EXPECT_EQ(mProbe.seen.depMgr.database(), out.get());
    EXPECT_EQ(mProbe.seen.appl, mProbe.seen.srcApplMappedTo);
    TsFwDbInfo* info = TsFwDbInfo::getDbInfo(out.get());
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->getNamedAppl(), mProbe.seen.namedAppl);
    // Reaches the object through the destination's own record, a second route that must lead to
    // the id the probe saw during the clone.
    DbRef<TsFwAppl> appl(info->getAppl().id(), TsDb::kForRead);
    ASSERT_TRUE(appl.isOpen());
    EXPECT_EQ(appl.id(), mProbe.seen.appl);
    EXPECT_TRUE(appl->isComplete());
    EXPECT_EQ(appl->depMgr().id(), mProbe.seen.depMgr);

    // The source's variables came along.
    DbRef<TsImSysVarManager> vars(appl->sysVarMgr().id(), TsDb::kForRead);
    ASSERT_TRUE(vars.isOpen());
    EXPECT_EQ(vars.id().database(), out.get());
    // Preset to -1 because the stored value is 0; a read that left the variable untouched would
    // otherwise look right.
    int compSv = -1;
    std::string prefix;
    EXPECT_EQ(vars->readIntSysVar("KVCOMPSV", compSv), 0);
    EXPECT_EQ(compSv, 0);
    EXPECT_EQ(vars->readStrSysVar("KVPARTSPFX", prefix), 0);
    EXPECT_EQ(prefix, "PX");
}

TEST_F(CloneContext, AWholeDrawingWblockKeepsTheClonedApplicationObject)
{
    ASSERT_FALSE(boxPart("0,0,0", "1,1,1").isNull());
    TsDbDatabase* raw = nullptr;
    // Without a list of ids the wblock takes the whole drawing, application object included.
    ASSERT_EQ(db()->wblock(raw), Tsrn::eOk);
    std::unique_ptr<TsDbDatabase> out(raw);
    // The named objects were cloned before the query: it takes their clones.
    ASSERT_FALSE(mProbe.seen.appl.isNull());
    EXPECT_EQ(mProbe.seen.appl, mProbe.seen.srcApplMappedTo);
    TsFwDbInfo* info = TsFwDbInfo::getDbInfo(out.get());
    ASSERT_NE(info, nullptr);
    EXPECT_EQ(info->getAppl().id(), mProbe.seen.appl);
    EXPECT_EQ(info->getDepMgr(), mProbe.seen.depMgr);
}

TEST_F(CloneContext, PartsInThePartMapStandForThemselvesUnlessCloned)
{
    // No host clone runs in this test: the map is filled by hand and the context is begun and
    // ended directly.
    TsDbIdMapping map(db(), db(), TsDb::kDcCopy);
    const TsDbObjectId a = line(), b = line(), c = line();
    map.assign(TsDbIdPair(a, c, true));
    TsFwEditorReactor::beginDeepClone(TsDb::kDcCopy, &map);
    TsFwEditorReactor::addPartToMap(a);
    TsFwEditorReactor::addPartToMap(b);
    EXPECT_EQ(TsFwEditorReactor::getPartFromMap(a), c); // the clone wins
    EXPECT_EQ(TsFwEditorReactor::getPartFromMap(b), b);
    // c is the clone of a but was not added to the part map itself, so it is not found as a part.
    EXPECT_TRUE(TsFwEditorReactor::getPartFromMap(c).isNull());
    EXPECT_EQ(TsFwEditorReactor::partInMap(b, true), 1);
    EXPECT_EQ(TsFwEditorReactor::partInMap(c, true), 0);
    // Ended by hand, as no host call does it here, and before the local map given to
    // beginDeepClone goes out of scope.
    TsFwEditorReactor::endDeepClone();
    EXPECT_EQ(TsFwEditorReactor::partInMap(b, false), 0);
}

TEST_F(CloneContext, ClonePairsDropTheirClonesWhenTheCloneEndsAndStartEmptyInTheNext)
{
    // a's clone goes; for b the replacement goes in place of b's clone.
    const TsDbObjectId a = line(), b = line(), replacement = line();
    TsDbObjectId aClone, bClone;
    // The clones' ids are saved during translation because the map no longer has them once the
    // clone has ended.
    mProbe.onXlation = [&](TsDbIdMapping& map) {
        aClone = map.lookup(a);
        bClone = map.lookup(b);
        TsFwEditorReactor::addDeepClonePair(a, TsDbObjectId());
        TsFwEditorReactor::addDeepClonePair(b, replacement);
    };
    TsDbIdMapping map;
    ASSERT_EQ(db()->deepCloneObjects({a, b}, db()->modelSpaceId(), map), Tsrn::eOk);
    ASSERT_FALSE(aClone.isNull());
    ASSERT_FALSE(bClone.isNull());
    EXPECT_TRUE(aClone.isErased());
    // The pair (b, replacement) erases the replacement and leaves b's clone alive, while the pair
    // (a, null) erases a's clone. The sources a and b stay in both cases.
    EXPECT_TRUE(replacement.isErased());
    EXPECT_FALSE(bClone.isErased());
    EXPECT_FALSE(a.isErased());
    EXPECT_FALSE(b.isErased());
    EXPECT_TRUE(map.lookup(a).isNull()); // the dropped clones leave the map

    // A pair recorded outside a clone does not reach the next one.
    mProbe.onXlation = nullptr;
    // If this pair were carried over, the next clone would erase its new copy of a, as the first
    // one did.
    TsFwEditorReactor::addDeepClonePair(a, TsDbObjectId());
    TsDbIdMapping next;
    ASSERT_EQ(db()->deepCloneObjects({a}, db()->modelSpaceId(), next), Tsrn::eOk);
    ASSERT_FALSE(next.lookup(a).isNull());
    EXPECT_FALSE(next.lookup(a).isErased());
}

} // namespace
