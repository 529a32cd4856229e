/*
 * Shows a square marker as one closed transient polyline, held by its display key, with zero for
 * none. draw works out size and plane afresh each time, so a change of view or setting shows only
 * after another draw.
 */
#include <tsme/TsImPoint.h>

#include <tsrn/TsEdDisplay.h>
#include <tsrn/TsRnSysVars.h>

#include <cmath>
#include <string>

TsImPoint::~TsImPoint() { erase(); }

bool TsImPoint::draw()
{
    TsEdDisplay& display = TsEdDisplay::instance();
    // Removed directly rather than through erase(), so a redraw logs no "point erase".
    if (mKey != 0)
        display.removeTransient(mKey);
    mKey = 0;
    const double half = mScale * TsRnSysVars::instance().getReal("VIEWSIZE", 10.0) / 20.0;
    const double n = mNormal.length();
    if (!std::isfinite(half) || half <= 0 || !std::isfinite(n) || n < 1e-12 || !std::isfinite(mBase.x) ||
        !std::isfinite(mBase.y) || !std::isfinite(mBase.z))
        return false;
    const TsGeVector3d along = mNormal / n;
    const TsGeVector3d u = along.perpVector().normal() * half;
    const TsGeVector3d v = along.crossProduct(u);
    // The corners run round the square in order. With scale 1 and a VIEWSIZE of 10, half is 0.5
    // and each side is 1.
    mKey = display.addTransient({{mBase - u - v, mBase + u - v, mBase + u + v, mBase - u + v}, mColor, true});
    display.graphics("point " + TsEdDisplay::point(mBase) + " colour " + std::to_string(mColor));
    return true;
}

void TsImPoint::erase()
{
    if (mKey == 0)
        return;
    TsEdDisplay& display = TsEdDisplay::instance();
    display.removeTransient(mKey);
    mKey = 0;
    display.graphics("point erase");
}
