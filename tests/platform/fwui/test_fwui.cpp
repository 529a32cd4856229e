// Loading the command front end with and without the part modeller.
#include <tsdb/TsRxDictionary.h>
#include <tsme/TsImService.h>
#include <tsrn/TsEdCommandStack.h>
#include <tsrn/TsRnHost.h>
#include <tsrn/TsRnModules.h>
#include <tsrn/TsRnOutput.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Loaded {
    std::string printed;
    std::vector<std::string> commands; // of the front end's group while it was loaded
};

// Loads the module, notes what it printed and registered, and unloads it again.
Loaded loadModule()
{
    TsRnOutput::instance().clear();
    std::string why;
    TsRnModule* m = TsRnModules::instance().load(FWUI_MODULE_PATH, &why);
    EXPECT_NE(m, nullptr) << why;
    Loaded seen{TsRnOutput::instance().text(), {}};
    for (TsEdCommand* c : tsedRegCmds()->commands("FWUI"))
        seen.commands.push_back(c->globalName());
    if (m)
        TsRnModules::instance().unload(m->name());
    EXPECT_FALSE(tsedRegCmds()->hasGroup("FWUI"));
    return seen;
}

TEST(FwUi, AddsItsCommandsOnlyWhenThePartModellerServiceIsRegistered)
{
    // The modeller's library comes in with the front end, but without its service
    // (the modeller was not loaded as a module) nothing is offered.
    tsrnInitialize();
    const Loaded without = loadModule();
    EXPECT_NE(without.printed.find("The part modeller is not loaded"), std::string::npos);
    EXPECT_TRUE(without.commands.empty());

    TsImService modeller;
    tsrxServiceDictionary()->atPut("FormwellServices", &modeller);
    const Loaded with = loadModule();
    EXPECT_EQ(with.printed.find("not loaded"), std::string::npos);
    EXPECT_EQ(with.commands,
              (std::vector<std::string>{
                  "KVNEW",     "KVACTIVATE", "KVUPDATE",   "KVREFEDIT", "KVREFCLOSE",  "KVDELFEAT",  "KVREORDFEAT",
                  "KVACISOUT", "KVPARAM",    "KVMIRROR",   "KVTABLE",   "KVPROFILE",   "KVSKETCH",   "KVMODDIM",  "KV2DPATH", "KVSPLITLINE", "KVCOPYSKETCH",
                  "KVEXTRUDE", "KVDIMDSP",   "KVEQASSIST", "KVPREVIEW",  "KVPARDIM",  "KVREVOLVE",   "KVRIB", "KVCOMBINE", "KVTEXT",
                  "KVADDCON",  "KVFIXPT",    "KVSHOWCON", "KVDELCON", "KVCONGLYPHS", "KVEDITFEAT", "KVWORKPT",  "KVWORKPLANE", "KVWORKAXIS", "KVPATH3D",  "KVSWEEP", "KVLOFT",
                  "KVDWGVIEW", "KVDWGOUT", "KVCUTLINE", "KVBREAKLINE", "KVSECTIONSYM", "KVCENTERLINE", "KVPATTERN", "KVARRAY",  "KVHOLE", "KVHOLENOTE", "KVEDIT", "KVTHREAD", "KVFILLET",  "KVCHAMFER", "KVSHELL", "KVDRAFT", "KVSPLIT",
                  "KVBEND", "KVSURFCUT", "KVEVAL"}));
    tsrxServiceDictionary()->remove("FormwellServices");
}

} // namespace
