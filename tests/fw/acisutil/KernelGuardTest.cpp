// Kernel bulletin boards around a run of kernel calls, and the user break of
// long kernel operations.
#include "../app/anchors/AnchorsTestSupport.h"

#include "acisutil/FwKernelBulletin.h"
#include "acisutil/FwProgressPolling.h"
#include "app/TsFwDocInfo.h"

#include <gkr/api.h>
#include <gkrbridge/gkrbridge.h>
#include <tsme/TsMeService.h>
#include <tsrn/TsRnInput.h>

using namespace FwAcisUtil;

namespace {
double boxCentreX(BODY* b)
{
    const box bb = get_body_box(b);
    return 0.5 * (bb.low().x() + bb.high().x());
}
} // namespace

TEST(KernelBulletin, FailedRunIsRolledBackAndSuccessfulRunKept)
{
    BODY* body = nullptr;
    ASSERT_TRUE(api_make_cuboid(2, 2, 2, body).ok());
    for (const bool fail : {true, false}) {
        SCOPED_TRACE(fail ? "failed run" : "successful run");
        const double before = boxCentreX(body);
        outcome result;
        {
            FwKernelBulletin guard(result);
            ASSERT_TRUE(api_apply_transf(body, translate_transf(vector(5, 0, 0))).ok());
            result = outcome(fail ? GKR_GEOMETRY_FAILED : 0);
        }
        EXPECT_NEAR(boxCentreX(body), fail ? before : before + 5.0, 1e-9);
    }
    api_del_entity(body);
}

TEST(KernelBulletin, LoggingIsSwitchedOnForALoggedRunAndRestoredInReverseOrder)
{
    set_logging(0);
    outcome outer, inner;
    {
        FwKernelBulletin a(outer, 0);
        EXPECT_FALSE(logging_opt_on());
        {
            FwKernelBulletin b(inner, 1);
            EXPECT_TRUE(logging_opt_on());
        }
        EXPECT_FALSE(logging_opt_on());
    }
    EXPECT_FALSE(logging_opt_on());
    set_logging(1);
    {
        FwKernelBulletin c(outer, 0);
        EXPECT_TRUE(logging_opt_on());
    }
    EXPECT_TRUE(logging_opt_on());
}

TEST_F(AnchorsFixture, UserBreakIsAskedOnEverySixteenthPollOfTheDocument)
{
    ASSERT_NE(TsApDocManager::instance().newDocument(), nullptr);
    TsFwStaticData& data = TsFwDocInfo::getDocInfo(TsMeService::currentDoc())->staticData();
    data.setProgressPollRate(0);
    clear_warnings();
    clear_pending_error();
    beginProgressPolling();
    // No break: every 16th call asks and finds none.
    for (int i = 1; i <= 32; ++i)
        EXPECT_EQ(pollUserBreak(), 0) << i;
    // A break waits for the next 16th call; the calls before only count.
    TsRnInput::instance().setUserBreak(true);
    for (int i = 1; i <= 15; ++i)
        EXPECT_EQ(pollUserBreak(), 0) << i;
    TsRnOutput::instance().clear();
    EXPECT_NE(pollUserBreak(), 0);
    EXPECT_EQ(pending_error(), GKR_INTERRUPT);
    EXPECT_FALSE(TsRnOutput::instance().text().empty());
    EXPECT_EQ(endProgressPolling().error_number(), GKR_INTERRUPT);
    clear_pending_error();

    // Without a break the end answers success, whatever other warnings there are.
    clear_warnings();
    sys_warning(GKR_GEOMETRY_FAILED);
    beginProgressPolling();
    EXPECT_TRUE(endProgressPolling().ok());
    clear_warnings();
}
