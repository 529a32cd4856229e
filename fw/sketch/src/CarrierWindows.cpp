/*
 * Narrows a search for nearby lines in two steps, first by direction and then by offset. The
 * constructor sorts the used lines by angle, cuts them into bunches of almost equal angle and
 * sorts each bunch by signed offset across its first line. near() picks bunches by angle, cuts
 * each by offset where that pays, and returns the indices in ascending order. Nothing changes
 * after construction, so the queries can come in any order.
 */
#include "sketch/src/CarrierWindows.h"
#include "sketch/src/DirectionWindows.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace FwSketch {
namespace {
constexpr double kPi = 3.141592653589793;
// A bunch this small is looked through whole.
constexpr std::size_t kFew = 16;

// The angle between two angles of directions either way along them.
double apart(double a, double b)
{
    const double d = std::fabs(a - b);
    return std::min(d, kPi - d);
}
} // namespace

CarrierWindows::CarrierWindows(std::vector<Line> lines, double angle, double distance)
    : mLines(std::move(lines)), mWindow(std::isfinite(angle) ? std::fabs(angle) + 1e-9 : kPi),
      mDistance(std::isfinite(distance) ? std::fabs(distance) : HUGE_VAL)
{
    const std::size_t n = mLines.size();
    mAngle.resize(n);
    std::vector<std::size_t> order;
    for (std::size_t k = 0; k < n; ++k) {
        mAngle[k] = halfTurnAngle(mLines[k].x, mLines[k].y);
        if (mLines[k].used)
            order.push_back(k);
    }
    std::sort(order.begin(), order.end(),
              [&](std::size_t a, std::size_t b) { return mAngle[a] < mAngle[b] || (mAngle[a] == mAngle[b] && a < b); });
    for (const std::size_t k : order) {
        // Measured from the bunch's first line, not from the previous one, so a long run of slowly
        // turning lines cannot chain into one wide bunch.
        if (mBunches.empty() || mAngle[k] - mBunches.back().angle > kSpan) {
            Bunch b;
            b.angle = mAngle[k];
            b.ux = std::cos(b.angle);
            b.uy = std::sin(b.angle);
            mBunches.push_back(b);
        }
        Bunch& b = mBunches.back();
        const Line& l = mLines[k];
        const double reach = std::hypot(l.rx, l.ry);
        // One root that is not finite makes the reach infinite for good, and near() then takes the
        // bunch whole instead of trusting its offsets.
        b.reach = std::isfinite(reach) ? std::max(b.reach, reach) : HUGE_VAL;
        b.across.emplace_back(l.rx * b.uy - l.ry * b.ux, k);
    }
    for (Bunch& b : mBunches)
        std::sort(b.across.begin(), b.across.end());
}

void CarrierWindows::near(std::size_t i, std::size_t after, std::vector<std::size_t>& out) const
{
    out.clear();
    // The output is already cleared here, so a bad or unused index gives an empty answer.
    if (i >= mLines.size() || !mLines[i].used)
        return;
    const Line& a = mLines[i];
    const double at = mAngle[i];
    const double reach = std::hypot(a.rx, a.ry);
    // The bunches whose first angle lies within the window widened by a span.
    const auto visit = [&](const Bunch& b) {
        const double turn = apart(at, b.angle) + kSpan;
        if (turn > mWindow + kSpan)
            return;
        const auto take = [&](std::size_t j) {
            // The comparison is strict: passing i as after gives each pair once, and index 0 is
            // never returned.
            if (j > after && mLines[j].used)
                out.push_back(j);
        };
        if (b.across.size() <= kFew || !std::isfinite(reach) || !std::isfinite(b.reach)) {
            for (const auto& [offset, j] : b.across)
                take(j);
            return;
        }
        // |(ra - rb) x da| differs from |(ra - rb) x u| by at most |ra - rb| |da - u|.
        const double slack = (reach + b.reach) * (2.0 * std::sin(std::min(turn, kPi / 2) / 2.0) + 1e-12) + 1e-9;
        // The same cross product as in the constructor, so the two offsets compare: with u = (1,
        // 0) a root at (3, 2) has offset -2.
        const double mine = a.rx * b.uy - a.ry * b.ux;
        const auto from = std::lower_bound(b.across.begin(), b.across.end(),
                                           std::make_pair(mine - mDistance - slack, std::size_t{0}));
        for (auto it = from; it != b.across.end() && it->first <= mine + mDistance + slack; ++it)
            take(it->second);
    };
    // Bunches by their first angle: those within the window, either way round.
    const auto span = [&](double low, double high) {
        auto it = std::lower_bound(mBunches.begin(), mBunches.end(), low - kSpan,
                                   [](const Bunch& b, double v) { return b.angle < v; });
        for (; it != mBunches.end() && it->angle <= high; ++it)
            visit(*it);
    };
    // A window of half a turn or more covers every direction, so all bunches are visited.
    if (!(2.0 * mWindow < kPi)) {
        span(-1.0, kPi);
    } else {
        // Angles wrap at pi. With at = 0.05 and a window of 0.1, low is -0.05 and high 0.15, so
        // the spans run from 0 to 0.15 and from pi - 0.05 to pi.
        const double low = at - mWindow, high = at + mWindow;
        if (low < 0.0) {
            span(0.0, high);
            span(low + kPi, kPi);
        } else if (high >= kPi) {
            span(low, kPi);
            span(-1.0, high - kPi);
        } else {
            span(low, high);
        }
    }
    std::sort(out.begin(), out.end());
    // The two spans of a wrapped window can meet in one bunch, as each starts a kSpan early, so a
    // line may have been taken twice.
    out.erase(std::unique(out.begin(), out.end()), out.end());
}

} // namespace FwSketch
