// The install run in this process: target products, the version gate, the hand-over to
// the installer and its messages.
#include "MendrelTestUtil.h"

#include <CommandLineOptions.h>

using namespace mendreltest;
using namespace Mendrel;

class PatchRun : public MendrelTest {
protected:
    void TearDown() override
    {
        ClearProductList();
        SetQuiet(false);
        SetPatchModule(nullptr);
        MendrelTest::TearDown();
    }

    // A patch package with the given target list (and the shipped version and action).
    std::string patch(const std::string& name, const std::string& targets)
    {
        return package(name, "CREATE TABLE _SummaryInformation (PropertyId INTEGER, Value);"
                             "INSERT INTO _SummaryInformation VALUES (7, '" + targets + "'), (9, '{SP2}');"
                             "CREATE TABLE Property (Property TEXT, Value TEXT);"
                             "INSERT INTO Property VALUES ('ProductVersion', '7.2.0.2');");
    }

    bool run(const char* candidates = "7.0.43.3,7.0.43.6,7.1.0.5,", const std::string& patchPath = shippedPatch())
    {
        SetPatchModule(module("m" + std::to_string(++runs_), "7.2.0.2", candidates, patchPath));
        return RunPatch();
    }

private:
    int runs_ = 0;
};

TEST_F(PatchRun, CandidatePatchedOtherVersionLeftAlone)
{
    install(kP1, "7.1.0.5", "Kelvora");
    install(kP2, "7.0.99.0", "Kelvora DE");
    EXPECT_TRUE(run());
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{
                              "The service pack was successfully installed and Kelvora has been updated.",
                              "This service pack could not be installed because it is not designed for the version "
                              "of Kelvora DE that is installed on your computer."}));
    EXPECT_EQ(recordedBoxes()[0].caption, "Installation Successful");
    EXPECT_EQ(recordedBoxes()[0].type, UINT(MB_OK | MB_TOPMOST | MB_SETFOREGROUND | MB_ICONINFORMATION));
    EXPECT_EQ(recordedBoxes()[1].caption, "Installation Error");
    EXPECT_EQ(version(kP1), L"7.2.0.2");
    EXPECT_EQ(version(kP2), L"7.0.99.0");
    // The shipped patch's own action reinstalled the installed features, and did not add Samples.
    EXPECT_EQ(MsiQueryFeatureStateA(kP1, "Samples"), INSTALLSTATE_ABSENT);
    ASSERT_EQ(patchTargets().size(), 2u);
    EXPECT_EQ(patchTargets()[0]->commandLine.rfind(L"PATCH=\"", 0), 0u);
    EXPECT_EQ(patchTargets()[0]->commandLine.back(), L'"');
    EXPECT_EQ(GetThreadLocale(), 1033u);
    EXPECT_TRUE(tempFolderEmpty());
}

TEST_F(PatchRun, EarlyEndsReportAndLeaveNoPackageBehind)
{
    EXPECT_FALSE(run());   // nothing installed
    EXPECT_EQ(boxTexts().size(), 1u);
    EXPECT_EQ(boxTexts()[0].rfind("The service pack could not be installed because the expected", 0), 0u);
    EXPECT_TRUE(tempFolderEmpty());

    recordedBoxes().clear();
    SetPatchModule(module("no700", nullptr, "7.1.0.5,", shippedPatch()));
    EXPECT_FALSE(RunPatch());
    ASSERT_EQ(boxTexts().size(), 1u);
    EXPECT_EQ(boxTexts()[0].rfind("A problem prevented", 0), 0u);
    EXPECT_TRUE(tempFolderEmpty());

    recordedBoxes().clear();
    SetPatchModule(module("nopackage", "7.2.0.2", "7.1.0.5,", ""));
    EXPECT_FALSE(RunPatch());
    EXPECT_EQ(boxTexts().size(), 1u);
    EXPECT_TRUE(tempFolderEmpty());

    // A damaged package: its target list cannot be read.
    recordedBoxes().clear();
    writeFile(dir / "damaged.msp", "SQLite format 3 but not really");
    EXPECT_FALSE(run("7.1.0.5,", (dir / "damaged.msp").string()));
    EXPECT_EQ(boxTexts().size(), 1u);
    EXPECT_TRUE(tempFolderEmpty());
}

TEST_F(PatchRun, UpToDateProductsGetOneMessageInTheUserLanguage)
{
    install(kP1, "7.2.0.2", "Kelvora");
    install(kP2, "7,2,0,2", "Kelvora DE");
    EXPECT_TRUE(run());
    EXPECT_EQ(boxTexts(), std::vector<std::string>{
                              "Your version of Kelvora DE is up-to-date and this service pack is not necessary"});
    EXPECT_EQ(recordedBoxes()[0].caption, "Installation Unnecessary");
    EXPECT_EQ(GetThreadLocale(), 1024u);
    wchar_t patches[64];
    DWORD len = 64;
    ASSERT_EQ(MsiGetProductInfoW(winWiden(kP1).c_str(), L"Patches", patches, &len), UINT(ERROR_SUCCESS));
    EXPECT_EQ(len, 0u);   // the installer was not called
}

