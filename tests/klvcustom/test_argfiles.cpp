// Profile argument files and the add-on registration tools.
#include "KlvTestSession.h"

#include <algorithm>
#include <chrono>
#include <thread>

namespace {

// A registration tool that appends its name and arguments to log.
void makeTool(const std::filesystem::path& tool, const std::filesystem::path& log)
{
    writeFile(tool, "#!/bin/sh\necho \"" + tool.filename().string() + " $*\" >> \"" + log.string() + "\"\n");
    std::filesystem::permissions(tool, std::filesystem::perms::owner_all);
}

// The log's lines in name order once it holds count lines (the tools are not waited for,
// so they may finish in any order).
std::string waitForLog(const std::filesystem::path& log, size_t count)
{
    std::string text;
    for (int i = 0; i < 1000; ++i) {
        text = readFile(log);
        if (static_cast<size_t>(std::count(text.begin(), text.end(), '\n')) >= count)
            break;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    std::stringstream in(readFile(log));
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line + "\n");
    std::sort(lines.begin(), lines.end());
    std::string sorted;
    for (const std::string& l : lines)
        sorted += l;
    return sorted;
}

void hostProduct(const char* release, const char* name, const std::string& location)
{
    HKEY key = nullptr;
    const std::string path = std::string("Software\\Norvane\\Tessaron\\") + release + "\\" + name;
    ASSERT_EQ(RegCreateKeyExA(HKEY_LOCAL_MACHINE, path.c_str(), 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr),
              0);
    if (!location.empty())
        RegSetValueExA(key, "TsrnLocation", 0, REG_SZ, reinterpret_cast<const BYTE*>(location.c_str()),
                       static_cast<DWORD>(location.size() + 1));
    RegCloseKey(key);
}

} // namespace

using ArgFiles = KlvActionTest;

TEST_F(ArgFiles, PlaceholdersFilledInTheEditionsFiles)
{
    set("TSRNVERSION", "16.0");
    set("TSRNPRODUCTID", "203");
    set("TSRNLOCALEID", "409");
    set("VMEKVERSION", "7.2");
    set("NorvaneShared", "C:\\Common\\Nrvn\\");
    for (const char* f : {"vanilla.arg", "tsrnm/tsrnmpp.arg", "Kelvora/klvpp.arg", "Kelvora/klv.arg"})
        writeFile(inst(f), fixture("vanilla.arg"));
    // The fixture's INSTALLDIR is written with backslashes; the test's own folder is used
    // for the files, so the check takes the line apart.
    EXPECT_EQ(VmekArgHandler(session.get()), UINT(ERROR_SUCCESS));
    const std::string doubled = DoubleBackslashes(installDir);
    std::string expected = crlf(fixture("vanilla.expected.arg"));
    const std::string marker = "C:\\\\P Q\\\\";
    expected.replace(expected.find(marker), marker.size(), doubled);
    for (const char* f : {"vanilla.arg", "tsrnm/tsrnmpp.arg", "Kelvora/klvpp.arg", "Kelvora/klv.arg"})
        EXPECT_EQ(readFile(inst(f)), expected) << f;
    EXPECT_TRUE(recordedBoxes().empty());
}

TEST_F(ArgFiles, OtherEditionFillsTwoFilesAndMissingFilesAreReported)
{
    set("TSRNPRODUCTID", "201");
    writeFile(inst("tsrnm/tsrnmpp.arg"), "%PRODUCTID%\n");
    writeFile(inst("Kelvora/klv.arg"), "%PRODUCTID%\n");
    VmekArgHandler(session.get());
    EXPECT_EQ(readFile(inst("tsrnm/tsrnmpp.arg")), "201\r\n");
    EXPECT_EQ(readFile(inst("Kelvora/klv.arg")), "%PRODUCTID%\n");
    ASSERT_EQ(boxTexts(), std::vector<std::string>{"Can't open input file"});
    EXPECT_EQ(recordedBoxes()[0].caption, installDir + "vanilla.arg");
}

