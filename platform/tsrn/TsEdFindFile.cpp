/*
 * Keeps one process-wide, ordered list of folders and resolves file names against it. tsedFindFile
 * tries a name that holds a slash as given and otherwise turns to tsrnFindOnSupportPath, which
 * looks beside the current drawing first and then walks the list, so the order of adding decides
 * which of two equal names wins.
 */
#include <tsrn/TsEdFindFile.h>
#include <tsrn/TsRnCodes.h>
#include <tsrn/TsRnSysVars.h>

#include <cstring>
#include <filesystem>

namespace fs = std::filesystem;

namespace {
std::vector<std::string>& paths()
{
    static std::vector<std::string> p;
    return p;
}

bool isFile(const fs::path& p)
{
    // With an error_code the test does not throw on a missing or unreadable path; it counts as no
    // file.
    std::error_code ec;
    return fs::is_regular_file(p, ec);
}
} // namespace

void tsrnAddSupportPath(const std::string& dir)
{
    if (dir.empty())
        return;
    for (const auto& p : paths())
        if (p == dir)
            return;
    paths().push_back(dir);
}

void tsrnClearSupportPaths() { paths().clear(); }

const std::vector<std::string>& tsrnSupportPaths() { return paths(); }

bool tsrnFindOnSupportPath(const std::string& fileName, std::string& found)
{
    if (fileName.empty())
        return false;
    const fs::path name = fs::path(fileName).filename();
    const std::string prefix = TsRnSysVars::instance().getString("DWGPREFIX");
    if (!prefix.empty() && isFile(fs::path(prefix) / name)) {
        found = (fs::path(prefix) / name).string();
        return true;
    }
    for (const auto& dir : paths()) {
        const fs::path p = fs::path(dir) / name;
        if (isFile(p)) {
            found = fs::absolute(p).string();
            return true;
        }
    }
    return false;
}

int tsedFindFile(const char* fileName, char* result, int resultLen)
{
    if (fileName == nullptr || *fileName == '\0' || result == nullptr || resultLen <= 0)
        return TSRT_ERROR;
    std::string found;
    // A bare name skips this test, so the working folder is not searched for it.
    if (std::strchr(fileName, '/') != nullptr && isFile(fileName))
        found = fs::absolute(fileName).string();
    else if (!tsrnFindOnSupportPath(fileName, found))
        return TSRT_ERROR;
    // The extra one is the closing null: a path of 10 characters needs a resultLen of 11.
    if (found.size() + 1 > static_cast<size_t>(resultLen))
        return TSRT_ERROR;
    std::memcpy(result, found.c_str(), found.size() + 1);
    return TSRT_NORM;
}
