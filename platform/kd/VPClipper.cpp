/*
 * Cuts sheet segments and circles to the viewports of one view and finds the viewport a point
 * falls in. The viewport list and the view pointer are shared by all calls, so one view is set up
 * at a time: `init` fills both, `terminate` empties them, and with an empty list every test
 * answers false. Segments are cut by parameter range, circles by finding the border crossings and
 * testing the middle of each piece. Points on a border count as inside. The view is not owned and
 * must stay alive while `pointInVP` may be called.
 */
#include "VPClipper.h"

#include "TsKdDwgView.h"
#include "TsKdViews.h"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace {
std::vector<VPClipper::Viewport> gViewports;
const TsKdDwgView* gView = nullptr;

bool finite(const TsGePoint3d& p) { return std::isfinite(p.x) && std::isfinite(p.y); }

// Liang-Barsky: the parameter range of p + t (q - p), t in [0, 1], inside the box.
bool clipRect(const VPClipper::Viewport& v, TsGePoint3d& p, TsGePoint3d& q)
{
    double t0 = 0, t1 = 1;
    const double dx = q.x - p.x, dy = q.y - p.y;
    // Each side k demands pk * t <= qk. A negative pk means the segment enters across that side
    // and raises t0, a positive one that it leaves and lowers t1. For the box 0..10 both ways and
    // (-5,5)-(15,5) the ratios are -5/-20 = 0.25 and 15/20 = 0.75, which gives (0,5)-(10,5).
    const double pk[4] = {-dx, dx, -dy, dy};
    const double qk[4] = {p.x - v.x0, v.x1 - p.x, p.y - v.y0, v.y1 - p.y};
    for (int k = 0; k < 4; ++k) {
        // Parallel to this side, where the division below is impossible: the segment lies wholly
        // beyond the side or is not limited by it.
        if (pk[k] == 0) {
            if (qk[k] < 0)
                return false;
            continue;
        }
        const double r = qk[k] / pk[k];
        if (pk[k] < 0)
            t0 = std::max(t0, r);
        else
            t1 = std::min(t1, r);
    }
    if (t0 > t1)
        return false;
    const TsGePoint3d a = p, b = q;
    p = TsGePoint3d(a.x + t0 * dx, a.y + t0 * dy, a.z);
    q = TsGePoint3d(a.x + t1 * dx, a.y + t1 * dy, b.z);
    return true;
}

bool clipDisc(const VPClipper::Viewport& v, TsGePoint3d& p, TsGePoint3d& q)
{
    const double dx = q.x - p.x, dy = q.y - p.y, fx = p.x - v.centre.x, fy = p.y - v.centre.y;
    // Coefficients of a t^2 + b t + c = 0, whose roots are where the line meets the circle. With
    // radius 5 at the origin and (-10,0)-(10,0) they are 400, -400 and 75, so t runs from 0.25 to
    // 0.75, from x = -5 to x = 5.
    const double a = dx * dx + dy * dy, b = 2 * (fx * dx + fy * dy), c = fx * fx + fy * fy - v.radius * v.radius;
    // Start and end coincide in x and y, so there is no quadratic to solve; the point itself is
    // tested and left as it is.
    if (a == 0)
        return c <= 0;
    const double disc = b * b - 4 * a * c;
    if (disc < 0)
        return false;
    const double s = std::sqrt(disc);
    const double t0 = std::max(0.0, (-b - s) / (2 * a)), t1 = std::min(1.0, (-b + s) / (2 * a));
    if (t0 > t1)
        return false;
    const TsGePoint3d a0 = p;
    p = TsGePoint3d(a0.x + t0 * dx, a0.y + t0 * dy, a0.z);
    q = TsGePoint3d(a0.x + t1 * dx, a0.y + t1 * dy, a0.z);
    return true;
}

bool inside(const VPClipper::Viewport& v, const TsGePoint3d& p)
{
    if (v.circle)
        return std::hypot(p.x - v.centre.x, p.y - v.centre.y) <= v.radius;
    return p.x >= v.x0 && p.x <= v.x1 && p.y >= v.y0 && p.y <= v.y1;
}

// The angles (in [0, 2 pi)) where the circle crosses the viewport's border.
std::vector<double> crossings(const VPClipper::Viewport& v, const TsGePoint3d& c, double r)
{
    std::vector<double> out;
    const auto add = [&](double x, double y) {
        double a = std::atan2(y - c.y, x - c.x);
        if (a < 0)
            a += 2 * std::numbers::pi;
        out.push_back(a);
    };
    if (v.circle) {
        const double dx = v.centre.x - c.x, dy = v.centre.y - c.y, d = std::hypot(dx, dy);
        // Circles too far apart, or one within the other, do not cross. Concentric ones are turned
        // away even with equal radii, which also keeps d out of the divisors below when it is 0.
        if (d == 0 || d > r + v.radius || d < std::fabs(r - v.radius))
            return out;
        // `a` is the distance from c towards the other centre at which the common chord lies, `h`
        // half the chord. Radii 5 and 5 with d = 6 give a = 3 and h = 4. Touching circles have h =
        // 0 and add the same angle twice.
        const double a = (r * r - v.radius * v.radius + d * d) / (2 * d);
        const double h = std::sqrt(std::max(0.0, r * r - a * a));
        const double mx = c.x + a * dx / d, my = c.y + a * dy / d;
        add(mx + h * dy / d, my - h * dx / d);
        add(mx - h * dy / d, my + h * dx / d);
        return out;
    }
    for (double x : {v.x0, v.x1}) {
        const double dx = x - c.x;
        if (std::fabs(dx) <= r) {
            const double h = std::sqrt(r * r - dx * dx);
            for (double y : {c.y - h, c.y + h})
                if (y >= v.y0 && y <= v.y1)
                    add(x, y);
        }
    }
    for (double y : {v.y0, v.y1}) {
        const double dy = y - c.y;
        if (std::fabs(dy) <= r) {
            const double h = std::sqrt(r * r - dy * dy);
            for (double x : {c.x - h, c.x + h})
                if (x >= v.x0 && x <= v.x1)
                    add(x, y);
        }
    }
    return out;
}
} // namespace

