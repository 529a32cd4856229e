// The patch program as a person or a script runs it: options, files it writes, and the
// boxes it shows (printed by the Windows stand-in when nobody answers them).
#include "MendrelTestUtil.h"

#include <sys/stat.h>

#include <cstdio>

using namespace mendreltest;

// Starts the built patch program as a separate process and judges it by its printed output, the
// files it leaves in the test folder and the versions recorded in the test's registry. A test
// installs products in this process, calls mendrel(), then reads the results with version() and
// readFile(). mendrel() changes into the test folder first, so relative paths in the arguments
// land under dir. It reloads the registry once the child has ended, because the child's changes
// must be visible here before a version is read. Tests that need another package place a copy of
// the program beside a resource file built by resources().
class MendrelProgram : public MendrelTest {
protected:
    // Runs the program in the test's folder; returns what it printed (its message boxes).
    std::string mendrel(const std::string& args,
                        const std::string& program = std::string(FW_BINARY_DIR) + "/bin/mendrel")
    {
        // A run that blocks ends as a failure instead of holding the suite.
        const std::string cmd = "cd '" + dir.string() + "' && timeout 120 '" + program + "' " + args + " 2>&1";
        // 2>&1 joins stderr to this stream, so a test that expects "" also demands that nothing
        // went to stderr.
        std::string out;
        FILE* p = ::popen(cmd.c_str(), "r");
        EXPECT_NE(p, nullptr);
        char buf[512];
        size_t n;
        // The pipe is read to its end before pclose, so the program is not cut off while it still
        // prints. The buffer has no terminating null, hence append with n.
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        // timeout ends with a nonzero status when the limit passes, and a failed cd skips the
        // program, so both show up here as well.
        EXPECT_EQ(::pclose(p), 0) << args; // the exit code is always 0
        winRegistryReload();
        return out;
    }

    // The text one /p run is expected to append, line ends included.
    std::string block() const
    {
        return "*****\r\n" + readFile(std::filesystem::path(sourceRes()) / "named/TXT/#206") + "\r\n";
    }
};

TEST_F(MendrelProgram, QuietRunPatchesTheCandidateAndLeavesTheOtherVersion)
{
    install(kP1, "7.1.0.5", "Kelvora");
    install(kP2, "7.0.99.0", "Kelvora DE");
    EXPECT_EQ(mendrel("/q"), "");
    EXPECT_EQ(version(kP1), L"7.2.0.2");
    EXPECT_EQ(version(kP2), L"7.0.99.0");
    EXPECT_TRUE(tempFolderEmpty());
}

TEST_F(MendrelProgram, WithoutOptionsTheOutcomesAreShown)
{
    // No product is installed yet, so the first run can only report an error. Boxes are printed as
    // caption, colon and text.
    EXPECT_NE(mendrel("").find("Installation Error: The service pack could not be installed"), std::string::npos);
    install(kP2, "7.0.43.3", "Kelvora DE");
    EXPECT_NE(mendrel("").find("Installation Successful: The service pack was successfully installed and Kelvora DE"),
              std::string::npos);
}

TEST_F(MendrelProgram, ExtractWritesThePackageAndInstallsNothing)
{
    install(kP1, "7.1.0.5", "Kelvora");
    EXPECT_EQ(mendrel("/q /e out.msp"), "");
    EXPECT_EQ(readFile(dir / "out.msp"), readFile(shippedPatch()));
    EXPECT_EQ(version(kP1), L"7.1.0.5");

    // /q after /e is an option, not the path: quiet, and the package goes to a temporary file.
    EXPECT_EQ(mendrel("/e /q"), "");
    EXPECT_FALSE(std::filesystem::exists(dir / "q"));
    // Must stop the test on failure, since the next line dereferences the first directory entry.
    ASSERT_FALSE(tempFolderEmpty());
    const auto written = std::filesystem::directory_iterator(dir / "tmp")->path();
    EXPECT_EQ(written.filename().string().rfind("MSP", 0), 0u);
    EXPECT_EQ(readFile(written), readFile(shippedPatch()));
}

