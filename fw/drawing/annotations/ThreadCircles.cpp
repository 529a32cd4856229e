// The end-view thread circle: a full circle under ANSI, an open arc under other
// standards, or the visible arcs of a circle the viewport or the thread face's
// edges cut.
#include "drawing/annotations/TsFwTapHoleDisp.h"
#include "drawing/annotations/tskdFeatUtil.h"
#include "feature/FwObjectRead.h"
#include "feature/hole/FeaturePointSource.h"
#include "part/TsFwPart.h"

#include <kd/TsKdClDflts.h>
#include <kd/TsKdDwgView.h>
#include <kd/VPClipper.h>
#include <tsme/TsMeDGrNode.h>

#include <cmath>
#include <numbers>
#include <string>

namespace {
constexpr double kResabs = 1e-6;
constexpr double kTwoPi = 2 * std::numbers::pi;
constexpr double kDeg = std::numbers::pi / 180;

// The clipped arcs restricted to the range [lo, hi].
std::vector<VPClipper::Arc> restrict(const std::vector<VPClipper::Arc>& arcs, double lo, double hi)
{
    std::vector<VPClipper::Arc> out;
    for (VPClipper::Arc a : arcs) {
        if (std::fabs(a.end - a.start - kTwoPi) <= kResabs) {
            out.push_back({lo, hi});
            continue;
        }
        if (a.start > std::numbers::pi)
            a.start -= kTwoPi;
        if (a.end > kTwoPi)
            a.end -= kTwoPi;
        if (a.start > a.end)
            a.end += kTwoPi;
        if (a.end < lo || a.start > hi)
            continue;
        out.push_back({std::max(a.start, lo), std::min(a.end, hi)});
    }
    return out;
}
} // namespace

void TsFwTapHoleCircDisp::compute(const FeaturePointSource& source, const TsGeMatrix3d& occurrence,
                                  const double range[2])
{
    const TsKdDwgView* view = tskdPeekView(getView());
    const int kind = source.threadKind();
    if (view == nullptr || kind == 0)
        return;
    bool mirrored = false;
    if (!mInstance.empty())
        if (FwObjectRead<TsFwPart> part(mInstance.back()); part)
            mirrored = part->isMirrored();
    TsGePoint3d origin = tskdFeatUtil::getParentFeatureXForm(mFeatureId) * source.holePoint();
    if (mirrored)
        origin.z = -origin.z;
    const TsGePoint3d pc = occurrence * origin;
    const double D = kind == 1 ? source.majorDiameter()
                               : (source.isExternal() ? source.threadMinorDiameter() : source.threadMajorDiameter());
    std::string standard;
    const bool ansi = !TsKdStandard::getStandard(database(), standard) || standard == "ANSI";
    const double r = view->scale() * D * 0.5;
    if (!(r > kResabs) || !std::isfinite(r))
        return;
    TsGePoint3d centre = view->modelToPaper(pc);
    centre.z = 0;
    std::vector<VPClipper::Arc> clipped;
    bool whole = false;
    // The first viewport of the view that shows some of the circle; in a broken view
    // the circle stands where that sub-view shows its centre.
    bool visible = false;
    int shown = -1;
    for (int i = 0; i < static_cast<int>(VPClipper::viewports().size()) && !visible; ++i)
        if ((visible = VPClipper::clipCircle(centre, r, i, clipped, whole)))
            shown = i;
    if (visible && view->numSubviews() > 1) {
        centre = view->wcsToSubviewPsdcs(pc, shown);
        centre.z = 0;
    }
    double span = range[1] - range[0];
    if (span < 0.01)
        span = kTwoPi;
    const bool cut = span < kTwoPi - kResabs;
    std::vector<VPClipper::Arc> inRange = cut ? restrict(clipped, range[0], range[1]) : clipped;
    std::size_t counter = 0;
    if (!visible || inRange.empty()) {
        if (!mEntities.empty())
            setVisibility(false);
        return;
    }
    if (whole && !cut) {
        if (ansi) {
            placeCircle(counter, centre, r);
        } else {
            KlvxThreadLineStd std;
            const double t = TsKdStandard::getThreadStandard(database(), std) ? std.Thickness : 0.0;
            const double minor = source.threadMinorDiameter();
            const double radius = minor + t > D ? (minor + t) * 0.5 * view->scale() : r;
            placeArc(counter, centre, radius, 260 * kDeg, 190 * kDeg);
        }
    } else {
        // A circle that the viewport cuts shows its visible arcs, whatever the range.
        for (const VPClipper::Arc& a : inRange)
            placeArc(counter, centre, r, a.start, a.end);
    }
    hideFrom(counter);
}
