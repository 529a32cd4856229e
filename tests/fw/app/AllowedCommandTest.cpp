/*
 * Judges commands against the state of the model: a command's record holds a bit mask, the context
 * yields one state bit, and the command is refused when its mask lacks that bit. The fixture fills
 * the static command manager before a test and empties it afterwards. The verdict tests hand a
 * mask, a context and a text source to verifyFormwellCommand and read the answer. The last test
 * goes through checkCommand instead, where the context comes from a provider that has to be set
 * first.
 */
#include "app/AllowFormwellCmd.h"
#include "app/FwStateVerification.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Puts the resource id into the text, so a refusal reading "res4600" shows which id was asked for.
std::string text(unsigned id) { return "res" + std::to_string(id); }

// A context with service and dependency manager present, so that the state alone decides. Tests
// then change one field at a time to see its effect.
FwStateContext stable(int state = 0)
{
    FwStateContext c;
    c.hasService = true;
    c.hasWorkingDepMgr = true;
    c.modelStateForCommands = state;
    c.notAllowedText = [](const char* cmd) { return std::string(cmd) + " not allowed now"; };
    return c;
}

// A name without a record gives -1, which differs from 0, a mask that allows no state.
int maskOf(const char* cmd)
{
    TsImAllowCmdStateObj* r = TsImAllowCmdManager::findCommand(cmd);
    return r ? r->stateMask() : -1;
}

// The manager is static, so records left behind by one test would be seen by the next.
struct AllowedCommands : ::testing::Test {
    void SetUp() override { AllowFormwellCmd::registerAllowableCommands(); }
    void TearDown() override { AllowFormwellCmd::removeAllowableCommands(); }
};

TEST_F(AllowedCommands, RecordsRegisteredUnderFwApplInOrder)
{
    const auto records = TsImAllowCmdManager::commands("FW_APPL");
    ASSERT_EQ(records.size(), 13u);
    EXPECT_EQ(records.front()->cmdName(), "KVDBCHECK");
    EXPECT_EQ(records.back()->cmdName(), "KVTOPSORT");
    // Among bits 0 to 21 this mask lacks 8, 15, 18 and 20, so the command is refused in state 8
    // but allowed in state 7.
    EXPECT_EQ(maskOf("KVDEBUGFACE"), 0x2B7EFF);
    EXPECT_EQ(TsImAllowCmdManager::findCommand("KVDEBUGPARTVER")->second(), 1);
    EXPECT_EQ(TsImAllowCmdManager::findCommand("KVPURGE")->third(), 8);
    EXPECT_EQ(TsImAllowCmdManager::findCommand("KVPURGE")->fourth(), 512);
    for (const char* none : {"KLVXRESETDBMOD", "KVDBGHIS", "KVCOMPPART"})
        EXPECT_EQ(TsImAllowCmdManager::findCommand(none), nullptr) << none;
    EXPECT_EQ(TsImAllowCmdManager::verificationObjects().size(), 1u);
}

TEST_F(AllowedCommands, RemovalForgetsRecordsAndVerification)
{
    // TearDown removes once more after this, so removal has to cope with an empty list.
    AllowFormwellCmd::removeAllowableCommands();
    EXPECT_TRUE(TsImAllowCmdManager::commands("FW_APPL").empty());
    EXPECT_TRUE(AllowFormwellCmd::mAllowableCmdList.empty());
    EXPECT_TRUE(TsImAllowCmdManager::verificationObjects().empty());
    EXPECT_EQ(AllowFormwellCmd::mVerificationObject, nullptr);
}

// Mask by model state: each command in each state 0..21.
TEST_F(AllowedCommands, MaskByState)
{
    struct Case {
        const char* cmd;
        int state;
        bool allowed;
        int resource; // refusal text, 0: the state text
    } cases[] = {
        {"KVDBCHECK", 0, true, 0},      {"KVDBCHECK", 13, true, 0},      {"KVDBCHECK", 1, false, 0},
        {"KVDBCHECK", 8, false, 4601},  {"KVDBCHECK", 9, false, 4602},   {"KVDEBUGFACE", 8, false, 4601},
        {"KVDEBUGFACE", 7, true, 0},    {"KVDEBUGBODY", 8, true, 0},     {"KVDEBUGBODY", 15, false, 0},
        {"KVDEBUGBODY", 21, true, 0},   {"KVDEBUGBODY", 20, false, 0},   {"KVTOPSORT", 7, true, 0},
        {"KVTOPSORT", 6, false, 0},     {"KVDEBUGPROFILE", 13, false, 0}, {"KVSANITYCHECK", 14, true, 0},
    };
    for (const Case& c : cases) {
        const FwStateVerdict v = verifyFormwellCommand(c.cmd, maskOf(c.cmd), stable(c.state), text);
        EXPECT_EQ(v.allowed, c.allowed) << c.cmd << " in state " << c.state;
        // The bit is reported for allowed and refused commands alike: state 13 gives 1 << 13, or
        // 8192.
        EXPECT_EQ(v.stateBit, 1 << c.state) << c.cmd;
        if (!c.allowed && c.resource)
            EXPECT_EQ(v.refusal, text(c.resource)) << c.cmd << " in state " << c.state;
        if (!c.allowed && !c.resource)
            EXPECT_EQ(v.refusal, std::string(c.cmd) + " not allowed now");
    }
}