void VPClipper::init(const TsKdDwgView* view)
{
    gView = view;
    // A detail or broken view shows its curves in viewports of its own.
    if (view != nullptr && view->getViewports(gViewports))
        return;
    // Also reached without a view: clipping then works on the whole sheet, while `pointInVP`
    // answers false.
    Viewport sheet;
    sheet.x1 = kTsKdSheetWidth;
    sheet.y1 = kTsKdSheetHeight;
    gViewports = {sheet};
}

void VPClipper::terminate()
{
    gView = nullptr;
    gViewports.clear();
}

// The view pointer stays, so `pointInVP` goes on projecting with the view of the last `init`.
void VPClipper::setViewports(std::vector<Viewport> viewports) { gViewports = std::move(viewports); }

const std::vector<VPClipper::Viewport>& VPClipper::viewports() { return gViewports; }

bool VPClipper::clipLine(TsGePoint3d& start, TsGePoint3d& end, int index)
{
    if (!finite(start) || !finite(end))
        return false;
    for (int i = 0; i < static_cast<int>(gViewports.size()); ++i) {
        if (index >= 0 && i != index)
            continue;
        // Each try works on copies, so a viewport that misses leaves the caller's segment
        // unchanged. The first hit ends the search; a part in a later viewport needs a call with
        // that index.
        TsGePoint3d p = start, q = end;
        const Viewport& v = gViewports[static_cast<std::size_t>(i)];
        if (v.circle ? clipDisc(v, p, q) : clipRect(v, p, q)) {
            start = p, end = q;
            return true;
        }
    }
    return false;
}

bool VPClipper::clipCircle(const TsGePoint3d& centre, double radius, int index, std::vector<Arc>& arcs, bool& whole)
{
    arcs.clear();
    whole = false;
    if (!finite(centre) || !std::isfinite(radius) || !(radius > 0) || index < 0 ||
        index >= static_cast<int>(gViewports.size()))
        return false;
    const Viewport& v = gViewports[static_cast<std::size_t>(index)];
    std::vector<double> cuts = crossings(v, centre, radius);
    std::sort(cuts.begin(), cuts.end());
    // Merges doubles, such as a corner found from both of its sides; `unique` sees only
    // neighbours, hence the sort before it.
    cuts.erase(std::unique(cuts.begin(), cuts.end(), [](double a, double b) { return b - a < 1e-12; }), cuts.end());
    const auto at = [&](double a) {
        return TsGePoint3d(centre.x + radius * std::cos(a), centre.y + radius * std::sin(a), 0);
    };
    if (cuts.size() < 2) {
        // Wholly inside or wholly outside (or touching at one point).
        const double probe = cuts.empty() ? 0 : cuts[0] + std::numbers::pi;
        // With one touching point the probe is the opposite side of the circle, since the touching
        // point itself would count as inside.
        if (!inside(v, at(probe)))
            return false;
        whole = true;
        arcs.push_back({0, 2 * std::numbers::pi});
        return true;
    }
    for (std::size_t i = 0; i < cuts.size(); ++i) {
        const double a = cuts[i];
        // The last piece runs on past 2 pi to the first cut, so an end angle may exceed 2 pi. Cuts
        // at pi/2 and 3 pi/2 give the pieces pi/2..3 pi/2 and 3 pi/2..5 pi/2.
        const double b = i + 1 < cuts.size() ? cuts[i + 1] : cuts[0] + 2 * std::numbers::pi;
        if (b - a > 1e-12 && inside(v, at((a + b) / 2)))
            arcs.push_back({a, b});
    }
    return !arcs.empty();
}

bool VPClipper::contains(int index, const TsGePoint3d& sheetPoint)
{
    // The index is checked first, so the list is not accessed out of range.
    return index >= 0 && index < static_cast<int>(gViewports.size()) && finite(sheetPoint) &&
           inside(gViewports[static_cast<std::size_t>(index)], sheetPoint);
}

bool VPClipper::pointInVP(const TsGePoint3d& modelPoint, int& index)
{
    index = -1;
    if (gView == nullptr || !std::isfinite(modelPoint.x) || !std::isfinite(modelPoint.y) ||
        !std::isfinite(modelPoint.z))
        return false;
    const TsGePoint3d p = gView->modelToPaper(modelPoint);
    // Where viewports overlap, the lowest index wins.
    for (std::size_t i = 0; i < gViewports.size(); ++i)
        if (inside(gViewports[i], p)) {
            index = static_cast<int>(i);
            return true;
        }
    return false;
}
