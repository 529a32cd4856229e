/*
 * Tests opening, looking up and closing compiled message files. Most tests build the sample
 * messages into bytes, damage or adjust chosen fields through the writer's layout, write the file
 * and query it through getMessageText and messageOrDefault. Faults in the header and tables are
 * caught at open, while faults in blocks and records show only at the lookup that needs them. The
 * reader and the captured error list are shared by all tests, so the fixture closes the one and
 * clears the other before each test.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "XmxTestFile.h"
#include "app/msgfile/XmxFormat.h"
#include "app/msgfile/XmxReader.h"

using namespace XmxTest;

namespace {

class MessageReader : public ::testing::Test {
protected:
    void SetUp() override
    {
        closeMessageFile();
        errors().clear();
    }
    void TearDown() override { closeMessageFile(); }

    // Opens the sample file and drops what was captured, so a test sees only the errors of its own
    // lookups. EXPECT is used because an ASSERT cannot return from a function that has a result.
    std::string openSample(const Xmx::WriterOptions& o = {}, Xmx::WriterLayout* layout = nullptr)
    {
        std::string path = writeFile("sample.xmx", build(sampleMessages(), o, layout));
        EXPECT_EQ(0, openMessageFile(path.c_str(), captureError));
        errors().clear();
        return path;
    }
};

// Reads the 32-bit length that starts the trailer, lowest byte first: 2C 01 00 00 gives 300.
int32_t dataLength(const std::vector<unsigned char>& f)
{
    std::size_t t = f.size() - Xmx::kTrailerSize;
    return static_cast<int32_t>(f[t] | (f[t + 1] << 8) | (f[t + 2] << 16) | (f[t + 3] << 24));
}

}  // namespace

// Each damage is rejected at open with its numbered error; the reader then stays
// uninitialised, lookups report 16 and 18, and messageOrDefault gives defaults.
TEST_F(MessageReader, OpenRejectsDamagedFilesWithTheirErrorNumber)
{
    Xmx::WriterLayout lay;
    const std::vector<unsigned char> good = build(sampleMessages(), {}, &lay);
    ASSERT_FALSE(good.empty());
    const std::size_t tr = good.size() - Xmx::kTrailerSize;
    const int32_t L = dataLength(good);
    // Gives the position of a 32-bit header word. The base is not added, which holds only because
    // the default options put no leading bytes before the data.
    auto word = [](int i) { return static_cast<std::size_t>(Xmx::kWordsOffset + 4 * i); };

    struct Case {
        const char* name;
        std::function<void(std::vector<unsigned char>&)> damage;
        int error;
    };
    // Most cases change one field and leave the rest valid, so the expected number belongs to that
    // check. The ctype offset L - kCtypeSize - 1 shows how close the cases are: the table itself
    // still fits, but only one byte is left for the two-byte mode after it, which gives 3 instead
    // of 2.
    const Case cases[] = {
        {"empty file", [](auto& f) { f.clear(); }, 4},
        {"shorter than trailer", [](auto& f) { f.resize(5); }, 4},
        {"zero length", [&](auto& f) { put32(f, tr, 0); }, 4},
        {"negative length", [&](auto& f) { put32(f, tr, -20); }, 4},
        {"length past start", [&](auto& f) { put32(f, tr, static_cast<int32_t>(tr) + 1); }, 4},
        {"huge length", [&](auto& f) { put32(f, tr, 0x7FFFFFFF); }, 4},
        {"plain signature", [&](auto& f) { f[tr + 4] = 'X'; f[tr + 5] = 'M'; f[tr + 6] = 'X'; }, 4},
        {"truncated end", [&](auto& f) { f.resize(f.size() - 3); }, 4},
        {"block shorter than header", [&](auto& f) { put32(f, tr, 150); }, 11},
        {"version 2", [](auto& f) { put16(f, Xmx::kVersionOffset, 2); }, 15},
        {"zero messages per block", [&](auto& f) { put32(f, word(8), 0); }, 15},
        {"negative messages per block", [&](auto& f) { put32(f, word(8), -4); }, 15},
        {"ctype table past end", [&](auto& f) { put32(f, word(1), L - 100); }, 2},
        {"ctype offset negative", [&](auto& f) { put32(f, word(1), -8); }, 2},
        {"alphabetic mode missing", [&](auto& f) { put32(f, word(1), L - Xmx::kCtypeSize - 1); }, 3},
        {"huge module count", [&](auto& f) { put32(f, word(6), 0x10000000); }, 12},
        {"negative module count", [&](auto& f) { put32(f, word(6), -1); }, 12},
        {"index table past end", [&](auto& f) { put32(f, word(7), L - 2); }, 12},
        {"negative index offset", [&](auto& f) { put32(f, word(7), -1000); }, 12},
        {"huge block count", [&](auto& f) { put32(f, word(9), 0x0FFFFFFF); }, 13},
        {"negative block count", [&](auto& f) { put32(f, word(9), -3); }, 13},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case damages a fresh copy, so its error cannot come from an earlier case.
        std::vector<unsigned char> f = good;
        c.damage(f);
        std::string path = writeFile("damaged.xmx", f);
        errors().clear();
        EXPECT_EQ(-1, openMessageFile(path.c_str(), captureError));
        // Comparing the whole list also proves that open stops at the first fault and reports
        // nothing after it.
        EXPECT_EQ(std::vector<int>{c.error}, errorNumbers());
        EXPECT_FALSE(Xmx::processReader().initialised());

        errors().clear();
        EXPECT_STREQ("", getMessageText(0, 1));
        EXPECT_EQ((std::vector<int>{16, 18}), errorNumbers());
        EXPECT_STREQ("fallback", messageOrDefault("fallback", 0, 1));
    }
}

TEST_F(MessageReader, ErrorTextsCarryNumberAndArguments)
{
    EXPECT_EQ(-1, openMessageFile("/nonexistent/fw.xmx", captureError));
    ASSERT_EQ(1u, errors().size());
    // The number is padded to two places, as the 1 and 16 in these texts show.
    EXPECT_EQ("XMFLIB : 1 Can't open compiled message file '/nonexistent/fw.xmx'\n", errors()[0]);

    errors().clear();
    // The failed open left the reader without a file, so one lookup reports twice: first the
    // missing initialisation, then the module id.
    getMessageText(3, 9);
    ASSERT_EQ(2u, errors().size());
    EXPECT_EQ("XMFLIB :16 Not able to retrieve message 3:9. Initialization failure.\n", errors()[0]);
    EXPECT_EQ("XMFLIB :18 Invalid module id 3\n", errors()[1]);

    openSample();
    getMessageText(2, 3);
    ASSERT_EQ(1u, errors().size());
    EXPECT_EQ("XMFLIB : 7 Invalid message number 2:3\n", errors()[0]);
}

TEST_F(MessageReader, LookupsOfAValidFile)
{
    // With four numbers to a block, message n is in block (n - 1) / 4 of its module: 12 gives 2,
    // the third block, and 7 gives 1, the block for 5 to 8, which is empty.
    openSample(perBlock(4));
    struct Case {
        int module, number;
        const char* text;  // nullptr: no text
        std::vector<int> errors;
    };
    // Numbers at or below zero behave differently from each other: 0 gives a null pointer and -1
    // the empty text, both without an error, while -2 is reported as an invalid number.
    const Case cases[] = {
        {0, 1, "First", {}},
        {0, 3, "\nThird message.\n", {}},
        {2, 4, "Two-four", {}},
        {2, 12, "Two-twelve", {}},       // third block of module 2
        {2, 3, "", {7}},                 // inside the range, missing from its block
        {2, 7, "", {7}},                 // a block with no messages at all
        {2, 13, "", {7}},                // above the module's highest number
        {1, 1, "", {7}},                 // a module without messages
        {0, 0, nullptr, {}},
        {0, -1, "", {}},
        {0, -2, "", {7}},
        {6, 1, "", {18}},
        {-1, 1, "", {18}},
        {5, 1, "Plain", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.module) + ":" + std::to_string(c.number));
        errors().clear();
        const char* t = getMessageText(c.module, c.number);
        if (c.text)
            EXPECT_STREQ(c.text, t);
        else
            EXPECT_EQ(nullptr, t);
        EXPECT_EQ(c.errors, errorNumbers());
    }
}

TEST_F(MessageReader, ReportedLengthsByRecordType)
{
    openSample();
    int len = -1;
    getMessageText(0, 1, &len);
    EXPECT_EQ(6, len);  // "First" and its NUL, stored scrambled
    getMessageText(5, 1, &len);
    EXPECT_EQ(6, len);  // plain
    const char* wide = getMessageText(5, 2, &len);
    EXPECT_EQ(5, len);  // "Wide" and its NUL, in 16-bit units
    const uint16_t expected[] = {'W', 'i', 'd', 'e', 0};
    // Compared as raw bytes, ten in all, because each unit has a zero byte and a string comparison
    // would stop inside the first letter.
    EXPECT_EQ(0, std::memcmp(expected, wide, sizeof expected));
    // The five letters are reported as 5 here, not as the 6 that include the NUL for the types
    // above.
    EXPECT_STREQ("Other", getMessageText(5, 3, &len));
    EXPECT_EQ(5, len);  // unknown type: the last byte is the NUL
}

TEST_F(MessageReader, TextIsUnscrambledOnceInPlace)
{
    openSample();
    const char* first = getMessageText(0, 2);
    EXPECT_STREQ("Second", first);
    const char* again = getMessageText(0, 2);
    // Compares addresses, not contents. The first lookup turned the stored bytes into plain text,
    // and a second pass over the same memory would scramble them again.
    EXPECT_EQ(first, again);
    EXPECT_STREQ("Second", again);
    EXPECT_TRUE(errors().empty());
}

TEST_F(MessageReader, MessageOrDefault)
{
    openSample();
    // A value no lookup returns, so an untouched length can be told from a written one.
    int len = -7;
    EXPECT_STREQ("First", messageOrDefault("dflt", 0, 1, &len));
    EXPECT_EQ(6, len);

    // Negative numbers never reach the reader: no error, length untouched.
    len = -7;
    EXPECT_STREQ("dflt", messageOrDefault("dflt", -1, 1, &len));
    EXPECT_STREQ("dflt", messageOrDefault("dflt", 0, -1, &len));
    EXPECT_TRUE(errors().empty());
    EXPECT_EQ(-7, len);

    // What the file does not have shows the caller's default, not nothing.
    EXPECT_STREQ("dflt", messageOrDefault("dflt", 2, 3, &len));
    EXPECT_STREQ("dflt", messageOrDefault("dflt", 0, 0, &len));
    EXPECT_STREQ("dflt", messageOrDefault("dflt", 40, 1, &len));
    EXPECT_EQ(-7, len);

    // Without an open file the default comes back silently, whereas getMessageText would report 16
    // and 18.
    closeMessageFile();
    errors().clear();
    EXPECT_STREQ("dflt", messageOrDefault("dflt", 0, 1, &len));
    EXPECT_TRUE(errors().empty());
}

TEST_F(MessageReader, DataBlockAfterLeadingBytesAndLoadedMarksInTheFileIgnored)
{
    Xmx::WriterOptions o;
    // The reader has to find the data by counting back from the trailer, so the 1000 bytes in
    // front must not shift any offset.
    o.prefix = std::string(1000, '\x55');
    Xmx::WriterLayout lay;
    std::vector<unsigned char> f = build(sampleMessages(), o, &lay);
    // A loaded mark left in the file must not pass for a block in memory.
    const std::size_t entry0 = static_cast<std::size_t>(lay.base + lay.offsetTableOffset);
    put16(f, entry0, Xmx::kFlagInUse | Xmx::kFlagLoaded);
    std::string path = writeFile("prefixed.xmx", f);
    ASSERT_EQ(0, openMessageFile(path.c_str(), captureError));
    EXPECT_STREQ("Second", getMessageText(0, 2));
    EXPECT_STREQ("Two-one", getMessageText(2, 1));
    EXPECT_TRUE(errors().empty());
}

// Damaged blocks and records give the lookup's numbered error and the empty text.
TEST_F(MessageReader, DamagedBlocksAndRecords)
{
    Xmx::WriterLayout lay;
    const std::vector<unsigned char> good = build(sampleMessages(), perBlock(4), &lay);
    const std::size_t B = static_cast<std::size_t>(lay.base);
    const int32_t L = dataLength(good);
    // An offset table entry takes 8 bytes: 16-bit flags at 0, the 16-bit block length at 2 and the
    // 32-bit block offset at 4, counted from the start of the data.
    auto entry = [&](int i) { return B + static_cast<std::size_t>(lay.offsetTableOffset + 8 * i); };
    auto block = [&](int i) { return B + static_cast<std::size_t>(lay.blockOffsets[static_cast<std::size_t>(i)]); };
    // Block 0 is module 0's, messages 1..3.
    struct Case {
        const char* name;
        std::function<void(std::vector<unsigned char>&)> damage;
        const char* text;
        std::vector<int> errors;
    };
    // The record cases damage the first record of block 0, message 1, although message 2 is looked
    // up: the search needs each record's length to reach the next one. In the trailer case the
    // offset L - 20 is still inside the data, but the file ends long before 400 bytes, so the read
    // fails with 6 and the lookup then adds 7.
    const Case cases[] = {
        {"block offset past end", [&](auto& f) { put32(f, entry(0) + 4, L + 50); }, "", {10}},
        {"block offset negative", [&](auto& f) { put32(f, entry(0) + 4, -64); }, "", {10}},
        {"block length negative", [&](auto& f) { put16(f, entry(0) + 2, -2); }, "", {10}},
        {"block length below a header", [&](auto& f) { put16(f, entry(0) + 2, 5); }, "", {10}},
        {"block runs into the trailer", [&](auto& f) { put32(f, entry(0) + 4, L - 20); put16(f, entry(0) + 2, 400); },
         "", {6, 7}},
        {"record length negative", [&](auto& f) { f[block(0) + 3] = 0x80; }, "", {7}},
        {"record length past block", [&](auto& f) { f[block(0) + 3] = 0x7F; }, "", {7}},
        {"record length zero", [&](auto& f) { f[block(0) + 3] = 0; f[block(0) + 4] = 0; }, "", {7}},
        {"first block index past table", [&](auto& f) { put32(f, B + lay.indexOffset + 2, 1000); }, "", {7}},
        {"first block index negative", [&](auto& f) { put32(f, B + lay.indexOffset + 2, -5); }, "", {7}},
        {"highest number negative", [&](auto& f) { put16(f, B + lay.indexOffset, -1); }, "", {7}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<unsigned char> f = good;
        c.damage(f);
        std::string path = writeFile("block.xmx", f);
        // Open must still succeed, since this damage is noticed only when a lookup needs the
        // block.
        ASSERT_EQ(0, openMessageFile(path.c_str(), captureError));
        errors().clear();
        EXPECT_STREQ(c.text, getMessageText(0, 2));
        EXPECT_EQ(c.errors, errorNumbers());
        // Message 3 shares the damaged block and index entry with message 2, so it falls back too.
        EXPECT_STREQ("dflt", messageOrDefault("dflt", 0, 3));
        // Other modules are unaffected.
        EXPECT_STREQ("Two-one", getMessageText(2, 1));
        closeMessageFile();
    }
}

// Once the running total reaches the budget, every further block load first drops
// every loaded block that is not resident; resident blocks keep their memory.
TEST_F(MessageReader, BudgetDropsNonResidentBlocksOnly)
{
    Xmx::Writer::Messages m;
    for (int n = 1; n <= 8; ++n)
        m[1][n] = rec(("message " + std::to_string(n)).c_str());
    Xmx::WriterOptions o;
    o.perBlock = 2;  // blocks 0..3 of module 1: 1-2, 3-4, 5-6, 7-8
    // Names block 1 of module 1, which holds messages 3 and 4.
    o.resident = {{1, 1}};
    Xmx::WriterLayout lay;
    std::vector<unsigned char> f = build(m, o, &lay);
    ASSERT_EQ(4, lay.blockCount);
    // Each block holds two records of 8 + 10 bytes: 36 bytes. Budget: three loads.
    put32(f, static_cast<std::size_t>(Xmx::kWordsOffset + 4 * Xmx::kWordBudget), 100);
    std::string path = writeFile("budget.xmx", f);
    ASSERT_EQ(0, openMessageFile(path.c_str(), captureError));
    Xmx::Reader& r = Xmx::processReader();
    ASSERT_EQ(100, r.budget());

    EXPECT_STREQ("message 1", getMessageText(1, 1));
    // Kept for the address comparisons below. Only a resident block allows this: text from any
    // other block is gone after the next drop.
    const char* resident = getMessageText(1, 3);
    EXPECT_STREQ("message 3", resident);
    // Two loads make 72 bytes, below the budget of 100, so nothing has been dropped yet.
    EXPECT_EQ(2, r.loadedBlockCount());
    EXPECT_EQ(1, r.residentCount());

    // Third load reaches the budget: blocks 0 and 1 were loaded; only 1 survives.
    EXPECT_STREQ("message 5", getMessageText(1, 5));
    EXPECT_FALSE(r.blockLoaded(0));
    EXPECT_TRUE(r.blockLoaded(1));
    EXPECT_TRUE(r.blockLoaded(2));
    // 3 x 36: the dropped block 0 is not subtracted, which is why the total stays above the budget
    // from here on.
    EXPECT_EQ(108, r.loadedTotal());

    // The resident text is the same memory, not re-read and not unscrambled again.
    EXPECT_EQ(resident, getMessageText(1, 3));
    EXPECT_STREQ("message 3", resident);
    EXPECT_STREQ("message 4", getMessageText(1, 4));

    // Every further load drops again; the total never goes down.
    EXPECT_STREQ("message 8", getMessageText(1, 8));
    EXPECT_FALSE(r.blockLoaded(2));
    EXPECT_TRUE(r.blockLoaded(1));
    EXPECT_TRUE(r.blockLoaded(3));
    // The fourth load adds another 36. Messages 3 and 4 added nothing, because their block was
    // still in memory.
    EXPECT_EQ(144, r.loadedTotal());
    EXPECT_STREQ("message 2", getMessageText(1, 2));  // reloaded and unscrambled afresh
    EXPECT_TRUE(errors().empty());
    // The reload of block 0 was a fifth load with its own drop, and the resident block outlived
    // that one as well.
    EXPECT_EQ(resident, getMessageText(1, 3));
}

TEST_F(MessageReader, NoBudgetKeepsEveryBlock)
{
    // One message per block, so the three lookups in module 0 and the one in module 2 are four
    // separate loads.
    openSample(perBlock(1));
    Xmx::Reader& r = Xmx::processReader();
    EXPECT_EQ(-1, r.budget());
    for (int n = 1; n <= 3; ++n)
        getMessageText(0, n);
    getMessageText(2, 12);
    EXPECT_EQ(4, r.loadedBlockCount());
    // The total is kept only when there is a budget; here it stays 0 although four blocks are
    // loaded.
    EXPECT_EQ(0, r.loadedTotal());
}

TEST_F(MessageReader, CloseFreesEverythingAndAllowsReopen)
{
    std::string path = openSample();
    EXPECT_STREQ("First", getMessageText(0, 1));
    closeMessageFile();
    EXPECT_FALSE(Xmx::processReader().initialised());
    // Closing must drop the blocks as well, or the next file could be answered with texts of the
    // last one.
    EXPECT_EQ(0, Xmx::processReader().loadedBlockCount());
    closeMessageFile();  // not initialised: nothing happens

    ASSERT_EQ(0, openMessageFile(path.c_str(), captureError));
    EXPECT_STREQ("First", getMessageText(0, 1));
    // Opening again over an open reader replaces it cleanly.
    ASSERT_EQ(0, openMessageFile(path.c_str(), captureError));
    EXPECT_STREQ("Two-two", getMessageText(2, 2));
}

TEST_F(MessageReader, CharacterClassTableAndModeAreKept)
{
    Xmx::WriterLayout lay;
    std::vector<unsigned char> f = build(sampleMessages(), {}, &lay);
    // The mode is a 16-bit value stored directly behind the character class table.
    const std::size_t modeAt = static_cast<std::size_t>(lay.base + lay.ctypeOffset + Xmx::kCtypeSize);
    Xmx::Reader& r = Xmx::processReader();
    put16(f, modeAt, 3);
    std::string path = writeFile("ctype.xmx", f);
    ASSERT_EQ(0, openMessageFile(path.c_str(), captureError));
    EXPECT_EQ(3, r.alphaMode());
    EXPECT_EQ('A', r.ctype('a').upper);
    EXPECT_EQ('z', r.ctype('Z').lower);
    // A mode outside 1..3 keeps the previous one.
    put16(f, modeAt, 9);
    path = writeFile("ctype.xmx", f);
    // Opened over the first file without a close in between, so the mode 3 read there is what must
    // remain.
    ASSERT_EQ(0, openMessageFile(path.c_str(), captureError));
    EXPECT_EQ(3, r.alphaMode());
}
