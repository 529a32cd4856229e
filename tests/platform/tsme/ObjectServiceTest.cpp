/*
 * Checks the object service from three sides: making types by name, passing double clicks to the
 * handlers attached to a type, and listing object ids on a type. A type is made by the first valid
 * call and found again afterwards by name. Handlers stay the caller's and see clicks only between
 * attaching and detaching, while an entry returned for new ids is the caller's to delete.
 */
#include <tsme/TsMgObjService.h>

#include <tsdb/TsDbDatabase.h>
#include <tsrn/TsRnDoubleClick.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Writes its name into the shared log and takes the pick when told to.
class LoggingHandler : public TsRnDoubleClickHandler {
public:
    // The log is kept by reference, so it must outlive the handler; sharing one log between
    // handlers shows the order in which they were asked.
    LoggingHandler(std::string name, std::vector<std::string>& log, bool takes)
        : mName(std::move(name)), mLog(log), mTakes(takes)
    {
    }
    int startEdit(TsRnDoubleClickContext* context) override
    {
        // Logged before the pick is taken, so a handler that declines still shows that it was
        // asked.
        mLog.push_back(mName);
        if (mTakes)
            context->setPickHandled();
        return 1;
    }

private:
    std::string mName;
    std::vector<std::string>& mLog;
    bool mTakes;
};

TEST(ObjectService, TypesAreMadeOnceAndRefusedForBadArguments)
{
    TsMgObjService service;
    TsMgObjectType* a = service.objectType("ZR4/HOLENOTE", 255, 0);
    ASSERT_NE(a, nullptr);
    EXPECT_EQ(service.objectType("ZR4/HOLENOTE", 255, 0), a);
    EXPECT_EQ(service.findObjectType("ZR4/HOLENOTE"), a);
    EXPECT_EQ(service.findObjectType("ZR4/OTHER"), nullptr);
    EXPECT_EQ(service.objectType("", 255, 0), nullptr);
    EXPECT_EQ(service.objectType(nullptr, 255, 0), nullptr);
    EXPECT_EQ(service.objectType("ZR4/X", 0, 0), nullptr);
    EXPECT_EQ(service.objectType("ZR4/X", 255, 1), nullptr);
    // The two refused calls above must not leave a half-made type behind under this name.
    EXPECT_EQ(service.findObjectType("ZR4/X"), nullptr);
}

TEST(ObjectService, AttachedHandlersTakePartInTheDoubleClickUntilDetached)
{
    TsMgObjService service;
    TsMgObjectType* type = service.objectType("ZR4/HOLENOTE", 255, 0);
    std::vector<std::string> log;
    LoggingHandler first("first", log, false), second("second", log, true);
    TsDbDatabase db;
    const std::vector<TsDbObjectId> pick{db.modelSpaceId()};

    EXPECT_FALSE(tsrnDoubleClick(pick));
    EXPECT_TRUE(log.empty());

    EXPECT_EQ(type->attachHandler(&first), 0);
    // Attaching answers 0 when done and 1 when refused, here for a handler already attached and
    // then for a null one.
    EXPECT_EQ(type->attachHandler(&first), 1);
    EXPECT_EQ(type->attachHandler(nullptr), 1);
    EXPECT_EQ(type->attachHandler(&second), 0);
    // The latest attached is asked first; it takes the pick, so the other is not asked.
    EXPECT_TRUE(tsrnDoubleClick(pick));
    EXPECT_EQ(log, std::vector<std::string>{"second"});

    log.clear();
    EXPECT_EQ(type->detachHandler(&second), 0);
    EXPECT_EQ(type->detachHandler(&second), 1);
    EXPECT_FALSE(tsrnDoubleClick(pick));
    EXPECT_EQ(log, std::vector<std::string>{"first"});

    log.clear();
    EXPECT_EQ(type->detachHandler(&first), 0);
    EXPECT_EQ(type->numHandlers(), 0u);
    EXPECT_FALSE(tsrnDoubleClick(pick));
    EXPECT_TRUE(log.empty());
}

TEST(ObjectService, ListingAnObjectAnswersAnEntryOnlyForNewIds)
{
    TsMgObjService service;
    TsMgObjectType* type = service.objectType("ZR4/HOLENOTE", 255, 0);
    TsDbDatabase db;
    const TsDbObjectId text = db.modelSpaceId(), leader = db.paperSpaceId();
    // The count covers entries from the whole process, so the test compares against this starting
    // value instead of zero.
    const int live = TsMgObjectEntry::liveCount();

    TsMgObjectEntry* entry = type->addObjectIds(text, leader);
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->objectIds(), (std::vector<TsDbObjectId>{text, leader}));
    EXPECT_EQ(TsMgObjectEntry::liveCount(), live + 1);
    // Deleting the entry lowers the live count but leaves both ids listed on the type.
    delete entry;
    EXPECT_EQ(TsMgObjectEntry::liveCount(), live);
    EXPECT_TRUE(type->isListed(text));
    EXPECT_TRUE(type->isListed(leader));

    EXPECT_EQ(type->addObjectIds(text, leader), nullptr);
    EXPECT_EQ(type->addObjectIds(TsDbObjectId(), TsDbObjectId()), nullptr);
    EXPECT_FALSE(type->isListed(TsDbObjectId()));
}

} // namespace