TEST_F(AllowedCommands, NoDependencyManagerRefusesWithError)
{
    FwStateContext c = stable();
    c.hasWorkingDepMgr = false;
    FwStateVerdict v = verifyFormwellCommand("KVDBGDEPMGR", maskOf("KVDBGDEPMGR"), c, text);
    EXPECT_FALSE(v.allowed);
    EXPECT_TRUE(v.showAsError);
    EXPECT_EQ(v.refusal, "res4600");
    // Starts from a fresh context, so that only the service is absent; the answer is the same
    // resource as for an absent dependency manager.
    c = stable();
    c.hasService = false;
    EXPECT_EQ(verifyFormwellCommand("KVPURGE", maskOf("KVPURGE"), c, text).resourceId, 4600);
}

TEST_F(AllowedCommands, ReferenceEditInPlace)
{
    FwStateContext c = stable(0);
    c.workingIsHost = false;
    // Mask 0x20001: passes the edit-in-place test, then judged by the working state.
    FwStateVerdict v = verifyFormwellCommand("KVDEBUGPROFILE", 0x20001, c, text);
    EXPECT_TRUE(v.allowed);
    EXPECT_EQ(v.stateBit, 1);
    // State 3 needs bit 3, value 8. 0x20001 holds only bits 17 and 0, so passing the edit-in-place
    // test is not enough.
    c.modelStateForCommands = 3;
    EXPECT_FALSE(verifyFormwellCommand("KVDEBUGPROFILE", 0x20001, c, text).allowed);

    c.modelStateForCommands = 0;
    // The decorator overrides model state 0: the verdict carries bit 8 and text 4601, as for model
    // state 8.
    c.hostHasPartInstanceInvalidDecorator = true;
    v = verifyFormwellCommand("KVDEBUGPROFILE", 0x20001, c, text);
    EXPECT_FALSE(v.allowed);
    EXPECT_EQ(v.resourceId, 4601);
    EXPECT_EQ(v.stateBit, 1 << 8);

    // A mask without bit 17 is refused in reference edit.
    v = verifyFormwellCommand("TEST", 0x1, c, text);
    // The decorator flag is still set here and mask 0x1 lacks bit 8 too, yet the answer is 4604:
    // the test of bit 17 comes before the decorator's.
    EXPECT_EQ(v.resourceId, 4604);
    EXPECT_EQ(v.stateBit, 1 << 17);
}

TEST_F(AllowedCommands, ToolBodyEditedWithActivePartElsewhere)
{
    FwStateContext c = stable(13);
    // With the active part in another database, state 13 is judged by bit 19 instead of bit 13.
    // KVTOPSORT has bit 13 but not bit 19, so clearing this flag allows it again.
    c.activePartInOtherDb = true;
    FwStateVerdict v = verifyFormwellCommand("KVTOPSORT", maskOf("KVTOPSORT"), c, text);
    EXPECT_FALSE(v.allowed);
    EXPECT_EQ(v.stateBit, 1 << 19);
    EXPECT_EQ(v.refusal, "res4603");
    EXPECT_TRUE(verifyFormwellCommand("KVDBGDEPMGR", maskOf("KVDBGDEPMGR"), c, text).allowed);
    c.activePartInOtherDb = false;
    EXPECT_TRUE(verifyFormwellCommand("KVTOPSORT", maskOf("KVTOPSORT"), c, text).allowed);
}

TEST_F(AllowedCommands, ManagerConsultsTheModuleVerification)
{
    FwModelStateVerification::setContextProvider([] { return stable(1); });
    EXPECT_FALSE(TsImAllowCmdManager::checkCommand("KVPURGE").allowed);
    EXPECT_TRUE(TsImAllowCmdManager::checkCommand("KVDBGDEPMGR").allowed);
    EXPECT_TRUE(TsImAllowCmdManager::checkCommand("KVCOMPPART").allowed); // no record
    // Clearing the provider sets up the last check and also keeps this static setting from
    // reaching later tests.
    FwModelStateVerification::setContextProvider(nullptr);
    // Without a dependency manager every recorded command is refused.
    EXPECT_FALSE(TsImAllowCmdManager::checkCommand("KVDBGDEPMGR").allowed);
}

} // namespace
