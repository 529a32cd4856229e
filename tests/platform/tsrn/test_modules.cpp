// Module life cycle through dlopen: load, drawing load, script functions, drawing
// unload, unload, in that order; and modules that cannot be loaded.
#include "HostTestUtil.h"

#include <tsrn/TsEdCommandStack.h>
#include <tsrn/TsRnCommandRunner.h>
#include <tsrn/TsRnModules.h>
#include <tsrn/TsRnScript.h>
#include <tsrn/TsRxDynamicLinker.h>
#include <tsrn/TsUtil.h>

#include <tsdb/TsRxDictionary.h>

#include <dlfcn.h>

#include <fstream>

using Modules = HostTest;

namespace {
const std::string kBin = std::string(FW_BINARY_DIR) + "/bin/";

// An in-process module that declares itself to the linker at load, as an extension does.
bool gDeclared = false;
// Acts only on kLoadModule and answers 0 to every message. The && chain stops at the first
// failure, so gDeclared ends up true only if the linker was found and took both calls for this
// appId.
int declaringEntry(unsigned msg, void* appId)
{
    if (msg == TsRx::kLoadModule) {
        auto* linker = TsRxDynamicLinker::cast(tsrxSysRegistry()->at(TSRX_DYNAMIC_LINKER_KEY));
        gDeclared = linker != nullptr && linker->registerApplication(appId) && linker->lockApplication(appId);
    }
    return 0;
}
} // namespace

TEST_F(Modules, LifeCycleMessagesArriveInOrder)
{
    std::string why;
    TsRnModule* m = TsRnModules::instance().load(kBin + "libtsrn_testmodule.so", &why);
    ASSERT_NE(m, nullptr) << why;
    // RTLD_DEFAULT searches the global symbol scope, so this lookup also needs the module's
    // symbols to be visible there.
    auto log = reinterpret_cast<const char* (*)()>(dlsym(RTLD_DEFAULT, "testModuleLog"));
    ASSERT_NE(log, nullptr);

    EXPECT_TRUE(TsRnScript::hasQueued());   // "(tm_ping)" queued at drawing load
    EXPECT_TRUE(TsRnScript::runQueued());
    EXPECT_EQ(eval("(tm_sum 1 2 39)"), "42");
    // rfind with position 0 can match only at the start, so a result of 0 means the text begins
    // with this prefix.
    EXPECT_EQ(eval("(tm_bad)").rfind("error: function tm_bad failed", 0), 0u);

    // The answer is queued before the command runs, because the command reads it as its input.
    answers("World\n");
    EXPECT_EQ(TsRnCommandRunner::run("TMGREET"), TsRnCommandRunner::kEnded);
    EXPECT_NE(output().find("Hello, World"), std::string::npos);

    // A second drawing: the module hears of it and defines its functions again.
    TsApDocManager::instance().newDocument();
    TsApDocManager::instance().closeDocument(TsApDocManager::instance().curDocument());
    // The first drawing is still open here, yet closing the second has removed the function.
    EXPECT_EQ(eval("(tm_sum 1)").rfind("error: no function definition", 0), 0u);   // undefined at unload of drawing

    TsApDocManager::instance().closeAll();
    EXPECT_TRUE(TsRnModules::instance().unload(m->name()));
    // The three 5: entries follow the calls in order: tm_ping from the queue, tm_sum, tm_bad. The
    // later tm_sum adds none, as it was undefined by then. The second 3 is the new drawing, 4 4
    // the two closings, and 2 the unload after them.
    EXPECT_EQ(std::string(log()), "1 3 5:2 5:1 5:3 3 4 4 2 ");
    EXPECT_FALSE(tsedRegCmds()->hasGroup("TESTMOD"));
}

TEST_F(Modules, ModulesThatCannotLoadAreRefusedWithAMessage)
{
    TempDir dir;
    // The unnamed stream is destroyed at the end of this statement, so the text is on disk before
    // the load below.
    std::ofstream(dir.path / "notalib.so") << "this is text";
    struct Case {
        std::string file, expect;
    };
    for (const Case& c : {Case{(dir.path / "missing.so").string(), "cannot load module"},
                          Case{(dir.path / "notalib.so").string(), "cannot load module"},
                          Case{kBin + "libtsrn_noentry.so", "has no entry tsrxEntryPoint"},
                          Case{kBin + "libtsrn_oldversion.so", "built for host interface version 15"}}) {
        // Declared inside the loop so that a message from one case cannot satisfy the next.
        std::string why;
        EXPECT_EQ(TsRnModules::instance().load(c.file, &why), nullptr) << c.file;
        EXPECT_NE(why.find(c.expect), std::string::npos) << why;
    }
    EXPECT_TRUE(TsRnModules::instance().modules().empty());
}

TEST_F(Modules, FunctionsOfAnUnloadedModuleAreGone)
{
    std::string why;
    TsRnModule* m = TsRnModules::instance().load(kBin + "libtsrn_testmodule.so", &why);
    ASSERT_NE(m, nullptr) << why;
    EXPECT_EQ(eval("(tm_sum 1 1)"), "2");
    // Unlike the life cycle test, no drawing closes first, so the unload itself must remove the
    // functions.
    ASSERT_TRUE(TsRnModules::instance().unload(m->name()));   // the drawing stays open
    EXPECT_EQ(eval("(tm_sum 1 1)").rfind("error: no function definition", 0), 0u);
}

TEST_F(Modules, LockedModuleRefusesAScriptUnloadUntilUnlocked)
{
    ASSERT_EQ(tsrxDynamicLinker(), tsrxSysRegistry()->at(TSRX_DYNAMIC_LINKER_KEY));
    // The entry must get its load message before loadEntry returns, since gDeclared is read right
    // after.
    TsRnModule* m = TsRnModules::instance().loadEntry("declaring", &declaringEntry);
    ASSERT_NE(m, nullptr);
    EXPECT_TRUE(gDeclared);
    EXPECT_TRUE(m->isApplication());
    EXPECT_TRUE(m->isLocked());

    EXPECT_EQ(eval("(tsrxunload \"declaring\")"), "error: tsrxunload: module declaring is locked and stays loaded");
    EXPECT_EQ(TsRnModules::instance().find("declaring"), m);

    ASSERT_TRUE(tsrxDynamicLinker()->unlockApplication(m->appId()));
    EXPECT_EQ(eval("(tsrxunload \"declaring\")"), "\"declaring\"");
    EXPECT_EQ(TsRnModules::instance().find("declaring"), nullptr);
}

TEST_F(Modules, LinkerRefusesIdsOfNoLoadedModule)
{
    int notAModule = 0;
    // The casts give both elements the type void*, without which the list's type could not be
    // deduced. The second id is non-null, so a null check alone would not refuse it.
    for (void* id : {static_cast<void*>(nullptr), static_cast<void*>(&notAModule)}) {
        EXPECT_FALSE(tsrxDynamicLinker()->registerApplication(id));
        EXPECT_FALSE(tsrxDynamicLinker()->lockApplication(id));
        EXPECT_FALSE(tsrxDynamicLinker()->unlockApplication(id));
    }
}
