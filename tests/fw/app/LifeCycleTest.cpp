// The module's entry driven through the host, message by message.
#include "app/AllowFormwellCmd.h"
#include "app/FwProtocolExtensions.h"
#include "depmgr/TsFwXExclusion.h"
#include "part/TsFwXBody.h"
#include "app/FwCommands.h"
#include "app/src/FwHostCalls.h"
#include "app/src/FwModule.h"
#include "app/TsFwAppl.h"
#include "app/TsFwService.h"
#include "app/msgfile/MessageFile.h"

#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsRxDictionary.h>
#include <tsme/TsMeModUtil.h>
#include <tsme/TsMeRegistry.h>
#include <tsme/TsMeServiceRegistry.h>
#include <tsrn/TsApDocManager.h>
#include <tsrn/TsEdCommandStack.h>
#include <tsrn/TsEdFindFile.h>
#include <tsrn/TsEdMisc.h>
#include <tsrn/TsRnModules.h>
#include <tsrn/TsRnOutput.h>
#include <tsrn/TsRnScript.h>
#include <tsrn/TsRnSysVars.h>
#include <tsrn/TsRxDynamicLinker.h>
#include <tsrn/TsUtil.h>
#include <vmekcom/FormwellComApi.h>
#include <win/WinReg.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

namespace fs = std::filesystem;

namespace {

// Loads the module's entry point into the in-process host and sends it the host's messages: 3 for
// a drawing load, 4 for a drawing unload, 2 for the module unload. The tests then look at what the
// module left in the host, such as the service, commands, script functions, system variables and
// protocol extensions, and at the trace in which FwModule records its steps. Module state,
// registry and support paths are shared by the whole process, so SetUp and TearDown put them back.
// A test calls load before it sends a message, since send uses the module pointer that load
// stores.
struct LifeCycle : ::testing::Test {
    fs::path tmp;
    TsRnModule* module = nullptr;

    void SetUp() override
    {
        // The process id in the name keeps test processes that run at the same time out of each
        // other's registry.
        tmp = fs::temp_directory_path() / ("fwapp-life-" + std::to_string(getpid()));
        fs::create_directories(tmp / "registry");
        setenv("FW_REGISTRY_DIR", (tmp / "registry").c_str(), 1);
        // The variable has to be set before the reload, so that the registry is read from the new,
        // empty folder.
        winRegistryReload();
        // No support path is left over from an earlier test; a test that wants the message file
        // has to ask for it with useBuiltSupportFiles.
        tsrnClearSupportPaths();
        TsRnOutput::instance().clear();
        TsRnOutput::instance().clearAlerts();
    }
    void TearDown() override
    {
        // A test that leaves the module loaded (a failed load stays loaded and
        // inert) does not hand it to the next test, which loads a fresh image.
        if (TsRnModules::instance().find("fw.trx") != nullptr)
            TsRnModules::instance().unload("fw.trx");
        // Comes after the unload, which itself still adds steps to the trace and changes the
        // state.
        FwModule::resetState();
        // The folder goes first and the reload second, so values that a test wrote, such as
        // nodefun, are not seen by the next one.
        fs::remove_all(tmp);
        winRegistryReload();
    }

