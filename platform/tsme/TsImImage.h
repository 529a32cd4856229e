#pragma once
// An image tile of an engine-library dialog. Without a window the image keeps
// what a dialog would show: the selections made on it (ImageSelect) are
// counted, and the last value selected is kept, for the caller to read. What
// is drawn into the tile goes into a small raster of colour numbers (-2 the
// dialog's background, -1 its foreground) that a test can read back.
#include <tsme/TsImControl.h>

#include <vector>

class TsImImage : public TsImControl {
public:
    // The user selected the image (clicked it) with the tile's value.
    virtual void ImageSelect(const std::string& value)
    {
        ++mSelections;
        mLastValue = value;
    }
    int selections() const { return mSelections; }
    const std::string& lastValue() const { return mLastValue; }

    int width() const { return mWidth; }
    int height() const { return mHeight; }
    // Fills the rectangle (clipped to the tile) with the colour.
    void fillImage(int x, int y, int w, int h, int color);
    // A horizontal or vertical line from one pixel to the other, both included
    // (clipped to the tile); other lines are not drawn.
    void vectorImage(int x1, int y1, int x2, int y2, int color);
    // The colour at a pixel; 0 outside the tile or where nothing was drawn.
    int pixel(int x, int y) const;

private:
    static constexpr int kWidth = 40, kHeight = 24;
    int mWidth = kWidth, mHeight = kHeight;
    std::vector<int> mRaster = std::vector<int>(kWidth * kHeight, 0);
    int mSelections = 0;
    std::string mLastValue;
};
