// Thread standards: the document checks, the fallbacks to the built-in tables, the
// size-id reader and the lookups.
#include "GraphTestSupport.h"

#include "feature/hole/CIStdThreadCmd.h"
#include "feature/hole/StandardThreads.h"
#include "support/Matchers.h"
#include "support/TempDir.h"

#include <tsme/TsMeRegistry.h>
#include <tsme/XmlDom.h>
#include <tsrn/TsRnOutput.h>

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using namespace Klvx::StandardThreads;

namespace {

// Reaches the reader's steps.
struct Probe : Standards {
    using Standards::extract;
    using Standards::getStd;
    using Standards::loadDoc;
    using Standards::validateStandardsDoc;
};

// FW_SOURCE_DIR comes from the build, so the path leads into the source tree whatever the working
// directory is.
std::string shippedPath(const char* file) { return std::string(FW_SOURCE_DIR) + "/resources/threads/" + file; }

// A file that cannot be opened gives an empty string and no error. The caller therefore checks the
// size before it relies on the text.
std::string readAll(const std::string& path)
{
    // Binary mode keeps the line ends as they are, so text read here and written by writeAll is
    // the same byte for byte.
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The temporary stream is closed at the end of the statement, so the file is complete on disk
// before the next statement lets the reader open it. A failed write is not reported here.
void writeAll(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// A null standard counts as -1 and one without sizes of the type as 0, so a comparison with 0
// cannot pass for a standard that was never found.
int count(const Standard* s, Standard::Type t)
{
    return s ? static_cast<int>(std::distance(s->begin(t), s->end(t))) : -1;
}

// A document of one good size followed by one size element with the given texts.
std::string doc(const std::string& type, const std::string& name, const std::string& units, const std::string& size)
{
    // The good standard comes first, so a refusal caused by the second one shows that a single bad
    // size condemns the whole document. The texts are pasted in unescaped, so they must already be
    // valid attribute text.
    return "<StandardSizes><standard name=\"Good\" units=\"inch\"><threads type=\"Internal\">"
           "<size ID=\"1/4\" Pitch=\"20\" Series=\"UNC\" FitClass=\"2B\" MajorDia=\"0.25\" MinorDia=\"0.2\"/>"
           "</threads></standard><standard name=\"" +
           name + "\" units=\"" + units + "\"><threads type=\"" + type + "\"><size " + size +
           "/></threads></standard></StandardSizes>";
}

// Keeps the order the checks ask for, tap drill 0.42 <= minor 0.43 < major 0.5, and its id 1/2
// reads as the major diameter. Rows that use it therefore fail only through their type, name or
// units.
const std::string kGoodSize = "ID=\"1/2\" Pitch=\"13\" Series=\"UNC\" FitClass=\"2B\" MajorDia=\"0.5\" "
                              "MinorDia=\"0.43\" TapDrill=\"0.42\"";

class ThreadTables : public ::testing::Test {
protected:
    // The configuration list and the output object are shared by the whole process. Entries or
    // messages left by an earlier test would otherwise change which files are read and what the
    // text checks find.
    void SetUp() override
    {
        g = std::make_unique<GraphFixture>();
        clearConfig();
        TsRnOutput::instance().clear();
        TsRnOutput::instance().clearAlerts();
    }
    // Entries made by configure name files in this test's own folder, so they are taken out again
    // before another test loads the tables.
    void TearDown() override { clearConfig(); }
    // The names are collected first and removed afterwards, so the list is not changed while it is
    // being enumerated.
    static void clearConfig()
    {
        TsMeRegistry list = TsMeRegistry::config(Standards::kConfigList);
        std::vector<std::string> names;
        list.valueNames(names);
        for (const std::string& n : names)
            list.remove(n.c_str());
    }
    // The tests use the keys English and Metric to put a file in place of that standard table, and
    // other keys to add a further file. A failed assertion here leaves only this helper, and the
    // calling test goes on.
    static void configure(const char* key, const std::string& path)
    {
        ASSERT_TRUE(TsMeRegistry::config(Standards::kConfigList).set(key, path.c_str()));
    }
    static std::string output() { return TsRnOutput::instance().text(); }
    // Joins the alerts with line ends so that one substring search covers them together and a
    // failure can print them.
    static std::string alerts()
    {
        std::string all;
        for (const std::string& a : TsRnOutput::instance().alerts())
            all += a + "\n";
        return all;
    }
    // The document must parse before its content can be judged. The expectation on loadXML keeps a
    // mistyped fixture from passing for a refusal by one of the checks.
    bool validate(const std::string& xml)
    {
        Klvx::XMLDOM::Document d;
        EXPECT_TRUE(d.loadXML(xml.c_str())) << xml;
        return Probe::validateStandardsDoc("fixture.xml", d);
    }

    std::unique_ptr<GraphFixture> g;
    fwtest::TempDir dir;
};

} // namespace

// Each row is built into a document by doc and must be refused with the number of its own check in
// an alert, and with the file name and the offending text in the output.
TEST_F(ThreadTables, EachRuleRejectsTheWholeDocument)
{
    // rule is the number the alert must carry. shown is text the output must quote so that a user
    // can find the size; where the id is missing, as in row 4, another attribute's name serves.
    struct Row {
        int rule;
        std::string type, name, units, size, shown;
    };
    const std::string in = "Internal", nm = "T", inch = "inch";
    // The rows sit close to the limits. In 13 the minor diameter equals the major, 0.43 and 0.43;
    // in 14 the tap drill exceeds the minor by only 0.00000002. In 11 the text 1e999 is a number
    // in form but too large for a double. In 16 the order -3 <= -2 < -1 satisfies the comparisons
    // of 13 and 14, so the last check is reached.
    const std::vector<Row> rows = {
        {1, "internal", nm, inch, kGoodSize, "internal"},
        {2, in, "", inch, kGoodSize, "ID=\"1/2\""},
        {3, in, nm, "Inch", kGoodSize, "ID=\"1/2\""},
        {4, in, nm, inch, "Pitch=\"13\" Series=\"UNC\" FitClass=\"2B\" MajorDia=\"0.5\" MinorDia=\"0.43\"", "Pitch"},
        {5, in, nm, inch, "ID=\"1/2\" Pitch=\"\" FitClass=\"2B\" MajorDia=\"0.5\" MinorDia=\"0.43\"", "ID=\"1/2\""},
        {6, in, nm, inch, "ID=\"1/2\" Pitch=\"13\" MajorDia=\"0.5\" MinorDia=\"0.43\"", "ID=\"1/2\""},
        {7, in, nm, inch, "ID=\"1/2\" Pitch=\"13\" FitClass=\"2B\" MajorDia=\"\" TapMajorDia=\"\" MinorDia=\"0.43\"",
         "ID"},
        {8, in, nm, inch, "ID=\"1/2\" Pitch=\"13\" FitClass=\"2B\" MajorDia=\"0.5\"", "ID=\"1/2\""},
        {9, in, nm, inch, "ID=\"1/2\" Pitch=\"UNC13\" FitClass=\"2B\" MajorDia=\"0.5\" MinorDia=\"0.43\"", "UNC13"},
        {10, in, nm, inch, "ID=\"1/2\" Pitch=\"13\" FitClass=\"2B\" MajorDia=\"nan\" MinorDia=\"0.43\"", "nan"},
        {11, in, nm, inch, "ID=\"1/2\" Pitch=\"13\" FitClass=\"2B\" MajorDia=\"0.5\" MinorDia=\"1e999\"", "1e999"},
        {12, in, nm, inch, "ID=\"1/2\" Pitch=\"13\" FitClass=\"2B\" MajorDia=\"0.5\" MinorDia=\"0.43\" TapDrill=\"#7\"",
         "#7"},
        {13, in, nm, inch, "ID=\"1/2\" Pitch=\"13\" FitClass=\"2B\" MajorDia=\"0.43\" MinorDia=\"0.43\"", "ID"},
        {14, in, nm, inch,
         "ID=\"1/2\" Pitch=\"13\" FitClass=\"2B\" MajorDia=\"0.5\" MinorDia=\"0.43\" TapDrill=\"0.43000002\"",
         "0.43000002"},
        {15, in, nm, inch, "ID=\"#7\" Pitch=\"40\" FitClass=\"2B\" MajorDia=\"0.15\" MinorDia=\"0.12\"", "#7"},
        {15, "External", "M", "mm", "ID=\"M\" Pitch=\"1.5\" FitClass=\"6g\" MajorDia=\"10\" MinorDia=\"8\"",
         "ID=\"M\""},
        // Only a negative major diameter with the nominal diameter between 1.1 and 0.9 of it.
        {16, in, nm, inch, "ID=\"-1\" Pitch=\"13\" FitClass=\"2B\" MajorDia=\"-1\" MinorDia=\"-2\" TapDrill=\"-3\"",
         "-1"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE("check " + std::to_string(r.rule));
        // Without clearing, the file name and alerts of the row before would satisfy the searches
        // of this one.
        TsRnOutput::instance().clear();
        TsRnOutput::instance().clearAlerts();
        EXPECT_FALSE(validate(doc(r.type, r.name, r.units, r.size)));
        EXPECT_TRUE(fwtest::contains(alerts(), "StandardThreads(")) << alerts();
        // The colon closes the number, so that "check 1:" is not found in an alert of check 10 to
        // 16.
        EXPECT_TRUE(fwtest::contains(alerts(), "check " + std::to_string(r.rule) + ":")) << alerts();
        EXPECT_TRUE(fwtest::contains(output(), "fixture.xml"));
        EXPECT_TRUE(fwtest::contains(output(), r.shown));
    }
    // The same document with the good size in place of the bad one passes.
    TsRnOutput::instance().clearAlerts();
    EXPECT_TRUE(validate(doc("Internal", "T", "inch", kGoodSize)));
    EXPECT_TRUE(TsRnOutput::instance().alerts().empty());
}

// Covers sizes that lack some values or look odd and are still taken, from the check of the
// document through extract to the values a lookup returns.
TEST_F(ThreadTables, AcceptedSizesAndTheirFallbacks)
{
    Klvx::XMLDOM::Document d;
    ASSERT_TRUE(d.loadXML("<StandardSizes><standard name=\"S\" units=\"inch\"><threads type=\"Internal\">"
                          // The tap texts stand in for empty major and minor diameters; no tap drill: the minor.
                          "<size ID=\"3/8\" Pitch=\"16\" Series=\"UNC\" FitClass=\"2B\" MajorDia=\"\" "
                          "TapMajorDia=\"0.375\" TapMinorDia=\"0.32\"/>"
                          // A tap drill equal to the minor diameter.
                          "<size ID=\"#10\" Pitch=\"24\" Series=\"UNC\" FitClass=\"2B\" MajorDia=\"0.19\" "
                          "MinorDia=\"0.15\" TapDrill=\"0.15\"/>"
                          // A pipe size: nominal 0.5 on a major diameter of 0.84 is taken.
                          "<size ID=\"0.5\" Pitch=\"14\" Series=\"NPT\" FitClass=\"2B\" MajorDia=\"0.84\" "
                          "MinorDia=\"0.7\"/>"
                          "</threads></standard></StandardSizes>"));
    ASSERT_TRUE(Probe::validateStandardsDoc("pipe.xml", d));
    // Kept, but reported once as suspect.
    EXPECT_TRUE(fwtest::contains(output(), "pipe.xml")) << output();
    // The id 0.5 is about 0.6 of the major diameter 0.84, which is enough to have the size
    // reported but not to have it refused.
    EXPECT_TRUE(fwtest::contains(output(), "size 0.5")) << output();
    Probe p;
    p.extract(d);
    const Standard* s = p.findStandard("S");
    ASSERT_NE(s, nullptr);
    EXPECT_FALSE(s->isMetric());
    // Stops the test before internal_begin is dereferenced on an empty range. The suspect pipe
    // size is among the three.
    ASSERT_EQ(count(s, Standard::kInternal), 3);
    ASSERT_EQ(count(s, Standard::kExternal), 0);
    const NomSize& first = *s->internal_begin();
    EXPECT_EQ(first.majorDia(), 0.375);
    EXPECT_EQ(first.minorDia(), 0.32);
    // Two fallbacks in a row: the missing MinorDia takes TapMinorDia, 0.32, and the missing
    // TapDrill then takes that minor diameter.
    EXPECT_EQ(first.tapDrillDia(), 0.32);
    EXPECT_EQ(first.pitch(), 16);
    EXPECT_EQ(first.units(), NomSize::kInch);
    // The callout is the pitch followed by the series, so the whole pitch 16 must print without
    // decimals.
    EXPECT_EQ(first.callout(), "16 UNC");

    // A document without sizes passes and adds nothing.
    Klvx::XMLDOM::Document empty;
    ASSERT_TRUE(empty.loadXML("<StandardSizes/>"));
    EXPECT_TRUE(Probe::validateStandardsDoc("", empty));
}

// With the configuration list emptied by SetUp, load finds the shipped files by itself. A silent
// fallback to the built-in tables would hide a missing file, so the output must also lack any
// message about a thread table.
TEST_F(ThreadTables, ShippedTablesLoadFromTheSearchPath)
{
    Standards s;
    ASSERT_TRUE(s.load());
    EXPECT_TRUE(TsRnOutput::instance().alerts().empty()) << alerts();
    EXPECT_TRUE(fwtest::lacks(output(), "thread table")) << output();
    const Standard* inch = s.findStandard(Standards::kEnglish);
    const Standard* mm = s.findStandard(Standards::kMetric);
    ASSERT_NE(inch, nullptr);
    ASSERT_NE(mm, nullptr);
    EXPECT_FALSE(inch->isMetric());
    EXPECT_TRUE(mm->isMetric());
    // These counts are tied to the shipped files. Adding or removing a size there means changing
    // the numbers here and the 36 and 37 in the tests below.
    EXPECT_EQ(count(inch, Standard::kInternal), 47);
    EXPECT_EQ(count(inch, Standard::kExternal), 47);
    EXPECT_EQ(count(mm, Standard::kInternal), 36);
    std::vector<std::string> names;
    s.standardNames(names);
    // The order is part of the check: the metric standard comes before the inch one.
    EXPECT_EQ(names, (std::vector<std::string>{Standards::kMetric, Standards::kEnglish}));
    // Every shipped size is a real thread: tap drill <= minor < major, and the id reads.
    for (const Standard* st : {inch, mm})
        for (Standard::Type t : {Standard::kInternal, Standard::kExternal})
            for (auto it = st->begin(t); it != st->end(t); ++it) {
                EXPECT_LT(it->minorDia(), it->majorDia()) << it->id();
                EXPECT_LE(it->tapDrillDia(), it->minorDia()) << it->id();
                char prefix = 0;
                double dia = 0;
                EXPECT_TRUE(
                    NomSize::extract(st->isMetric() ? NomSize::kMillimetre : NomSize::kInch, it->id(), prefix, dia));
                // The id is read back into a diameter, for example 1/4 into 0.25, and must agree
                // with the stored major diameter. A pipe size such as 0.5 on 0.84 would therefore
                // fail if it were added to the shipped tables.
                EXPECT_NEAR(dia, it->majorDia(), 1e-9) << it->id();
            }
}

// Each way a file can be unreadable must end the same: load succeeds, the message names the path,
// and the inch standard has as many sizes as the shipped file gives.
TEST_F(ThreadTables, UnreadableFilesFallBackToTheBuiltInTables)
{
    Standards shipped;
    ASSERT_TRUE(shipped.load());
    const int inchSizes = count(shipped.findStandard(Standards::kEnglish), Standard::kInternal);
    const std::string text = readAll(shippedPath(Standards::kEnglishFile));
    // Guards against readAll having returned an empty text, which would turn the truncated and the
    // long path rows into tests of an empty file.
    ASSERT_GT(text.size(), 1000u);

    struct Row {
        const char* what;
        std::string path;
    };
    std::vector<Row> rows;
    writeAll(dir.file("damaged.xml"), "<StandardSizes><standard name=\"X\"><threads></standard></StandardSizes>");
    rows.push_back({"damaged", dir.file("damaged.xml")});
    // Half of the text cannot contain the closing tag of the root element, so the parser must
    // refuse it however many good sizes come before the cut.
    writeAll(dir.file("truncated.xml"), text.substr(0, text.size() / 2));
    rows.push_back({"truncated", dir.file("truncated.xml")});
    writeAll(dir.file("text.xml"), "ID Pitch MajorDia\n1/4 20 0.25\n");
    rows.push_back({"not XML", dir.file("text.xml")});
    // 10u << 20 is 10485760 characters. The document is well formed, so it is the size of the
    // attribute that is refused and not the syntax.
    writeAll(dir.file("huge.xml"),
             "<StandardSizes><standard name=\"" + std::string(10u << 20, 'A') + "\" units=\"inch\"/></StandardSizes>");
    rows.push_back({"10 MB attribute", dir.file("huge.xml")});
    rows.push_back({"missing", dir.file("missing.xml")});
    // The test's folder itself, a path that exists but is not a file.
    rows.push_back({"a folder", dir.path.string()});
    // A good file behind a path longer than the host's 260 characters is refused, not cut.
    std::filesystem::path deep = dir.path;
    // Six folders of 48 characters with their separators make 6 x 49 = 294, so the path passes 260
    // however short the temporary folder's own path is.
    for (int i = 0; i < 6; ++i)
        deep /= std::string(48, char('a' + i));
    std::filesystem::create_directories(deep);
    const std::string longPath = (deep / "good.xml").string();
    writeAll(longPath, text);
    ASSERT_GT(longPath.size(), 260u);
    rows.push_back({"long path", longPath});
    for (const Row& r : rows) {
        SCOPED_TRACE(r.what);
        // Cleared for each row, since the message of the row before holds the same words.
        TsRnOutput::instance().clear();
        // The same key is set again in each row, so only the present row's file stands in for the
        // inch table.
        configure("English", r.path);
        Standards s;
        EXPECT_TRUE(s.load());
        EXPECT_TRUE(fwtest::contains(output(), "could not be read")) << output();
        // The failure text is cut to 400 characters in case the output is very long.
        EXPECT_TRUE(fwtest::contains(output(), r.path)) << output().substr(0, 400);
        EXPECT_EQ(count(s.findStandard(Standards::kEnglish), Standard::kInternal), inchSizes);
        // The metric table is read on its own, so an unreadable inch file does not cost it.
        EXPECT_NE(s.findStandard(Standards::kMetric), nullptr);
    }
}

TEST_F(ThreadTables, AnInvalidFileFallsBackWithoutTheReadMessage)
{
    const std::string bad = dir.file("bad.xml");
    // The first size is good, 98 < 99; the second has 5 for both diameters and breaks check 13.
    // The standard has the shipped name, so a partly taken file would show up in the lookups
    // below.
    writeAll(bad, "<StandardSizes><standard name=\"" + std::string(Standards::kMetric) +
                      "\" units=\"mm\"><threads type=\"Internal\">"
                      "<size ID=\"M99\" Pitch=\"1\" FitClass=\"6H\" MajorDia=\"99\" MinorDia=\"98\"/>"
                      "<size ID=\"M5\" Pitch=\"0.8\" FitClass=\"6H\" MajorDia=\"5\" MinorDia=\"5\"/>"
                      "</threads></standard></StandardSizes>");
    configure("Metric", bad);
    Standards s;
    ASSERT_TRUE(s.load());
    // A file that parses but breaks a check is reported by that check alone. The read message is
    // kept for files that do not parse or open.
    EXPECT_TRUE(fwtest::lacks(output(), "could not be read")) << output();
    EXPECT_TRUE(fwtest::contains(output(), "bad.xml")) << output();
    EXPECT_TRUE(fwtest::contains(alerts(), "check 13:")) << alerts();
    // Nothing of the bad file (not even its first, good size): the built-in table.
    EXPECT_EQ(s.findNomsz(99, NomSize::kMillimetre), "99");
    EXPECT_EQ(count(s.findStandard(Standards::kMetric), Standard::kInternal), 36);
}

TEST_F(ThreadTables, ExtraFilesOfTheConfigurationList)
{
    const std::string extra = dir.file("extra.xml");
    // One file holds two standards: one with the name of the shipped metric table, to be merged
    // into it, and one with a new name, to be added beside it.
    writeAll(extra,
             "<StandardSizes>"
             "<standard name=\"" +
                 std::string(Standards::kMetric) +
                 "\" units=\"mm\"><threads type=\"Internal\">"
                 "<size ID=\"M99\" Pitch=\"2\" FitClass=\"6H\" MajorDia=\"99\" MinorDia=\"97\"/>"
                 "</threads></standard>"
                 "<standard name=\"Pipe\" units=\"inch\"><threads type=\"External\">"
                 "<size ID=\"0.5\" Pitch=\"14\" Series=\"NPT\" FitClass=\"2A\" MajorDia=\"0.84\" MinorDia=\"0.7\"/>"
                 "</threads></standard></StandardSizes>");
    configure("Extra", extra);
    // This file is never written, so the loader meets a path that leads nowhere.
    configure("Gone", dir.file("gone.xml"));
    Standards s;
    ASSERT_TRUE(s.load());
    // A standard of the same name collects the extra sizes after its own.
    const Standard* mm = s.findStandard(Standards::kMetric);
    // The 36 shipped sizes plus the one added. The assertion also makes sure that std::prev below
    // has an element to step back to.
    ASSERT_EQ(count(mm, Standard::kInternal), 37);
    EXPECT_EQ(std::prev(mm->internal_end())->id(), "M99");
    EXPECT_EQ(s.findNomsz(99, NomSize::kMillimetre), "M99");
    const Standard* pipe = s.findStandard("Pipe");
    ASSERT_NE(pipe, nullptr);
    EXPECT_EQ(count(pipe, Standard::kExternal), 1);
    // An extra file that cannot be read is reported and has no fallback.
    EXPECT_TRUE(fwtest::contains(output(), "gone.xml")) << output();
    // Reloading starts from an empty collection.
    clearConfig();
    // The same object is loaded a second time. If the old sizes stayed, the count would be above
    // 36 and the Pipe standard would still be found.
    ASSERT_TRUE(s.load());
    EXPECT_EQ(s.findStandard("Pipe"), nullptr);
    EXPECT_EQ(count(s.findStandard(Standards::kMetric), Standard::kInternal), 36);
}

// A table of size ids against the prefix and diameter they must yield, with the malformed ones
// that must be refused.
TEST_F(ThreadTables, NomSizeExtract)
{
    struct Row {
        NomSize::Units units;
        const char* id;
        bool ok;
        char prefix;
        double dia;
    };
    // Numbered inch sizes follow 0.060 + 0.013 n, so #10 gives 0.190 and #12 gives 0.216; numbers
    // such as #7 or #11 are refused although the formula would give a value. In M0x10 the x ends
    // the number, so the diameter is 0 and not hexadecimal 16, while M.5e1x reads its exponent and
    // gives 5. MJ reports the same prefix as M.
    const Row rows[] = {
        {NomSize::kInch, "1/4", true, ' ', 0.25},
        {NomSize::kInch, "1-1/2", true, ' ', 1.5},
        {NomSize::kInch, "0.5", true, ' ', 0.5},
        {NomSize::kInch, "#0", true, '#', 0.060},
        {NomSize::kInch, "#10", true, '#', 0.190},
        {NomSize::kInch, "#12", true, '#', 0.216},
        {NomSize::kInch, "#7", false, 0, 0},
        {NomSize::kInch, "#9", false, 0, 0},
        {NomSize::kInch, "#11", false, 0, 0},
        {NomSize::kInch, "#13", false, 0, 0},
        {NomSize::kInch, "#", false, 0, 0},
        {NomSize::kInch, "#1x", false, 0, 0},
        {NomSize::kInch, "M10", false, 0, 0},
        {NomSize::kInch, "", false, 0, 0},
        {NomSize::kMillimetre, "M10", true, 'M', 10},
        {NomSize::kMillimetre, "M10x1.25", true, 'M', 10},
        {NomSize::kMillimetre, "MJ10", true, 'M', 10},
        {NomSize::kMillimetre, "M1.6", true, 'M', 1.6},
        {NomSize::kMillimetre, "M", false, 0, 0},
        {NomSize::kMillimetre, "Mnan", false, 0, 0},
        {NomSize::kMillimetre, "M1e999", false, 0, 0},
        {NomSize::kMillimetre, "M0x10", true, 'M', 0},
        {NomSize::kMillimetre, "M.5e1x", true, 'M', 5},
        {NomSize::kMillimetre, "12", true, ' ', 12},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.id);
        char prefix = 0;
        // An impossible start value, so that a call which reports success without setting the
        // diameter is noticed.
        double dia = -7;
        EXPECT_EQ(NomSize::extract(r.units, r.id, prefix, dia), r.ok);
        // After a refusal the outputs are not examined, so the zeros in those rows are only
        // fillers.
        if (r.ok) {
            EXPECT_EQ(prefix, r.prefix);
            EXPECT_DOUBLE_EQ(dia, r.dia);
        }
    }
    std::string tail;
    // The letters are stripped and all that follows is handed over, pitch part included. Letters
    // with nothing after them are refused.
    EXPECT_TRUE(NomSize::parseSizeString("MJ10x1", tail));
    EXPECT_EQ(tail, "10x1");
    EXPECT_FALSE(NomSize::parseSizeString("MJ", tail));
}

TEST_F(ThreadTables, NomSizeValuesAndCallout)
{
    // The texts are, in order, id, series, fit class, pitch, major, minor and tap drill diameter,
    // and units. Seven of the eight are plain strings, or numbers in the other constructor, so a
    // swap would compile.
    const NomSize unc("1/2", "UNC", "2B", "13", "0.5", "0.43", "0.42", "inch");
    EXPECT_EQ(unc.pitch(), 13);
    EXPECT_EQ(unc.callout(), "13 UNC");
    // With a series the pitch is a whole count of threads.
    EXPECT_EQ(NomSize("1/2", "UNC", "2B", "13.7", "0.5", "0.43", "0.42", "inch").pitch(), 13);
    const NomSize metric("M10", "", "6H", "1.5", "10", "8.676", "8.5", "mm");
    EXPECT_EQ(metric.pitch(), 1.5);
    EXPECT_EQ(metric.callout(), "1.5");
    EXPECT_EQ(metric.units(), NomSize::kMillimetre);
    // An unknown units text, or a number outside the enumeration as in the next line, becomes
    // kAnyUnits instead of an error.
    EXPECT_EQ(NomSize("a", "", "", "1", "1", "1", "1", "feet").units(), NomSize::kAnyUnits);
    EXPECT_EQ(NomSize("a", "", "", 1, 1, 1, 1, 5).units(), NomSize::kAnyUnits);
    EXPECT_EQ(NomSize("a", "", "", 1, 1, 1, 1, 1).units(), NomSize::kMillimetre);
    // Built from text and from numbers the sizes must be equal, so both constructors have to end
    // with the same doubles. The next line shows that units take part in the comparison.
    EXPECT_EQ(metric, NomSize("M10", "", "6H", 1.5, 10, 8.676, 8.5, NomSize::kMillimetre));
    EXPECT_NE(metric, NomSize("M10", "", "6H", 1.5, 10, 8.676, 8.5, NomSize::kInch));
    // The search functors' bounds.
    EXPECT_TRUE(NomSize::MajorDia_match(0.5)(unc));
    EXPECT_TRUE(NomSize::MajorDia_match(0.625)(unc)); // 0.8 x = 0.5
    EXPECT_FALSE(NomSize::MajorDia_match(0.63)(unc));
    EXPECT_FALSE(NomSize::MajorDia_match(0.4999)(unc));
    EXPECT_TRUE(NomSize::MajorDia_find(0.49)(unc));
    EXPECT_FALSE(NomSize::MajorDia_find(0.51)(unc));
    EXPECT_TRUE(NomSize::MinorDia_match(0.4)(unc));
    EXPECT_FALSE(NomSize::MinorDia_match(0.35)(unc)); // 1.2 x = 0.42 < 0.43
}

TEST_F(ThreadTables, FindNomszThroughTheCommand)
{
    // Forced, because the command keeps its collection between calls and would otherwise go on
    // with one loaded earlier.
    CIStdThreadCmd::loadStandards(true);
    struct Row {
        double dia;
        NomSize::Units units;
        const char* id;
    };
    // A difference of 0.00000001 still finds 1/2, one of 0.0001 does not and gives the number as
    // text. Units restrict the search: 10 is M10 in millimetres but no inch size, and 0.5 is no
    // millimetre size. With kAnyUnits both tables are searched.
    const Row rows[] = {
        {0.5, NomSize::kInch, "1/2"},       {0.50000001, NomSize::kInch, "1/2"}, {0.5001, NomSize::kInch, "0.5001"},
        {0.19, NomSize::kAnyUnits, "#10"},  {10, NomSize::kMillimetre, "M10"},   {10, NomSize::kInch, "10"},
        {0.5, NomSize::kMillimetre, "0.5"}, {1.6, NomSize::kAnyUnits, "M1.6"},
    };
    for (const Row& r : rows)
        EXPECT_EQ(CIStdThreadCmd::findNomsz(r.dia, r.units), r.id) << r.dia;
    ASSERT_NE(CIStdThreadCmd::findStandard(Standards::kEnglish), nullptr);
    // Loaded once: an unforced call keeps the collection, a forced one reads the files again.
    writeAll(dir.file("extra.xml"), "<StandardSizes><standard name=\"Extra\" units=\"mm\"><threads type=\"Internal\">"
                                    "<size ID=\"M7\" Pitch=\"1\" FitClass=\"6H\" MajorDia=\"7\" MinorDia=\"6\"/>"
                                    "</threads></standard></StandardSizes>");
    configure("Extra", dir.file("extra.xml"));
    CIStdThreadCmd::loadStandards(false);
    // The file is already in the configuration list here, so a null result shows that the unforced
    // call did not read it.
    EXPECT_EQ(CIStdThreadCmd::findStandard("Extra"), nullptr);
    CIStdThreadCmd::loadStandards(true);
    EXPECT_NE(CIStdThreadCmd::findStandard("Extra"), nullptr);
    EXPECT_EQ(CIStdThreadCmd::findNomsz(7, NomSize::kMillimetre), "M7");
}
