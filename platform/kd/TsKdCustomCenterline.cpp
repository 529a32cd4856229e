/*
 * Decides whether a centre line drawn on a view is fit to keep; the view asks here both when one
 * is added and when its record is read back.
 */
#include "TsKdCustomCenterline.h"

#include <cmath>

namespace {
constexpr double kMinSize = 1e-9, kMaxSize = 1e6;

bool finite(const TsGePoint3d& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }
bool finite(const TsGeVector3d& v) { return std::isfinite(v.x) && std::isfinite(v.y) && std::isfinite(v.z); }
} // namespace

bool TsKdCustomCenterline::isValid() const
{
    if (!finite(start))
        return false;
    if (kind == kLineSeg) {
        if (!finite(end))
            return false;
        const double l = start.distanceTo(end);
        return l > kMinSize && l <= kMaxSize;
    }
    if (kind == kCircArc)
        return finite(normal) && normal.length() > kMinSize && std::isfinite(radius) && radius > kMinSize &&
               radius <= kMaxSize;
    // The reader casts a filed integer to the kind, so a number that is neither kind ends here.
    return false;
}
