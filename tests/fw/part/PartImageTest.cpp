// The part preview window: how mouse messages move its view, when it repaints, its
// cursors, and the picture of a box part it draws.
#include "PartFixture.h"

#include "app/TsFwAppl.h"
#include "part/TsFwPartImage.h"

#include <tsgs/TsGsDevice.h>
#include <tsgs/TsGsView.h>

#include <fstream>
#include <sstream>

namespace {

class PartImageTest : public PartFixture {
protected:
    // Shows a box with sides of 10 in a window of 40 by 30 pixels, with the camera moved to the
    // box's centre. The window must exist before init, and init must have made the view before
    // dolly uses it. The wheel test counts on the view being 20 units wide after this.
    void SetUp() override
    {
        PartFixture::SetUp();
        part = boxPart("0,0,0", "10,10,10");
        ASSERT_TRUE(image.Create(nullptr, "preview", 0, RECT{0, 0, 40, 30}, nullptr, 0));
        image.init();
        ASSERT_NE(image.view(), nullptr);
        image.view()->dolly({5, 5, 5});
        image.setPart(20, part.id());
    }
    void TearDown() override
    {
        // The image lets go of the part before the base closes the drawing that owns it.
        image.clearAll();
        PartFixture::TearDown();
    }
    // PostMessage only queues the message; pumping delivers it before the helper returns, so a
    // check right after it sees the effect.
    void post(UINT message, WPARAM wp, int x, int y)
    {
        image.PostMessage(message, wp, MAKELPARAM(x, y));
        AfxPumpMessages();
    }
    TsGsView* view() const { return image.view(); }

    DbRef__TsFwPart part;
    TsFwPartImage image;
};

TEST_F(PartImageTest, ADragMovesTheViewByItsModeOnlyWhenBothCoordinatesChange)
{
    // 20 x 20 units in 40 x 30 pixels: 1.5 pixels a unit.
    struct Case {
        int mode;
        int toX, toY;
        UINT buttons;
        bool moves;
    } cases[] = {
        {TsFwPartImage::kPan, 25, 15, MK_LBUTTON, false},  // purely horizontal
        {TsFwPartImage::kPan, 20, 20, MK_LBUTTON, false},  // purely vertical
        {TsFwPartImage::kPan, 25, 20, 0, false},           // button not held
        {TsFwPartImage::kNone, 25, 20, MK_LBUTTON, false}, // no mode
        {TsFwPartImage::kPan, 25, 20, MK_LBUTTON, true},
        {TsFwPartImage::kZoom, 25, 20, MK_LBUTTON, true},
        {TsFwPartImage::kOrbit, 25, 20, MK_LBUTTON, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "mode " << c.mode << " to " << c.toX << "," << c.toY);
        // Each case starts from the same camera, so a move made by one mode does not leak into the
        // next.
        view()->setView({5, 5, 6}, {5, 5, 5}, {0, 1, 0}, 20, 20);
        image.setInteractionMode(c.mode);
        // The press fixes the point the drag is measured from: going from (20,15) to (25,20) is 5
        // pixels right and 5 down.
        post(WM_LBUTTONDOWN, MK_LBUTTON, 20, 15);
        // Counted after the press, so a repaint caused by the button going down is not taken for
        // one caused by the move.
        const int updates = view()->updateCount();
        post(WM_MOUSEMOVE, c.buttons, c.toX, c.toY);
        EXPECT_EQ(view()->updateCount() > updates, c.moves);
        // The three modes change different things: pan shifts the target, zoom the field width and
        // orbit the camera position, so all three are compared.
        const bool moved = view()->target() != TsGePoint3d(5, 5, 5) || view()->fieldWidth() != 20 ||
                           view()->position() != TsGePoint3d(5, 5, 6);
        EXPECT_EQ(moved, c.moves);
        if (!c.moves)
            continue;
        if (c.mode == TsFwPartImage::kPan) {
            // dx = 20 - 25, dy = 20 - 15 device units: the camera goes left and up.
            EXPECT_NEAR(view()->target().x, 5 - 5 / 1.5, 1e-9);
            EXPECT_NEAR(view()->target().y, 5 + 5 / 1.5, 1e-9);
        } else if (c.mode == TsFwPartImage::kZoom) {
            // Zoom takes one step per move whatever the distance: 5 pixels down widens the field
            // to 20 / 0.9, about 22.22, and 10 pixels up then divides it by 1.1, giving about
            // 20.20. The second move also changes x, as a move along one axis would be ignored.
            EXPECT_NEAR(view()->fieldWidth(), 20 / 0.9, 1e-9); // moved down
            post(WM_MOUSEMOVE, MK_LBUTTON, 30, 10);            // then up
            EXPECT_NEAR(view()->fieldWidth(), 20 / 0.9 / 1.1, 1e-9);
        } else {
            // Five degrees about the view's x axis, then five about its up axis.
            TsGsView expected;
            // A separate view, turned by the same angles from the same start, supplies the
            // expected position.
            expected.setView({5, 5, 6}, {5, 5, 5}, {0, 1, 0}, 20, 20);
            expected.orbit(-5 * std::numbers::pi / 180, 5 * std::numbers::pi / 180);
            EXPECT_NEAR((view()->position() - expected.position()).length(), 0, 1e-12);
        }
    }
}

// A positive delta divides the field width by 1.1, and a negative or zero delta divides it by 0.9.
// The three turns take 20 to about 18.18, 20.20 and 22.45, and the update count stays as it was.
TEST_F(PartImageTest, TheWheelZoomsInStepsWithoutRepainting)
{
    const int updates = view()->updateCount();
    EXPECT_EQ(image.doMouseWheel(0, WHEEL_DELTA, CPoint(1, 1)), 1);
    EXPECT_NEAR(view()->fieldWidth(), 20 / 1.1, 1e-9);
    image.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, -WHEEL_DELTA), MAKELPARAM(1, 1));
    EXPECT_NEAR(view()->fieldWidth(), 20 / 1.1 / 0.9, 1e-9);
    image.SendMessage(WM_MOUSEWHEEL, MAKEWPARAM(0, 0), MAKELPARAM(1, 1));
    EXPECT_NEAR(view()->fieldWidth(), 20 / 1.1 / 0.9 / 0.9, 1e-9);
    EXPECT_EQ(view()->updateCount(), updates);

    TsFwPartImage bare; // never initialised: no view
    // Without a view the wheel message is answered with 0, and the calls that need a model report
    // eNotSupported.
    EXPECT_EQ(bare.doMouseWheel(0, WHEEL_DELTA, CPoint(1, 1)), 0);
    bare.clearAll();
    EXPECT_EQ(bare.createModel(), Tsrn::eNotSupported);
    EXPECT_EQ(bare.refreshPreview(), Tsrn::eNotSupported);
}