TEST_F(MendrelProgram, PatchListAppendsBlocks)
{
    // The option letter works in either case, and the second run appends instead of overwriting,
    // so the file ends with two blocks.
    EXPECT_EQ(mendrel("/p list.txt"), "");
    EXPECT_EQ(mendrel("/P list.txt"), "");
    EXPECT_EQ(readFile(dir / "list.txt"), block() + block());
    // /p has no path here because an option follows it. The name then comes from the first target
    // code: {5783F2D7-0213-... gives patchlist0213.txt.
    EXPECT_EQ(mendrel("/p /e x.msp"), "");
    EXPECT_EQ(readFile(dir / "patchlist0213.txt"), block());
    EXPECT_TRUE(std::filesystem::exists(dir / "x.msp"));
    EXPECT_TRUE(tempFolderEmpty());
    std::filesystem::create_directories(dir / "adir");
    EXPECT_NE(mendrel("/p adir").find("You must supply a patch list"), std::string::npos);
}

TEST_F(MendrelProgram, TargetListShownEvenWhenQuiet)
{
    install(kP1, "7.1.0.5", "Kelvora");
    // The expected list is the package's own target text, so it names kP2 although only kP1 is
    // installed.
    const std::string list = "List of Products: " + std::string(kP1) + ";" + kP2;
    EXPECT_NE(mendrel("/i /q").find(list), std::string::npos);
    EXPECT_NE(mendrel("/q /I").find(list), std::string::npos);
    EXPECT_EQ(version(kP1), L"7.1.0.5");
    EXPECT_TRUE(tempFolderEmpty());
}

TEST_F(MendrelProgram, ResourcesBesideACopyOfTheProgramCarryAnotherPackage)
{
    namespace fs = std::filesystem;
    // Entry 7 holds the target list. The package needs no Property table because /i only shows
    // that list.
    const std::string other =
        package("other.msp", "CREATE TABLE _SummaryInformation (PropertyId INTEGER, Value);"
                             "INSERT INTO _SummaryInformation VALUES (7, '{AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE}');");
    fs::create_directories(dir / "alt");
    fs::copy_file(std::string(FW_BINARY_DIR) + "/bin/mendrel", dir / "alt/mendrel");
    fs::copy_file(resources("alt", "7.2.0.2", "7.1.0.5,", other), dir / "alt/mendrel.res");
    EXPECT_NE(
        mendrel("/i", (dir / "alt/mendrel").string()).find("List of Products: {AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE}"),
        std::string::npos);
}

TEST_F(MendrelProgram, AQuoteInTheTemporaryFolderNeverAppliesAnotherPackage)
{
    namespace fs = std::filesystem;
    install(kP1, "7.1.0.5", "Kelvora");
    const std::string evil = package("evil.msp", "CREATE TABLE _SummaryInformation (PropertyId INTEGER, Value);"
                                                 "INSERT INTO _SummaryInformation VALUES (7, '" +
                                                     std::string(kP1) +
                                                     "'), (9, '{EVIL}');"
                                                     "CREATE TABLE Property (Property TEXT, Value TEXT);"
                                                     "INSERT INTO Property VALUES ('ProductVersion', '66.6.6.6');");
    // Quoted without doubling, PATCH="<tmp>/MSP..." would read PATCH=<dir>/t, then PATCH=<evil>.
    const fs::path tmp = (dir / "t\" PATCH=\"").string() + evil + "\" X=\"";
    // The program inherits TMPDIR from this process, so its copy of the package lands in this
    // folder and the quotes become part of the path it hands over.
    fs::create_directories(tmp);
    ::setenv("TMPDIR", tmp.c_str(), 1);
    EXPECT_EQ(mendrel("/q"), "");
    EXPECT_EQ(version(kP1), L"7.2.0.2");
    wchar_t patches[128];
    DWORD len = 128;
    ASSERT_EQ(MsiGetProductInfoW(winWiden(kP1).c_str(), L"Patches", patches, &len), UINT(ERROR_SUCCESS));
    // The recorded patch code tells which package was applied, which the version alone would not
    // prove.
    EXPECT_EQ(std::wstring(patches, len), L"{0F5C4A2E-7B1D-4E2A-9C3B-72020002AB01}");
    // tempFolderEmpty() looks at dir/tmp, so the folder used here is checked directly.
    EXPECT_TRUE(fs::is_empty(tmp));
}