TEST_F(PatchRun, CandidateListForms)
{
    const struct {
        const char* name;
        const char* candidates;
        const char* installed;
        bool patched;
    } cases[] = {
        {"last entry without comma", "7.0.43.3,7.1.0.5", "7.1.0.5", true},
        {"commas in the version", "7.0.43.3,7,1,0,5", "7.1.0.5", false},   // 7 and 1 and 0 and 5 are entries
        {"target listed first", "7.2.0.2,7.1.0.5,", "7.1.0.5", true},
        {"no comma at all", "7.1.0.5", "7.1.0.5", true},
        {"empty entries", ",,7.1.0.5,,", "7.1.0.5", true},
        {"installed version not a version", "7.1.0.5,", "", false},
    };
    for (const auto& c : cases) {
        recordedBoxes().clear();
        ClearProductList();
        install(kP1, c.installed, "Kelvora");
        run(c.candidates);
        EXPECT_EQ(version(kP1), c.patched ? L"7.2.0.2" : winWiden(c.installed)) << c.name;
        EXPECT_EQ(boxTexts().size(), 1u) << c.name;
    }
}

TEST_F(PatchRun, TargetListStopsAtAnEmptyEntry)
{
    install(kP2, "7.1.0.5", "Kelvora DE");
    EXPECT_FALSE(run("7.1.0.5,", patch("gap.msp", std::string(kP1) + ";;" + kP2)));
    EXPECT_EQ(patchTargets().size(), 0u);
    EXPECT_FALSE(run("7.1.0.5,", patch("lead.msp", std::string(";") + kP2)));
    EXPECT_TRUE(run("7.1.0.5,", patch("both.msp", std::string(kP1) + ";" + kP2)));
    EXPECT_EQ(version(kP2), L"7.2.0.2");
}

TEST_F(PatchRun, FailedHandOverShowsTheInstallerCodeAndGoesOn)
{
    install(kP1, "7.1.0.5", "Kelvora", true);   // advertised: the installer refuses to patch it
    install(kP2, "7.0.43.6", "Kelvora DE");
    EXPECT_TRUE(run("7.0.43.6,7.1.0.5,", patch("two.msp", std::string(kP1) + ";" + kP2)));
    ASSERT_EQ(boxTexts().size(), 2u);
    EXPECT_EQ(boxTexts()[0], "A problem prevented the Service Pack from being installed. Contact your system "
                             "administrator. \n\n Error Code: 1605");
    EXPECT_EQ(boxTexts()[1], "The service pack was successfully installed and Kelvora DE has been updated.");
    EXPECT_EQ(version(kP2), L"7.2.0.2");
}

TEST_F(PatchRun, QuietShowsNothing)
{
    install(kP2, "7.0.99.0", "Kelvora DE");
    SetQuiet(true);
    EXPECT_TRUE(run());
    EXPECT_TRUE(recordedBoxes().empty());
}

TEST_F(PatchRun, TransformsDroppedOnlyWhenTheMainModuleVersionDiffers)
{
    namespace fs = std::filesystem;
    auto host = [&](const char* code, const char* moduleVersion, const fs::path& folder) {
        writeFile(dir / "ver" / folder.filename() / "named/VERSION/1", std::string(moduleVersion) + "\n");
        const std::string cmd = std::string(FW_BINARY_DIR) + "/bin/rescomp '" + (dir / "ver" / folder.filename()).string() +
                                "' '" + (folder / "kelvora.trx").string() + "'";
        fs::create_directories(folder);
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        HKEY key = nullptr;
        const std::string hostKey = winNarrow(HostProductKey(winWiden(code)).c_str());
        ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, hostKey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                  nullptr), 0);
        const std::string location = folder.string();
        RegSetValueExA(key, "TsrnLocation", 0, REG_SZ, reinterpret_cast<const BYTE*>(location.c_str()),
                       static_cast<DWORD>(location.size() + 1));
        RegCloseKey(key);
        const std::string products = "Installer\\Products\\" + winNarrow(PackedProductCode(winWiden(code)).c_str());
        ASSERT_EQ(RegCreateKeyExA(HKEY_CLASSES_ROOT, products.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                  nullptr), 0);
        RegSetValueExA(key, "Transforms", 0, REG_SZ, reinterpret_cast<const BYTE*>("x.mst"), 6);
        RegCloseKey(key);
    };
    auto hasTransforms = [](const char* code) {
        HKEY key = nullptr;
        const std::string products = "Installer\\Products\\" + winNarrow(PackedProductCode(winWiden(code)).c_str());
        if (RegOpenKeyExA(HKEY_CLASSES_ROOT, products.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
            return false;
        DWORD size = 0;
        const bool has = RegQueryValueExA(key, "Transforms", nullptr, nullptr, nullptr, &size) == ERROR_SUCCESS;
        RegCloseKey(key);
        return has;
    };
    install(kP1, "7.1.0.5", "Kelvora");
    install(kP2, "7.0.43.6", "Kelvora DE");
    host(kP1, "7.0.0.9", dir / "host one");
    host(kP2, "7.0.43.6", dir / "host two");
    EXPECT_TRUE(run());
    EXPECT_FALSE(hasTransforms(kP1));
    EXPECT_TRUE(hasTransforms(kP2));
    EXPECT_EQ(version(kP1), L"7.2.0.2");
    EXPECT_EQ(version(kP2), L"7.2.0.2");
}
