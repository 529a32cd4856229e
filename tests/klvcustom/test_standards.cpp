// Drafting-standard features and the standards section of "Database.cfg".
#include "KlvTestSession.h"

using Standards = KlvActionTest;

TEST_F(Standards, ChoicesSetFeatureStates)
{
    // The last character decides: 10 ends in 0 and gives absent, 21 gives local, x3 gives
    // advertised. A value ending in anything else, or no value, requests no state.
    const struct {
        const char* value; // nullptr: property absent
        INSTALLSTATE action;
    } cases[] = {{"0", INSTALLSTATE_ABSENT},     {"1", INSTALLSTATE_LOCAL},       {"2", INSTALLSTATE_SOURCE},
                 {"3", INSTALLSTATE_ADVERTISED}, {nullptr, INSTALLSTATE_UNKNOWN}, {"x", INSTALLSTATE_UNKNOWN},
                 {"10", INSTALLSTATE_ABSENT},    {"21", INSTALLSTATE_LOCAL},      {"x3", INSTALLSTATE_ADVERTISED}};
    for (const auto& c : cases) {
        MsiHandleGuard fresh;
        ASSERT_EQ(MsiOpenPackageA((dir / "product.msi").c_str(), fresh.out()), UINT(ERROR_SUCCESS));
        if (c.value)
            MsiSetPropertyA(fresh.get(), "DIN", c.value);
        // STN is set in every case to show that a missing or unusable DIN choice does not stop the
        // other standards from being handled.
        MsiSetPropertyA(fresh.get(), "STN", "1");
        EXPECT_EQ(StandardsEnabler(fresh.get()), UINT(ERROR_SUCCESS));
        INSTALLSTATE installed = 0, action = 0;
        MsiGetFeatureStateA(fresh.get(), "STD_DIN", &installed, &action);
        EXPECT_EQ(action, c.action) << (c.value ? c.value : "(absent)");
        MsiGetFeatureStateA(fresh.get(), "STD_STN", &installed, &action);
        EXPECT_EQ(action, INSTALLSTATE_LOCAL);
    }
}

TEST_F(Standards, DatabaseCfgSectionListsTheInstalledStandards)
{
    const auto cfg = inst("tsrnm/gef/gdb/Database.cfg");
    writeFile(cfg, crlf(fixture("Database.cfg")));
    set("STANDARDNETINSTALLDIR", "o");
    // Installed states come from the registered product; ANSI stays, DIN is being removed,
    // ISO is being added.
    const std::string product =
        productPackage("reg.msi", "{33333333-2222-3333-4444-555555555555}", "7.1", {"STD_ANSI", "STD_DIN", "STD_ISO"});
    // The product code equals the one SetUp puts into product.msi, which ties the installed states
    // to the session opened next. STD_ISO is left out of ADDLOCAL, so it is known but not
    // installed.
    ASSERT_EQ(MsiInstallProductA(product.c_str(), "ADDLOCAL=STD_ANSI,STD_DIN"), UINT(ERROR_SUCCESS));
    MsiHandleGuard fresh;
    ASSERT_EQ(MsiOpenPackageA((dir / "product.msi").c_str(), fresh.out()), UINT(ERROR_SUCCESS));
    // Properties belong to one session, so those set on the member session have to be set again
    // here.
    MsiSetPropertyA(fresh.get(), "INSTALLDIR", installDir.c_str());
    MsiSetPropertyA(fresh.get(), "STANDARDNETINSTALLDIR", "o");
    MsiSetFeatureStateA(fresh.get(), "STD_DIN", INSTALLSTATE_ABSENT);
    MsiSetFeatureStateA(fresh.get(), "STD_ISO", INSTALLSTATE_LOCAL);
    EXPECT_EQ(UpdateDatabaseCFG(fresh.get()), UINT(ERROR_SUCCESS));
    EXPECT_EQ(readFile(cfg), crlf(fixture("Database.expected.cfg")));
    EXPECT_TRUE(recordedBoxes().empty());
}

TEST_F(Standards, DatabaseCfgLeftAloneWhenNotLocalOrMalformed)
{
    const auto cfg = inst("tsrnm/gef/gdb/Database.cfg");
    // A section runs from a line with standards in it to the line [].
    const std::string twoSections = "a\r\nstandards 1\r\nold\r\n[]\r\nstandards 2\r\n[]\r\nz\r\n";
    const std::string unterminated = "a\r\n[standards]\r\n   DIN [Bool]= 1 d E\r\nrest\r\n";
    // Only a lower-case o alone lets the file be changed; the upper-case letter, a doubled one and
    // an empty value do not.
    for (const char* where : {"O", "oo", ""}) {
        writeFile(cfg, twoSections);
        set("STANDARDNETINSTALLDIR", where);
        UpdateDatabaseCFG(session.get());
        EXPECT_EQ(readFile(cfg), twoSections) << where;
    }
    set("STANDARDNETINSTALLDIR", "o");
    UpdateDatabaseCFG(session.get());
    const std::string after = readFile(cfg);
    // Six lines stay: a, the two headings, the two [] lines and z. Each section gets one line for
    // each of the 18 features from SetUp, which makes 42.
    EXPECT_EQ(std::count(after.begin(), after.end(), '\n'), 6 + 2 * 18); // both sections rewritten
    EXPECT_EQ(after.find("old"), std::string::npos);
    EXPECT_EQ(after.substr(after.size() - 3), "z\r\n");

    // A section that never ends does not swallow the rest of the file.
    writeFile(cfg, unterminated);
    UpdateDatabaseCFG(session.get());
    // With no [] line the file must stay the same byte for byte, its DIN line included.
    EXPECT_EQ(readFile(cfg), unterminated);

    std::filesystem::remove(cfg);
    UpdateDatabaseCFG(session.get());
    // This is the only box of the whole test, so neither the skipped runs nor the unterminated
    // section reported anything.
    EXPECT_EQ(boxTexts(), std::vector<std::string>{"Can't open Database.cfg file"});
    EXPECT_EQ(recordedBoxes()[0].caption, "Error");
}
