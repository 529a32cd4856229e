// Making parts from host solids and from nothing, the active part and what the
// application object tells its reactors, on a drawing of the in-process host.
#include "PartFixture.h"

#include "app/FwPartCreation.h"
#include "app/TsFwActivePartInstMonitor.h"
#include "app/TsFwAppl.h"

#include <asm/TsAsmService.h>
#include <tsdb/entities/TsDb3dSolid.h>
#include <tsme/TsImAppReactor.h>
#include <tsme/TsMeDGrNode.h>
#include <tsme/TsMeDoc.h>
#include <tsme/TsMeService.h>
#include <tsme/TsMeTransactionMgr.h>
#include <tsrn/TsRnCommandRunner.h>
#include <tsrn/TsRnOutput.h>

#include <string>
#include <vector>

namespace {

// Records every activation it hears of, in order.
class ActivationLog : public TsImAppReactor {
public:
    // Keeps only the id. Clearing the active part arrives as a null id, so it takes a place in the
    // list as well.
    void onActivatePart(const Id& part, ImReactorContext) override { parts.push_back(part); }
    std::vector<TsDbObjectId> parts;
};

// What a command run by the fixture passes to and gets from makeNewPartFromObject.
struct KvNewCall {
    // object goes in and part comes out; part stays null when nothing was made.
    TsDbObjectId object, part;
    int componentize = 1;
    Fw::Status status = Fw::eOk;
};
// The command runner is given a plain function without arguments, so input and result travel
// through this global, one call at a time.
KvNewCall gCall;

void runMakeNewPart() { gCall.status = makeNewPartFromObject(gCall.object, gCall.part, gCall.componentize, 0); }

// Each test gets a fresh drawing setup with the assembly service in component mode and mLog
// listening on the application object. kvNew(), box() and activePart() wrap the steps the tests
// repeat.
class ActivePart : public PartFixture {
protected:
    void SetUp() override
    {
        PartFixture::SetUp();
        ASSERT_TRUE(TsAsmService::registerService());
        TsAsmService::instance()->setMode(TsAsmService::kComponents);
        DbRef<TsFwAppl> appl(TsFwAppl::getAppl(db()).id(), TsDb::kForWrite);
        ASSERT_TRUE(appl.isOpen());
        // The log hears only what happens from here on, so mLog.parts starts empty in each test.
        appl->attachAppReactor(&mLog);
    }
    void TearDown() override
    {
        {
            // The log is a member of the fixture and must be taken off before it is destroyed. A
            // failed open is tolerated, so that the rest of the cleanup still runs.
            DbRef<TsFwAppl> appl(TsFwAppl::getAppl(db()).id(), TsDb::kForWrite);
            if (appl.isOpen())
                appl->removeAppReactor(&mLog);
        }
        // Tests switch the mode, so it is put back; this has to happen while the service is still
        // registered.
        TsAsmService::instance()->setMode(TsAsmService::kComponents);
        TsAsmService::removeService();
        PartFixture::TearDown();
    }
    // Runs makeNewPartFromObject inside the command "KVNEW", as the front end does.
    KvNewCall kvNew(const TsDbObjectId& object, int componentize = 1)
    {
        // Starts from a blank record, so no part or status of an earlier call can pass for a
        // result of this one.
        gCall = KvNewCall();
        gCall.object = object;
        gCall.componentize = componentize;
        TsRnCommandRunner::invoke("KVNEW", &runMakeNewPart);
        return gCall;
    }
    // Draws through the BOX command and returns the entity made last; the solid measures 10 by 20
    // by 30.
    TsDbObjectId box()
    {
        command({"BOX", "0,0,0", "10,20,30"});
        return lastEntity();
    }
    // Gives a null reference both when no part is active and when the application object cannot be
    // opened.
    DbRef<TsFwPart> activePart()
    {
        DbRef<TsFwAppl> appl(TsFwAppl::getAppl(db()).id(), TsDb::kForRead);
        return appl.isOpen() ? appl->activePart() : DbRef<TsFwPart>();
    }
    ActivationLog mLog;
};

TEST_F(ActivePart, ABoxBecomesTheActivePartByEitherPath)
{
    struct Case {
        const char* name;
        TsAsmService::Mode mode;
        bool keepsId;
    };
    for (const Case& c : {Case{"component: the solid's id is kept", TsAsmService::kComponents, true},
                          Case{"no component: the solid is copied and erased", TsAsmService::kNoComponents, false}}) {
        SCOPED_TRACE(c.name);
        TsAsmService::instance()->setMode(c.mode);
        // A new solid for each case, since the first one has become a part by the time the second
        // case runs.
        const TsDbObjectId solid = box();
        const KvNewCall r = kvNew(solid);
        ASSERT_EQ(r.status, Fw::eOk);
        EXPECT_EQ(r.part == solid, c.keepsId);
        DbRef<TsFwPart> part(r.part, TsDb::kForRead);
        ASSERT_TRUE(part.isOpen());
        // 10 * 20 * 30 = 6000: the part holds the whole solid on either path.
        EXPECT_NEAR(volume(part->getBody()), 6000.0, 1e-6);
        EXPECT_EQ(faceCount(part->getBody()), 6);
        // Let go before activePart() opens the same part again.
        part.release();
        EXPECT_EQ(activePart().id(), r.part);
        if (!c.keepsId) {
            TsDbObject* old = nullptr;
            // The last argument allows opening an erased object; the copied solid is expected to
            // be one.
            ASSERT_EQ(tsdbOpenObject(old, solid, TsDb::kForRead, true), Tsrn::eOk);
            EXPECT_TRUE(old->isErased());
            old->close();
        }
        EXPECT_NE(TsRnOutput::instance().text().find("New part created."), std::string::npos);
    }
}

TEST_F(ActivePart, NothingMakesAnEmptyPartAndANonComponentIsNotActivated)
{
    // A null object id asks for a part without a solid.
    const KvNewCall empty = kvNew(TsDbObjectId());
    ASSERT_EQ(empty.status, Fw::eOk);
    DbRef<TsFwPart> part(empty.part, TsDb::kForRead);
    ASSERT_TRUE(part.isOpen());
    EXPECT_FALSE(part->isMaterialized());
    part.release();
    EXPECT_EQ(activePart().id(), empty.part);

    const KvNewCall only = kvNew(box(), 0);
    ASSERT_EQ(only.status, Fw::eOk);
    EXPECT_EQ(activePart().id(), empty.part); // not activated without componentize
}

TEST_F(ActivePart, ARefusedCreationReportsTheFailureAndLeavesTheSolid)
{
    const TsDbObjectId solid = box();
    // Set after the box is drawn, so that only the making of the part is refused.
    TsAsmService::instance()->setMode(TsAsmService::kRefuse);
    const KvNewCall r = kvNew(solid);
    EXPECT_EQ(r.status, Fw::eGenericError);
    EXPECT_TRUE(r.part.isNull());
    TsDb3dSolid* s = nullptr;
    ASSERT_EQ(tsdbOpenObject(s, solid, TsDb::kForRead), Tsrn::eOk);
    // The solid must still own its body: a failed creation may not have moved it out.
    EXPECT_NE(s->body(), nullptr);
    s->close();
    EXPECT_TRUE(activePart().isNull());
    // A refused creation tells the reactors nothing, not even a null part.
    EXPECT_TRUE(mLog.parts.empty());
}

TEST_F(ActivePart, ActivationsAndClearingAreToldInOrder)
{
    const TsDbObjectId a = kvNew(box()).part;
    const TsDbObjectId b = kvNew(box()).part;
    {
        DbRef<TsFwAppl> appl(TsFwAppl::getAppl(db()).id(), TsDb::kForWrite);
        ASSERT_TRUE(appl.isOpen());
        appl->setActivePart(DbRef<TsFwPart>(a));
        appl->clearActivePart();
        appl->setActivePart(DbRef<TsFwPart>()); // a null part is told too
        EXPECT_TRUE(appl->activePart().isNull());
    }
    // Activating another part first closes the edit of the active one, which
    // clears it (told as a null part).
    const TsDbObjectId none;
    // Making a gives a; making b gives none, b; setting a again gives none, a; clearing gives
    // none; setting the null part gives the last none.
    EXPECT_EQ(mLog.parts, (std::vector<TsDbObjectId>{a, none, b, none, a, none, none}));
    EXPECT_EQ(activatePickedPart(b), Fw::eOk);
    EXPECT_EQ(activePart().id(), b);
    // The model space is an object but no part; the refusal must leave b active.
    EXPECT_EQ(activatePickedPart(db()->modelSpaceId()), Fw::eGenericError);
    EXPECT_EQ(activePart().id(), b);
}

// The erase of the active part inside a command's transaction.
void eraseActive()
{
    DbRef<TsFwAppl> appl(TsFwAppl::getAppl(nullptr).id(), TsDb::kForRead);
    const TsDbObjectId part = appl->activePart().id();
    // Only the id is needed, so the application object is released before the transaction starts.
    appl.release();
    TsMeTransactionMgr* trx = TsMeTransactionMgr::of(TsMeService::currentDoc().hostDatabase());
    trx->openTransaction();
    TsDbObject* obj = nullptr;
    if (tsdbOpenObject(obj, part, TsDb::kForWrite) == Tsrn::eOk) {
        obj->erase();
        obj->close();
    }
    // The active part is dropped as the transaction ends, not at the erase itself.
    trx->closeTransaction(true);
}

TEST_F(ActivePart, ErasingTheActivePartDropsItWhenTheTransactionEnds)
{
    const TsDbObjectId part = kvNew(box()).part;
    ASSERT_EQ(activePart().id(), part);
    // Empties the output, so the message looked for below can only come from the erase.
    TsRnOutput::instance().clear();
    TsRnCommandRunner::invoke("ERASE", &eraseActive);
    EXPECT_TRUE(activePart().isNull());
    EXPECT_EQ(mLog.parts.back(), TsDbObjectId());
    EXPECT_NE(TsRnOutput::instance().text().find("The active instance is no longer valid."), std::string::npos);
}

TEST_F(ActivePart, TheMonitorLetsGoOfAPartWhoseCreationWasUndone)
{
    // The part takes the solid's id; undoing its creation gives the id back to
    // the solid and leaves the part object erased under another id.
    const TsDbObjectId part = kvNew(box()).part;
    ASSERT_EQ(activePart().id(), part);
    // The address is kept because the id will not do: after the undo it leads to another object.
    const TsDbObject* partObject = tsmePeekObject(part);
    const TsFwPartInstance instance{DbRef<TsFwPart>(part)};
    TsFwActivePartInstMonitor monitor;
    monitor.attach(instance);
    ASSERT_TRUE(command({"U"}));
    // Makes sure the undo really swapped the objects; otherwise the detach below would prove
    // nothing.
    ASSERT_NE(tsmePeekObject(part), partObject);
    // The instance dates from before the undo and its id now names the solid, so looking that id
    // up would not reach the object the monitor was attached to.
    monitor.detach(instance);
    // A change of the part object reaches the monitor no longer.
    TsDbObject* obj = nullptr;
    // Opens the old part object by the id it has now, with erased objects allowed.
    ASSERT_EQ(tsdbOpenObject(obj, partObject->objectId(), TsDb::kForWrite, true), Tsrn::eOk);
    obj->assertWriteEnabled();
    obj->close();
    // A monitor still attached would have noted the change in its flags.
    EXPECT_EQ(monitor.flags(), 0u);
}

} // namespace