TEST_F(PartImageTest, RemovingRepaintsOnlyWhatWasShownAndRefreshEmptiesTheView)
{
    TsDbObjectId other = lastEntity();
    // boxPart gives the part the id of the solid it was made from, so it is still the last entity.
    ASSERT_EQ(other, part.id());
    int updates = view()->updateCount();
    TsDbObjectId notShown;
    // An id that was not added to the view: removing it must return false and cause no repaint.
    notShown.setFromOldId(8);
    EXPECT_FALSE(image.removeObject(notShown));
    EXPECT_EQ(view()->updateCount(), updates);
    EXPECT_TRUE(image.removeObject(part.id()));
    EXPECT_GT(view()->updateCount(), updates);
    image.addObject(part.id());
    EXPECT_EQ(view()->objects().size(), 1u);
    EXPECT_EQ(image.refreshPreview(), Tsrn::eOk);
    EXPECT_TRUE(view()->objects().empty());
    image.addObject(part.id()); // through the new model
    EXPECT_EQ(view()->objects().size(), 1u);
}

TEST_F(PartImageTest, TheCursorFollowsTheModeInsideTheWindowOnly)
{
    // A null module handle would make LoadCursorA look among the system cursors, so the handle is
    // checked before the table is built.
    ASSERT_NE(TsFwAppl::resourceHandle(), nullptr);
    struct Case {
        int mode;
        HCURSOR cursor;
    } cases[] = {
        {TsFwPartImage::kPan, LoadCursorA(TsFwAppl::resourceHandle(), MAKEINTRESOURCEA(4527))},
        {TsFwPartImage::kZoom, LoadCursorA(TsFwAppl::resourceHandle(), MAKEINTRESOURCEA(4528))},
        {TsFwPartImage::kOrbit, LoadCursorA(TsFwAppl::resourceHandle(), MAKEINTRESOURCEA(4526))},
        {TsFwPartImage::kNone, LoadCursorA(nullptr, IDC_ARROW)},
    };
    for (const Case& c : cases) {
        ASSERT_NE(c.cursor, nullptr) << c.mode;
        image.setInteractionMode(c.mode);
        // Cleared in each case, so the cursor set by the case before cannot satisfy the check.
        SetCursor(nullptr);
        EXPECT_EQ(image.SendMessage(WM_SETCURSOR, reinterpret_cast<WPARAM>(image.GetSafeHwnd()),
                                    MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)),
                  1);
        EXPECT_EQ(GetCursor(), c.cursor) << c.mode;
    }
    // The cursor over another window is left to that window.
    SetCursor(nullptr);
    // The window handle passed is not the image's, so the message is answered with 0 and the
    // cursor stays null.
    EXPECT_EQ(image.SendMessage(WM_SETCURSOR, 0, MAKELPARAM(HTCLIENT, WM_MOUSEMOVE)), 0);
    EXPECT_EQ(GetCursor(), nullptr);
}

// The picture as characters: '.' background, '#' edge, 'o' shaded face.
std::string mask(const TsGsDevice& d)
{
    std::string out;
    // Device rows count upward from the bottom, so the loop starts at the highest y to print the
    // picture the right way up. A 40 by 30 picture gives 30 lines of 41 characters with the line
    // break.
    for (int y = d.height() - 1; y >= 0; --y) {
        for (int x = 0; x < d.width(); ++x) {
            const std::uint32_t c = d.pixel(x, y);
            // Only pure white and pure black have their own characters; any other colour counts as
            // shaded face.
            out += c == 0xffffff ? '.' : c == 0 ? '#' : 'o';
        }
        out += '\n';
    }
    return out;
}

TEST_F(PartImageTest, ABoxSeenFromAboveMatchesItsReferencePicture)
{
    // The paint message is sent and handled at once, so the device holds the picture before its
    // pixels are read.
    image.SendMessage(WM_PAINT);
    std::ifstream in(std::string(FW_SOURCE_DIR) + "/tests/fw/part/data/box_preview.txt");
    ASSERT_TRUE(in) << "reference picture missing";
    std::stringstream ref;
    ref << in.rdbuf();
    const std::string got = mask(*image.device());
    // The mesher may place an edge pixel differently: allow a few pixels to differ.
    ASSERT_EQ(got.size(), ref.str().size()) << got;
    // The sizes are equal by now, so an index into one text is valid in the other.
    int differ = 0;
    for (std::size_t i = 0; i < got.size(); ++i)
        differ += got[i] != ref.str()[i];
    EXPECT_LE(differ, 4) << got;
    // The top face is shaded at full light: it faces the viewer.
    EXPECT_EQ(image.device()->pixel(20, 15), 0x78a0d2u);
}

} // namespace
