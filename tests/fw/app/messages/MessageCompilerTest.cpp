/*
 * Checks the message compiler from source text to compiled file and back. Sources are parsed by
 * Xmx::MessageSource, turned into a file image by Xmx::Writer and read again through
 * openMessageFile and messageOrDefault, with the parsed records as the expected result. The reader
 * is shared by the whole process, so a test that opens a file closes it before the next one is
 * opened. The last two tests look at text decoding alone: the two escape sets and the resource
 * string table.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>

#include "MessageSource.h"
#include "TextSource.h"
#include "XmxTestFile.h"

using namespace XmxTest;

TEST(MessageCompiler, SourceErrorsNameTheLine)
{
    struct Case {
        const char* text;
        const char* error;  // expected part of the one error; nullptr: accepted
    };
    const Case cases[] = {
        {"@module 3\n1\tOne\n2\t  Two \\\"quoted\\\"\\n\n", nullptr},
        {"# only a comment\n\n", nullptr},
        {"1\tOrphan\n", "t:1: message before any '@module' line"},
        {"@module 3\n1 One\n", "t:2: expected '<number><TAB><text>'"},
        {"@module 3\nx\tOne\n", "t:2: expected"},
        {"@module 3\n0\tZero\n", "t:2: message number out of range"},
        {"@module 3\n40000\tBig\n", "t:2: message number out of range"},
        {"@module 3\n1\tBad \\q escape\n", "t:2: bad escape"},
        {"@module 3\n1\tTrailing \\\n", "t:2: bad escape"},
        {"@module 3\n1\tNul \\0 inside\n", "t:2: a message text cannot hold a NUL"},
        {"@module 3\n1\tOne\n@module 3\n1\tAgain\n", "t:4: message 3:1 already defined at t:2"},
        {"@modul 3\n", "t:1: expected '@module <number>'"},
        {"@module -2\n", "t:1: expected '@module <number>'"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text);
        // A new source for each case, since messages and errors add up inside one object: a second
        // 3:1 in the same source is itself an error.
        Xmx::MessageSource s;
        bool ok = s.addText(c.text, "t");
        if (!c.error) {
            EXPECT_TRUE(ok);
            EXPECT_TRUE(s.errors().empty());
        } else {
            EXPECT_FALSE(ok);
            // Must stop on an empty list, because errors()[0] is read right after.
            ASSERT_EQ(1u, s.errors().size());
            EXPECT_NE(std::string::npos, s.errors()[0].find(c.error)) << s.errors()[0];
        }
    }
    // Leading spaces belong to the text, \x41 decodes to A, and the carriage return of a CR LF
    // line end is dropped, while the escaped \n before it stays in the text.
    Xmx::MessageSource s;
    ASSERT_TRUE(s.addText("@module 3\n2\t  Two \\\"q\\\"\\t\\x41\\n\r\n", "t"));
    EXPECT_EQ("  Two \"q\"\tA\n", s.messages().at(3).at(2).text);
}

TEST(MessageCompiler, WriterRefusesWhatTheFormatCannotHold)
{
    Xmx::Writer w;
    std::vector<unsigned char> out;
    Xmx::Writer::Messages m;
    // 40000 bytes do not fit a signed 16-bit length, whose top is 32767, and no block size can
    // help a single text.
    m[1][1] = rec(std::string(40000, 'a').c_str());
    EXPECT_FALSE(w.build(m, {}, out));
    m[1][1] = rec(std::string(3000, 'a').c_str());
    Xmx::WriterOptions o;
    o.perBlock = 16;
    for (int n = 2; n <= 16; ++n)
        m[1][n] = m[1][1];
    EXPECT_FALSE(w.build(m, o, out));  // 16 x 3 KB in one block
    // The same 16 messages now spread over four blocks of about 12 KB each, which fit; all in one
    // block they came to 48000 bytes of text alone.
    o.perBlock = 4;
    EXPECT_TRUE(w.build(m, o, out)) << w.error();
    o.perBlock = 0;
    EXPECT_FALSE(w.build(m, o, out));
}

// Sources through the compiler and back through the reader give every text as
// written, for several block sizes.
TEST(MessageCompiler, RoundTrip)
{
    const char* source =
        "@module 0\n1\tzero-one\n"
        "@module 78\n1\tSuccess.\n2\t\\nFailed: %s\\n\n3\t\n9\tNine\\twith tab\n"
        "@module 79\n95\tKLVXRESETDBMOD\n";
    Xmx::MessageSource s;
    ASSERT_TRUE(s.addText(source, "src"));
    // Message 79:95 moves with the block size: (95 - 1) / 16 = 5 puts it in the sixth block, while
    // 200 leaves it in the first. Size 1 separates the messages of module 78 and leaves a gap
    // between 3 and 9.
    for (int perBlock : {1, 3, 16, 200}) {
        SCOPED_TRACE(perBlock);
        Xmx::WriterOptions o;
        o.perBlock = perBlock;
        std::string path = writeFile("roundtrip.xmx", build(s.messages(), o));
        errors().clear();
        ASSERT_EQ(0, openMessageFile(path.c_str(), captureError));
        for (const auto& [module, numbers] : s.messages())
            for (const auto& [number, record] : numbers)
                EXPECT_EQ(record.text, messageOrDefault("<default>", module, number)) << module << ":" << number;
        // Both numbers lie below the highest of their module but were never defined. They must
        // differ from 78:3, which exists with an empty text and returns that.
        EXPECT_STREQ("<default>", messageOrDefault("<default>", 78, 4));
        EXPECT_STREQ("<default>", messageOrDefault("<default>", 79, 94));
        closeMessageFile();
    }
}

// The shipped message sources compile, and every message comes back from the
// compiled file as its source gives it.
TEST(MessageCompiler, ShippedSourcesCompile)
{
    namespace fs = std::filesystem;
    const fs::path dir = fs::path(FW_SOURCE_DIR) / "resources" / "messages";
    Xmx::MessageSource s;
    int files = 0;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().extension() == ".msg") {
            ++files;
            EXPECT_TRUE(s.addFile(e.path().string()));
        }
    // Reports every collected error, not just the file that failed.
    for (const std::string& e : s.errors())
        ADD_FAILURE() << e;
    ASSERT_GT(files, 0);
    std::vector<unsigned char> image;
    Xmx::Writer w;
    ASSERT_TRUE(w.build(s.messages(), {}, image)) << w.error();
    std::string path = writeFile("shipped.xmx", image);
    ASSERT_EQ(0, openMessageFile(path.c_str(), captureError));
    std::size_t count = 0;
    for (const auto& [module, numbers] : s.messages())
        for (const auto& [number, record] : numbers) {
            EXPECT_EQ(record.text, messageOrDefault("<default>", module, number)) << module << ":" << number;
            ++count;
        }
    EXPECT_GT(count, 100u);
    closeMessageFile();
}

// Both tools decode the same escapes; the message compiler also takes \a \b \f \v \xHH.
TEST(MessageCompiler, EscapeSetsOfTheTextSources)
{
    struct Case {
        const char* in;
        const char* basic;     // decoded with the basic set; nullptr: refused
        const char* extended;  // decoded with the extended set; nullptr: refused
    };
    const Case cases[] = {
        {"plain", "plain", "plain"},
        {"a\\tb\\n\\\\\\\"\\'", "a\tb\n\\\"'", "a\tb\n\\\"'"},
        {"bell\\a", nullptr, "bell\a"},
        {"\\x41\\x7e", nullptr, "A~"},
        {"\\x4", nullptr, nullptr},
        {"\\xg1", nullptr, nullptr},
        {"\\q", nullptr, nullptr},
        {"end\\", nullptr, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.in);
        std::string out, error;
        EXPECT_EQ(c.basic != nullptr, TextSrc::unescape(c.in, out, TextSrc::Escapes::Basic, &error)) << error;
        // out is compared only when decoding succeeds; after a refusal its content is not checked.
        if (c.basic) {
            EXPECT_EQ(c.basic, out);
        }
        EXPECT_EQ(c.extended != nullptr, TextSrc::unescape(c.in, out, TextSrc::Escapes::Extended));
        if (c.extended) {
            EXPECT_EQ(c.extended, out);
        }
    }
    std::string out, error;
    EXPECT_FALSE(TextSrc::unescape("x\\", out, TextSrc::Escapes::Basic, &error));
    EXPECT_EQ("trailing backslash", error);
    EXPECT_FALSE(TextSrc::unescape("\\q", out, TextSrc::Escapes::Extended, &error));
    EXPECT_EQ("unknown escape \\q", error);
}

// The resource library's string table: one "id<TAB>text" per line, ids unique, escapes
// valid for the resource compiler.
TEST(MessageCompiler, ResourceStringTableIsWellFormed)
{
    std::ifstream in(std::string(FW_SOURCE_DIR) + "/resources/fwRes/strings.txt");
    ASSERT_TRUE(in);
    std::string line, text;
    std::set<unsigned long> ids;
    int lineNo = 0;
    while (std::getline(in, line)) {
        // Skipped lines are counted too, so lineNo matches the position in the file.
        ++lineNo;
        if (line.empty() || line[0] == '#')
            continue;
        std::size_t tab = line.find('\t');
        ASSERT_NE(std::string::npos, tab) << "line " << lineNo;
        std::string id = line.substr(0, tab);
        // An empty id would pass the digit check below, since find_first_not_of finds nothing in
        // it, and std::stoul would then throw.
        ASSERT_FALSE(id.empty()) << "line " << lineNo;
        // std::stoul skips leading blanks, takes a sign and stops at the first other character, so
        // 12x would count as 12 without this check.
        ASSERT_EQ(std::string::npos, id.find_first_not_of("0123456789")) << "line " << lineNo;
        // Ids are compared as numbers, so 7 and 007 are duplicates.
        EXPECT_TRUE(ids.insert(std::stoul(id)).second) << "duplicate id " << id;
        EXPECT_TRUE(TextSrc::unescape(line.substr(tab + 1), text, TextSrc::Escapes::Basic)) << "line " << lineNo;
    }
    EXPECT_GT(ids.size(), 20u);
}