    void useBuiltSupportFiles() { tsrnAddSupportPath(std::string(FW_BINARY_DIR) + "/bin"); }
    // The entry function is linked into the test and handed over directly, so no module file is
    // loaded from disk.
    void load() { module = TsRnModules::instance().loadEntry("fw.trx", &tsrxEntryPoint); }
    int send(unsigned msg) { return TsRnModules::instance().send(module, msg); }
    std::string output() const { return TsRnOutput::instance().text(); }
    static bool traced(const char* step)
    {
        const auto& t = FwModule::trace();
        return std::find(t.begin(), t.end(), step) != t.end();
    }
    // Position of the first record of a step, or -1 if it was never recorded. A missing step would
    // thus look earlier than the others, so check for -1 before comparing two positions.
    static long traceIndex(const char* step)
    {
        const auto& t = FwModule::trace();
        auto it = std::find(t.begin(), t.end(), step);
        return it == t.end() ? -1 : static_cast<long>(it - t.begin());
    }
};

TEST_F(LifeCycle, FailingSiblingLeavesTheModuleInert)
{
    useBuiltSupportFiles();
    // The folder does not exist, so no sibling module can be found there.
    TsMeModUtil::setModuleDirectory((tmp / "no-modules").string());
    load();
    // The host keeps the module although its load failed, so messages can still be sent to it.
    ASSERT_NE(module, nullptr);
    EXPECT_EQ(FwModule::state(), FwModule::kFailed);
    EXPECT_EQ(TsFwService::service(), nullptr);
    EXPECT_FALSE(traced("initApplication"));
    EXPECT_FALSE(module->isApplication()); // the declarations come after the siblings

    // Every later message returns at once.
    EXPECT_EQ(send(3), 0);
    EXPECT_FALSE(commandsRegistered());
    EXPECT_FALSE(TsRnScript::isDefined("KVPURGE"));
    // The unload message is answered with 0 but takes nothing down, since the load never got as
    // far as setting those things up.
    EXPECT_EQ(send(2), 0);
    EXPECT_FALSE(traced("unloadSiblingModules"));
    EXPECT_FALSE(traced("removeTsMeClasses"));
    // The directory is a setting of the whole process that TearDown does not touch, so the test
    // undoes it itself.
    TsMeModUtil::setModuleDirectory("");
}

TEST_F(LifeCycle, MissingMessageFileAbortsTheLoadWithOneMessageAndAlert)
{
    // No support path: "fw.xmx" cannot be found.
    load();
    EXPECT_EQ(FwModule::state(), FwModule::kFailed);
    const std::string text = output();
    const std::string message = "Unable to find the Formwell message file 'fw.xmx'. Load aborted.\n";
    ASSERT_NE(text.find(message), std::string::npos) << text;
    // Searches again from one character behind the first hit; finding nothing means the message
    // was printed once.
    EXPECT_EQ(text.find(message, text.find(message) + 1), std::string::npos);
    const auto& alerts = TsRnOutput::instance().alerts();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0], "Formwell cannot find \"fw.xmx\" in TSRN paths");
    // The resource library loaded before stays loaded; nothing was initialised.
    EXPECT_NE(TsFwAppl::resourceHandle(), nullptr);
    EXPECT_EQ(TsFwService::service(), nullptr);
    EXPECT_FALSE(FwModule::messageFileOpenFlag());
}

TEST_F(LifeCycle, RejectedMessageFileDoesNotStopTheLoad)
{
    fs::create_directories(tmp / "support");
    // The file is found but its content is rejected. That differs from a missing file, which
    // aborts the load.
    std::ofstream(tmp / "support" / "fw.xmx") << "this is not a compiled message file";
    tsrnAddSupportPath((tmp / "support").string());
    load();
    EXPECT_EQ(FwModule::state(), FwModule::kLoaded);
    // The flag is set although the content was refused, so it does not tell whether messages can
    // be read.
    EXPECT_TRUE(FwModule::messageFileOpenFlag());
    EXPECT_NE(output().find("XMFLIB : 4"), std::string::npos) << output();
    // With no readable messages the default text given in the call comes back.
    EXPECT_STREQ(messageOrDefault("KLVXRESETDBMOD", 79, 95), "KLVXRESETDBMOD");
    ASSERT_NE(TsFwService::service(), nullptr);
    send(3);
    // The local name falls back to its default; help topics are global names.
    TsEdCommand* reset = tsedRegCmds()->lookupGlobalCmd("KLVXRESETDBMOD");
    ASSERT_NE(reset, nullptr);
    EXPECT_STREQ(reset->localName(), "KLVXRESETDBMOD");
    EXPECT_EQ(TsRnScript::help("KLVXRESETDBMOD"), "KLVXRESETDBMOD");
    EXPECT_EQ(TsRnScript::help("KVDBCHECK"), "KVDBCHECK");
    EXPECT_EQ(TsRnScript::help("FW_UPDATEALL"), "");
    send(2);
}

