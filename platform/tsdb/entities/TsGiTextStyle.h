/*
 * Holds the font, size and layout flags handed to the styled text call of the geometry interface.
 * It is a plain value: the setters store what they get without checking ranges, and nothing is
 * computed from it here.
 */
#pragma once
#include <string>

// Font and layout of text drawn through the graphics interface.
class TsGiTextStyle {
public:
    TsGiTextStyle() = default;

    const std::string& fileName() const { return mFile; }
    // The characters are copied, so the caller's buffer may go away afterwards. Null is stored as
    // an empty string, also in the two name setters below.
    void setFileName(const char* f) { mFile = f ? f : ""; }
    const std::string& bigFontFileName() const { return mBigFont; }
    void setBigFontFileName(const char* f) { mBigFont = f ? f : ""; }
    const std::string& styleName() const { return mName; }
    void setStyleName(const char* n) { mName = n ? n : ""; }
    double textSize() const { return mSize; }
    void setTextSize(double s) { mSize = s; }
    double xScale() const { return mXScale; }
    void setXScale(double s) { mXScale = s; }
    double obliquingAngle() const { return mOblique; }
    void setObliquingAngle(double a) { mOblique = a; }
    double trackingPercent() const { return mTracking; }
    void setTrackingPercent(double t) { mTracking = t; }
    bool isBackward() const { return mBackward; }
    void setBackward(bool on) { mBackward = on; }
    bool isUpsideDown() const { return mUpsideDown; }
    void setUpsideDown(bool on) { mUpsideDown = on; }
    bool isVertical() const { return mVertical; }
    void setVertical(bool on) { mVertical = on; }
    bool isUnderlined() const { return mUnderlined; }
    void setUnderlined(bool on) { mUnderlined = on; }
    bool isOverlined() const { return mOverlined; }
    void setOverlined(bool on) { mOverlined = on; }

private:
    std::string mFile = "txt.shx";
    std::string mBigFont;
    std::string mName;
    // Becomes the text height when the style is drawn: left untouched, it records 0.2 under an
    // identity transform if direction and normal are perpendicular.
    double mSize = 0.2;
    double mXScale = 1.0;
    double mOblique = 0.0;
    double mTracking = 1.0;
    bool mBackward = false;
    bool mUpsideDown = false;
    bool mVertical = false;
    bool mUnderlined = false;
    bool mOverlined = false;
};
