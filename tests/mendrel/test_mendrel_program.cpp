// The patch program as a person or a script runs it: options, files it writes, and the
// boxes it shows (printed by the Windows stand-in when nobody answers them).
#include "MendrelTestUtil.h"

#include <cstdio>

using namespace mendreltest;

class MendrelProgram : public MendrelTest {
protected:
    // Runs the program in the test's folder; returns what it printed (its message boxes).
    std::string mendrel(const std::string& args, const std::string& program = std::string(FW_BINARY_DIR) + "/bin/mendrel")
    {
        const std::string cmd = "cd '" + dir.string() + "' && '" + program + "' " + args + " 2>&1";
        std::string out;
        FILE* p = ::popen(cmd.c_str(), "r");
        EXPECT_NE(p, nullptr);
        char buf[512];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, p)) > 0)
            out.append(buf, n);
        EXPECT_EQ(::pclose(p), 0) << args;   // the exit code is always 0
        winRegistryReload();
        return out;
    }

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
    ASSERT_FALSE(tempFolderEmpty());
    const auto written = std::filesystem::directory_iterator(dir / "tmp")->path();
    EXPECT_EQ(written.filename().string().rfind("MSP", 0), 0u);
    EXPECT_EQ(readFile(written), readFile(shippedPatch()));
}

TEST_F(MendrelProgram, PatchListAppendsBlocks)
{
    EXPECT_EQ(mendrel("/p list.txt"), "");
    EXPECT_EQ(mendrel("/P list.txt"), "");
    EXPECT_EQ(readFile(dir / "list.txt"), block() + block());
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
    const std::string list = "List of Products: " + std::string(kP1) + ";" + kP2;
    EXPECT_NE(mendrel("/i /q").find(list), std::string::npos);
    EXPECT_NE(mendrel("/q /I").find(list), std::string::npos);
    EXPECT_EQ(version(kP1), L"7.1.0.5");
    EXPECT_TRUE(tempFolderEmpty());
}

TEST_F(MendrelProgram, ResourcesBesideACopyOfTheProgramCarryAnotherPackage)
{
    namespace fs = std::filesystem;
    const std::string other = package("other.msp", "CREATE TABLE _SummaryInformation (PropertyId INTEGER, Value);"
                                                   "INSERT INTO _SummaryInformation VALUES (7, '{AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE}');");
    fs::create_directories(dir / "alt");
    fs::copy_file(std::string(FW_BINARY_DIR) + "/bin/mendrel", dir / "alt/mendrel");
    fs::copy_file(resources("alt", "7.2.0.2", "7.1.0.5,", other), dir / "alt/mendrel.res");
    EXPECT_NE(mendrel("/i", (dir / "alt/mendrel").string()).find("List of Products: {AAAAAAAA-BBBB-CCCC-DDDD-EEEEEEEEEEEE}"),
              std::string::npos);
}