TEST_F(MendrelProgram, OnlyRegularFilesAreWritten)
{
    const auto fifo = dir / "fifo";
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Opening a FIFO for writing would wait for a reader for ever.
    EXPECT_EQ(mendrel("/q /e fifo"), "");
    EXPECT_NE(mendrel("/p fifo").find("You must supply a patch list"), std::string::npos);
    // The FIFO must be neither deleted nor replaced by a regular file.
    EXPECT_TRUE(std::filesystem::is_fifo(fifo));
    EXPECT_TRUE(tempFolderEmpty());
    // A regular file is replaced, a new one made.
    writeFile(dir / "old.msp", "old");
    EXPECT_EQ(mendrel("/q /e old.msp /p new.txt"), "");
    EXPECT_EQ(readFile(dir / "old.msp"), readFile(shippedPatch()));
    EXPECT_EQ(readFile(dir / "new.txt"), block());
}

TEST_F(MendrelProgram, ARecursiveFeatureViewIsRefusedWithItsReason)
{
    namespace fs = std::filesystem;
    install(kP1, "7.1.0.5", "Kelvora");
    // UNION ALL keeps duplicates, so the recursion yields the Core row without end and only the
    // length limit on the REINSTALL list stops it.
    const std::string hostile = package(
        "hostile.msp", "CREATE TABLE _SummaryInformation (PropertyId INTEGER, Value);"
                       "INSERT INTO _SummaryInformation VALUES (7, '" +
                           std::string(kP1) +
                           "'), (9, '{HOSTILE}');"
                           "CREATE TABLE Property (Property TEXT, Value TEXT);"
                           "INSERT INTO Property VALUES ('ProductVersion', '7.2.0.2');"
                           "CREATE VIEW NrvnPatchedFeature AS WITH RECURSIVE r(Feature, Kind) AS "
                           "(SELECT 'Core', 0 UNION ALL SELECT Feature, Kind FROM r) SELECT * FROM r;"
                           "CREATE TABLE CustomAction (Action TEXT, Source TEXT, Target TEXT);"
                           "INSERT INTO CustomAction VALUES ('SetPatchFeatures', 'mendrelact', 'SetPatchFeatures');");
    fs::create_directories(dir / "alt");
    fs::copy_file(std::string(FW_BINARY_DIR) + "/bin/mendrel", dir / "alt/mendrel");
    fs::copy_file(resources("alt", "7.2.0.2", "7.1.0.5,", hostile), dir / "alt/mendrel.res");
    ::setenv("FW_MODULE_PATH", (std::string(FW_BINARY_DIR) + "/bin").c_str(), 1);
    // /q hides the boxes but not the reason for the failure, so the output must hold that text and
    // no box marker.
    const std::string quiet = mendrel("/q", (dir / "alt/mendrel").string());
    EXPECT_NE(quiet.find("SetPatchFeatures: the REINSTALL list passes 65536 characters"), std::string::npos) << quiet;
    EXPECT_EQ(quiet.find("[message box]"), std::string::npos) << quiet;
    const std::string shown = mendrel("", (dir / "alt/mendrel").string());
    ::unsetenv("FW_MODULE_PATH");
    EXPECT_NE(shown.find("Installation Error: A problem prevented the Service Pack from being installed. Contact your "
                         "system administrator. \n\n Error Code: 1603"),
              std::string::npos)
        << shown;
    EXPECT_EQ(version(kP1), L"7.1.0.5");
    EXPECT_TRUE(tempFolderEmpty());
}
