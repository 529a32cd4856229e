#include "UpdateTestSupport.h"

#include "app/FwCommandHandlers.h"
#include "app/TsFwAppl.h"
#include "depmgr/FwUpdateCommands.h"

#include <tsrn/TsRnCodes.h>
#include <tsrn/TsRnOutput.h>
#include <tsrn/TsRnSysVars.h>

#include <gtest/gtest.h>

namespace {

bool has(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

// The application's message, or the command's own text when there is none.
std::string message(unsigned id, const char* fallback)
{
    const std::string& text = TsFwAppl::getMessage(id);
    return text.empty() ? fallback : text;
}

// a <- b, stable; b fails when asked to.
struct CommandFixture : UpdateFixture {
    TsDbObjectId a, b;
    explicit CommandFixture(Behaviour second = Behaviour::Add)
    {
        a = addBlock("a");
        b = addBlock("b", second);
        EXPECT_EQ(connect(b, a), Fw::eOk);
        settle();
        order.clear();
        TsRnOutput::instance().clear();
        TsRnOutput::instance().clearAlerts();
    }
    void setExpert(int level)
    {
        resbuf rb{};
        rb.restype = TSRT_SHORT;
        rb.resval.rint = static_cast<short>(level);
        ASSERT_EQ(tsedSetVar("EXPERT", &rb), TSRT_NORM);
    }
};

} // namespace

TEST(UpdateCommands, TheUpdateCommandOnAStableModelComputesNothing)
{
    CommandFixture f;
    FwUpdateCommands::runUpdateCommand(0);
    EXPECT_TRUE(UpdateFixture::order.empty());
    EXPECT_TRUE(has(TsRnOutput::instance().text(), message(4207, "The model is up to date."))) << TsRnOutput::instance().text();

    // Dirtied, it computes the affected nodes and says so.
    f.withMgr([&](TsFwDepMgr* m) { ASSERT_EQ(m->dirtyDepNode(DbRef__TsFwDepNode(f.b)), Fw::eOk); });
    TsRnOutput::instance().clear();
    FwUpdateCommands::runUpdateCommand(0);
    EXPECT_EQ(joined(UpdateFixture::order), "b");
    EXPECT_EQ(f.state(), FwModelState::Stable);
    EXPECT_TRUE(has(TsRnOutput::instance().text(), message(4219, "The model is updated."))) << TsRnOutput::instance().text();
}

TEST(UpdateCommands, UpdateAllComputesEveryNodeAndReportsTheOutcome)
{
    {
        CommandFixture f;
        onUpdateAll();
        EXPECT_EQ(joined(UpdateFixture::order), "ab");
        EXPECT_EQ(f.state(), FwModelState::Stable);
        EXPECT_TRUE(has(TsRnOutput::instance().text(), message(4218, "The whole model is updated.")));
    }
    {
        // A node that fails is named and the model is left in the failure
        // state with a warning; the update itself went through.
        CommandFixture f(Behaviour::FailAfterAdd);
        onUpdateAll();
        EXPECT_EQ(joined(UpdateFixture::order), "ab");
        const std::string text = TsRnOutput::instance().text();
        EXPECT_TRUE(has(text, "Failed to compute b.")) << text;
        EXPECT_TRUE(has(text, "WARNING, One or more features failed to update.")) << text;
        EXPECT_EQ(f.state(), FwModelState::UpdateFailure);
        EXPECT_NEAR(volumeOf(UpdateFixture::body), 2.0, 1e-6);
    }
    {
        // A break ends the update: no success message.
        CommandFixture f(Behaviour::BreakAfterAdd);
        onUpdateAll();
        EXPECT_FALSE(has(TsRnOutput::instance().text(), message(4218, "The whole model is updated.")));
    }
}

TEST(UpdateCommands, TheScriptUpdateAllReportsAFailureByTheExpertLevel)
{
    struct Case {
        int expert;
        bool onCommandLine;
    };
    for (const Case c : {Case{5, true}, Case{4, false}}) {
        SCOPED_TRACE(c.expert);
        CommandFixture f(Behaviour::BreakAfterAdd);
        f.setExpert(c.expert);
        TsRnOutput::instance().clear();
        EXPECT_EQ(onLispUpdateAll(), 0);
        const std::string text = TsRnOutput::instance().text();
        const auto& alerts = TsRnOutput::instance().alerts();
        if (c.onCommandLine)
            EXPECT_TRUE(has(text, "Database could not be upgraded.")) << text;
        EXPECT_EQ(!alerts.empty() && has(alerts.back(), "Database could not be upgraded."), !c.onCommandLine);
    }
}
