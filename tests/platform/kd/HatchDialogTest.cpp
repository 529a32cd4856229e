// The drawing manager's hatch-pattern dialog driven by "@dialog" lines: the pattern
// shown, edited and given back on OK; values that are no hatch's refused on OK with
// a message while the dialog stays open; Cancel gives nothing back.
#include <kd/HatchPattern.h>

#include <tsrn/TsRnInput.h>
#include <tsrn/TsRnOutput.h>

#include <gtest/gtest.h>

#include <cmath>
#include <numbers>
#include <string>
#include <vector>

namespace {
// Both singletons outlive a test, so they are cleared first: leftover input would drive the next
// dialog, and leftover text could satisfy a search for a message. A directive that is not accepted
// fails the test by name, yet the remaining lines are still queued.
void queue(const std::vector<std::string>& lines)
{
    TsRnInput::instance().clear();
    TsRnOutput::instance().clear();
    for (const std::string& l : lines)
        EXPECT_TRUE(TsRnInput::instance().runDirective("dialog " + l)) << l;
}

// The tests rely on these values: scale 1 is what "show 102" must print, and ANSI31 with scale 1
// is what must remain after Cancel.
HatchPattern start()
{
    HatchPattern p;
    p.name = "ANSI31";
    p.scale = 1;
    p.angle = 0;
    p.spacing = 1;
    return p;
}

TEST(HatchDialog, ShowsThePatternAndGivesTheEditedOneBackOnOk)
{
    CHatchPatternDlg dlg;
    dlg.setHatchPattern(start());
    // Order matters: "show 102" runs before "type 102 2.5", so the output holds the starting "1"
    // and not the edited scale.
    queue({"show 102", "type 101 ANSI37", "type 102 2.5", "type 103 45", "type 104 3", "click 105", "ok"});
    ASSERT_EQ(dlg.DoModal(), IDOK);
    EXPECT_NE(TsRnOutput::instance().text().find("[dialog] 102 \"1\""), std::string::npos)
        << TsRnOutput::instance().text();
    const HatchPattern& p = dlg.getHatchPattern();
    EXPECT_EQ(p.name, "ANSI37");
    EXPECT_DOUBLE_EQ(p.scale, 2.5);
    // The angle is typed in degrees but held in radians: 45 becomes pi / 4, compared with a small
    // tolerance because of the conversion.
    EXPECT_NEAR(p.angle, std::numbers::pi / 4, 1e-12);
    EXPECT_DOUBLE_EQ(p.spacing, 3);
    EXPECT_TRUE(p.doubleHatch);
}

TEST(HatchDialog, RefusesValuesThatAreNoHatchsAndCancelGivesNothing)
{
    struct Case {
        const char* line;
        const char* message;
    };
    const Case cases[] = {
        {"type 101 ", "The pattern name must be one word."},
        {"type 101 AN SI", "The pattern name must be one word."},
        {"type 102 0", "The scale must be a number above 0 and at most 1e6."},
        {"type 102 -2", "The scale must be a number above 0 and at most 1e6."},
        {"type 102 nan", "The scale must be a number above 0 and at most 1e6."},
        {"type 102 1e300", "The scale must be a number above 0 and at most 1e6."},
        {"type 102 2x", "The scale must be a number above 0 and at most 1e6."},
        {"type 103 inf", "The angle must be a number of degrees."},
        {"type 104 0", "The spacing must be a number above 0 and at most 1e6."},
    };
    for (const Case& c : cases) {
        // A fresh dialog for each case keeps one refused value from reaching the next.
        CHatchPatternDlg dlg;
        dlg.setHatchPattern(start());
        // OK refused with a message (answered), then the dialog is cancelled.
        queue({c.line, "ok", "ok", "cancel"});
        // Had the first "ok" accepted the value, DoModal would have returned IDOK and never
        // reached "cancel".
        EXPECT_EQ(dlg.DoModal(), IDCANCEL) << c.line;
        EXPECT_NE(TsRnOutput::instance().text().find(c.message), std::string::npos)
            << c.line << ": " << TsRnOutput::instance().text();
        EXPECT_EQ(dlg.getHatchPattern().name, "ANSI31") << c.line;
        EXPECT_DOUBLE_EQ(dlg.getHatchPattern().scale, 1) << c.line;
    }
}

} // namespace
