// Loading the command front end with and without the part modeller.
#include <tsdb/TsRxDictionary.h>
#include <tsme/TsImService.h>
#include <tsrn/TsRnHost.h>
#include <tsrn/TsRnModules.h>
#include <tsrn/TsRnOutput.h>

#include <gtest/gtest.h>

namespace {

// Loads the module and answers what it printed.
std::string loadModule()
{
    TsRnOutput::instance().clear();
    std::string why;
    TsRnModule* m = TsRnModules::instance().load(FWUI_MODULE_PATH, &why);
    EXPECT_NE(m, nullptr) << why;
    const std::string out = TsRnOutput::instance().text();
    if (m)
        TsRnModules::instance().unload(m->name());
    return out;
}

TEST(FwUi, SaysWhenThePartModellerIsNotLoaded)
{
    tsrnInitialize();
    EXPECT_NE(loadModule().find("The part modeller is not loaded"), std::string::npos);

    TsImService modeller;
    tsrxServiceDictionary()->atPut("FormwellServices", &modeller);
    EXPECT_EQ(loadModule().find("not loaded"), std::string::npos);
    tsrxServiceDictionary()->remove("FormwellServices");
}

} // namespace
