// The install run in this process: target products, the version gate, the hand-over to
// the installer and its messages.
#include "MendrelTestUtil.h"

#include <CommandLineOptions.h>

#include <map>

using namespace mendreltest;
using namespace Mendrel;

// Runs the patch inside the test process, so message boxes, target products and the thread locale
// can be inspected directly. A test installs products, then run() compiles a resource module with
// the wanted candidate list and package, makes it the patch module and calls RunPatch(). The
// outcome is read from recordedBoxes(), patchTargets() and version(). Patch module, quiet flag,
// product list and locale are shared by the whole process, so TearDown puts them back, and tests
// that count boxes over several runs clear them in between.
class PatchRun : public MendrelTest {
protected:
    // Runs before the fixture's destructor frees the loaded modules, so the patch code lets go of
    // its module while the handle is still valid.
    void TearDown() override
    {
        ClearProductList();
        SetQuiet(false);
        SetPatchModule(nullptr);
        // Runs and the language test change the thread locale, and the next test in this process
        // must not inherit it.
        SetThreadLocale(1033);
        MendrelTest::TearDown();
    }

    // A patch package with the given target list (and the shipped version and action).
    std::string patch(const std::string& name, const std::string& targets)
    {
        // The targets are pasted into the SQL text as they are, so they must not contain a single
        // quote.
        return package(name, "CREATE TABLE _SummaryInformation (PropertyId INTEGER, Value);"
                             "INSERT INTO _SummaryInformation VALUES (7, '" +
                                 targets +
                                 "'), (9, '{SP2}');"
                                 "CREATE TABLE Property (Property TEXT, Value TEXT);"
                                 "INSERT INTO Property VALUES ('ProductVersion', '7.2.0.2');");
    }

