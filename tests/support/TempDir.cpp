/*
 * Makes temporary folders labelled with the running gtest test. A TempDir owns one folder from
 * constructor to destructor, while tempPath keeps one TempDir per test name in a static map.
 */
#include "support/TempDir.h"

#include <gtest/gtest.h>

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <map>
#include <memory>
#include <stdexcept>
#include <unistd.h>

namespace fwtest {

namespace {
// "Suite.Test" of the running test, with characters that do not belong in a
// file name replaced; "noTest" outside a test.
std::string testName()
{
    const ::testing::TestInfo* info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "noTest";
    for (char& c : name)
        if (!(std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '_' || c == '-'))
            c = '_';
    // With "fw-" and the suffix the name stays at 130 characters or fewer, within the usual
    // 255-byte limit.
    return name.substr(0, 120);
}
} // namespace

TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / ("fw-" + testName() + "-XXXXXX")).string();
    // mkdtemp overwrites the X characters in place, so pattern then holds the real folder name.
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot make a temporary folder " + pattern + ": " + std::strerror(errno));
    path = pattern;
}

TempDir::~TempDir()
{
    // The error code keeps remove_all from throwing inside a destructor.
    std::error_code ec;
    std::filesystem::remove_all(path, ec);
}

std::string tempPath(const std::string& name)
{
    static std::map<std::string, std::unique_ptr<TempDir>> folders;
    std::unique_ptr<TempDir>& dir = folders[testName()];
    if (!dir)
        dir = std::make_unique<TempDir>();
    return dir->file(name);
}

} // namespace fwtest
