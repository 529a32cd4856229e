/*
 * Checks the engine services against the running host: which document is current and how database
 * access nests, configuration values kept in the registry, the bracket around a script command,
 * and message box answers. The tests work on process-wide singletons, such as the document
 * manager, the system variables and the output recorder, so each one sets up the state it reads.
 * The first test also depends on no document being open when it starts.
 */
#include <tsme/TsMeDbAccess.h>
#include <tsme/TsMeDoc.h>
#include <tsme/TsMeEditorReactor.h>
#include <tsme/TsMeRegistry.h>
#include <tsme/TsMeService.h>
#include <tsme/UI_Msg.h>

#include <tsdb/TsDbDatabase.h>
#include <tsrn/TsApDocManager.h>
#include <tsrn/TsRnInput.h>
#include <tsrn/TsRnOutput.h>
#include <tsrn/TsRnSysVars.h>
#include <win/WinReg.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <unistd.h>

namespace {

TEST(EngineService, DocumentsAndScopedAccess)
{
    EXPECT_TRUE(TsMeService::currentDoc().isNull());
    { // no document: the access does not hold
        TsMeDbAccess access(2, 2);
        EXPECT_EQ(access.status(), Tsrn::eNoDatabase);
    }
    TsApDocument* doc = TsApDocManager::instance().newDocument();
    ASSERT_NE(doc, nullptr);
    TsMeDoc current = TsMeService::currentDoc();
    EXPECT_EQ(current.getTsDoc(), doc);
    EXPECT_EQ(current.hostDatabase(), doc->database());
    EXPECT_EQ(TsMeService::getTsMeDoc(doc->database()).getTsDoc(), doc);
    // This database belongs to no document, so the lookup has to give a null document instead of
    // falling back to the current one.
    TsDbDatabase other;
    EXPECT_TRUE(TsMeService::getTsMeDoc(&other).isNull());

    EXPECT_FALSE(current.isWriteLocked());
    {
        TsMeDbAccess access(2, 2);
        ASSERT_TRUE(access.isValid());
        EXPECT_EQ(TsMeDbAccess::depth(), 1);
        EXPECT_TRUE(current.isWriteLocked());
        // A second access inside the first raises the depth from 1 to 2. Both end at the closing
        // brace, which is why the depth is 0 and the write lock gone right after it.
        TsMeDbAccess read(1, 2);
        EXPECT_EQ(TsMeDbAccess::depth(), 2);
    }
    EXPECT_EQ(TsMeDbAccess::depth(), 0);
    EXPECT_FALSE(current.isWriteLocked());
    TsApDocManager::instance().closeAll();
}

TEST(EngineService, ConfigurationValuesDefaultToZero)
{
    // The process id keeps test runs that go on at the same time out of each other's folder.
    const auto dir = std::filesystem::temp_directory_path() / ("tsme-config-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir);
    setenv("FW_REGISTRY_DIR", dir.c_str(), 1);
    // The variable has to be set before the reload, so that the values are read from the new,
    // still empty folder.
    winRegistryReload();
    EXPECT_EQ(TsMeService::config("Assembly", "Update External Constraints"), 0);
    ASSERT_TRUE(TsMeRegistry::config("Assembly").set("Update External Constraints", 1));
    EXPECT_EQ(TsMeService::config("Assembly", "Update External Constraints"), 1);
    EXPECT_EQ(TsMeService::config("Other", "Update External Constraints"), 0);
    std::filesystem::remove_all(dir);
    winRegistryReload();
}

TEST(EngineService, ScriptCommandsAreBracketedAndNotNested)
{
    // Starts from 1 so that the 0 read at the end can only come from the clearDBMOD call inside
    // the command.
    TsRnSysVars::instance().setInternal("DBMOD", TsRnVarValue::ofShort(1));
    int inner = -1;
    const int status = TsMeService::invokeTdsDefunCmd("KLVXRESETDBMOD", [&] {
        EXPECT_STREQ(TsMeService::currentDefunCommand(), "KLVXRESETDBMOD");
        // The inner function would return 0; the 1000 expected below shows that its result did not
        // come through while the outer command was running.
        inner = TsMeService::invokeTdsDefunCmd("OTHER", [] { return 0; });
        TsMeService::editorReactor()->clearDBMOD();
        return 0;
    });
    EXPECT_EQ(status, 0);
    EXPECT_EQ(inner, 1000);
    EXPECT_EQ(TsMeService::currentDefunCommand(), nullptr);
    EXPECT_EQ(TsRnSysVars::instance().getInt("DBMOD", -1), 0);
}

TEST(EngineService, MessageBoxAnswersFromTheHost)
{
    TsRnOutput::instance().clearAlerts();
    // Without a scripted answer the default button is taken.
    EXPECT_EQ(Klvx::UI_Msg::Display2("Delete?", "fw", Klvx::UI_Msg::kYesNo, Klvx::UI_Msg::kAnswerNo),
              Klvx::UI_Msg::kAnswerNo);
    EXPECT_EQ(Klvx::UI_Msg::Display("Done"), Klvx::UI_Msg::kAnswerOk);
}

} // namespace
