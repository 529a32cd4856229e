// Parameter files: writing, reading back into the same and into an empty
// drawing, and the lines and files the reader refuses.
#include "ParamFixture.h"

#include "params/TsFwParamFile.h"
#include "support/Matchers.h"
#include "support/TempDir.h"

#include <tsrn/TsRnOutput.h>

#include <gtest/gtest.h>

#include <fstream>

namespace {

// Binary mode keeps each "\n" a single byte. The temporary stream closes at the end of the
// statement, so the file is complete before it is read.
void writeText(const std::string& path, const std::string& text) { std::ofstream(path, std::ios::binary) << text; }

// Adds the user-defined mark and a comment to a new parameter. The ASSERT leaves only this helper
// when it fails, not the calling test.
void makeUser(ParamFixture& f, const char* name, const char* text, const char* comment)
{
    ASSERT_EQ(f.make(name, text), 0);
    TsMeWriteAccess access(f.id(name));
    auto* p = TsFwParam::cast(access.object());
    p->setUserDefined(1);
    p->setComment(comment);
}

TEST(ParamFile, WrittenFileReadsBackIntoTheSameAndAnEmptyDrawing)
{
    fwtest::TempDir dir;
    const std::string file = dir.file("p.txt");
    {
        ParamFixture f;
        // height stands first in the scope, yet uses width: the file lists width first.
        makeUser(f, "height", "1", "");
        // height had to start as a plain 1, because make refuses a text that names a missing
        // parameter. It can take width*2 only after this line.
        makeUser(f, "width", "12", "the width");
        ASSERT_EQ(f.setText("height", "width*2"), 0);
        ASSERT_EQ(f.make("d0", "5"), 0); // generated: not written
        ASSERT_EQ(TsFwParamFile::writeParameterFile(file, f.g.db), 0);
        std::ifstream in(file);
        std::string all((std::istreambuf_iterator<char>(in)), {});
        // An empty comment is still written, as a pair of comment marks with two blanks between
        // them.
        EXPECT_EQ(all, "/* Parameters */\nwidth = 12 /* the width */\nheight = width*2 /*  */\n");
        TsRnOutput::instance().clear();
        // Both names already exist in this drawing, so reading must update them instead of
        // refusing them as duplicates.
        ASSERT_EQ(TsFwParamFile::readParameterFile(file, f.g.db), 0);
        EXPECT_TRUE(fwtest::lacks(TsRnOutput::instance().text(), "rejected"));
        EXPECT_EQ(f.text("height"), "width*2");
        EXPECT_EQ(f.param("width")->getComment(), "the width");
    }
    ParamFixture empty;
    ASSERT_EQ(TsFwParamFile::readParameterFile(file, empty.g.db), 0);
    // 12*2 gives 24, so width was there when the height line was read; the writer's order makes
    // this work.
    EXPECT_DOUBLE_EQ(empty.value("height"), 24.0);
    EXPECT_EQ(empty.param("height")->isUserDefined(), 1);
    EXPECT_EQ(empty.param("width")->getComment(), "the width");
    EXPECT_TRUE(empty.param("height")->hasPredecessor(empty.id("width")));
}

TEST(ParamFile, BadLinesAreReportedWithTheirNumbersAndSkipped)
{
    fwtest::TempDir dir;
    const std::string file = dir.file("p.txt");
    // With "long = " before it the line has 7 + 1 + 560 + 2 = 570 bytes, over the limit of 531.
    // The expression itself is valid, so the length alone causes the refusal.
    const std::string longExpr = "1" + std::string(560, ' ') + "+1";
    writeText(file, "// comment\n"
                    "\t/* another */\n"
                    "\n"
                    "a = b+1\n"      // 4: b comes later
                    "b = 2 // two\n" // 5
                    "d12 = 3\n"      // 6
                    "c c = 3\n"      // 7: no "=" after the name
                    "long = " +
                        longExpr +
                        "\n"                               // 8: too long, refused whole
                        "e2 = 1\t+\t2 /* tabbed */ tail\n" // 9
                        "last = b*3 // no break");         // 10
    ParamFixture f;
    TsRnOutput::instance().clear();
    // Rejected lines do not make the call fail: the status stays 0 and only the printed output
    // tells of them.
    ASSERT_EQ(TsFwParamFile::readParameterFile(file, f.g.db), 0);
    const std::string out = TsRnOutput::instance().text();
    EXPECT_TRUE(fwtest::contains(out, "Line 4:\nExpression does not evaluate: b+1"));
    EXPECT_TRUE(fwtest::contains(out, "Line 6:\nInvalid parameter name: d12"));
    EXPECT_TRUE(fwtest::contains(out, "Line 7:\nMissing \"=\" in line: c c = 3"));
    EXPECT_TRUE(fwtest::contains(out, "Line 8 is longer than 531 bytes"));
    EXPECT_TRUE(fwtest::contains(out, "4 lines were rejected."));
    EXPECT_TRUE(f.id("a").isNull());
    EXPECT_TRUE(f.id("long").isNull());
    EXPECT_EQ(f.param("b")->getComment(), "two");
    // Tabs come back as blanks, and the text after the closing comment mark is in neither the
    // expression nor the comment.
    EXPECT_EQ(f.text("e2"), "1 + 2");
    EXPECT_EQ(f.param("e2")->getComment(), "tabbed");
    EXPECT_DOUBLE_EQ(f.value("last"), 6.0);
    EXPECT_EQ(f.param("last")->getComment(), "no break");
}

TEST(ParamFile, ExistingParametersTakeTheFileAndACycleStopsTheReading)
{
    fwtest::TempDir dir;
    const std::string file = dir.file("p.txt");
    ParamFixture f;
    makeUser(f, "Width", "10", "kept?");
    ASSERT_EQ(f.make("h", "width*2"), 0);
    writeText(file, "WIDTH = 4\nwidth = h+1\nnew = 1\n");
    // The first line sets width to 4. The second would make width depend on h, which already uses
    // width, so reading stops with 1000 and "new" is not made. What the first line changed stays
    // in place.
    EXPECT_EQ(TsFwParamFile::readParameterFile(file, f.g.db), 1000);
    // The file's spelling WIDTH finds the parameter but does not rename it.
    EXPECT_EQ(f.param("width")->name(), "Width");
    EXPECT_EQ(f.text("width"), "4");
    // A line without a comment clears the one the parameter had.
    EXPECT_EQ(f.param("width")->getComment(), "");
    // h follows to 4*2 = 8 without a recompute call from the test.
    EXPECT_DOUBLE_EQ(f.value("h"), 8.0);
    EXPECT_TRUE(f.id("new").isNull());
}

TEST(ParamFile, FilesThatAreNotReadableTextAreRefusedBeforeReading)
{
    fwtest::TempDir dir;
    ParamFixture f;
    // /dev/zero can be opened but has no end, so a reader that first loaded the whole file would
    // not return.
    for (const std::string& path : {dir.file(""), dir.file("missing.txt"), std::string("/dev/zero")}) {
        TsRnOutput::instance().clear();
        EXPECT_EQ(TsFwParamFile::readParameterFile(path, f.g.db), 1000) << path;
        EXPECT_TRUE(fwtest::contains(TsRnOutput::instance().text(), "Cannot read parameter file")) << path;
    }
    EXPECT_EQ(TsFwParamFile::writeParameterFile(dir.file("no/such/folder/p.txt"), f.g.db), 1000);
}

} // namespace