TEST_F(LifeCycle, MessagesWithoutMeaningAreIgnored)
{
    useBuiltSupportFiles();
    load();
    ASSERT_EQ(FwModule::state(), FwModule::kLoaded);
    // Empties the queue, so that an expression found in it later must come from one of the
    // messages below.
    TsRnScript::clearQueued();
    const auto before = FwModule::trace().size();
    // The entry point is called directly with numbers on both sides of the known messages, up to
    // the largest 32-bit value. An answer of 0 alone would not show that they were ignored, hence
    // the checks on trace, commands and functions.
    for (unsigned msg : {0u, 6u, 7u, 8u, 100u, 0xFFFFFFFFu})
        EXPECT_EQ(tsrxEntryPoint(msg, module->appId()), 0) << msg;
    // Taken as no drawing load, unload or module unload: nothing happened.
    EXPECT_EQ(FwModule::trace().size(), before);
    EXPECT_FALSE(commandsRegistered());
    EXPECT_FALSE(TsRnScript::isDefined("FW_UPDATEALL"));
    EXPECT_FALSE(TsRnScript::hasQueued());
    EXPECT_EQ(FwModule::state(), FwModule::kLoaded);
    EXPECT_NE(TsFwService::service(), nullptr);
    send(2);
}

TEST_F(LifeCycle, LoadRegistersServiceRecordsAndDefaults)
{
    useBuiltSupportFiles();
    load();
    ASSERT_EQ(FwModule::state(), FwModule::kLoaded) << output();
    EXPECT_EQ(FwHostCalls::mainWindow(), tdsw_tsrnMainWnd());
    // The sibling modules have to be available by the time the load has finished.
    for (int id : {0, 4, 5, 6, 7})
        EXPECT_TRUE(TsMeModUtil::isModuleAvailable(id)) << id;

    TsFwService* service = TsFwService::service();
    ASSERT_NE(service, nullptr);
    const TsMeServiceRegistry::Entry* entry = TsMeServiceRegistry::entry("FormwellServices");
    ASSERT_NE(entry, nullptr);
    EXPECT_EQ(entry->service, service);
    EXPECT_EQ(entry->appName, "Formwell");
    EXPECT_EQ(entry->version, "7.0.42.2");
    EXPECT_EQ(entry->type, 0);
    EXPECT_EQ(entry->dependencies, std::vector<int>{6});
    ASSERT_NE(entry->query, nullptr);
    EXPECT_EQ(entry->query(12345), 1);

    EXPECT_EQ(AllowFormwellCmd::mAllowableCmdList.size(), 13u);
    EXPECT_NE(FormwellComApi::mpFwComApi, nullptr);
    int featCheck = 0;
    // The registry folder was empty at the start, so the 56 must have been written by the load.
    EXPECT_TRUE(TsMeRegistry::kelvora().get("KVFEATCHECK", featCheck));
    EXPECT_EQ(featCheck, 56);

    // Makes sure the step was recorded; otherwise its -1 would satisfy the comparison below
    // without proving an order.
    ASSERT_GE(traceIndex("initTsMeClasses"), 0);
    EXPECT_LT(traceIndex("initTsMeClasses"), traceIndex("registerService"));
    send(2);
    // The unload takes back what the load registered: service, registry entry, COM interface, list
    // of allowed commands and sibling modules.
    EXPECT_EQ(TsFwService::service(), nullptr);
    EXPECT_EQ(TsMeServiceRegistry::entry("FormwellServices"), nullptr);
    EXPECT_EQ(FormwellComApi::mpFwComApi, nullptr);
    EXPECT_TRUE(AllowFormwellCmd::mAllowableCmdList.empty());
    EXPECT_FALSE(TsMeModUtil::isModuleLoaded(0));
}

TEST_F(LifeCycle, LoadDeclaresTheModuleToTheDynamicLinkerWithItsId)
{
    useBuiltSupportFiles();
    load();
    ASSERT_EQ(FwModule::state(), FwModule::kLoaded) << output();
    // The linker marks only the module whose application id it was given.
    EXPECT_EQ(TsRxDynamicLinker::moduleOf(module->appId()), module);
    EXPECT_TRUE(module->isApplication());
    // A locked module cannot be unloaded by a script: the expression below fails and the host
    // still finds the module. The message sent directly at the end is not subject to that lock.
    EXPECT_TRUE(module->isLocked());
    EXPECT_EQ(TsRnScript::evaluate("(tsrxunload \"fw.trx\")").status, TSRT_ERROR);
    EXPECT_EQ(TsRnModules::instance().find("fw.trx"), module);
    send(2);
}

