#pragma once
// A device: a picture of its size in pixels into which its views are rendered. Bodies
// are drawn from the kernel's facets, flat shaded with a depth buffer, with their edges;
// other entities as the lines their own drawing code makes.
#include <tsdb/TsrnErrorStatus.h>
#include <win/WinTypes.h>

#include <cstdint>
#include <string>
#include <vector>

class TsGsView;

class TsGsDevice {
public:
    static constexpr int kMaxSide = 8192;

    HWND window() const { return mWindow; }
    // eInvalidInput outside 1..kMaxSide; the picture is cleared.
    Tsrn::ErrorStatus onSize(int width, int height);
    int width() const { return mWidth; }
    int height() const { return mHeight; }

    // A view is on at most one device; false when it already is on this one.
    bool add(TsGsView* view);
    bool erase(TsGsView* view);
    const std::vector<TsGsView*>& views() const { return mViews; }

    // Renders every view into the picture.
    void update();
    // Pixel (x, y) as 0xRRGGBB, y counted from the bottom row; white outside the picture.
    std::uint32_t pixel(int x, int y) const;
    // Objects of the views that could not be drawn in the last update (not open, damaged body).
    int skippedObjects() const { return mSkipped; }

    // Writes the picture as a PNG file, replacing the file whole; eInvalidInput for an
    // empty device, eFileWriteErr with *why when the file cannot be written.
    Tsrn::ErrorStatus writePng(const std::string& path, std::string* why = nullptr) const;

private:
    friend class TsGsManager;
    friend class TsGsView;
    explicit TsGsDevice(HWND window) : mWindow(window) {}
    ~TsGsDevice();
    void renderView(const TsGsView& view, std::vector<double>& depth);

    HWND mWindow;
    int mWidth = 0;
    int mHeight = 0;
    std::vector<std::uint32_t> mPixels; // rows top to bottom
    std::vector<TsGsView*> mViews;
    int mSkipped = 0;
};
