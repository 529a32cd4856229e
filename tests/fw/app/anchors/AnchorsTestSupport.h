/*
 * Loads the module into the host for each test and gives the test a temporary folder for its
 * drawings and registry. SetUp() prepares the folder, the registry and the support path before it
 * loads the module; TearDown() closes the documents before it unloads the module, then deletes the
 * folder and reloads the registry. Tests reach the folder through file() and the named records of
 * a drawing through namedObject().
 */
#pragma once
// The module loaded into the in-process host, with a temporary folder of its
// own for drawings and the registry.
#include "app/TsFwService.h"

#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbDictionary.h>
#include <tsrn/TsApDocManager.h>
#include <tsrn/TsEdFindFile.h>
#include <tsrn/TsRnModules.h>
#include <tsrn/TsRnOutput.h>
#include <tsrn/TsRxEntry.h>
#include <win/WinReg.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>
#include <unistd.h>

extern "C" int tsrxEntryPoint(unsigned msg, void* appId);

struct AnchorsFixture : ::testing::Test {
    std::filesystem::path tmp;
    TsRnModule* module = nullptr;

    void SetUp() override
    {
        const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
        // The process id and the test name keep runs at the same time apart.
        tmp = std::filesystem::temp_directory_path() /
              ("fw-anchors-" + std::to_string(getpid()) + "-" + info->name());
        std::filesystem::create_directories(tmp / "registry");
        setenv("FW_REGISTRY_DIR", (tmp / "registry").c_str(), 1);
        winRegistryReload();
        tsrnClearSupportPaths();
        tsrnAddSupportPath(std::string(FW_BINARY_DIR) + "/bin");
        TsRnOutput::instance().clear();
        module = TsRnModules::instance().loadEntry("fw.trx", &tsrxEntryPoint);
        ASSERT_NE(module, nullptr);
        ASSERT_NE(TsFwService::service(), nullptr);
    }
    void TearDown() override
    {
        TsApDocManager::instance().closeAll();
        // Null when loading failed in SetUp(); TearDown() runs even then.
        if (module)
            TsRnModules::instance().unload("fw.trx");
        TsApDocManager::instance().resetSession();
        std::filesystem::remove_all(tmp);
        winRegistryReload();
    }

    std::string file(const char* name) const { return (tmp / name).string(); }

    static TsDbObjectId namedObject(TsDbDatabase* db, const char* key)
    {
        TsDbObjectId id;
        TsDbDictionary* nod = nullptr;
        if (db->getNamedObjectsDictionary(nod, TsDb::kForRead) == Tsrn::eOk) {
            nod->getAt(key, id);
            nod->close();
        }
        // A null id means that the dictionary could not be opened or lacks the key.
        return id;
    }
};