TEST_F(LifeCycle, LoadWithoutADynamicLinkerStillCompletes)
{
    useBuiltSupportFiles();
    // Takes the linker out of the system registry, so the module finds none while it loads.
    TsRxObject* linker = tsrxSysRegistry()->remove(TSRX_DYNAMIC_LINKER_KEY);
    ASSERT_NE(linker, nullptr);
    load();
    // Put back before the first check of the load, because a failed ASSERT would leave the test
    // and later tests need the linker.
    tsrxSysRegistry()->atPut(TSRX_DYNAMIC_LINKER_KEY, linker);
    ASSERT_EQ(FwModule::state(), FwModule::kLoaded) << output();
    // Both marks are set through the linker, so without it the module is loaded but neither
    // declared nor locked.
    EXPECT_FALSE(module->isApplication());
    EXPECT_FALSE(module->isLocked());
    send(2);
}

TEST_F(LifeCycle, SecondDrawingLoadDefinesFunctionsButRegistersCommandsOnce)
{
    useBuiltSupportFiles();
    load();
    ASSERT_EQ(FwModule::state(), FwModule::kLoaded);
    // What is queued after this point comes from the drawing load.
    TsRnScript::clearQueued();

    send(3);
    ASSERT_TRUE(commandsRegistered());
    ASSERT_EQ(registeredCommandCount(), 16);
    const auto cmds = tsedRegCmds()->commands("FormwellServices");
    ASSERT_EQ(cmds.size(), 16u);
    EXPECT_STREQ(cmds[0]->globalName(), "KLVXRESETDBMOD");
    EXPECT_EQ(cmds[0]->commandFlags(), 2);
    EXPECT_STREQ(cmds[15]->globalName(), "KVCOMPPART");
    EXPECT_EQ(cmds[15]->commandFlags(), 0);
    EXPECT_TRUE(TsRnScript::hasQueued());
    // Emptied again, so that the check after the second drawing load sees a new entry and not this
    // one.
    TsRnScript::clearQueued();

    // Codes follow the set's enumeration order: 1000 to 1015.
    for (int i = 0; i < 16; ++i) {
        // Set to a value that is no valid code, so an untouched result would fail the comparison
        // below.
        int code = -1;
        ASSERT_TRUE(TsRnScript::isDefined(registeredCommand(i)->globalName, &code)) << i;
        // The first command has code 1000 and the sixteenth 1000 + 15 = 1015; the order of the set
        // therefore decides which command a script call runs.
        EXPECT_EQ(code, 1000 + i);
    }
    int code = -1;
    ASSERT_TRUE(TsRnScript::isDefined("FW_UPDATEALL", &code));
    // This function is no command of the set and has a code outside the range from 1000 to 1015.
    EXPECT_EQ(code, 0);

    // Unloading a drawing removes the script functions. The commands belong to the module and stay
    // until message 2.
    send(4);
    EXPECT_FALSE(TsRnScript::isDefined("KVPURGE"));
    EXPECT_FALSE(TsRnScript::isDefined("FW_UPDATEALL"));

    send(3);
    EXPECT_EQ(registeredCommandCount(), 16);
    EXPECT_TRUE(TsRnScript::isDefined("KVPURGE"));
    EXPECT_TRUE(TsRnScript::hasQueued()); // "(klvxresetdbmod)" queued again
    // Still 16 and not 32: the second drawing load defined the functions again but added no
    // commands.
    EXPECT_EQ(tsedRegCmds()->commands("FormwellServices").size(), 16u);
    send(2);
    EXPECT_EQ(registeredCommandCount(), 0);
    EXPECT_FALSE(tsedRegCmds()->hasGroup("FormwellServices"));
}

TEST_F(LifeCycle, NodefunSuppressesScriptFunctions)
{
    // Written before the load, so the setting is in place by the time a drawing load would define
    // the functions.
    ASSERT_TRUE(TsMeRegistry(TsMeRegistry::kCurrentUser).set("nodefun", 1));
    useBuiltSupportFiles();
    load();
    send(3);
    EXPECT_EQ(registeredCommandCount(), 16);
    EXPECT_NE(tsedRegCmds()->lookupGlobalCmd("KVPURGE"), nullptr); // the command still works
    EXPECT_FALSE(TsRnScript::isDefined("KVPURGE"));
    EXPECT_FALSE(TsRnScript::isDefined("FW_UPDATEALL"));
    send(2);
}