TEST(DoubleBackslashesTest, LongValuesAreDoubledWhole)
{
    EXPECT_EQ(DoubleBackslashes("C:\\P\\"), "C:\\\\P\\\\");
    const std::string deep = std::string(300, '\\');
    EXPECT_EQ(DoubleBackslashes(deep), std::string(600, '\\'));
}

TEST_F(ArgFiles, RegistrationToolsRunQuotedFromFoldersWithBlanks)
{
    const auto log = dir / "tools.log";
    const auto here = dir / "inst";
    makeTool(here / "tsrnm/symbbautoreg.exe", log);
    makeTool(here / "vmekautoreg.exe", log);
    const auto other = dir / "other host; x";
    makeTool(other / "vmekautoreg.exe", log);
    set("TSRNPRODUCTID", "203");
    hostProduct("R16.0", "TSRN-203:409", ""); // this edition: not a match for 203
    hostProduct("R16.0", "TSRN-205:409", other.string());

    EXPECT_EQ(VmekVBAEnable(session.get()), UINT(ERROR_SUCCESS));
    EXPECT_EQ(waitForLog(log, 2), "symbbautoreg.exe \nvmekautoreg.exe \n");
    std::filesystem::remove(log);
    EXPECT_EQ(VmekVBADisable(session.get()), UINT(ERROR_SUCCESS));
    const std::string text = waitForLog(log, 3);
    EXPECT_NE(text.find("symbbautoreg.exe /u\n"), std::string::npos) << text;
    EXPECT_NE(text.find("vmekautoreg.exe /u\n"), std::string::npos) << text;
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3) << text; // the other edition registers again
}

TEST_F(ArgFiles, AQuoteInTheFolderNeitherStartsAnotherProgramNorChangesTheArguments)
{
    // Quoted without escaping, <dir>/q" x\tsrnm\symbbautoreg.exe splits into the program
    // <dir>/q and an argument.
    const auto log = dir / "tools.log";
    const auto here = dir / "q\" x";
    makeTool(dir / "q", log);
    makeTool(here / "tsrnm/symbbautoreg.exe", log);
    makeTool(here / "vmekautoreg.exe", log);
    set("INSTALLDIR", here.string() + "\\");
    EXPECT_EQ(VmekVBAEnable(session.get()), UINT(ERROR_SUCCESS));
    EXPECT_EQ(waitForLog(log, 2), "symbbautoreg.exe \nvmekautoreg.exe \n");
    std::filesystem::remove(log);
    set("TSRNPRODUCTID", "201"); // no other edition to register again
    EXPECT_EQ(VmekVBADisable(session.get()), UINT(ERROR_SUCCESS));
    EXPECT_EQ(waitForLog(log, 2), "symbbautoreg.exe /u\nvmekautoreg.exe /u\n");
}

TEST_F(ArgFiles, PreviousReleaseSearchedByKeyName)
{
    const auto log = dir / "tools.log";
    const auto english = dir / "english", six = dir / "six";
    makeTool(english / "vmekautoreg.exe", log);
    makeTool(six / "vmekautoreg.exe", log);
    set("TSRNPRODUCTID", "201");
    set("INSTALLDIR", (dir / "nothing").string() + "\\");
    hostProduct("R15.0", "TSRN-101:409", english.string()); // holds none of 103, 105, 6, 7
    hostProduct("R15.0", "TSRN-16:409", six.string());
    VmekVBADisable(session.get());
    EXPECT_EQ(waitForLog(log, 1), "vmekautoreg.exe \n");
    std::filesystem::remove(log);
    std::filesystem::remove(six / "vmekautoreg.exe");
    VmekVBADisable(session.get()); // the matching edition has no tool now
    std::this_thread::sleep_for(std::chrono::milliseconds(200));
    EXPECT_FALSE(std::filesystem::exists(log));

    // The whole key name counts: a locale holding a 7 makes an edition match too.
    const auto german = dir / "german";
    makeTool(german / "vmekautoreg.exe", log);
    hostProduct("R15.0", "TSRN-101:407", german.string());
    VmekVBADisable(session.get());
    EXPECT_EQ(waitForLog(log, 1), "vmekautoreg.exe \n");
}
