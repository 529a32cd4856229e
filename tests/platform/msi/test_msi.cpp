// The installer stand-in: package files, registered products, sessions, views and the
// patch hand-over.
#include "InstallerTestUtil.h"

#include <msi/MsiHandleGuard.h>

#include <chrono>

namespace {

const char* const kCode = "{11111111-2222-3333-4444-555555555555}";

// Reads a session property and expects the call to succeed. The length goes in as the buffer size
// and comes back as the number of characters without the terminator, which is why it can build the
// string directly.
std::string property(MSIHANDLE session, const char* name)
{
    char buf[512];
    DWORD len = sizeof buf;
    EXPECT_EQ(MsiGetPropertyA(session, name, buf, &len), UINT(ERROR_SUCCESS));
    return std::string(buf, len);
}

std::wstring info(const char* code, const wchar_t* name)
{
    wchar_t buf[256];
    // Counted in wide characters, not in bytes as sizeof would give.
    DWORD len = 256;
    if (MsiGetProductInfoW(winWiden(code).c_str(), name, buf, &len) != ERROR_SUCCESS)
        return L"<none>";
    return std::wstring(buf, len);
}

} // namespace

using MsiStandIn = InstallerTest;

// Sends four unusable paths through three entry points and expects the same code from each. A path
// that cannot be opened as a file is told apart from a file whose content is no package.
TEST_F(MsiStandIn, DamagedOrMissingPackagesAreRefused)
{
    writeFile(dir / "text.msi", "not a database at all, just text");
    std::string garbage = "SQLite format 3";
    // An SQLite file starts with 15 characters of text and a zero byte. The literal's own
    // terminator is not copied into the string, so the zero is added here. With the 4000 bytes
    // that follow, the file has a proper header and a useless body, and a look at the header alone
    // would accept it.
    garbage.push_back('\0');
    garbage += std::string(4000, '\xff');
    writeFile(dir / "garbage.msi", garbage);
    // A folder that carries a package name counts as not openable, not as damaged.
    std::filesystem::create_directories(dir / "folder.msi");
    struct Case {
        std::string path;
        UINT expected;
    } cases[] = {{(dir / "none.msi").string(), ERROR_INSTALL_PACKAGE_OPEN_FAILED},
                 {(dir / "folder.msi").string(), ERROR_INSTALL_PACKAGE_OPEN_FAILED},
                 {(dir / "text.msi").string(), ERROR_INSTALL_PACKAGE_INVALID},
                 {(dir / "garbage.msi").string(), ERROR_INSTALL_PACKAGE_INVALID}};
    for (const Case& c : cases) {
        MSIHANDLE h = 0;
        EXPECT_EQ(MsiOpenPackageA(c.path.c_str(), &h), c.expected) << c.path;
        EXPECT_EQ(MsiInstallProductA(c.path.c_str(), nullptr), c.expected) << c.path;
        EXPECT_EQ(MsiGetSummaryInformationW(0, winWiden(c.path.c_str()).c_str(), 0, &h), c.expected) << c.path;
    }
    // A package without a product code registers nothing.
    const std::string empty = package("empty.msi", "CREATE TABLE Property (Property TEXT, Value TEXT);");
    EXPECT_EQ(MsiInstallProductA(empty.c_str(), nullptr), UINT(ERROR_INSTALL_PACKAGE_INVALID));
}

