/*
 * Gives installer tests an isolated environment and the means to build packages for it. Before
 * each test the fixture points the registry and TMPDIR into a fresh folder, reloads the registry
 * and routes message boxes into a shared list. A test then writes SQL, has the msibuild tool turn
 * it into a package, and passes the returned path to the installer calls. Afterwards the box
 * handler is removed and TMPDIR restored.
 */
#pragma once
// Shared by the installer tests: a private temporary folder that also holds the registry
// and the temporary directory, installer packages built from SQL text, and message boxes
// recorded instead of shown.
#include <msi/Msi.h>
#include <win/Win.h>

#include <support/TempDir.h>

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

struct RecordedBox {
    std::string text, caption;
    UINT type = 0;
};

inline std::vector<RecordedBox>& recordedBoxes()
{
    // A function-local static in an inline function is one object for the whole program, so the
    // handler and the fixture see the same list.
    static std::vector<RecordedBox> boxes;
    return boxes;
}

inline int recordBox(const char* text, const char* caption, UINT type)
{
    recordedBoxes().push_back({text, caption, type});
    // Answers at once with the default for this box type, so the calling code goes on without a
    // user.
    return winDefaultButton(type);
}

// Reads the bytes unchanged. A file that cannot be opened gives an empty string, just as an empty
// file does.
inline std::string readFile(const std::filesystem::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

inline void writeFile(const std::filesystem::path& p, const std::string& text)
{
    std::filesystem::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << text;
}

// Each test gets its own folder, registry and temporary directory.
class InstallerTest : public ::testing::Test {
protected:
    fwtest::TempDir temp_;
    // Must stay below temp_: members are initialised in declaration order, and this one reads
    // temp_.path.
    std::filesystem::path dir = temp_.path;

    void SetUp() override
    {
        savedTmp_ = std::getenv("TMPDIR") ? std::getenv("TMPDIR") : "";
        std::filesystem::create_directories(dir / "reg");
        std::filesystem::create_directories(dir / "tmp");
        ::setenv("FW_REGISTRY_DIR", (dir / "reg").c_str(), 1);
        ::setenv("TMPDIR", (dir / "tmp").c_str(), 1);
        // Has to follow the change of FW_REGISTRY_DIR, so that the registry is read from the new
        // folder.
        winRegistryReload();
        recordedBoxes().clear();
        winSetMessageBoxHandler(recordBox);
    }

    void TearDown() override
    {
        winSetMessageBoxHandler(nullptr);
        // An empty value stands for a TMPDIR that was not set, so the variable is removed again.
        if (savedTmp_.empty())
            ::unsetenv("TMPDIR");
        else
            ::setenv("TMPDIR", savedTmp_.c_str(), 1);
    }

    // Builds a package from SQL text into dir/name.
    std::string package(const std::string& name, const std::string& sql)
    {
        const auto script = dir / (name + ".sql");
        writeFile(script, sql);
        const std::string out = (dir / name).string();
        const std::string cmd = std::string(FW_BINARY_DIR) + "/bin/msibuild '" + script.string() + "' '" + out + "'";
        // A failed build is reported with its SQL but does not stop the function, since a fatal
        // assertion cannot be used where a value is returned.
        EXPECT_EQ(std::system(cmd.c_str()), 0) << sql;
        return out;
    }

    // A product package with the given code, version and features.
    std::string productPackage(const std::string& name, const std::string& code, const std::string& version,
                               const std::vector<std::string>& features, const std::string& productName = "Kelvora",
                               const std::string& language = "1033")
    {
        // The arguments are pasted between single quotes as they are, so an apostrophe in one
        // would have to come doubled.
        std::string sql = "CREATE TABLE Property (Property TEXT, Value TEXT);"
                          "INSERT INTO Property VALUES ('ProductCode', '" +
                          code + "'), ('ProductName', '" + productName + "'), ('ProductVersion', '" + version +
                          "'), ('ProductLanguage', '" + language +
                          "');"
                          "CREATE TABLE Feature (Feature TEXT);";
        for (const std::string& f : features)
            sql += "INSERT INTO Feature VALUES ('" + f + "');";
        return package(name, sql);
    }

    std::vector<std::string> boxTexts() const
    {
        std::vector<std::string> out;
        for (const RecordedBox& b : recordedBoxes())
            out.push_back(b.text);
        return out;
    }

private:
    std::string savedTmp_;
};
