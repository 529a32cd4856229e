#pragma once
// A session over a small package for the custom-action tests; properties are set by the
// test, and the installation folder is the test's folder written the installer's way.
#include "../platform/msi/InstallerTestUtil.h"

#include <KlvCustom.h>
#include <msi/MsiHandleGuard.h>

#include <map>

// A fixture file of tests/data/installers.
inline std::string fixture(const char* name)
{
    return readFile(std::filesystem::path(FW_SOURCE_DIR) / "tests/data/installers" / name);
}

// The text with CR LF line ends, as the actions write them.
inline std::string crlf(const std::string& text)
{
    std::string out;
    for (char c : text) {
        if (c == '\n')
            out += '\r';
        out += c;
    }
    return out;
}

class KlvActionTest : public InstallerTest {
protected:
    MsiHandleGuard session;
    std::string installDir;   // ends in a backslash

    void SetUp() override
    {
        InstallerTest::SetUp();
        std::string sql = "CREATE TABLE Property (Property TEXT, Value TEXT);"
                          "INSERT INTO Property VALUES ('ProductCode', '{33333333-2222-3333-4444-555555555555}');"
                          "CREATE TABLE Feature (Feature TEXT);";
        for (const char* s : {"AFNOR", "ANSI", "AS", "BSI", "CNS", "CSN", "DIN", "GB", "GOST", "IS", "ISO", "JIS", "KS",
                              "PN", "SFS", "SS", "STN", "UNI"})
            sql += "INSERT INTO Feature VALUES ('STD_" + std::string(s) + "');";
        ASSERT_EQ(MsiOpenPackageA(package("product.msi", sql).c_str(), session.out()), UINT(ERROR_SUCCESS));
        installDir = (dir / "inst").string() + "\\";
        std::filesystem::create_directories(dir / "inst");
        set("INSTALLDIR", installDir);
    }

    void set(const char* name, const std::string& value) { MsiSetPropertyA(session.get(), name, value.c_str()); }

    std::string get(const char* name)
    {
        char buf[1024];
        DWORD len = sizeof buf;
        MsiGetPropertyA(session.get(), name, buf, &len);
        return std::string(buf, len);
    }

    std::filesystem::path inst(const std::string& rel) const { return dir / "inst" / rel; }
};