// Follows a product from unknown to installed, then a second one to advertised. The feature list
// in the package and the ADDLOCAL choice together decide what each feature query answers.
TEST_F(MsiStandIn, InstalledProductsAndTheirFeatures)
{
    const std::string pkg = productPackage("p.msi", kCode, "7.1.0.5", {"Core", "Samples", "Docs"});
    EXPECT_EQ(MsiQueryProductStateA(kCode), INSTALLSTATE_UNKNOWN);
    // Core and Docs are chosen. Samples is in the package but left out, so it is absent, while a
    // name the package does not have is unknown.
    EXPECT_EQ(MsiInstallProductA(pkg.c_str(), "ADDLOCAL=Core,Docs"), UINT(ERROR_SUCCESS));
    EXPECT_EQ(MsiQueryProductStateW(winWiden(kCode).c_str()), INSTALLSTATE_DEFAULT);
    EXPECT_EQ(info(kCode, L"VersionString"), L"7.1.0.5");
    EXPECT_EQ(info(kCode, L"ProductName"), L"Kelvora");
    EXPECT_EQ(info(kCode, L"Language"), L"1033");
    EXPECT_EQ(info(kCode, L"Colour"), L"<none>");
    EXPECT_EQ(MsiQueryFeatureStateA(kCode, "Core"), INSTALLSTATE_LOCAL);
    EXPECT_EQ(MsiQueryFeatureStateA(kCode, "Samples"), INSTALLSTATE_ABSENT);
    EXPECT_EQ(MsiQueryFeatureStateA(kCode, "Nope"), INSTALLSTATE_UNKNOWN);
    // A quote that is opened but not closed makes the whole command line refused.
    EXPECT_EQ(MsiInstallProductA(pkg.c_str(), "ADDLOCAL=\"unterminated"), 1639u);

    // A short buffer gets a cut, terminated copy and the length needed.
    wchar_t small[4];
    DWORD len = 4;
    EXPECT_EQ(MsiGetProductInfoW(winWiden(kCode).c_str(), L"VersionString", small, &len), UINT(ERROR_MORE_DATA));
    EXPECT_EQ(len, 7u);
    EXPECT_EQ(std::wstring(small), L"7.1");

    const std::string other = productPackage("o.msi", "{11111111-2222-3333-4444-666666666666}", "1.0", {"A"});
    EXPECT_EQ(MsiAdvertiseProductA(other.c_str(), nullptr, nullptr, 0), UINT(ERROR_SUCCESS));
    EXPECT_EQ(MsiQueryProductStateA("{11111111-2222-3333-4444-666666666666}"), INSTALLSTATE_ADVERTISED);
    // Text that is not a product code in braces is answered as unknown, even when it looks like a
    // path.
    EXPECT_EQ(MsiQueryProductStateA("..\\..\\Software"), INSTALLSTATE_UNKNOWN);
}

// Walks one session from properties over feature states and actions to its database. The database
// handle comes from the session, and views come from the database.
TEST_F(MsiStandIn, SessionPropertiesFeaturesActionsAndViews)
{
    const std::string pkg = package("s.msi", "CREATE TABLE Property (Property TEXT, Value TEXT);"
                                             "INSERT INTO Property VALUES ('ProductCode', '" +
                                                 std::string(kCode) +
                                                 "'), ('INSTALLDIR', 'C:\\P\\');"
                                                 "CREATE TABLE Feature (Feature TEXT);"
                                                 "INSERT INTO Feature VALUES ('STD_DIN'), ('STD_ISO');"
                                                 "CREATE TABLE T (Name TEXT, Kind INTEGER);"
                                                 "INSERT INTO T VALUES ('a', 1), ('b', NULL), ('c', 'x');");
    MsiHandleGuard session;
    ASSERT_EQ(MsiOpenPackageA(pkg.c_str(), session.out()), UINT(ERROR_SUCCESS));
    EXPECT_EQ(property(session.get(), "INSTALLDIR"), "C:\\P\\");
    // A property that does not exist reads as empty with a success code, since the helper checks
    // for success too.
    EXPECT_EQ(property(session.get(), "MISSING"), "");
    EXPECT_EQ(MsiSetPropertyA(session.get(), "X", "y"), UINT(ERROR_SUCCESS));
    EXPECT_EQ(property(session.get(), "X"), "y");

    INSTALLSTATE installed = 0, action = 0;
    // Setting a state records what is requested and leaves the installed state alone, so the two
    // values read back differ: absent now, local as the action.
    EXPECT_EQ(MsiSetFeatureStateA(session.get(), "STD_DIN", INSTALLSTATE_LOCAL), UINT(ERROR_SUCCESS));
    EXPECT_EQ(MsiGetFeatureStateA(session.get(), "STD_DIN", &installed, &action), UINT(ERROR_SUCCESS));
    EXPECT_EQ(installed, INSTALLSTATE_ABSENT);
    EXPECT_EQ(action, INSTALLSTATE_LOCAL);
    EXPECT_EQ(MsiSetFeatureStateA(session.get(), "STD_XX", INSTALLSTATE_LOCAL), UINT(ERROR_UNKNOWN_FEATURE));

    EXPECT_FALSE(msiRebootScheduled(session.get()));
    // An action the session does not know is reported as not called. ScheduleReboot is known and
    // sets the flag that is read before and after it.
    EXPECT_EQ(MsiDoActionA(session.get(), "InstallFiles"), UINT(ERROR_FUNCTION_NOT_CALLED));
    EXPECT_EQ(MsiDoActionA(session.get(), "ScheduleReboot"), UINT(ERROR_SUCCESS));
    EXPECT_TRUE(msiRebootScheduled(session.get()));

    MsiHandleGuard db(MsiGetActiveDatabase(session.get()));
    ASSERT_NE(db.get(), 0u);
    // Only single read-only statements run: the package is never changed through a view.
    for (const char* bad : {"DELETE FROM T", "SELECT * FROM T; DELETE FROM T", "SELECT * FROM `Missing`", "nonsense"}) {
        // Each text fails for its own reason: a write, a second statement behind a valid one, a
        // table that does not exist, and something that is no SQL.
        MSIHANDLE v = 0;
        EXPECT_EQ(MsiDatabaseOpenViewA(db.get(), bad, &v), UINT(ERROR_BAD_QUERY_SYNTAX)) << bad;
    }
    MsiHandleGuard view;
    ASSERT_EQ(MsiDatabaseOpenViewA(db.get(), "SELECT * FROM `T`", view.out()), UINT(ERROR_SUCCESS));
    MSIHANDLE early = 0;
    // Fetching needs an executed view; before that it fails instead of reporting an empty result.
    EXPECT_EQ(MsiViewFetch(view.get(), &early), UINT(ERROR_FUNCTION_FAILED));
    ASSERT_EQ(MsiViewExecute(view.get(), 0), UINT(ERROR_SUCCESS));
    std::vector<std::pair<std::string, int>> rows;
    for (;;) {
        MsiHandleGuard rec;
        const UINT rc = MsiViewFetch(view.get(), rec.out());
        if (rc != ERROR_SUCCESS) {
            // The loop ends on any code but success, so this check separates the regular end of
            // the rows from an error.
            EXPECT_EQ(rc, UINT(ERROR_NO_MORE_ITEMS));
            break;
        }
        char name[8];
        DWORD len = sizeof name;
        // Record fields are numbered from 1, so the name is field 1 and the number field 2.
        EXPECT_EQ(MsiRecordGetStringA(rec.get(), 1, name, &len), UINT(ERROR_SUCCESS));
        rows.emplace_back(name, MsiRecordGetInteger(rec.get(), 2));
    }
    // SQLite keeps 'x' as text even in an INTEGER column. A value that is no number and a NULL
    // therefore both read as MSI_NULL_INTEGER.
    const std::vector<std::pair<std::string, int>> expected = {
        {"a", 1}, {"b", MSI_NULL_INTEGER}, {"c", MSI_NULL_INTEGER}};
    EXPECT_EQ(rows, expected);
    // A number well above the handles in use here, so it belongs to no open object.
    EXPECT_EQ(MsiCloseHandle(view.get() + 1000), UINT(ERROR_INVALID_HANDLE));
}

