/*
 * Checks that a command's state mask decides whether it may run. A record registered under an
 * owner name carries the mask, and checkCommand hands it to the registered verification object,
 * whose answer becomes the verdict. Commands and verification objects live in shared static lists,
 * so the test removes both before its locals go out of scope.
 */
#include <tsme/TsImAllowCmd.h>

#include <gtest/gtest.h>

namespace {

struct StateIs : TsImStateVerificationObj {
    int state = 0;
    bool verifyModelState(const char*, int mask, int& stateBit, std::string& refusal) override
    {
        stateBit = 1 << state;
        if (mask & stateBit)
            return true;
        refusal = "not now";
        return false;
    }
};

TEST(AllowCmdManager, RecordsAreJudgedByTheVerificationObjects)
{
    TsImAllowCmdStateObj rec("KVTEST", 2, 0x5, 8, 512);
    TsImAllowCmdManager::addCommand("OWNER", &rec);
    EXPECT_EQ(TsImAllowCmdManager::findCommand("kvtest"), &rec);
    EXPECT_TRUE(rec.isCmdAllowed(0x4));
    EXPECT_FALSE(rec.isCmdAllowed(0x2));

    EXPECT_TRUE(TsImAllowCmdManager::checkCommand("KVTEST").allowed); // no verification object yet
    StateIs v;
    TsImAllowCmdManager::addModelStateVerificationObject(&v);
    // State 1 gives bit 1 << 1 = 2, which mask 0x5 lacks, so the command is refused; state 2 gives
    // 4, which it has.
    v.state = 1;
    auto verdict = TsImAllowCmdManager::checkCommand("KVTEST");
    EXPECT_FALSE(verdict.allowed);
    EXPECT_EQ(verdict.stateBit, 2);
    EXPECT_EQ(verdict.refusal, "not now");
    v.state = 2;
    EXPECT_TRUE(TsImAllowCmdManager::checkCommand("KVTEST").allowed);
    EXPECT_TRUE(TsImAllowCmdManager::checkCommand("NORECORD").allowed);

    TsImAllowCmdManager::removeAppCommands("OWNER");
    EXPECT_EQ(TsImAllowCmdManager::findCommand("KVTEST"), nullptr);
    TsImAllowCmdManager::removeStateVerificationObject(&v);
    EXPECT_TRUE(TsImAllowCmdManager::verificationObjects().empty());
}

} // namespace
