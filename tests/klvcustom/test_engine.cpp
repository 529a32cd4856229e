// The database engine's installer run and the bundle uninstall guard.
#include "KlvTestSession.h"

namespace {

// An installer program that records its arguments and working folder, then exits with code.
void makeInstaller(const std::filesystem::path& program, const std::filesystem::path& log, int code)
{
    // The shell expands the arguments and pwd when the script runs, so the log shows the folder
    // the action started it in. Appending keeps the lines of earlier runs.
    writeFile(program,
              "#!/bin/sh\necho \"$* @ $(pwd)\" >> \"" + log.string() + "\"\nexit " + std::to_string(code) + "\n");
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
}

} // namespace

using Engine = KlvActionTest;

TEST_F(Engine, InstallerStartedInItsFolderWithTheSwitchesOfItsName)
{
    // Blank, ampersand, dollar sign and parentheses would all be taken apart by a shell if the
    // path reached it unquoted.
    const auto folder = dir / "Src Jet &$(x)";
    const auto log = dir / "jet.log";
    makeInstaller(folder / "jet40w2k.exe", log, 0);
    // The two names differ in case only, and the case picks the switches: the lower-case name gets
    // /z /m /q, the upper-case one /r:n /q:a.
    makeInstaller(folder / "JET40W2K.exe", log, 0);
    const std::string where = std::filesystem::current_path().string();
    // The data is folder, program, then anything else; the third token has no effect on the run.
    const std::string data = folder.string() + "\\;jet40w2k.exe;ignored";
    set("CustomActionData", data);
    EXPECT_EQ(DoJET45Install(session.get()), UINT(ERROR_SUCCESS));
    EXPECT_TRUE(msiRebootScheduled(session.get()));
    set("CustomActionData", folder.string() + "\\;JET40W2K.exe");
    EXPECT_EQ(DoJET45Install(session.get()), UINT(ERROR_SUCCESS));
    EXPECT_EQ(readFile(log), "/z /m /q @ " + folder.string() + "\n/r:n /q:a @ " + folder.string() + "\n");
    // The installer runs in its own folder, but the calling process must be back in, or never have
    // left, the folder it was in.
    EXPECT_EQ(std::filesystem::current_path().string(), where);
}

TEST_F(Engine, StartFailuresFailTheActionAndTheRebootIsAskedBeforeTheRun)
{
    const auto folder = dir / "jet";
    const auto log = dir / "jet.log";
    makeInstaller(folder / "failing.exe", log, 5);
    makeInstaller(folder / "fine.exe", log, 0);
    const struct {
        std::string data;
        UINT result;
        bool reboot;
    } cases[] = {
        {folder.string() + "\\", ERROR_INSTALL_FAILURE, true},                // no program name
        {(dir / "missing").string() + ";x.exe", ERROR_INSTALL_FAILURE, true}, // no such folder
        {folder.string() + ";nothere.exe", ERROR_INSTALL_FAILURE, true},
        {folder.string() + ";failing.exe", ERROR_SUCCESS, true}, // its exit code is not looked at
        {folder.string() + ";fine.exe", ERROR_SUCCESS, true},
    };
    // The reboot flag belongs to the session, so each case opens its own; in a shared one the
    // first case would satisfy the check for all later ones.
    for (const auto& c : cases) {
        MsiHandleGuard fresh;
        ASSERT_EQ(MsiOpenPackageA((dir / "product.msi").c_str(), fresh.out()), UINT(ERROR_SUCCESS));
        MsiSetPropertyA(fresh.get(), "CustomActionData", c.data.c_str());
        EXPECT_EQ(DoJET45Install(fresh.get()), c.result) << c.data;
        EXPECT_EQ(msiRebootScheduled(fresh.get()) != 0, c.reboot) << c.data;
    }
    EXPECT_EQ(DoJET45Install(0), UINT(ERROR_INSTALL_FAILURE)); // property unreadable: nothing runs
}

TEST(CustomActionTokens, SplitAtTheFirstSemicolon)
{
    // Each call cuts one token and its semicolon off the front of text. The last token has no
    // semicolon and empties text, and from then on an empty token comes back, which is how a
    // missing program name shows up.
    std::string text = "C:\\Src\\Jet\\;jet40w2k.exe;more";
    EXPECT_EQ(NextCustomActionToken(text), "C:\\Src\\Jet\\");
    EXPECT_EQ(NextCustomActionToken(text), "jet40w2k.exe");
    EXPECT_EQ(NextCustomActionToken(text), "more");
    EXPECT_EQ(text, "");
    EXPECT_EQ(NextCustomActionToken(text), "");
}

TEST_F(Engine, RemovalRefusedWhileTheBundleIsInstalled)
{
    const char* bundle = "{44444444-2222-3333-4444-555555555555}";
    set("ProductCode_TRELV", bundle);
    set("KLVTRELVUNINSTALLMSG", "Remove the bundle first.");
    // The bundle's product code is set but not registered yet, so removal may go on.
    EXPECT_EQ(GetTRELVStatus(session.get()), UINT(ERROR_SUCCESS));
    const std::string pkg = productPackage("bundle.msi", bundle, "1.0", {"All"});
    // Advertising is enough to make the product code known to the installer; no feature has to be
    // installed for the refusal.
    ASSERT_EQ(MsiAdvertiseProductA(pkg.c_str(), nullptr, nullptr, 0), UINT(ERROR_SUCCESS));
    EXPECT_EQ(GetTRELVStatus(session.get()), UINT(ERROR_INSTALL_USEREXIT));
    ASSERT_EQ(recordedBoxes().size(), 1u);
    EXPECT_EQ(recordedBoxes()[0].text, "Remove the bundle first.");
    EXPECT_EQ(recordedBoxes()[0].caption, "Kelvora 2004");
    EXPECT_EQ(recordedBoxes()[0].type, UINT(MB_OK | MB_ICONINFORMATION));
    set("ProductCode_TRELV", "");
    // The bundle is still advertised here; with no product code to look up, the guard lets the
    // removal through.
    EXPECT_EQ(GetTRELVStatus(session.get()), UINT(ERROR_SUCCESS));
}