// Applies three patches to a product that has Core but not Samples: one for another product, one
// whose action cannot run, and one that fits. The version is checked after the last two, to show
// that it changes with a successful patch and not with a failed one.
TEST_F(MsiStandIn, PatchingRecordsTheVersionAndRunsThePatchAction)
{
    const std::string pkg = productPackage("p.msi", kCode, "7.1.0.5", {"Core", "Samples"});
    ASSERT_EQ(MsiInstallProductA(pkg.c_str(), "ADDLOCAL=Core"), UINT(ERROR_SUCCESS));
    // Builds a patch package. Summary entry 7 lists the product codes it applies to, separated by
    // semicolons, and entry 9 is the patch's own code, which later shows up under Patches. The
    // custom action names the library and the function to run from it.
    auto patch = [&](const std::string& name, const std::string& targets, const std::string& library) {
        return package(name, "CREATE TABLE _SummaryInformation (PropertyId INTEGER, Value);"
                             "INSERT INTO _SummaryInformation VALUES (7, '" +
                                 targets +
                                 "'), (9, '{PATCH}');"
                                 "CREATE TABLE Property (Property TEXT, Value TEXT);"
                                 "INSERT INTO Property VALUES ('ProductVersion', '7.2.0.2');"
                                 "CREATE TABLE NrvnPatchedFeature (Feature TEXT, Kind INTEGER);"
                                 "INSERT INTO NrvnPatchedFeature VALUES ('Core', 0), ('Samples', 1);"
                                 "CREATE TABLE CustomAction (Action TEXT, Source TEXT, Target TEXT);"
                                 "INSERT INTO CustomAction VALUES ('SetPatchFeatures', '" +
                                 library + "', 'SetPatchFeatures');");
    };
    const std::wstring code = winWiden(kCode);
    const std::string other = patch("other.msp", "{99999999-2222-3333-4444-555555555555}", "mendrelact");
    // The path sits in double quotes inside the property, so that a space in it would not end the
    // value.
    EXPECT_EQ(MsiConfigureProductExW(code.c_str(), 0, 5, winWiden(("PATCH=\"" + other + "\"").c_str()).c_str()),
              UINT(ERROR_PATCH_TARGET_NOT_FOUND));
    // Without a PATCH property the call has nothing it supports, and says so.
    EXPECT_EQ(MsiConfigureProductExW(code.c_str(), 0, 5, L"REINSTALL=ALL"), UINT(ERROR_CALL_NOT_IMPLEMENTED));
    // A patch whose action cannot run leaves the product as it was.
    const std::string broken = patch("broken.msp", kCode, "nosuchlibrary");
    EXPECT_EQ(MsiConfigureProductExW(code.c_str(), 0, 5, winWiden(("PATCH=\"" + broken + "\"").c_str()).c_str()),
              UINT(ERROR_INSTALL_FAILURE));
    EXPECT_EQ(info(kCode, L"VersionString"), L"7.1.0.5");

    // The product is one of two targets; a match with a single entry of the list is enough.
    const std::string good =
        patch("good.msp", std::string(kCode) + ";{99999999-2222-3333-4444-555555555555}", "mendrelact");
    EXPECT_EQ(MsiConfigureProductExW(code.c_str(), 0, 5, winWiden(("PATCH=\"" + good + "\"").c_str()).c_str()),
              UINT(ERROR_SUCCESS));
    EXPECT_EQ(info(kCode, L"VersionString"), L"7.2.0.2");
    EXPECT_EQ(info(kCode, L"Patches"), L"{PATCH}");
    // Samples was not installed, so the patch action did not add it.
    EXPECT_EQ(MsiQueryFeatureStateA(kCode, "Samples"), INSTALLSTATE_ABSENT);
}

