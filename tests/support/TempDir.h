#pragma once
#include <filesystem>
#include <string>

namespace fwtest {

// A fresh folder of its own under the system's temporary folder, named after the
// running test (so two runs of a suite never share a file), removed with its
// contents when the object goes.
class TempDir {
public:
    TempDir();
    ~TempDir();
    TempDir(const TempDir&) = delete;
    TempDir& operator=(const TempDir&) = delete;

    // The path of a file inside the folder (not created).
    std::string file(const std::string& name) const { return (path / name).string(); }

    std::filesystem::path path;
};

// The path of a file in a folder that belongs to the running test (one per test,
// made on first use and removed when the program ends). For helpers that cannot
// hold a TempDir.
std::string tempPath(const std::string& name);

} // namespace fwtest
