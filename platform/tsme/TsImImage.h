#pragma once
// An image tile of an engine-library dialog. Without a window the image keeps
// what a dialog would show: the selections made on it (ImageSelect) are
// counted, and the last value selected is kept, for the caller to read.
#include <tsme/TsImControl.h>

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

private:
    int mSelections = 0;
    std::string mLastValue;
};
