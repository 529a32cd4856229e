/*
 * Checks the order in which class initializers run for an application, and what a build monitor
 * records. Initializer objects register on construction, initTsMeClasses claims and runs them, and
 * removeTsMeClasses undoes that in reverse. The callbacks append to one shared log, which the test
 * clears first.
 */
#include <tsme/BuildMonitor.h>
#include <tsme/TsMeClassInitializer.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<std::string> gLog;

// Child is constructed before its parent; the engine still initialises the parent first.
void childInit() { gLog.push_back("+Child"); }
void childUninit() { gLog.push_back("-Child"); }
void parentInit() { gLog.push_back("+Parent"); }
void parentUninit() { gLog.push_back("-Parent"); }
const char* childName() { return "Child"; }
const char* parentName() { return "Parent"; }
const char* baseName() { return "TsRxObject"; }

TEST(ClassInitializer, RunsParentsFirstAndUndoesInReverse)
{
    gLog.clear();
    {
        // Parents are matched by name, not by construction order: child names "Parent", which is
        // registered only on the next line.
        TsMeClassInitializer child(childInit, childUninit, childName, parentName);
        TsMeClassInitializer parent(parentInit, parentUninit, parentName, baseName);
        EXPECT_EQ(child.application(), nullptr);

        initTsMeClasses("TestApp");
        EXPECT_EQ(gLog, (std::vector<std::string>{"+Parent", "+Child"}));
        EXPECT_STREQ(child.application(), "TestApp");
        EXPECT_EQ(tsmeClassInitializerCount("TestApp"), 2);

        // Both initializers already belong to TestApp, so a second application runs nothing and
        // the log stays at two entries.
        initTsMeClasses("OtherApp"); // nothing left unclaimed
        EXPECT_EQ(gLog.size(), 2u);

        removeTsMeClasses("TestApp");
        EXPECT_EQ(gLog, (std::vector<std::string>{"+Parent", "+Child", "-Child", "-Parent"}));
        EXPECT_EQ(child.application(), nullptr);

        // A new load in the same process registers again from scratch.
        initTsMeClasses("TestApp");
        // Four entries from the first load and unload plus two from this load make six.
        EXPECT_EQ(gLog.size(), 6u);
        removeTsMeClasses("TestApp");
    }
    EXPECT_EQ(tsmeClassInitializerCount("TestApp"), 0);
}

TEST(BuildMonitor, RecordsRevisionAndGuid)
{
    using namespace Norvane::Klvx;
    // The record list is shared by the process, so the test compares against its size beforehand,
    // not a fixed count.
    const auto before = BuildMonitor::records().size();
    GUID g = make_guid(0x12345678, 0x9abc, 0xdef0, 1, 2, 3, 4, 5, 6, 7, 8);
    static BuildMonitor monitor("$Revision: 6 $", g, true);
    ASSERT_EQ(BuildMonitor::records().size(), before + 1);
    const auto& r = BuildMonitor::records().back();
    EXPECT_EQ(r.revision, "$Revision: 6 $");
    EXPECT_TRUE(r.guid == g);
    EXPECT_EQ(r.guid.data4[7], 8);
}

} // namespace
