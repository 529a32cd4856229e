/*
 * Checks the module's system variables on managers built in the tests, and its registry defaults
 * in a temporary registry folder. registerSystemVariables() fills a manager, copySystemVariables()
 * carries values from one to another, and addMissingSystemVariables() completes a partly filled
 * one; the results are read back by name and type. The registry test runs in a fixture that sets
 * FW_REGISTRY_DIR before it reloads the registry, and reloads again after deleting the folder.
 */
#include "app/FwSysVars.h"

#include <tsme/TsMeRegistry.h>
#include <win/WinReg.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

namespace {

TEST(SystemVariables, DefaultsInRegistrationOrder)
{
    TsImSysVarManager mgr;
    registerSystemVariables(mgr);
    // Compared as a whole list, so a variable added to the registration needs its entry here at
    // the same position.
    const std::vector<std::string> expected = {"KVCONDSPSZ", "KVRULEMODE", "KVSKMODE",      "KVDIMDISPMODE", "KVSKANGTOL",
                                               "KVSKSTYLE",  "KVCMDDIM",   "KVCOMPSV",      "KVPARTSPFX",    "KVTOOLBODYPFX",
                                               "KVDISPCON",  "KVCONDSP",   "KVRADDSPSZ"};
    EXPECT_EQ(mgr.sysVarNames(), expected);

    struct IntCase {
        const char* name;
        int value;
    } ints[] = {{"KVCONDSPSZ", 5}, {"KVRULEMODE", 1}, {"KVSKMODE", 1}, {"KVDIMDISPMODE", 0}, {"KVCMDDIM", 1},
                {"KVCOMPSV", 1},   {"KVDISPCON", 1},  {"KVCONDSP", 1}, {"KVRADDSPSZ", 25}};
    for (const IntCase& c : ints) {
        // No expected value is -1, so a read that leaves v untouched is noticed.
        int v = -1;
        ASSERT_EQ(mgr.readIntSysVar(c.name, v), 0) << c.name;
        EXPECT_EQ(v, c.value) << c.name;
    }
    double angle = 0;
    ASSERT_EQ(mgr.readRealSysVar("KVSKANGTOL", angle), 0);
    EXPECT_DOUBLE_EQ(angle, 4.0);
    std::string style;
    ASSERT_EQ(mgr.readStrSysVar("KVSKSTYLE", style), 0);
    EXPECT_EQ(style, "CONT*");
    // No resource library loaded: the prefixes are empty strings.
    std::string prefix = "x";
    ASSERT_EQ(mgr.readStrSysVar("KVPARTSPFX", prefix), 0);
    EXPECT_EQ(prefix, "");
    // Wrong type reads fail.
    int wrong = 0;
    // KVSKANGTOL holds a real, and reading it as an integer must report an error instead of
    // converting it.
    EXPECT_NE(mgr.readIntSysVar("KVSKANGTOL", wrong), 0);
}

TEST(SystemVariables, WblockCopyKeepsChangedValues)
{
    TsImSysVarManager source, target;
    registerSystemVariables(source);
    registerSystemVariables(target);
    // The three values differ from the defaults 4.0, \"CONT*\" and 25, so the target can have them
    // only from the copy.
    source.writeRealSysVar("KVSKANGTOL", 2.5);
    source.writeStrSysVar("KVSKSTYLE", "DASHED");
    source.writeIntSysVar("KVRADDSPSZ", 40);
    copySystemVariables(source, target);
    double angle = 0;
    target.readRealSysVar("KVSKANGTOL", angle);
    EXPECT_DOUBLE_EQ(angle, 2.5);
    std::string style;
    target.readStrSysVar("KVSKSTYLE", style);
    EXPECT_EQ(style, "DASHED");
    int copiedRadius = 0;
    target.readIntSysVar("KVRADDSPSZ", copiedRadius);
    EXPECT_EQ(copiedRadius, 40);

    // A source that lacks a variable leaves the target's value alone.
    TsImSysVarManager partial, other;
    registerSystemVariables(other);
    // This manager holds one variable. Its 9 replaces the default 5 in the target, while
    // KVRADDSPSZ, which it lacks, stays at 25.
    partial.addIntSysVar("KVCONDSPSZ", 9);
    copySystemVariables(partial, other);
    int size = 0, radius = 0;
    other.readIntSysVar("KVCONDSPSZ", size);
    other.readIntSysVar("KVRADDSPSZ", radius);
    EXPECT_EQ(size, 9);
    EXPECT_EQ(radius, 25);
}

TEST(SystemVariables, OlderDrawingGetsMissingVariables)
{
    TsImSysVarManager mgr;
    // Both variables are present with 0, yet they end differently: KVCOMPSV is set to 1 and
    // KVDISPCON keeps its 0.
    mgr.addIntSysVar("KVCOMPSV", 0);
    mgr.addIntSysVar("KVDISPCON", 0);
    addMissingSystemVariables(mgr, true);
    int compsv = 0, dispcon = -1, condsp = 0;
    mgr.readIntSysVar("KVCOMPSV", compsv);
    mgr.readIntSysVar("KVDISPCON", dispcon);
    mgr.readIntSysVar("KVCONDSP", condsp);
    EXPECT_EQ(compsv, 1);
    EXPECT_EQ(dispcon, 0); // present: kept
    EXPECT_EQ(condsp, 1);
    EXPECT_TRUE(mgr.hasSysVar("KVPARTSPFX"));
    EXPECT_TRUE(mgr.hasSysVar("KVTOOLBODYPFX"));
}

struct RegistryDefaults : ::testing::Test {
    std::filesystem::path dir;
    void SetUp() override
    {
        // The process id in the name keeps test runs at the same time apart.
        dir = std::filesystem::temp_directory_path() / ("fwapp-reg-" + std::to_string(getpid()));
        std::filesystem::create_directories(dir);
        setenv("FW_REGISTRY_DIR", dir.c_str(), 1);
        winRegistryReload();
    }
    void TearDown() override
    {
        std::filesystem::remove_all(dir);
        // Drops the values still held in memory once their files are deleted.
        winRegistryReload();
    }
};

TEST_F(RegistryDefaults, WrittenOnlyWhenAbsent)
{
    TsMeRegistry settings = TsMeRegistry::kelvora();
    // Set before the defaults are written, to values other than 1, so that an overwrite would
    // show: 0 and 7 must survive.
    ASSERT_TRUE(settings.set("KVFEATCHECK", 0));
    ASSERT_TRUE(settings.set("KVDYNPAT", 7));
    writeRegistryDefaults();

    struct Case {
        const char* name;
        int value;
    } cases[] = {{"KVLOPCHECK", 1}, {"KVLOFTCHECK", 1},    {"KVFEATCHECK", 0},
                 {"KVSAVESPLINEAPPROX", 1}, {"KVDYNPAT", 7}, {"KVTRUEPAT", 1}};
    for (const Case& c : cases) {
        int v = -1;
        ASSERT_TRUE(settings.get(c.name, v)) << c.name;
        EXPECT_EQ(v, c.value) << c.name;
    }
    // The values live in the registry file, beyond the process.
    winRegistryReload();
    int v = -1;
    ASSERT_TRUE(TsMeRegistry::kelvora().get("KVSAVESPLINEAPPROX", v));
    EXPECT_EQ(v, 1);
}

} // namespace
