/*
 * Keeps one polyline on the display by its key, where zero means none is shown.
 */
#include <tsme/TsImPline.h>

#include <tsrn/TsEdDisplay.h>

#include <string>

TsImPline::~TsImPline() { erase(); }

void TsImPline::draw()
{
    TsEdDisplay& display = TsEdDisplay::instance();
    if (mKey != 0)
        display.removeTransient(mKey);
    mKey = 0;
    // The old line is already gone here, so drawing with no points clears the screen without a log
    // line.
    if (mPoints.empty())
        return;
    mKey = display.addTransient({mPoints, mColor, mClosed});
    display.graphics("pline " + std::to_string(mPoints.size()) + " colour " + std::to_string(mColor));
}

void TsImPline::erase()
{
    if (mKey == 0)
        return;
    TsEdDisplay& display = TsEdDisplay::instance();
    display.removeTransient(mKey);
    mKey = 0;
    display.graphics("pline erase");
}
