// Views of the graphics-system stand-in: what the camera operations do to the
// world-to-device mapping, what they refuse, and the picture file.
#include <tsgs/TsGs.h>
#include <tsgs/TsGsDevice.h>
#include <tsgs/TsGsModel.h>
#include <tsgs/TsGsView.h>

#include <gtest/gtest.h>
#include <png.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <limits>
#include <unistd.h>
#include <numbers>

namespace {

// Gives each test its own 200 x 100 device and one view looking down the z axis from (0,0,1) at
// the world origin, with a 4 x 4 field. The expected numbers in the tests depend on exactly this
// setup.
struct Views : ::testing::Test {
    void SetUp() override
    {
        mgr = tsgsGetGsManager();
        device = mgr->createDevice(nullptr);
        ASSERT_EQ(device->onSize(200, 100), Tsrn::eOk);
        view = mgr->viewFactory()->createView();
        device->add(view);
        ASSERT_EQ(view->setView({0, 0, 1}, {0, 0, 0}, {0, 1, 0}, 4, 4), Tsrn::eOk);
    }
    // The view is deleted while the device it was added to still exists.
    void TearDown() override
    {
        mgr->viewFactory()->deleteView(view);
        mgr->destroyDevice(device);
    }
    // Recomputed from the view's current matrix on each call, so tests see the effect of a camera
    // change at once.
    TsGePoint3d dev(double x, double y, double z) const { return view->worldToDeviceMatrix() * TsGePoint3d(x, y, z); }