TEST_F(LifeCycle, ScriptFunctionsRunTheirCommands)
{
    useBuiltSupportFiles();
    load();
    send(3);
    // Drops the text printed during the load, so the message searched for below comes from the
    // command.
    TsRnOutput::instance().clear();
    TsRnScript::Result r = TsRnScript::evaluate("(kvdbcheck)");
    // A missing drawing is reported as text; the call itself still ends normally.
    EXPECT_EQ(r.status, TSRT_NORM) << r.message;
    // The list returned by evaluate belongs to the caller and has to be released.
    tsutRelRb(r.value);
    EXPECT_NE(output().find("\nNo drawing is open."), std::string::npos) << output();

    // A new drawing: loading it made the module's system variables, and the queued
    // (klvxresetdbmod) clears the modified flag that set.
    TsApDocument* doc = TsApDocManager::instance().newDocument();
    ASSERT_NE(doc, nullptr);
    EXPECT_TRUE(doc->database()->isDbModified());
    std::string message;
    ASSERT_TRUE(TsRnScript::runQueued(&message)) << message;
    EXPECT_FALSE(doc->database()->isDbModified());
    // The -1 is the answer for an unknown variable, so the 0 shows that DBMOD exists and is
    // cleared.
    EXPECT_EQ(TsRnSysVars::instance().getInt("DBMOD", -1), 0);
    TsApDocManager::instance().closeAll();
    send(2);
}

TEST_F(LifeCycle, SystemVariablesAtTheCommandLineAndInTheDrawing)
{
    useBuiltSupportFiles();
    load();
    TsApDocument* doc = TsApDocManager::instance().newDocument(); // sends the drawing-load message
    ASSERT_NE(doc, nullptr);
    resbuf rb{};
    // The drawing is new, so this and the next two reads show the module's defaults: 4.0, 25 and
    // the text CONT*.
    ASSERT_EQ(tsedGetVar("KVSKANGTOL", &rb), TSRT_NORM);
    EXPECT_EQ(rb.restype, TSRT_REAL);
    EXPECT_DOUBLE_EQ(rb.resval.rreal, 4.0);
    // Written in lower case on purpose: the variable is found whatever the case of its name.
    ASSERT_EQ(tsedGetVar("kvraddspsz", &rb), TSRT_NORM);
    EXPECT_EQ(rb.resval.rint, 25);
    ASSERT_EQ(tsedGetVar("KVSKSTYLE", &rb), TSRT_NORM);
    ASSERT_EQ(rb.restype, TSRT_STR);
    EXPECT_STREQ(rb.resval.rstring, "CONT*");
    // The string was allocated for the caller. It is freed here, before the same buffer is used
    // for the next variable.
    free(rb.resval.rstring);

    resbuf value{};
    value.restype = TSRT_SHORT;
    value.resval.rint = 3;
    EXPECT_EQ(tsedSetVar("KVCONDSPSZ", &value), TSRT_NORM);
    ASSERT_EQ(tsedGetVar("KVCONDSPSZ", &rb), TSRT_NORM);
    EXPECT_EQ(rb.resval.rint, 3);
    value.restype = TSRT_STR;
    value.resval.rstring = const_cast<char*>("text");
    EXPECT_EQ(tsedSetVar("KVCONDSPSZ", &value), TSRT_ERROR); // wrong type: refused, value kept
    ASSERT_EQ(tsedGetVar("KVCONDSPSZ", &rb), TSRT_NORM);
    EXPECT_EQ(rb.resval.rint, 3);
    value.restype = TSRT_REAL;
    value.resval.rreal = 2.5;
    // Differs from the default of 4.0, so the 2.5 read after reopening can come from the file
    // alone.
    EXPECT_EQ(tsedSetVar("KVSKANGTOL", &value), TSRT_NORM);

    // The values live in the drawing: saved and read back.
    const std::string file = (tmp / "vars.dwg").string();
    ASSERT_EQ(doc->database()->saveAs(file.c_str()), Tsrn::eOk);
    // The drawing is closed before it is opened again, so the values are read from the file and
    // not from the drawing in memory.
    TsApDocManager::instance().closeAll();
    std::string error;
    ASSERT_NE(TsApDocManager::instance().openDocument(file, &error), nullptr) << error;
    ASSERT_EQ(tsedGetVar("KVSKANGTOL", &rb), TSRT_NORM);
    EXPECT_DOUBLE_EQ(rb.resval.rreal, 2.5);
    ASSERT_EQ(tsedGetVar("KVCONDSPSZ", &rb), TSRT_NORM);
    EXPECT_EQ(rb.resval.rint, 3);
    TsApDocManager::instance().closeAll();

    send(2);
    EXPECT_EQ(tsedGetVar("KVSKANGTOL", &rb), TSRT_ERROR); // gone with the module
}