// Both views recurse without end, but they need different limits. Rows delivers 1, 2, 3 and so on
// until the row limit stops it. Silent counts upwards too, yet its filter n < 0 lets nothing
// through, so no row is ever counted and the time limit has to end it.
TEST_F(MsiStandIn, AViewWithoutEndIsStoppedAtItsRowAndTimeLimits)
{
    const std::string pkg = package(
        "r.msi", "CREATE TABLE Property (Property TEXT, Value TEXT);"
                 "CREATE VIEW Rows AS WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r) SELECT n FROM r;"
                 "CREATE VIEW Silent AS WITH RECURSIVE r(n) AS (SELECT 1 UNION ALL SELECT n + 1 FROM r) "
                 "SELECT n FROM r WHERE n < 0;");
    MsiHandleGuard session;
    ASSERT_EQ(MsiOpenPackageA(pkg.c_str(), session.out()), UINT(ERROR_SUCCESS));
    MsiHandleGuard db(MsiGetActiveDatabase(session.get()));
    const struct {
        const char* query;
        unsigned long rows;
    } cases[] = {{"SELECT * FROM Rows", kMsiMaxQueryRows}, {"SELECT * FROM Silent", 0}};
    for (const auto& c : cases) {
        MsiHandleGuard view;
        ASSERT_EQ(MsiDatabaseOpenViewA(db.get(), c.query, view.out()), UINT(ERROR_SUCCESS));
        const auto start = std::chrono::steady_clock::now();
        // Rows runs twice to show that the row count starts afresh with each execution. Silent
        // runs once, because a pass lasts until the time limit.
        for (int pass = 0; pass < (c.rows ? 2 : 1); ++pass) { // a new execution gets the limits again
            ASSERT_EQ(MsiViewExecute(view.get(), 0), UINT(ERROR_SUCCESS));
            unsigned long rows = 0;
            UINT rc = ERROR_SUCCESS;
            for (;;) {
                MsiHandleGuard rec;
                if ((rc = MsiViewFetch(view.get(), rec.out())) != ERROR_SUCCESS)
                    break;
                ++rows;
            }
            // Reaching a limit is reported as a failure and not as the end of the rows, so a cut
            // result cannot pass for a complete one.
            EXPECT_EQ(rc, UINT(ERROR_FUNCTION_FAILED)) << c.query;
            EXPECT_EQ(rows, c.rows) << c.query;
        }
        // Covers all passes of a case together. The steady clock is used because changes of the
        // system time do not move it.
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(4 * kMsiMaxQuerySeconds)) << c.query;
    }
}
