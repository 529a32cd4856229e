#pragma once
#include <cstdint>

// Entity colour as the host keeps it: a colour index, where 256 means "by layer" and 0
// "by block"; 1..255 are the palette colours.
class TsCmColor {
public:
    static constexpr short kByBlock = 0;
    static constexpr short kByLayer = 256;

    TsCmColor() = default;
    explicit TsCmColor(short colorIndex) : mIndex(colorIndex) {}

    short colorIndex() const { return mIndex; }
    // Values outside 0..256 are refused (false, colour unchanged).
    bool setColorIndex(short colorIndex)
    {
        if (colorIndex < 0 || colorIndex > 256)
            return false;
        mIndex = colorIndex;
        return true;
    }
    bool isByLayer() const { return mIndex == kByLayer; }
    bool isByBlock() const { return mIndex == kByBlock; }
    bool isByColor() const { return mIndex > 0 && mIndex < 256; }
    void setByLayer() { mIndex = kByLayer; }
    void setByBlock() { mIndex = kByBlock; }
    bool operator==(const TsCmColor& o) const { return mIndex == o.mIndex; }
    bool operator!=(const TsCmColor& o) const { return mIndex != o.mIndex; }

private:
    short mIndex = kByLayer;
};
