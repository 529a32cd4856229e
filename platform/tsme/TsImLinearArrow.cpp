/*
 * Shows an arrow as two transient polylines, shaft and head, whose display keys the object holds
 * while drawn. drawGroup calls show on each arrow and logs one line for those that succeeded. show
 * erases first, so a redraw replaces the old strokes and a refused one leaves nothing on the
 * screen.
 */
#include <tsme/TsImLinearArrow.h>

#include <tsrn/TsEdDisplay.h>
#include <tsrn/TsRnSysVars.h>

#include <cmath>
#include <string>

TsImLinearArrow::~TsImLinearArrow() { erase(); }

bool TsImLinearArrow::show()
{
    erase();
    const double length = mScale * TsRnSysVars::instance().getReal("VIEWSIZE", 10.0);
    const double n = mNormal.length();
    if (!std::isfinite(length) || !std::isfinite(n) || n < 1e-12 || length <= 0)
        return false;
    const TsGeVector3d along = mNormal / n;
    const TsGePoint3d tip = mPosition + along * length;
    const TsGeVector3d side = along.perpVector().normal() * (length * 0.15);
    // With scale 1 and a VIEWSIZE of 10 the shaft is 10 long, and the head starts at 7 and reaches
    // 1.5 to either side.
    const TsGePoint3d back = mPosition + along * (length * 0.7);
    TsEdDisplay& display = TsEdDisplay::instance();
    mShaft = display.addTransient({{mPosition, tip}, mColor, false});
    mHead = display.addTransient({{back + side, tip, back - side}, mColor, false});
    return true;
}

void TsImLinearArrow::drawGroup(TsImLinearArrow* first, int count)
{
    if (first == nullptr || count <= 0)
        return;
    int shown = 0;
    // first must point to an array of at least count arrows.
    for (int i = 0; i < count; ++i)
        shown += first[i].show() ? 1 : 0;
    if (shown > 0)
        TsEdDisplay::instance().graphics("arrows " + std::to_string(shown) + " colour " +
                                         std::to_string(first->mColor));
}

void TsImLinearArrow::erase()
{
    TsEdDisplay& display = TsEdDisplay::instance();
    if (mShaft != 0)
        display.removeTransient(mShaft);
    if (mHead != 0)
        display.removeTransient(mHead);
    mShaft = mHead = 0;
}
