// The service object: application reactors of the current drawing, the
// counted data-provider reactor and the drawing manager's stability question.
#include "AnchorsTestSupport.h"

#include "app/TsFwAppl.h"
#include "app/TsFwService.h"
#include "depmgr/TsFwDepMgr.h"
#include "depmgr/TsFwDepMgrStateEdited.h"

#include <kd/TsKdService.h>
#include <tsme/TsImAppReactor.h>
#include <tsme/TsMeStatus.h>

#include <algorithm>

namespace {

// Counts how often the reactor stands in the list, so one attached twice would show as 2 and not
// merely as present. The result is also 0 when the application object cannot be opened.
std::size_t attachedTimes(TsDbDatabase* db, TsImAppReactor* reactor)
{
    DbRef<TsFwAppl> appl(TsFwAppl::getAppl(db).id(), TsDb::kForRead);
    if (!appl.isOpen())
        return 0;
    const auto& list = appl->appReactors();
    return static_cast<std::size_t>(std::count(list.begin(), list.end(), reactor));
}

// Its service is null, so it does not belong to the service under test.
struct OtherServiceReactor : TsImAppReactor {
    TsImService* service() const override { return nullptr; }
};

} // namespace

// Two attaches raise the count to 2 but list the reactor once. The first detach leaves it listed,
// the second removes it, and a third changes nothing.
TEST_F(AnchorsFixture, CountedReactorIsAttachedOnceAndDetachedWithTheLastCount)
{
    TsApDocument* doc = TsApDocManager::instance().newDocument();
    ASSERT_NE(doc, nullptr);
    TsDbDatabase* db = doc->database();
    TsImAppReactor* r = TsFwService::countedAppReactor();
    TsFwService::attachAppReactorCounted(db);
    TsFwService::attachAppReactorCounted(db);
    EXPECT_EQ(attachedTimes(db, r), 1u);
    TsFwService::detachAppReactorCounted(db);
    EXPECT_EQ(attachedTimes(db, r), 1u);
    TsFwService::detachAppReactorCounted(db);
    EXPECT_EQ(attachedTimes(db, r), 0u);
    TsFwService::detachAppReactorCounted(db); // not counted any more: nothing
    EXPECT_EQ(attachedTimes(db, r), 0u);
}

// The refusal must show both in the status and in the list, which stays without the foreign
// reactor. The service's own reactor then goes through the same calls, which shows that the
// refusal depends on the reactor.
TEST_F(AnchorsFixture, ServiceRefusesReactorsOfAnotherService)
{
    TsApDocument* doc = TsApDocManager::instance().newDocument();
    ASSERT_NE(doc, nullptr);
    OtherServiceReactor other;
    EXPECT_EQ(TsFwService::service()->attachAppReactor(&other), TsMe::eFail);
    EXPECT_EQ(attachedTimes(doc->database(), &other), 0u);
    TsImAppReactor* own = TsFwService::countedAppReactor();
    EXPECT_EQ(TsFwService::service()->attachAppReactor(own), TsMe::eOk);
    EXPECT_EQ(attachedTimes(doc->database(), own), 1u);
    EXPECT_EQ(TsFwService::service()->removeAppReactor(own), TsMe::eOk);
    EXPECT_EQ(attachedTimes(doc->database(), own), 0u);
}

TEST_F(AnchorsFixture, NewDrawingWaitsForAnActivePartAndStabilityFollowsTheModelState)
{
    TsApDocument* doc = TsApDocManager::instance().newDocument();
    ASSERT_NE(doc, nullptr);
    {
        // The block ends this read reference before the same manager is opened for write further
        // down.
        DbRef<TsFwDepMgr> dm(TsFwAppl::getDepMgr(doc->database()).id(), TsDb::kForRead);
        ASSERT_TRUE(dm.isOpen());
        EXPECT_TRUE(dm->hasPartInstanceInvalidDecorator());
        EXPECT_EQ(dm->modelStateForCommands(), 8);
    }
    // Waiting for a part does not make the model unstable.
    EXPECT_TRUE(TsKdService::service()->isModelStable());
    {
        DbRef<TsFwDepMgr> dm(TsFwAppl::getDepMgr(doc->database()).id(), TsDb::kForWrite);
        ASSERT_TRUE(dm.isOpen());
        // The waiting decorator is taken off before the edited state is set, so the stability
        // answer below rests on the edited state alone.
        dm->removeCurrentDecoratorState();
        ASSERT_EQ(dm->changeState(new TsFwDepMgrStateEdited(DbRef__TsFwDepMgr(dm->objectId()))), Fw::eOk);
    }
    EXPECT_FALSE(TsKdService::service()->isModelStable());

    // The command name "X" does not appear in the expected text: in this state the message only
    // tells the user to update.
    std::string text;
    TsFwAppl::getNotAllowedInCurrentStateString("X", text, TsFwAppl::getDepMgr(doc->database()));
    EXPECT_EQ(text, "\nModel requires updating - use KVUPDATE to update model.");
}

// The function must be set before the unload, or finding it null afterwards would prove nothing.
TEST_F(AnchorsFixture, UnloadTakesTheStabilityQuestionAway)
{
    EXPECT_NE(TsKdService::service()->modelIsStableFunction(), nullptr);
    TsRnModules::instance().unload("fw.trx");
    // The fixture's pointer is cleared because the module it stood for has just been unloaded.
    module = nullptr;
    EXPECT_EQ(TsKdService::service()->modelIsStableFunction(), nullptr);
}

// A new drawing has no active part to check: it is not defective.
TEST_F(AnchorsFixture, DatabaseCheckOfANewDrawingFindsNoDefect)
{
    // The drawing has to exist first, since isDBValid is given only a level and no database.
    ASSERT_NE(TsApDocManager::instance().newDocument(), nullptr);
    for (short level = 1; level <= 4; ++level)
        EXPECT_EQ(TsFwService::isDBValid(level), 1) << level;
}
