/*
 * Checks four services around the message file: buffered reads, the loading of the file through a
 * host, cached resource strings and character classes. Buffered reads are compared with bytes
 * written to disk just before. The load tests install a host of plain functions that note in one
 * shared log what was searched, printed and alerted, and their fixture closes the message file
 * before and after a test, because the open file and the host are kept between calls. The string
 * cache is tested in a like way, with a loader that counts its calls.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <numeric>

#include "XmxTestFile.h"
#include "app/msgfile/CharClass.h"
#include "app/msgfile/MessageFileHost.h"
#include "app/msgfile/ResourceStringCache.h"
#include "app/msgfile/XmxBufferedFile.h"

using namespace XmxTest;

// Reads through the buffer, across its 4,096-byte window, straight from the file
// for large sizes, and after each kind of seek, always give the file's bytes.
TEST(MessageBufferedFile, ReadsMatchTheFileAtEveryPosition)
{
    std::vector<unsigned char> bytes(20000);
    // Adding i / 256 shifts the pattern from one 256-byte stretch to the next, so a read that
    // lands a whole window off is caught: byte 0 is 0, byte 4096 is 16.
    for (std::size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = static_cast<unsigned char>((i * 7 + i / 256) & 0xFF);
    std::string path = writeFile("buffered.bin", bytes);
    Xmx::BufferedFile f;
    ASSERT_TRUE(f.openForReading(path.c_str()));

    struct Case {
        int64_t at;
        std::size_t size, count;
    };
    const Case cases[] = {
        {0, 1, 10}, {500, 4, 5}, {4090, 1, 20},   // across the buffer's end
        {4095, 2, 1}, {700, 1, 3584},              // largest buffered read
        {3, 1, 3585},                              // smallest direct read
        {12000, 8, 1000},                          // direct, far away
        {19990, 1, 10}, {511, 1, 2}, {512, 1, 1}, {8191, 1, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.at);
        std::vector<unsigned char> got(c.size * c.count);
        ASSERT_EQ(0, f.seek(c.at, SEEK_SET));
        EXPECT_EQ(c.count, f.read(got.data(), c.size, c.count));
        EXPECT_EQ(0, std::memcmp(got.data(), bytes.data() + c.at, got.size()));
        EXPECT_EQ(c.at + static_cast<int64_t>(got.size()), f.tell());
    }

    // Relative seeks, then a seek from the end that moves both positions.
    ASSERT_EQ(0, f.seek(100, SEEK_SET));
    ASSERT_EQ(0, f.seek(-40, SEEK_CUR));
    unsigned char b = 0;
    EXPECT_EQ(1u, f.read(&b, 1, 1));
    EXPECT_EQ(bytes[60], b);
    ASSERT_EQ(0, f.seek(-7, SEEK_END));
    EXPECT_EQ(19993, f.tell());
    // Both targets lie before the start of the file. A refused seek must leave the position at
    // 19993, because the read below counts on 7 bytes being left.
    EXPECT_EQ(-1, f.seek(-1, SEEK_SET));
    EXPECT_EQ(-1, f.seek(-30000, SEEK_CUR));

    // At the end only whole items count.
    unsigned char tail[16];
    EXPECT_EQ(1u, f.read(tail, 4, 4));  // 7 bytes left: one whole 4-byte item
    // The 3 bytes of the unfinished item are used up as well, so nothing is left to read.
    EXPECT_EQ(0u, f.read(tail, 1, 1));
    ASSERT_EQ(0, f.seek(19996, SEEK_SET));
    EXPECT_EQ(0u, f.read(tail, 8, 1));
    ASSERT_EQ(0, f.seek(50000, SEEK_SET));
    EXPECT_EQ(0u, f.read(tail, 1, 1));

    // The reader never writes; a file opened for reading refuses it.
    EXPECT_EQ(0u, f.write(tail, 1, 4));
    f.close();
    EXPECT_EQ(0u, f.read(tail, 1, 1));
    EXPECT_FALSE(f.openForReading("/nonexistent/file"));
}

namespace {

struct HostLog {
    std::vector<std::string> printed, alerts;
    int finds = 0;
    std::string found;
};
HostLog g_host;

int findIt(const char* name, char* result, int size)
{
    ++g_host.finds;
    // An empty path stands for a file that cannot be found: the answer is then -5001, and 5100
    // once a path has been handed back.
    if (g_host.found.empty() || std::strcmp(name, "fw.xmx") != 0)
        return -5001;
    std::snprintf(result, static_cast<std::size_t>(size), "%s", g_host.found.c_str());
    return 5100;
}
void printIt(const char* t) { g_host.printed.push_back(t); }
void alertIt(const char* t) { g_host.alerts.push_back(t); }

class MessageLoad : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Closing comes first, since a file left open by an earlier test would make
        // loadMessageFile skip the search.
        closeMessageFile();
        g_host = HostLog();
        setMessageFileHost({findIt, printIt, alertIt});
    }
    void TearDown() override
    {
        closeMessageFile();
        setMessageFileHost({});
    }
};

}  // namespace

TEST_F(MessageLoad, MissingFileEndsTheLoadWithBothTexts)
{
    EXPECT_EQ(-5001, loadMessageFile());
    EXPECT_EQ((std::vector<std::string>{"Unable to find the Formwell message file 'fw.xmx'. Load aborted.\n"}),
              g_host.printed);
    EXPECT_EQ((std::vector<std::string>{"Formwell cannot find \"fw.xmx\" in TSRN paths"}), g_host.alerts);
    EXPECT_FALSE(messageFileOpen());
    EXPECT_STREQ("dflt", messageOrDefault("dflt", 0, 1));
}

TEST_F(MessageLoad, FoundFileIsOpenedOncePerProcess)
{
    g_host.found = writeFile("load.xmx", build(sampleMessages()));
    EXPECT_EQ(5100, loadMessageFile());
    EXPECT_TRUE(messageFileOpen());
    EXPECT_STREQ("Second", messageOrDefault("dflt", 0, 2));
    EXPECT_EQ(5100, loadMessageFile());
    // The second load answered 5100 without asking the host again, since the file was already
    // open.
    EXPECT_EQ(1, g_host.finds);
    EXPECT_TRUE(g_host.printed.empty());

    closeMessageFile();
    EXPECT_FALSE(messageFileOpen());
    EXPECT_STREQ("dflt", messageOrDefault("dflt", 0, 2));
}

TEST_F(MessageLoad, RejectedFileStillLoadsAndPrintsTheError)
{
    std::vector<unsigned char> f = build(sampleMessages());
    // The version is changed before the file is written, so the reader refuses it. The load still
    // answers 5100 and counts as open, but lookups fall back to the default text.
    put16(f, 134, 3);  // version
    g_host.found = writeFile("rejected.xmx", f);
    EXPECT_EQ(5100, loadMessageFile());
    EXPECT_TRUE(messageFileOpen());
    EXPECT_EQ((std::vector<std::string>{"XMFLIB :15 Incorrect XMX file binary format.\n"}), g_host.printed);
    EXPECT_TRUE(g_host.alerts.empty());
    EXPECT_STREQ("dflt", messageOrDefault("dflt", 0, 2));
}

namespace {

int g_loads = 0;
std::string loadString(unsigned id)
{
    ++g_loads;
    return id == 4218 ? "Update complete." : "";
}

}  // namespace

TEST(MessageResourceStrings, CachedWhenFoundRetriedWhenMissing)
{
    ResourceStringCache::clear();
    ResourceStringCache::setLoader(loadString);
    g_loads = 0;
    const std::string& a = ResourceStringCache::get(4218);
    EXPECT_EQ("Update complete.", a);
    // Equal addresses show that the second call returned the stored string itself, not an equal
    // one loaded anew.
    EXPECT_EQ(&a, &ResourceStringCache::get(4218));
    EXPECT_EQ(1, g_loads);

    EXPECT_EQ("", ResourceStringCache::get(99));
    EXPECT_EQ("", ResourceStringCache::get(99));
    // One load for 4218 and two for 99: an empty result is not kept, so a missing id asks the
    // loader again.
    EXPECT_EQ(3, g_loads);
    ResourceStringCache::setLoader(nullptr);
    ResourceStringCache::clear();
    EXPECT_EQ("", ResourceStringCache::get(4218));
}

TEST(MessageCharClass, SingleByteCodePage)
{
    EXPECT_TRUE(isAlphaChar('q'));
    EXPECT_FALSE(isAlphaChar('4'));
    EXPECT_TRUE(isAlnumChar('4'));
    EXPECT_FALSE(isAlnumChar('_'));
    EXPECT_TRUE(isUpperChar('Q'));
    EXPECT_FALSE(isUpperChar('q'));
    EXPECT_TRUE(isSpaceChar('\t'));
    // The low byte 0x20 is a space by itself, so this fails if the value is cut to one byte.
    EXPECT_FALSE(isSpaceChar(0x2020));  // a double-byte value is not white space
    EXPECT_EQ('A', toUpperChar('a'));
    EXPECT_EQ('z', toLowerChar('Z'));
    EXPECT_EQ(0x1234, toUpperChar(0x1234));
    EXPECT_FALSE(isLeadByte(0x81));
    // Sign-extended bytes and large values are safe.
    EXPECT_FALSE(isSpaceChar(-3));
    EXPECT_FALSE(isAlphaChar(-1));
}