TEST_F(LifeCycle, IntegerVariablesTakeOnlySixteenBitValuesFromSetvar)
{
    useBuiltSupportFiles();
    load();
    ASSERT_NE(TsApDocManager::instance().newDocument(), nullptr);
    // The cases build on each other, as they set the same variable in turn. A refused value leaves
    // the last accepted one: 32768 is refused and the variable still reads -32768 from the case
    // before. A real number is accepted if it is whole and in range: 40.0 is stored as 40, while
    // 32768.0 is one too large and leaves 40.
    struct Case {
        const char* value;
        bool taken;
        int reads; // the value afterwards
    } cases[] = {
        {"32767", true, 32767},   {"-32768", true, -32768},  {"32768", false, -32768},      {"-32769", false, -32768},
        {"70000", false, -32768}, {"-70000", false, -32768}, {"2147483647", false, -32768}, {"40.0", true, 40},
        {"1e10", false, 40},      {"32768.0", false, 40},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.value);
        TsRnScript::Result r = TsRnScript::evaluate(std::string("(setvar \"KVRADDSPSZ\" ") + c.value + ")");
        // Released for refused values too, before the checks look at status and message.
        tsutRelRb(r.value);
        if (c.taken) {
            EXPECT_EQ(r.status, TSRT_NORM) << r.message;
        } else {
            EXPECT_EQ(r.status, TSRT_ERROR);
            // The host's own answer for a value its variable cannot hold.
            EXPECT_EQ(r.message.rfind("setvar: cannot set KVRADDSPSZ to ", 0), 0u) << r.message;
        }
        resbuf rb{};
        ASSERT_EQ(tsedGetVar("KVRADDSPSZ", &rb), TSRT_NORM);
        EXPECT_EQ(rb.resval.rint, c.reads);
    }
    TsApDocManager::instance().closeAll();
    send(2);
}

TEST_F(LifeCycle, UnloadReleasesInOrderAndClosesTheMessageFileLast)
{
    useBuiltSupportFiles();
    load();
    send(3);
    ASSERT_TRUE(FwModule::messageFileOpenFlag());
    // Marks the end of the load's records, so that the list below holds the steps of the unload
    // alone.
    const auto before = FwModule::trace().size();
    send(2);
    const std::vector<std::string> unloadSteps(FwModule::trace().begin() + before, FwModule::trace().end());
    // The whole sequence is compared, so an added, missing or moved step fails the test. The
    // service is removed from the registry before it is deleted, the module's own parts go before
    // the sibling modules are unloaded, and the message file stays open until the rest is done.
    const std::vector<std::string> expected = {"releaseHoleNoteService",
                                               "deleteDataProviderExtensions",
                                               "unregisterClassProtocolExtensions",
                                               "removeTsMeClasses",
                                               "termModuleMfc",
                                               "destroyApiPtr",
                                               "onUnload",
                                               "removeService",
                                               "deleteDocManagerReactor",
                                               "deleteEditorReactor",
                                               "deleteService",
                                               "freeResource",
                                               "destroyRegisteredCommands",
                                               "removeCommandGroup",
                                               "unloadSiblingModules",
                                               "closeMessageFile"};
    EXPECT_EQ(unloadSteps, expected);
    EXPECT_FALSE(FwModule::messageFileOpenFlag());
    EXPECT_EQ(TsFwAppl::resourceHandle(), nullptr);
}

// A stand-in implementation of row 7 that records, when the holder makes and
// deletes it, which of its neighbours (rows 6 and 14) are attached.
std::vector<std::string> gRecorded;
// Gives the state as a short text: 6 or one dash for row 6, then 14 or two dashes for row 14. With
// both attached it is 614, with row 6 alone 6--, with neither three dashes. A class that is not
// registered counts as not attached.
std::string neighbours()
{
    const TsRxClass* node = tsrxClassByName("TsFwDepNode");
    const TsRxClass* part = tsrxClassByName("TsFwPart");
    const bool row6 = node && dynamic_cast<TsFwXExclusion*>(node->queryX(TsMeXExclusion::desc()));
    const bool row14 = part && dynamic_cast<TsFwXBody*>(part->queryX(TsMeXBody::desc()));
    return std::string(row6 ? "6" : "-") + (row14 ? "14" : "--");
}
// Notes the neighbours when it is made and when it is deleted, so the two records show its place
// in both orders.
struct RecordingX : TsRxObject {
    RecordingX() { gRecorded.push_back("make " + neighbours()); }
    ~RecordingX() override { gRecorded.push_back("delete " + neighbours()); }
};
TsRxObject* makeRecording() { return new RecordingX; }

