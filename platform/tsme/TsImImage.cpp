/*
 * Draws into the tile's raster, stored row by row with pixel (x, y) at y * width + x; bounds are
 * checked before indexing.
 */
#include <tsme/TsImImage.h>

#include <algorithm>

void TsImImage::fillImage(int x, int y, int w, int h, int color)
{
    const int x0 = std::max(x, 0), y0 = std::max(y, 0);
    // The far edges are exclusive: x 38 with w 5 on a tile 40 wide fills columns 38 and 39. A zero
    // or negative size fills nothing.
    const int x1 = std::min(x + w, mWidth), y1 = std::min(y + h, mHeight);
    for (int j = y0; j < y1; ++j)
        for (int i = x0; i < x1; ++i)
            mRaster[static_cast<std::size_t>(j * mWidth + i)] = color;
}

void TsImImage::vectorImage(int x1, int y1, int x2, int y2, int color)
{
    if (x1 != x2 && y1 != y2)
        return;
    for (int j = std::min(y1, y2); j <= std::max(y1, y2); ++j)
        for (int i = std::min(x1, x2); i <= std::max(x1, x2); ++i)
            if (i >= 0 && j >= 0 && i < mWidth && j < mHeight)
                mRaster[static_cast<std::size_t>(j * mWidth + i)] = color;
}

int TsImImage::pixel(int x, int y) const
{
    if (x < 0 || y < 0 || x >= mWidth || y >= mHeight)
        return 0;
    return mRaster[static_cast<std::size_t>(y * mWidth + x)];
}
