/*
 * Shows an arc with an arrowhead as a single polyline, leaving its display key and removal to an
 * owned TsImPline. draw erases the old line, samples the arc, appends the head and draws again.
 */
#include <tsme/TsImRotationArrow.h>

#include <tsme/TsImPline.h>
#include <tsrn/TsEdDisplay.h>

#include <cmath>
#include <string>
#include <vector>

TsImRotationArrow::TsImRotationArrow() : mLine(std::make_unique<TsImPline>()) {}
TsImRotationArrow::~TsImRotationArrow() = default;

bool TsImRotationArrow::isDrawn() const { return mLine->isDrawn(); }

void TsImRotationArrow::draw()
{
    mLine->erase();
    const double n = mNormal.length(), r = mStart.length();
    // Written as negated comparisons so that a NaN length is refused as well.
    if (!(n > 1e-12) || !(r > 1e-12) || !std::isfinite(mStartAngle) || !std::isfinite(mEndAngle))
        return;
    const TsGeVector3d z = mNormal / n;
    // Left unnormalised: its length is the arc's radius, and y has the same length when the start
    // is perpendicular to the normal.
    const TsGeVector3d x = mStart;
    const TsGeVector3d y = z.crossProduct(x);
    constexpr int kSteps = 24;
    std::vector<TsGePoint3d> pts;
    for (int i = 0; i <= kSteps; ++i) {
        const double a = mStartAngle + (mEndAngle - mStartAngle) * i / kSteps;
        pts.push_back(mCentre + x * std::cos(a) + y * std::sin(a));
    }
    // The head: two short strokes back from the arc's end.
    const double a = mEndAngle;
    // The sign turns the tangent to the direction of sweep. At radius 10 the strokes reach 1 back
    // and 1 to either side.
    const TsGeVector3d tangent = (y * std::cos(a) - x * std::sin(a)) * (mEndAngle >= mStartAngle ? 1.0 : -1.0);
    const TsGePoint3d tip = pts.back();
    const TsGeVector3d radial = (tip - mCentre) * 0.1;
    pts.push_back(tip - tangent * 0.1 + radial);
    pts.push_back(tip);
    pts.push_back(tip - tangent * 0.1 - radial);
    mLine->setColor(mColor);
    mLine->setPoints(pts);
    TsEdDisplay::instance().graphics("rotation arrow " + std::to_string(pts.size()) + " colour " +
                                     std::to_string(mColor));
    mLine->draw();
}

void TsImRotationArrow::erase() { mLine->erase(); }