TEST_F(LifeCycle, ProtocolExtensionsAreAttachedInRowOrderAndAllRemovedAtUnload)
{
    using namespace FwProtocolExtensions;
    useBuiltSupportFiles();
    // The list is global and may hold records of an earlier run in the same process.
    gRecorded.clear();
    // A row handed in by a folder above the core before the holder exists.
    ASSERT_TRUE(setRowMaker(Table::kProtocol, 7, &makeRecording));
    // Row 22's protocol class is not registered (the symbol library offers no edit
    // protocol): nothing is made for it.
    ASSERT_TRUE(setRowMaker(Table::kProtocol, 22, &makeRecording));
    // Row 23 of the one table and row 0 of the other lie outside their ranges, so the maker is
    // refused.
    EXPECT_FALSE(setRowMaker(Table::kProtocol, 23, &makeRecording));
    EXPECT_FALSE(setRowMaker(Table::kDataProvider, 0, &makeRecording));
    load();
    send(3);
    const TsRxClass* depId = tsrxClassByName("TsFwDepId");
    ASSERT_NE(depId, nullptr);
    // Rows 6 and 14 are attached by the module itself, on either side of the row 7 handed in
    // above.
    EXPECT_TRUE(isAttached(Table::kProtocol, 6));
    EXPECT_TRUE(isAttached(Table::kProtocol, 14));
    EXPECT_FALSE(isAttached(Table::kProtocol, 22));
    // The sketch folder handed in rows 1 to 5, its resolvers' extensions.
    for (int row = 1; row <= 5; ++row)
        EXPECT_TRUE(isAttached(Table::kProtocol, row)) << row;
    // The extension found on the class is the test's own object, so the maker handed in before the
    // load was used for row 7.
    EXPECT_NE(dynamic_cast<RecordingX*>(depId->queryX(TsMeXExclusion::desc())), nullptr);
    EXPECT_EQ(neighbours(), "614");
    // Made after row 6 and before row 14.
    EXPECT_EQ(gRecorded, std::vector<std::string>{"make 6--"});

    // A row given another maker after load is replaced at once.
    ASSERT_TRUE(setRowMaker(Table::kProtocol, 7, &makeRecording));
    // The old object is deleted before the new one is made, and both records show 614 because rows
    // 6 and 14 stay attached during the exchange.
    EXPECT_EQ(gRecorded, (std::vector<std::string>{"make 6--", "delete 614", "make 614"}));

    send(2);
    // Deleted after row 14 and before row 6; nothing is left attached.
    EXPECT_EQ(gRecorded.back(), "delete 6--");
    // By now the classes have lost both neighbours, so row 6 went after the recording object.
    EXPECT_EQ(neighbours(), "---");
    for (int row = 1; row <= kProtocolRows; ++row)
        EXPECT_FALSE(isAttached(Table::kProtocol, row)) << row;
    setRowMaker(Table::kProtocol, 13, nullptr);
    setRowMaker(Table::kProtocol, 7, nullptr);
}

TEST_F(LifeCycle, ReloadInTheSameProcessRegistersAgain)
{
    useBuiltSupportFiles();
    load();
    send(3);
    // Goes through the host's own unload, which drops the module, where other tests just send
    // message 2.
    ASSERT_TRUE(TsRnModules::instance().unload("fw.trx"));
    EXPECT_FALSE(tsedRegCmds()->hasGroup("FormwellServices"));

    load();
    ASSERT_EQ(FwModule::state(), FwModule::kLoaded);
    send(3);
    // A count of 32 would mean that the first load had left its commands behind.
    EXPECT_EQ(registeredCommandCount(), 16);
    EXPECT_EQ(tsedRegCmds()->commands("FormwellServices").size(), 16u);
    EXPECT_TRUE(TsRnScript::isDefined("KVPURGE"));
    EXPECT_NE(TsFwService::service(), nullptr);
    send(2);
}

TEST_F(LifeCycle, NegativeFunctionCodeRunsNothing)
{
    // Outside a script call the host reports no function code.
    EXPECT_EQ(dispatchLispFunction(), -5001);
}

} // namespace
