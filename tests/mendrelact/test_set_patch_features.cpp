// The patch's feature choice, run as the installer runs it: the library found by name
// and its export called with a session handle.
#include "../platform/msi/InstallerTestUtil.h"

#include <msi/MsiHandleGuard.h>

#include <dlfcn.h>

namespace {

// The installed package and the patch's Property table both carry this code, which ties the
// session to the product that run has just installed or advertised.
const char* const kCode = "{22222222-2222-3333-4444-555555555555}";

// kind goes into the INSERT without quotes, so "NULL" becomes an SQL null and "-1" a number.
struct Row {
    const char* feature;
    const char* kind; // SQL text: a number or NULL
};

} // namespace

class SetPatchFeaturesTest : public InstallerTest {
protected:
    std::string tableSql; // SQL that makes the table another way (with rows null)

    // Installs F1..F5 with the given local ones, then runs the action in a session over a
    // patch package holding the rows (no table when rows is null).
    UINT run(const char* addLocal, const std::vector<Row>* rows, std::string& reinstall, std::string& addlocal,
             bool advertised = false)
    {
        const std::string product = productPackage("p.msi", kCode, "7.1", {"F1", "F2", "F3", "F4", "F5"});
        // Advertising registers the product without installing a feature locally, and addLocal is
        // then ignored.
        EXPECT_EQ(advertised ? MsiAdvertiseProductA(product.c_str(), nullptr, nullptr, 0)
                             : MsiInstallProductA(product.c_str(), addLocal),
                  UINT(ERROR_SUCCESS));
        // REINSTALL starts as 'before', so a test can tell a property the action left alone from
        // one it wrote. ADDLOCAL has no row and reads as empty until it is set.
        std::string sql = "CREATE TABLE Property (Property TEXT, Value TEXT);"
                          "INSERT INTO Property VALUES ('ProductCode', '" +
                          std::string(kCode) + "'), ('REINSTALL', 'before');";
        if (rows) {
            sql += "CREATE TABLE NrvnPatchedFeature (Feature TEXT, Kind INTEGER);";
            for (const Row& r : *rows)
                sql += "INSERT INTO NrvnPatchedFeature VALUES ('" + std::string(r.feature) + "', " + r.kind + ");";
        }
        sql += tableSql;
        MsiHandleGuard session;
        // EXPECT and not ASSERT, because a fatal assertion returns without a value and run has to
        // return a UINT.
        EXPECT_EQ(MsiOpenPackageA(package("patch.msp", sql).c_str(), session.out()), UINT(ERROR_SUCCESS));
        const UINT rc = msiRunCustomAction(session.get(), "mendrelact", "SetPatchFeatures");
        char buf[256];
        DWORD len = sizeof buf;
        MsiGetPropertyA(session.get(), "REINSTALL", buf, &len);
        reinstall.assign(buf, len);
        // The first call replaced len with the length of the value it read, so the buffer size has
        // to be set again.
        len = sizeof buf;
        MsiGetPropertyA(session.get(), "ADDLOCAL", buf, &len);
        addlocal.assign(buf, len);
        return rc;
    }
};

