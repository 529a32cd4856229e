// Objects whose erasure cannot be refused at once are unerased at the end of
// the command that erased them.
#include "NamingTestSupport.h"

#include "depid/FwEraseRestore.h"
#include "depid/TsFwPointId.h"

#include <tsme/TsMeQueues.h>
#include <tsrn/TsEditorReactor.h>

#include <gtest/gtest.h>

namespace {

// Erases database objects, hands them to the restore functions and checks whether they come back.
// Queued requests wait until the end-of-command queue runs, either called directly or set off by
// an editor notification for a failed or cancelled command. Deferred objects go to a separate
// pending list, which that run does not act on. The queue and the list outlive a single test, so
// each test has to start and finish with them empty.
class EraseRestore : public ::testing::Test, public NamingFixture {
protected:
    void SetUp() override
    {
        addBlock(10, 10, 10);
        ASSERT_EQ(update(), Fw::eOk);
        // Drains what the block's update may have queued, so the counts checked later cover only
        // the test's own requests.
        tsmeRunEndOfCommandQueue();
    }
    TsDbObjectId addObject()
    {
        auto* id = new TsFwPointId(DbRef__TsFwBodyId(bodyId), nullptr);
        EXPECT_NE(id->addToDatabase(1, db, 1, nullptr), nullptr);
        const TsDbObjectId out = id->objectId();
        id->close();
        return out;
    }
    static void setErased(const TsDbObjectId& id, bool erased)
    {
        TsDbObject* o = nullptr;
        ASSERT_EQ(tsdbOpenObject(o, id, TsDb::kForWrite, true), Tsrn::eOk);
        EXPECT_EQ(o->erase(erased), Tsrn::eOk);
        o->close();
    }
};

TEST_F(EraseRestore, AQueuedObjectIsUnerasedOnceTheCommandEnds)
{
    const TsDbObjectId erased = addObject(), untouched = addObject();
    setErased(erased, true);
    TsDbObject* o = nullptr;
    // The object is already erased here, so the open must ask for erased objects too.
    ASSERT_EQ(tsdbOpenObject(o, erased, TsDb::kForRead, true), Tsrn::eOk);
    FwDepId::queueObjectUpdate(o);
    o->close();
    FwDepId::queueSketchUpdate(erased); // twice: unerased once each
    FwDepId::queueSketchUpdate(untouched);
    FwDepId::queueSketchUpdate(TsDbObjectId()); // no object: skipped
    // Nothing happens before the end of the command.
    EXPECT_TRUE(erased.isErased());
    // Counts requests, not restored objects: one by pointer plus three by id, the null id
    // included, makes 4.
    EXPECT_EQ(tsmeRunEndOfCommandQueue(), 4);
    EXPECT_FALSE(erased.isErased());
    EXPECT_FALSE(untouched.isErased());
    // The requests ran once: a later erasure stays.
    setErased(erased, true);
    EXPECT_EQ(tsmeRunEndOfCommandQueue(), 0);
    EXPECT_TRUE(erased.isErased());
}

TEST_F(EraseRestore, ACommandThatFailsOrIsCancelledStillRestores)
{
    tsmeWatchHostEditor();
    const TsDbObjectId id = addObject();
    for (const bool failed : {true, false}) {
        SCOPED_TRACE(failed ? "failed" : "cancelled");
        setErased(id, true);
        FwDepId::queueSketchUpdate(id);
        // No direct queue run here: the notification alone must trigger the restore.
        tsedEditor()->notify([&](TsEditorReactor* r) {
            if (failed)
                r->commandFailed("ERASE");
            else
                r->commandCancelled("ERASE");
        });
        EXPECT_FALSE(id.isErased());
        EXPECT_EQ(tsmePendingEndOfCommand(), 0);
    }
}

TEST_F(EraseRestore, DeferredObjectsAreOnlyListed)
{
    const TsDbObjectId id = addObject();
    setErased(id, true);
    TsDbObject* o = nullptr;
    ASSERT_EQ(tsdbOpenObject(o, id, TsDb::kForRead, true), Tsrn::eOk);
    FwDepId::deferObjectUpdate(o);
    FwDepId::deferObjectUpdate(o);
    o->close();
    // Deferring the same object twice leaves two entries, as duplicates are not merged.
    ASSERT_EQ(FwDepId::pendingErasures().size(), 2u);
    EXPECT_EQ(FwDepId::pendingErasures()[1], id);
    EXPECT_EQ(tsmeRunEndOfCommandQueue(), 0);
    EXPECT_TRUE(id.isErased());
    FwDepId::pendingErasures().clear();
}

} // namespace
