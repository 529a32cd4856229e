// "GenInst.cfg", the host profiles' first-start mark and the merged alias files.
#include "KlvTestSession.h"

#include <ConfigFile.h>
#include <RegistryKey.h>

using GenInst = KlvActionTest;

namespace {

// The 203:409 in both paths must match the TSRNPRODUCTID and TSRNLOCALEID set below, as the action
// builds the key name from them.
const char* const kProfile = "Software\\Norvane\\Tessaron\\R16.0\\TSRN-203:409\\Profiles\\<<VMEKPP>>\\Tsrnm";
const char* const kOtherProfile = "Software\\Norvane\\Tessaron\\R16.0\\TSRN-203:409\\Profiles\\<<TSRNMPP>>\\Tsrnm";

// True only for a DWORD value of 1. A missing key, a missing value and another type all give
// false, so false alone does not prove that the key is absent.
bool notYetStarted(const char* path)
{
    HKEY key = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_READ, &key) != ERROR_SUCCESS)
        return false;
    DWORD value = 0, size = sizeof value, type = 0;
    const bool set = RegQueryValueExA(key, "NotYetStarted", nullptr, &type, reinterpret_cast<LPBYTE>(&value), &size) ==
                         ERROR_SUCCESS &&
                     type == REG_DWORD && value == 1;
    RegCloseKey(key);
    return set;
}

} // namespace

TEST_F(GenInst, PlaceholdersFilledCommentsDroppedAndExistingProfilesMarked)
{
    const auto cfg = inst("tsrnm/GenInst.cfg");
    writeFile(cfg, fixture("GenInst.cfg"));
    set("TSRNLANGABBREV", "enu");
    set("TSRNPRODUCTID", "203");
    set("TSRNLOCALEID", "409");
    set("STANDARDNETINSTALLDIR", "\\\\server\\std;v2");
    // Only the first profile is created, so the second one shows that marking does not create
    // keys.
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kProfile, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr), 0);
    RegCloseKey(key);

    EXPECT_EQ(UpdateGenInstCFG(session.get()), UINT(ERROR_SUCCESS));
    // Lines holding ';' once filled are dropped, also where the value brought it in.
    EXPECT_EQ(readFile(cfg), "Languages=enu,enu\r\n"
                             "ProductType=2\r\n"
                             "Untouched=%UNKNOWN%\r\n");
    EXPECT_TRUE(notYetStarted(kProfile));
    EXPECT_FALSE(notYetStarted(kOtherProfile));
    RegistryKey probe;
    EXPECT_FALSE(probe.open(HKEY_CURRENT_USER, kOtherProfile)); // never created

    // The value o stands for the local case: the location becomes INSTALLDIR, which already ends
    // in a backslash, plus tsrnm\gef\gdb. Product 201 gives type 1 where 203 gave 2.
    writeFile(cfg, "Loc=%STANDARDLOCATION%\nType=%PRODUCTTYPE%\n");
    set("STANDARDNETINSTALLDIR", "o");
    set("TSRNPRODUCTID", "201");
    UpdateGenInstCFG(session.get());
    EXPECT_EQ(readFile(cfg), "Loc=" + installDir + "tsrnm\\gef\\gdb\r\nType=1\r\n");
    EXPECT_TRUE(recordedBoxes().empty());
}

TEST_F(GenInst, MissingFileAndHostileIdsChangeNothing)
{
    set("TSRNPRODUCTID", "203");
    set("TSRNLOCALEID", "409");
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyExA(HKEY_CURRENT_USER, kProfile, 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key, nullptr), 0);
    RegCloseKey(key);
    // The profile exists, yet it stays unmarked because there is no file to fill in. The missing
    // file is not reported either.
    EXPECT_EQ(UpdateGenInstCFG(session.get()), UINT(ERROR_SUCCESS)); // no GenInst.cfg
    EXPECT_FALSE(notYetStarted(kProfile));
    EXPECT_TRUE(recordedBoxes().empty());

    // Ids that would lead the key path elsewhere are not used.
    writeFile(inst("tsrnm/GenInst.cfg"), "x\n");
    set("TSRNLOCALEID", "409\\Profiles\\<<VMEKPP>>\\Tsrnm\\..");
    // The file exists this time, so only the locale id can hold the mark back.
    UpdateGenInstCFG(session.get());
    EXPECT_FALSE(notYetStarted(kProfile));
}

TEST_F(GenInst, AliasFilesMergedInOrderAndRewritten)
{
    writeFile(inst("UserDataCache/Support/tsrn.pgp"), "A, *ARC\nC, *CIRCLE\n");
    writeFile(inst("Tsrnm/tsrnm.pgp"), "AMX, *AMEXT\n");
    writeFile(inst("Kelvora/Support/Vmek.pgp"), "FW, *FWPART\n");
    set("TSRNPRODUCTID", "203");
    // The second run must give the same text as the first: the merged file is written anew, not
    // appended to, and the source files stay usable.
    for (int run = 0; run < 2; ++run) {
        EXPECT_EQ(MergePGPFile(session.get()), UINT(ERROR_SUCCESS));
        // The lines of UserDataCache/Support/tsrn.pgp come first in both results, followed by
        // those of the folder's own alias file.
        EXPECT_EQ(readFile(inst("Tsrnm/tsrn.pgp")), "A, *ARC\r\nC, *CIRCLE\r\nAMX, *AMEXT\r\n");
        EXPECT_EQ(readFile(inst("Kelvora/Support/tsrn.pgp")), "A, *ARC\r\nC, *CIRCLE\r\nFW, *FWPART\r\n");
    }
    // Both results are deleted first, so a file found afterwards was made by this run. Without
    // Vmek.pgp its merged file is left out, while the other is still written.
    std::filesystem::remove(inst("Kelvora/Support/tsrn.pgp"));
    std::filesystem::remove(inst("Kelvora/Support/Vmek.pgp"));
    std::filesystem::remove(inst("Tsrnm/tsrn.pgp"));
    MergePGPFile(session.get());
    EXPECT_TRUE(std::filesystem::exists(inst("Tsrnm/tsrn.pgp")));
    EXPECT_FALSE(std::filesystem::exists(inst("Kelvora/Support/tsrn.pgp")));
    EXPECT_TRUE(recordedBoxes().empty());
}

TEST_F(GenInst, OversizedFileReportedAndLeftAsItIs)
{
    const auto cfg = inst("tsrnm/GenInst.cfg");
    writeFile(cfg, "x\n");
    // Growing the file by resizing reaches one byte over the limit without writing that much text.
    std::filesystem::resize_file(cfg, KlvCustom::ConfigFile::kMaxBytes + 1);
    // The action still reports success; the failure shows only in the message box and the
    // unchanged size.
    EXPECT_EQ(UpdateGenInstCFG(session.get()), UINT(ERROR_SUCCESS));
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"Can't open input file"});
    EXPECT_EQ(std::filesystem::file_size(cfg), KlvCustom::ConfigFile::kMaxBytes + 1);
}
