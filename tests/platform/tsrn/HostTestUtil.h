#pragma once
#include <tsrn/TsApDocManager.h>
#include <tsrn/TsRnHost.h>
#include <tsrn/TsRnInput.h>
#include <tsrn/TsRnOutput.h>
#include <tsrn/TsRnScript.h>
#include <tsrn/TsUtil.h>

#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

// Every test starts from a fresh host session with one new drawing.
class HostTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        tsrnInitialize();
        tsrnReset();
        TsApDocManager::instance().newDocument();
        TsRnOutput::instance().clear();
    }
    void TearDown() override { tsrnReset(); }

    // Loads answers as a script would give them.
    static void answers(const std::string& script)
    {
        std::string err;
        ASSERT_TRUE(TsRnInput::instance().loadScript(script, &err)) << err;
    }
    static std::string output() { return TsRnOutput::instance().text(); }
    // The value of a script expression as text, or "error: " and the reason.
    static std::string eval(const std::string& e)
    {
        TsRnScript::Result r = TsRnScript::evaluate(e);
        const std::string s = r.status == TSRT_NORM ? TsRnScript::toText(r.value) : "error: " + r.message;
        tsutRelRb(r.value);
        return s;
    }
};

using fwtest::TempDir;