// Kind 0 goes to REINSTALL and kind 1 to ADDLOCAL, in row order, when the feature is installed
// locally. With F1, F2 and F3 local and kinds 0, 1 and 0, that gives "F1,F3" and "F2". A repeated
// row is repeated in the result, and REINSTALL keeps its old value when no row qualifies.
TEST_F(SetPatchFeaturesTest, ListsOnlyLocallyInstalledFeaturesByKind)
{
    struct Case {
        const char* name;
        const char* addLocal;
        std::vector<Row> rows;
        const char* reinstall;
        const char* addlocal;
    } cases[] = {
        {"kinds 0 and 1", "ADDLOCAL=F1,F2,F3", {{"F1", "0"}, {"F2", "1"}, {"F3", "0"}}, "F1,F3", "F2"},
        {"absent feature", "ADDLOCAL=F1", {{"F1", "0"}, {"F4", "0"}, {"F5", "1"}}, "F1", ""},
        {"only kind 1 keeps REINSTALL", "ADDLOCAL=F2", {{"F2", "1"}}, "before", "F2"},
        {"null, 2 and -1 ignored", "", {{"F1", "NULL"}, {"F2", "2"}, {"F3", "-1"}}, "before", ""},
        {"listed twice", "ADDLOCAL=F1", {{"F1", "0"}, {"F1", "0"}}, "F1,F1", ""},
        {"unknown feature", "", {{"NOPE", "0"}}, "before", ""},
    };
    for (const Case& c : cases) {
        std::string reinstall, addlocal;
        EXPECT_EQ(run(*c.addLocal ? c.addLocal : nullptr, &c.rows, reinstall, addlocal), UINT(ERROR_SUCCESS)) << c.name;
        EXPECT_EQ(reinstall, c.reinstall) << c.name;
        EXPECT_EQ(addlocal, c.addlocal) << c.name;
    }
}

TEST_F(SetPatchFeaturesTest, AdvertisedFeaturesMissingTableAndNoSession)
{
    std::string reinstall, addlocal;
    const std::vector<Row> rows = {{"F1", "0"}, {"F2", "1"}};
    EXPECT_EQ(run(nullptr, &rows, reinstall, addlocal, true), UINT(ERROR_SUCCESS));
    EXPECT_EQ(reinstall, "before");
    EXPECT_EQ(addlocal, "");

    // A patch package without the table is no error: the action succeeds and leaves both
    // properties alone.
    EXPECT_EQ(run(nullptr, nullptr, reinstall, addlocal), UINT(ERROR_SUCCESS));
    EXPECT_EQ(reinstall, "before");
    EXPECT_EQ(addlocal, "");
}

TEST_F(SetPatchFeaturesTest, ATableThatCannotBeReadToItsEndOrListsWithoutEndIsRefused)
{
    // Each view takes the table's name. -9223372036854775807 - 1 is the smallest 64-bit integer
    // and its absolute value does not fit, which fails the second row. UNION ALL keeps equal rows,
    // so the recursion yields F1 again and again.
    const struct {
        const char* name;
        const char* view;
    } cases[] = {
        // The second row fails to compute: the first alone must not become the choice.
        {"read fails", "SELECT 'F1' AS Feature, 0 AS Kind UNION ALL SELECT 'F2', abs(-9223372036854775807 - 1)"},
        {"list without end",
         "WITH RECURSIVE r(Feature, Kind) AS (SELECT 'F1', 0 UNION ALL SELECT Feature, Kind FROM r) SELECT * FROM r"},
    };
    for (const auto& c : cases) {
        tableSql = std::string("CREATE VIEW NrvnPatchedFeature AS ") + c.view + ";";
        std::string reinstall, addlocal;
        EXPECT_EQ(run("ADDLOCAL=F1,F2", nullptr, reinstall, addlocal), UINT(ERROR_INSTALL_FAILURE)) << c.name;
        EXPECT_EQ(reinstall, "before") << c.name;
        EXPECT_EQ(addlocal, "") << c.name;
    }
}

TEST(SetPatchFeaturesHandle, AnUnreadableProductCodeFailsTheInstallation)
{
    void* lib = ::dlopen((std::string(FW_BINARY_DIR) + "/bin/libmendrelact.so").c_str(), RTLD_NOW);
    ASSERT_NE(lib, nullptr);
    // dlsym looks for the plain name, so the export must have C linkage. Handle 0 names no
    // session, which makes the product code unreadable.
    auto fn = reinterpret_cast<UINT (*)(MSIHANDLE)>(::dlsym(lib, "SetPatchFeatures"));
    ASSERT_NE(fn, nullptr);
    EXPECT_EQ(fn(0), UINT(ERROR_INSTALL_FAILURE));
    ::dlclose(lib);
}
