#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <future>

#include "XmxTestFile.h"

using namespace XmxTest;

// Only a regular file of a sane size is opened as a message file: a folder, a FIFO, a
// link to an endless device or a huge file is refused at once with error 4.
TEST(MessageFileKind, OnlyARegularFileOfASaneSizeIsOpened)
{
    fwtest::TempDir dir;
    const std::string folder = dir.file("folder.xmx");
    std::filesystem::create_directory(folder);
    const std::string fifo = dir.file("fifo.xmx");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    const std::string device = dir.file("zero.xmx");
    std::filesystem::create_symlink("/dev/zero", device);
    const std::string huge = dir.file("huge.xmx");
    { std::ofstream(huge, std::ios::binary); }
    std::filesystem::resize_file(huge, std::uint64_t(65) << 20); // sparse: costs no disk

    for (const std::string& path : {folder, fifo, device, huge}) {
        SCOPED_TRACE(path);
        closeMessageFile();
        errors().clear();
        auto opened = std::async(std::launch::async, [&] { return openMessageFile(path.c_str(), captureError); });
        if (opened.wait_for(std::chrono::seconds(5)) != std::future_status::ready) {
            ADD_FAILURE() << "the open hangs";
            // Give the blocked reader a writer that goes away at once, so it sees the end.
            ::close(::open(fifo.c_str(), O_WRONLY | O_NONBLOCK));
        }
        EXPECT_EQ(opened.get(), -1);
        EXPECT_EQ(errorNumbers(), std::vector<int>{4});
    }
    closeMessageFile();
}