    TsGsManager* mgr = nullptr;
    TsGsDevice* device = nullptr;
    TsGsView* view = nullptr;
};

void expectNear(const TsGePoint3d& a, const TsGePoint3d& b)
{
    EXPECT_NEAR(a.x, b.x, 1e-9);
    EXPECT_NEAR(a.y, b.y, 1e-9);
    EXPECT_NEAR(a.z, b.z, 1e-9);
}

TEST_F(Views, TheFieldIsFittedWholeAndCentredWithYUpward)
{
    // 4 x 4 units in 200 x 100 pixels: the height decides, 25 pixels a unit.
    expectNear(dev(0, 0, 0), {100, 50, 0});
    // The centre is pixel (100,50), so two units add 50 pixels each way; z passes through
    // unscaled. The wider side keeps 50 unused pixels at each end.
    expectNear(dev(2, 2, 0.5), {150, 100, 0.5});
    expectNear(dev(-2, -2, 0), {50, 0, 0});
}

TEST_F(Views, DollyZoomAndOrbitMoveTheMapping)
{
    ASSERT_EQ(view->dolly({1, 0, 0}), Tsrn::eOk);
    // Position and target both move by one unit, so the world point (1,0,0) takes over the centre
    // of the device.
    expectNear(dev(1, 0, 0), {100, 50, 0});
    ASSERT_EQ(view->zoom(2), Tsrn::eOk);
    EXPECT_DOUBLE_EQ(view->fieldWidth(), 2);
    // Halving the field doubles the scale to 50 pixels a unit. The point is (1,1) from the new
    // target, giving 100 + 50 and 50 + 50.
    expectNear(dev(2, 1, 0), {150, 100, 0});
    // A quarter turn about the view's x axis: the camera goes from above to the side,
    // keeping its distance from the target.
    ASSERT_EQ(view->orbit(std::numbers::pi / 2, 0), Tsrn::eOk);
    EXPECT_NEAR((view->position() - view->target()).length(), 1, 1e-12);
    EXPECT_NEAR(view->position().z, 0, 1e-12);
    // Absolute values leave the direction of the turn open; only the resulting axis is checked.
    EXPECT_NEAR(std::fabs(view->position().y), 1, 1e-12);
    EXPECT_NEAR(std::fabs(view->upVector().z), 1, 1e-12);
    // Then about the (new) up axis: the camera swings round in the XY plane.
    ASSERT_EQ(view->orbit(0, std::numbers::pi / 2), Tsrn::eOk);
    // Measured from x = 1 because the earlier dolly left the target there.
    EXPECT_NEAR(std::fabs(view->position().x - 1), 1, 1e-12);
    EXPECT_NEAR(view->position().y, 0, 1e-12);
}

TEST_F(Views, NonFiniteHugeOrDegenerateValuesAreRefusedAndChangeNothing)
{
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    // Each row spoils one thing in an otherwise acceptable call, so the status can be traced to
    // that value. Perspective has its own status because its numbers are valid and only the
    // projection is refused.
    struct Case {
        const char* what;
        TsGePoint3d pos, target;
        TsGeVector3d up;
        double w, h;
        TsGsView::Projection proj;
        Tsrn::ErrorStatus expected;
    } cases[] = {
        {"NaN position", {nan, 0, 1}, {0, 0, 0}, {0, 1, 0}, 1, 1, TsGsView::kParallel, Tsrn::eInvalidInput},
        {"infinite target", {0, 0, 1}, {0, inf, 0}, {0, 1, 0}, 1, 1, TsGsView::kParallel, Tsrn::eInvalidInput},
        {"huge field", {0, 0, 1}, {0, 0, 0}, {0, 1, 0}, 1e13, 1, TsGsView::kParallel, Tsrn::eInvalidInput},
        {"empty field", {0, 0, 1}, {0, 0, 0}, {0, 1, 0}, 0, 1, TsGsView::kParallel, Tsrn::eInvalidInput},
        {"camera on target", {0, 0, 0}, {0, 0, 0}, {0, 1, 0}, 1, 1, TsGsView::kParallel, Tsrn::eInvalidInput},
        {"up along sight", {0, 0, 1}, {0, 0, 0}, {0, 0, 2}, 1, 1, TsGsView::kParallel, Tsrn::eInvalidInput},
        {"perspective", {0, 0, 1}, {0, 0, 0}, {0, 1, 0}, 1, 1, TsGsView::kPerspective, Tsrn::eNotSupported},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(view->setView(c.pos, c.target, c.up, c.w, c.h, c.proj), c.expected) << c.what;
        // No row uses a width of 4, so a refused call that still stored its field would show here.
        EXPECT_DOUBLE_EQ(view->fieldWidth(), 4) << c.what;
    }
    EXPECT_EQ(view->dolly({nan, 0, 0}), Tsrn::eInvalidInput);
    // Finite but too large: magnitude is limited as well as finiteness.
    EXPECT_EQ(view->dolly({2e12, 0, 0}), Tsrn::eInvalidInput);
    EXPECT_EQ(view->zoom(nan), Tsrn::eInvalidInput);
    EXPECT_EQ(view->zoom(0), Tsrn::eInvalidInput);
    // The factor is positive, but it would widen the field to 4 / 1e-13 = 4e13, beyond the 1e13
    // already refused above.
    EXPECT_EQ(view->zoom(1e-13), Tsrn::eInvalidInput);
    EXPECT_EQ(view->orbit(inf, 0), Tsrn::eInvalidInput);
    // The mapping after all the refusals equals the one from SetUp.
    expectNear(dev(0, 0, 0), {100, 50, 0});
    EXPECT_EQ(device->onSize(0, 10), Tsrn::eInvalidInput);
    EXPECT_EQ(device->onSize(TsGsDevice::kMaxSide + 1, 10), Tsrn::eInvalidInput);
}

TEST_F(Views, ObjectsAreShownOnceAndForgottenWithTheirModel)
{
    TsGsModel* model = mgr->createModel();
    // Ids that are never opened: the view only keeps them.
    TsDbObjectId a, b;
    a.setFromOldId(8);
    b.setFromOldId(16);
    EXPECT_TRUE(view->add(a, model));
    EXPECT_FALSE(view->add(a, model));
    // Without a model the object is refused and not kept, which is why the erase that follows
    // finds nothing.
    EXPECT_FALSE(view->add(b, nullptr));
    EXPECT_FALSE(view->erase(b));
    EXPECT_TRUE(view->add(b, model));
    // Both objects are still in the view at this point; destroying the model alone has to remove
    // them.
    mgr->destroyModel(model);
    EXPECT_TRUE(view->objects().empty());
}

TEST_F(Views, ThePictureIsAPngOfTheDeviceSizeAndAFailedWriteLeavesNoFile)
{
    // The process id keeps test runs going on at the same time out of each other's directory.
    const auto dir = std::filesystem::temp_directory_path() / ("tsgs_" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const std::string path = (dir / "p.png").string();
    view->update();
    ASSERT_EQ(device->writePng(path), Tsrn::eOk);
    png_image img{};
    // libpng's simplified API requires the version to be set and the rest of the structure zeroed
    // before the first call.
    img.version = PNG_IMAGE_VERSION;
    ASSERT_TRUE(png_image_begin_read_from_file(&img, path.c_str()));
    EXPECT_EQ(img.width, 200u);
    EXPECT_EQ(img.height, 100u);
    // Only the header has been read, so the read state must be released explicitly.
    png_image_free(&img);

    std::string why;
    // The parent directory does not exist, and the writer must report that instead of creating it.
    EXPECT_EQ(device->writePng((dir / "missing" / "p.png").string(), &why), Tsrn::eFileWriteErr);
    EXPECT_FALSE(why.empty());
    EXPECT_FALSE(std::filesystem::exists(dir / "missing"));
    // This device never receives onSize, so it has no picture to write and must refuse before
    // creating a file.
    TsGsDevice* empty = mgr->createDevice(nullptr);
    EXPECT_EQ(empty->writePng((dir / "e.png").string()), Tsrn::eInvalidInput);
    EXPECT_FALSE(std::filesystem::exists(dir / "e.png"));
    mgr->destroyDevice(empty);
    std::filesystem::remove_all(dir);
}

} // namespace
