// The glyph size dialog driven as the host drives it from "@dialog" lines, its
// preview raster, and the size prompt on the command line.
#include "sketch/commands/FwDeleteConstraints.h"
#include "sketch/commands/TsImFwCnstrSizeDlg.h"

#include <tsrn/TsRnInput.h>
#include <tsrn/TsRnOutput.h>

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {
// Both the input queue and the output text outlive a single case, so they are emptied before the
// lines are queued. The destructor drops whatever a case left unread, so that it cannot answer the
// next dialog.
struct Queued {
    explicit Queued(const std::vector<std::string>& lines)
    {
        TsRnInput::instance().clear();
        TsRnOutput::instance().clear();
        for (const std::string& l : lines)
            EXPECT_TRUE(TsRnInput::instance().runDirective("dialog " + l));
    }
    ~Queued() { TsRnInput::instance().clear(); }
};

std::string printed() { return TsRnOutput::instance().text(); }

TEST(ConstraintSizeDialog, ScriptLinesSetTheSliderAndCloseTheDialog)
{
    struct Case {
        const char* name;
        std::vector<std::string> lines;
        int result, size;
        const char* says;
        // Lines still queued once doModal has returned.
        std::size_t left;
    };
    for (const Case& c : {
             // A refused line ends the dialog as cancelled and takes the queued lines with it up
             // to the one that would have closed it. In "out of range" the first "ok" goes with
             // the refused 20 and the second stays, so one line is left; in "not a number" the set
             // to 3 and the "ok" both go, leaving none.
             Case{"ok", {"set consize_slider 7", "ok"}, 1, 7, "consize_dialog closed OK", 0},
             Case{"cancel", {"set consize_slider 7", "cancel"}, 0, 5, "closed Cancel", 0},
             Case{"no lines", {}, 0, 5, "consize_dialog cancelled: no directive", 0},
             Case{"runs dry", {"set consize_slider 9"}, 0, 5, "cancelled: no directive", 0},
             Case{"out of range", {"set consize_slider 20", "ok", "ok"}, 0, 5, "refused: set consize_slider 20", 1},
             Case{"not a number", {"set consize_slider abc", "set consize_slider 3", "ok"}, 0, 5, "refused", 0},
             Case{"unknown tile", {"set nothing 3", "cancel"}, 0, 5, "no tile 'nothing'", 0},
             Case{"unknown verb", {"press ok"}, 0, 5, "unknown verb", 0},
         }) {
        SCOPED_TRACE(c.name);
        Queued q(c.lines);
        TsImFwCnstrSizeDlg dialog("fw.dcl");
        dialog.initialValues(5);
        EXPECT_EQ(dialog.doModal(), c.result);
        // Starts at the dialog's own initial value, so a cancelled case ending at 5 shows that the
        // slider's 7 or 9 did not get through.
        int size = 5;
        EXPECT_EQ(dialog.returnValues(size), c.result == 1 ? Fw::eOk : Fw::eCancelled);
        EXPECT_EQ(size, c.size);
        EXPECT_NE(printed().find("[dialog] consize_dialog opened"), std::string::npos);
        EXPECT_NE(printed().find(c.says), std::string::npos) << printed();
        EXPECT_EQ(TsRnInput::instance().dialogLines().size(), c.left) << "lines of a refused dialog are dropped";
    }
}

TEST(ConstraintSizeDialog, ThePreviewFollowsTheSlider)
{
    Queued q({"set consize_slider 7", "ok"});
    TsImFwCnstrSizeDlg dialog("fw.dcl");
    // Opened at 3, so that a raster drawn for 7 can only come from the slider line.
    dialog.initialValues(3);
    ASSERT_EQ(dialog.doModal(), 1);
    const TsImImageCnstrSize& image = dialog.image();
    // Size 7 on the tile: a = 4, verticals at c - 4 and c + 5, from d - 4 to d + 4.
    const int c = image.width() / 2, d = image.height() / 2;
    // Pixel value -1 is a drawn line and -2 the background. The two uprights are nine rows high,
    // and the crossbar on row d joins them over ten columns, from c - 4 to c + 5.
    for (int y = d - 4; y <= d + 4; ++y) {
        EXPECT_EQ(image.pixel(c - 4, y), -1) << y;
        EXPECT_EQ(image.pixel(c + 5, y), -1) << y;
    }
    EXPECT_EQ(image.pixel(c - 4, d - 5), -2);
    for (int x = c - 4; x <= c + 5; ++x)
        EXPECT_EQ(image.pixel(x, d), -1) << x;
    EXPECT_EQ(image.pixel(c, d - 1), -2) << "background between the lines";
    EXPECT_EQ(image.pixel(c + 6, d), -2);
}

TEST(ConstraintSizePrompt, OnlyAWholeNumberFrom1To19IsTaken)
{
    // The last answer of each row ends the prompt, and each one before it is refused and asked
    // again. For "bounds", 0, 20 and -1 are refused and 19 is taken, giving size 19 and 3
    // refusals.
    struct Case {
        const char* name;
        std::vector<std::string> answers;
        int size, refusals;
    };
    for (const Case& c : {Case{"taken", {"7"}, 7, 0}, Case{"Enter keeps", {""}, 5, 0},
                          Case{"cancel keeps", {"^C"}, 5, 0}, Case{"bounds", {"0", "20", "-1", "19"}, 19, 3},
                          Case{"not integers", {"abc", "1e300", "nan", "2+3", "3.5", "1"}, 1, 5},
                          Case{"25 then Enter", {"25", ""}, 5, 1}}) {
        SCOPED_TRACE(c.name);
        TsRnInput::instance().clear();
        TsRnOutput::instance().clear();
        for (const std::string& a : c.answers)
            TsRnInput::instance().push(a);
        EXPECT_EQ(askConstraintDisplaySize(5), c.size);
        const std::string out = printed();
        int n = 0;
        // Each refusal prints the message once, so its occurrences are counted, with the search
        // resuming one character past the last match.
        for (std::size_t at = out.find("Requires an integer"); at != std::string::npos;
             at = out.find("Requires an integer", at + 1))
            ++n;
        EXPECT_EQ(n, c.refusals);
        EXPECT_NE(out.find("KVCONDSPSZ <5>"), std::string::npos);
    }
    TsRnInput::instance().clear();
}
} // namespace