    // True does not mean that something was patched: a run whose only product is refused for its
    // version also returns true, as in QuietShowsNothing.
    bool run(const char* candidates = "7.0.43.3,7.0.43.6,7.1.0.5,", const std::string& patchPath = shippedPatch())
    {
        // Each call needs a new module name, because resources() derives its folder from it and
        // copy_file fails when the file is already there.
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
    // Boxes come in the order of the package's target list, one for each product here, and each
    // names its own product.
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
    // The refused product stays in the list as well. The assertion also guards the indexing below.
    ASSERT_EQ(patchTargets().size(), 2u);
    // The package path is enclosed in quotes, so a path with spaces stays one value.
    EXPECT_EQ(patchTargets()[0]->commandLine.rfind(L"PATCH=\"", 0), 0u);
    EXPECT_EQ(patchTargets()[0]->commandLine.back(), L'"');
    // Both products were installed with language 1033, and the thread is left at it.
    EXPECT_EQ(GetThreadLocale(), 1033u);
    EXPECT_TRUE(tempFolderEmpty());
}

TEST_F(PatchRun, EarlyEndsReportAndLeaveNoPackageBehind)
{
    EXPECT_FALSE(run()); // nothing installed
    EXPECT_EQ(boxTexts().size(), 1u);
    EXPECT_EQ(boxTexts()[0].rfind("The service pack could not be installed because the expected", 0), 0u);
    EXPECT_TRUE(tempFolderEmpty());

    // Boxes pile up over runs, so the counts below hold only after clearing.
    recordedBoxes().clear();
    // nullptr leaves out string 700, so there is no target version to compare with and the run
    // ends with the general error.
    SetPatchModule(module("no700", nullptr, "7.1.0.5,", shippedPatch()));
    EXPECT_FALSE(RunPatch());
    ASSERT_EQ(boxTexts().size(), 1u);
    EXPECT_EQ(boxTexts()[0].rfind("A problem prevented", 0), 0u);
    EXPECT_TRUE(tempFolderEmpty());

    recordedBoxes().clear();
    // The empty path leaves the package out of the module, while both version strings are present.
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
    // One box stands for both products and carries the name of the second.
    EXPECT_EQ(boxTexts(), std::vector<std::string>{
                              "Your version of Kelvora DE is up-to-date and this service pack is not necessary"});
    EXPECT_EQ(recordedBoxes()[0].caption, "Installation Unnecessary");
    // 1024 is LOCALE_USER_DEFAULT, so this shared message follows the user's language and not the
    // 1033 of the products.
    EXPECT_EQ(GetThreadLocale(), 1024u);
    wchar_t patches[64];
    DWORD len = 64;
    ASSERT_EQ(MsiGetProductInfoW(winWiden(kP1).c_str(), L"Patches", patches, &len), UINT(ERROR_SUCCESS));
    EXPECT_EQ(len, 0u); // the installer was not called
}

TEST_F(PatchRun, CandidateListForms)
{
    const std::string wrong = "This service pack could not be installed", installed = "The service pack was",
                      upToDate = "Your version of";
    const struct {
        const char* name;
        const char* candidates;
        const char* installed;
        bool patched;
        const std::string& message;
    } cases[] = {
        {"last entry without comma", "7.0.43.3,7.1.0.5", "7.1.0.5", false, wrong},
        {"commas in the version", "7.0.43.3,7,1,0,5", "7.1.0.5", false, wrong}, // 7 and 1 and 0 are entries
        {"target listed first", "7.2.0.2,7.1.0.5,", "7.1.0.5", false, upToDate},
        {"target listed after", "7.1.0.5,7.2.0.2,", "7.1.0.5", true, installed},
        {"no comma at all", "7.1.0.5", "7.1.0.5", false, wrong},
        {"empty entries", ",,7.1.0.5,,", "7.1.0.5", true, installed},
        {"installed version empty", "7.1.0.5,", "", false, wrong},
    };
    for (const auto& c : cases) {
        recordedBoxes().clear();
        // The product list outlives a run, so it is emptied before the next row.
        ClearProductList();
        // Installing the same code again puts the product back to the row's version after an
        // earlier row patched it to 7.2.0.2.
        install(kP1, c.installed, "Kelvora");
        run(c.candidates);
        EXPECT_EQ(version(kP1), c.patched ? L"7.2.0.2" : winWiden(c.installed)) << c.name;
        ASSERT_EQ(boxTexts().size(), 1u) << c.name;
        EXPECT_EQ(boxTexts()[0].rfind(c.message, 0), 0u) << c.name << ": " << boxTexts()[0];
    }

    // Reaching the target version ends the whole run: the next product is not handled.
    recordedBoxes().clear();
    ClearProductList();
    install(kP1, "7.1.0.5", "Kelvora");
    install(kP2, "7.0.43.3", "Kelvora DE");
    EXPECT_FALSE(run("7.0.43.3,7.2.0.2,7.1.0.5,"));
    EXPECT_EQ(boxTexts(),
              std::vector<std::string>{"Your version of Kelvora is up-to-date and this service pack is not necessary"});
    EXPECT_EQ(version(kP2), L"7.0.43.3");
    EXPECT_TRUE(tempFolderEmpty());
}

TEST_F(PatchRun, TargetListStopsAtAnEmptyEntry)
{
    install(kP2, "7.1.0.5", "Kelvora DE");
    // kP1 is not installed and the empty entry after it ends the list, so kP2 is not found
    // although its version is a candidate.
    EXPECT_FALSE(run("7.1.0.5,", patch("gap.msp", std::string(kP1) + ";;" + kP2)));
    EXPECT_EQ(patchTargets().size(), 0u);
    // A leading semicolon makes the first entry empty, so nothing is read at all.
    EXPECT_FALSE(run("7.1.0.5,", patch("lead.msp", std::string(";") + kP2)));
    // Without the gap the missing kP1 is passed over and the same kP2 gets patched.
    EXPECT_TRUE(run("7.1.0.5,", patch("both.msp", std::string(kP1) + ";" + kP2)));
    EXPECT_EQ(version(kP2), L"7.2.0.2");
}

TEST_F(PatchRun, FailedHandOverShowsTheInstallerCodeAndGoesOn)
{
    install(kP1, "7.1.0.5", "Kelvora", true); // advertised: the installer refuses to patch it
    install(kP2, "7.0.43.6", "Kelvora DE");
    // The run returns true even though the first hand-over fails, because it goes on to kP2.
    EXPECT_TRUE(run("7.0.43.6,7.1.0.5,", patch("two.msp", std::string(kP1) + ";" + kP2)));
    ASSERT_EQ(boxTexts().size(), 2u);
    // 1605 is ERROR_UNKNOWN_PRODUCT, the installer's own code placed in the message.
    EXPECT_EQ(boxTexts()[0], "A problem prevented the Service Pack from being installed. Contact your system "
                             "administrator. \n\n Error Code: 1605");
    EXPECT_EQ(boxTexts()[1], "The service pack was successfully installed and Kelvora DE has been updated.");
    EXPECT_EQ(version(kP2), L"7.2.0.2");
}

TEST_F(PatchRun, QuietShowsNothing)
{
    install(kP2, "7.0.99.0", "Kelvora DE");
    // The same product and version give a refusal box in CandidatePatchedOtherVersionLeftAlone, so
    // only the quiet flag can keep the record empty.
    SetQuiet(true);
    EXPECT_TRUE(run());
    EXPECT_TRUE(recordedBoxes().empty());
}

TEST_F(PatchRun, TransformsDroppedOnlyWhenTheMainModuleVersionDiffers)
{
    namespace fs = std::filesystem;
    // Gives a product a main module of the stated version: compiles a version resource into
    // kelvora.trx, records its folder under the product's host key, and adds a Transforms value to
    // the product's installer entry.
    auto host = [&](const char* code, const char* moduleVersion, const fs::path& folder) {
        writeFile(dir / "ver" / folder.filename() / "named/VERSION/1", std::string(moduleVersion) + "\n");
        const std::string cmd = std::string(FW_BINARY_DIR) + "/bin/rescomp '" +
                                (dir / "ver" / folder.filename()).string() + "' '" + (folder / "kelvora.trx").string() +
                                "'";
        fs::create_directories(folder);
        // A failed assertion in here leaves only the lambda; the test itself goes on.
        ASSERT_EQ(std::system(cmd.c_str()), 0);
        HKEY key = nullptr;
        const std::string hostKey = winNarrow(HostProductKey(winWiden(code)).c_str());
        ASSERT_EQ(
            RegCreateKeyExA(HKEY_LOCAL_MACHINE, hostKey.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            0);
        const std::string location = folder.string();
        // The size of a REG_SZ value includes the terminating null, hence the + 1; "x.mst" below
        // takes 6 bytes for the same reason.
        RegSetValueExA(key, "TsrnLocation", 0, REG_SZ, reinterpret_cast<const BYTE*>(location.c_str()),
                       static_cast<DWORD>(location.size() + 1));
        RegCloseKey(key);
        const std::string products = "Installer\\Products\\" + winNarrow(PackedProductCode(winWiden(code)).c_str());
        ASSERT_EQ(
            RegCreateKeyExA(HKEY_CLASSES_ROOT, products.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
            0);
        RegSetValueExA(key, "Transforms", 0, REG_SZ, reinterpret_cast<const BYTE*>("x.mst"), 6);
        RegCloseKey(key);
    };
    auto hasTransforms = [](const char* code) {
        HKEY key = nullptr;
        const std::string products = "Installer\\Products\\" + winNarrow(PackedProductCode(winWiden(code)).c_str());
        // A missing product key also counts as having no transforms.
        if (RegOpenKeyExA(HKEY_CLASSES_ROOT, products.c_str(), 0, KEY_READ, &key) != ERROR_SUCCESS)
            return false;
        DWORD size = 0;
        // With no data buffer the query only asks for the size, which is enough to learn whether
        // the value exists.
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

TEST_F(PatchRun, MessagesInTheFourteenLanguagesWithTheirPlaceholdersFilled)
{
    // One module serves every language, since resources() copies all the shipped string files into
    // it.
    SetPatchModule(module("lang", "7.2.0.2", "7.1.0.5,", shippedPatch()));
    const struct {
        LCID language;
        const char* error;   // caption 311
        const char* success; // caption 312
    } languages[] = {
        {1028, "安裝錯誤", "安裝成功"},
        {1029, "Chyba instalace", "Instalace byla úspěšná"},
        {1031, "Installationsfehler", "Installation erfolgreich"},
        {1033, "Installation Error", "Installation Successful"},
        {1034, "Error de instalación", "Instalación correcta"},
        {1036, "Erreur d'installation", "Installation réussie"},
        {1038, "Telepítési hiba", "Sikeres telepítés"},
        {1040, "Errore di installazione", "Installazione completata"},
        {1041, "インストール エラー", "インストール完了"},
        {1042, "설치 오류", "설치 완료"},
        {1045, "Błąd instalacji", "Instalacja zakończona pomyślnie"},
        {1046, "Erro de instalação", "Instalação concluída com êxito"},
        {1049, "Ошибка установки", "Установка выполнена успешно"},
        {2052, "安装错误", "安装成功"},
    };
    const UINT messages[] = {300, 301, 306, 307, 308, 310};
    // The placeholder each message carries, and what fills it.
    auto placeholder = [](UINT id) -> std::string { return id == 300 ? "%d" : id == 307 || id == 310 ? "" : "%s"; };
    // This shared name fills the %s placeholders. The Greek letter checks that a character outside
    // the usual Western set reaches the box intact.
    currentProductName() = L"Kelvora Ω";
    // The English texts are read first as the baseline for the comparisons in the loop.
    std::map<UINT, std::wstring> english;
    SetThreadLocale(1033);
    for (UINT id : messages)
        LoadStringResource(id, english[id]);

    for (const auto& l : languages) {
        SCOPED_TRACE(l.language);
        SetThreadLocale(l.language);
        for (UINT id : messages) {
            std::wstring text;
            ASSERT_GT(LoadStringResource(id, text), 0) << id;
            EXPECT_LT(text.size(), 256u) << id;
            // Each language has its own text, with the one placeholder of the English text.
            EXPECT_EQ(text == english[id], l.language == 1033) << id;
            const std::string narrow = winNarrow(text.c_str());
            const size_t percent = narrow.find('%');
            // The first percent sign and the character after it form the placeholder; a text
            // without one gives "". The next check then searches behind it for a second percent
            // sign.
            EXPECT_EQ(percent == std::string::npos ? "" : narrow.substr(percent, 2), placeholder(id)) << id;
            EXPECT_EQ(narrow.find('%', percent == std::string::npos ? 0 : percent + 1), std::string::npos) << id;

            recordedBoxes().clear();
            // Message 300 prints the last error, so it is set directly before ShowMessage, where
            // no other call can change it.
            SetLastError(1603);
            ShowMessage(id);
            ASSERT_EQ(recordedBoxes().size(), 1u);
            const RecordedBox& box = recordedBoxes()[0];
            // 301 carries the success caption and 300, 307, 308 and 310 the error caption. The
            // table has no caption for 306, so that one is compared with itself.
            EXPECT_EQ(box.caption, id == 301 ? l.success : id == 306 ? box.caption : l.error) << id;
            EXPECT_EQ(box.text.find('%'), std::string::npos) << box.text;
            if (id == 300)
                EXPECT_NE(box.text.find("1603"), std::string::npos) << box.text;
            if (placeholder(id) == "%s")
                EXPECT_NE(box.text.find("Kelvora Ω"), std::string::npos) << box.text;
        }
        // The versions exist in 1033 only and are found from every language.
        std::wstring target;
        EXPECT_EQ(LoadStringResource(700, target), 7);
    }
}

TEST_F(PatchRun, AGermanProductGetsGermanMessages)
{
    install(kP1, "7.1.0.5", "Kelvora", false, "1031");
    install(kP2, "7.0.99.0", "Kelvora FR", false, "1036");
    // The language is chosen per product within one run: 1031 gives the German success text, 1036
    // the French refusal.
    EXPECT_TRUE(run());
    EXPECT_EQ(boxTexts(), (std::vector<std::string>{
                              "Das Service Pack wurde erfolgreich installiert und Kelvora wurde aktualisiert.",
                              "Ce Service Pack n'a pas pu être installé, car il n'est pas conçu pour la version de "
                              "Kelvora FR installée sur votre ordinateur."}));
    EXPECT_EQ(recordedBoxes()[0].caption, "Installation erfolgreich");
    EXPECT_EQ(recordedBoxes()[1].caption, "Erreur d'installation");
}

TEST_F(PatchRun, AnUnreadableTargetListIsReportedWithItsReason)
{
    // hex() turns 600000 zero bytes into 600000 pairs "00", each replaced by "x;", so the list is
    // 1200000 characters long and gives 234, ERROR_MORE_DATA. The bare 12 stays an integer because
    // the Value column has no type, and gives 13, ERROR_INVALID_DATA.
    const struct {
        const char* value;
        const char* code;
    } cases[] = {
        {"replace(hex(zeroblob(600000)), '00', 'x;')", "234"}, // longer than the reader takes
        {"12", "13"},                                          // no text
    };
    for (const auto& c : cases) {
        recordedBoxes().clear();
        // The expected code is part of the file name, so the two packages do not collide. The
        // value goes in without quotes, since it is an SQL expression.
        const std::string pkg = package(std::string("list") + c.code + ".msp",
                                        "CREATE TABLE _SummaryInformation (PropertyId INTEGER, Value);"
                                        "INSERT INTO _SummaryInformation VALUES (7, " +
                                            std::string(c.value) + ");");
        EXPECT_FALSE(run("7.1.0.5,", pkg));
        EXPECT_EQ(boxTexts(), std::vector<std::string>{"A problem prevented the Service Pack from being installed. "
                                                       "Contact your system administrator. \n\n Error Code: " +
                                                       std::string(c.code)});
        EXPECT_TRUE(tempFolderEmpty());
    }
}
