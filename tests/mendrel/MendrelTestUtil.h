#pragma once
// Patch program tests: products installed in the test's own registry, and program
// resources made from the shipped strings with another target version, candidate list or
// patch package.
#include "../platform/msi/InstallerTestUtil.h"

#include <PatchRunner.h>

#include <vector>

namespace mendreltest {

inline const char* const kP1 = "{5783F2D7-0213-0409-0000-0060B0CE6BBA}";
inline const char* const kP2 = "{5783F2D7-0213-0407-0000-0060B0CE6BBA}";

inline std::string shippedPatch() { return std::string(FW_BINARY_DIR) + "/mendrel/res/named/MSP/IDR_MSP"; }
inline std::string sourceRes() { return std::string(FW_SOURCE_DIR) + "/mendrel/res"; }

} // namespace mendreltest

class MendrelTest : public InstallerTest {
protected:
    // Compiles a resource folder: the shipped strings (all languages) with entries 700 and
    // 900 replaced (nullptr: left out), the patch-list text, and the package at patchPath
    // (none when empty). Returns the compiled file.
    std::string resources(const std::string& name, const char* target, const char* candidates,
                          const std::string& patchPath)
    {
        namespace fs = std::filesystem;
        const fs::path src = dir / ("res_" + name);
        fs::create_directories(src / "named/TXT");
        std::string strings;
        std::stringstream shipped(readFile(fs::path(mendreltest::sourceRes()) / "strings.txt"));
        for (std::string line; std::getline(shipped, line);)
            if (line.rfind("700\t", 0) != 0 && line.rfind("900\t", 0) != 0)
                strings += line + "\n";
        if (target)
            strings += std::string("700\t") + target + "\n";
        if (candidates)
            strings += std::string("900\t") + candidates + "\n";
        writeFile(src / "strings.txt", strings);
        for (const auto& f : fs::directory_iterator(mendreltest::sourceRes()))
            if (f.path().filename().string().rfind("strings.", 0) == 0 && f.path().filename() != "strings.txt")
                fs::copy_file(f.path(), src / f.path().filename());
        fs::copy_file(fs::path(mendreltest::sourceRes()) / "named/TXT/#206", src / "named/TXT/#206");
        if (!patchPath.empty()) {
            fs::create_directories(src / "named/MSP");
            fs::copy_file(patchPath, src / "named/MSP/IDR_MSP");
        }
        const std::string out = (dir / (name + ".res")).string();
        const std::string cmd = std::string(FW_BINARY_DIR) + "/bin/rescomp " + src.string() + " " + out;
        EXPECT_EQ(std::system(cmd.c_str()), 0);
        return out;
    }

    HMODULE module(const std::string& name, const char* target, const char* candidates, const std::string& patchPath)
    {
        HMODULE m = LoadLibraryA(resources(name, target, candidates, patchPath).c_str());
        EXPECT_NE(m, nullptr);
        if (m)
            loaded_.push_back(m);
        return m;
    }

    // The resource libraries a test loaded are freed with it.
    ~MendrelTest() override
    {
        for (HMODULE m : loaded_)
            FreeLibrary(m);
    }

    void install(const char* code, const std::string& version, const std::string& name, bool advertised = false,
                 const std::string& language = "1033")
    {
        const std::string pkg =
            productPackage(name + ".msi", code, version, {"Core", "Standards", "Samples"}, name, language);
        EXPECT_EQ(advertised ? MsiAdvertiseProductA(pkg.c_str(), nullptr, nullptr, 0)
                             : MsiInstallProductA(pkg.c_str(), "ADDLOCAL=Core,Standards"),
                  UINT(ERROR_SUCCESS));
    }

    std::wstring version(const char* code)
    {
        wchar_t buf[64];
        DWORD len = 64;
        if (MsiGetProductInfoW(winWiden(code).c_str(), L"VersionString", buf, &len) != ERROR_SUCCESS)
            return L"<none>";
        return std::wstring(buf, len);
    }

    // The temporary folder holds no package copies.
    bool tempFolderEmpty() const { return std::filesystem::is_empty(dir / "tmp"); }

private:
    std::vector<HMODULE> loaded_;
};
