/*
 * Loads and unloads modules by number and checks two things that must agree with that: what
 * isModuleAvailable reports, and whether the engine service entry is published, which follows
 * module 0. The fixture's teardown unloads what a test left loaded, so the next one starts with
 * none.
 */
#include <tsme/TsMeModUtil.h>
#include <tsme/TsMeServiceRegistry.h>

#include <gtest/gtest.h>

namespace {

struct ModUtilTest : ::testing::Test {
    void TearDown() override
    {
        for (int id : {0, 4, 5, 6, 7})
            TsMeModUtil::unloadModule(id);
        // MissingModulesFail points the directory at a folder that does not exist, and the static
        // setting would outlast that test.
        TsMeModUtil::setModuleDirectory("");
    }
};

TEST_F(ModUtilTest, SiblingsLoadReportAvailableAndUnload)
{
    for (int id : {0, 5, 7, 4, 6}) {
        EXPECT_FALSE(TsMeModUtil::isModuleAvailable(id)) << id;
        ASSERT_TRUE(TsMeModUtil::loadModule(id)) << TsMeModUtil::moduleFileName(id);
        EXPECT_TRUE(TsMeModUtil::isModuleAvailable(id)) << id;
    }
    EXPECT_TRUE(TsMeServiceRegistry::engineServiceEntryPublished());
    EXPECT_TRUE(TsMeModUtil::loadModule(5)); // loading twice is harmless
    // Modules 4 to 7 stay loaded here; unloading module 0 alone withdraws the entry.
    EXPECT_TRUE(TsMeModUtil::unloadModule(0));
    EXPECT_FALSE(TsMeServiceRegistry::engineServiceEntryPublished());
    EXPECT_FALSE(TsMeModUtil::isModuleAvailable(0));
    EXPECT_FALSE(TsMeModUtil::unloadModule(0));
}

TEST_F(ModUtilTest, MissingModulesFail)
{
    EXPECT_FALSE(TsMeModUtil::loadModule(13)); // no stand-in for the user-interface module
    EXPECT_FALSE(TsMeModUtil::loadModule(-1));
    TsMeModUtil::setModuleDirectory("/nonexistent-folder");
    EXPECT_FALSE(TsMeModUtil::loadModule(0));
    EXPECT_FALSE(TsMeModUtil::isModuleAvailable(0));
}

} // namespace
