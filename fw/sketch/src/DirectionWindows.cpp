/*
 * Answers window queries over directions sorted by their angle modulo a half turn. rangesAbout
 * turns a window into one or two ranges of sorted positions; near() tests each candidate in them
 * exactly, while countAhead() only sums a Fenwick tree over them. pass() changes that tree alone,
 * so it affects the counts but not what near() returns.
 */
#include "sketch/src/DirectionWindows.h"

#include <algorithm>
#include <cmath>
#include <numeric>

namespace FwSketch {
namespace {
constexpr double kPi = 3.141592653589793;
} // namespace

double halfTurnAngle(double x, double y)
{
    double a = std::atan2(y, x);
    if (!std::isfinite(a))
        return 0.0;
    // Opposite directions fall together: (0, -1) has angle -pi/2 and becomes pi/2, the angle of
    // (0, 1).
    a = std::fmod(a, kPi);
    if (a < 0.0)
        a += kPi;
    // Adding pi to a tiny negative angle can round to pi itself, which has to become 0 to stay
    // inside the half-open range.
    return a < kPi ? a : 0.0;
}

DirectionWindows::DirectionWindows(std::vector<Direction> directions, double angle, double t)
    : mDirections(std::move(directions)), mAngle(std::isfinite(angle) ? std::fabs(angle) : kPi), mT(t)
{
    const std::size_t n = mDirections.size();
    std::vector<double> angles(n);
    for (std::size_t k = 0; k < n; ++k)
        angles[k] = halfTurnAngle(mDirections[k].x, mDirections[k].y);
    mOrder.resize(n);
    std::iota(mOrder.begin(), mOrder.end(), std::size_t{0});
    std::sort(mOrder.begin(), mOrder.end(), [&](std::size_t a, std::size_t b) {
        return angles[a] < angles[b] || (angles[a] == angles[b] && a < b);
    });
    mSorted.resize(n);
    mPosition.resize(n);
    for (std::size_t p = 0; p < n; ++p) {
        mSorted[p] = angles[mOrder[p]];
        // mPosition is the inverse of mOrder, so an index leads to its place in the tree.
        mPosition[mOrder[p]] = p;
    }
    mPassed.assign(n, 0);
    mTree.assign(n + 1, 0);
    for (std::size_t k = 0; k < n; ++k)
        if (mDirections[k].used)
            addAt(mPosition[k], 1);
}

template <class F>
void DirectionWindows::rangesAbout(std::size_t i, double half, F&& f) const
{
    const std::size_t n = mSorted.size();
    if (!(2.0 * half < kPi)) {
        f(std::size_t{0}, n);
        return;
    }
    const auto span = [&](double from, double to) {
        const auto b = std::lower_bound(mSorted.begin(), mSorted.end(), from);
        const auto e = std::upper_bound(mSorted.begin(), mSorted.end(), to);
        if (b < e)
            f(static_cast<std::size_t>(b - mSorted.begin()), static_cast<std::size_t>(e - mSorted.begin()));
    };
    const double at = mSorted[mPosition[i]];
    const double low = at - half, high = at + half;
    // The window is narrower than a half turn here, so the two parts of a wrapped one do not
    // overlap, and no direction is listed or counted twice.
    if (low < 0.0) {
        span(0.0, high);
        span(low + kPi, kPi);
    } else if (high >= kPi) {
        span(low, kPi);
        span(0.0, high - kPi);
    } else {
        span(low, high);
    }
}

void DirectionWindows::near(std::size_t i, std::size_t after, std::vector<std::size_t>& out) const
{
    out.clear();
    if (i >= mDirections.size() || !mDirections[i].used)
        return;
    const Direction& a = mDirections[i];
    // The hair keeps rounding in the angles from losing a direction that the dot product accepts.
    rangesAbout(i, mAngle + kHair, [&](std::size_t from, std::size_t to) {
        for (std::size_t p = from; p < to; ++p) {
            const std::size_t j = mOrder[p];
            const Direction& b = mDirections[j];
            if (j > after && b.used && std::fabs(a.x * b.x + a.y * b.y) >= mT)
                out.push_back(j);
        }
    });
    std::sort(out.begin(), out.end());
}

std::size_t DirectionWindows::countAhead(std::size_t i) const
{
    std::size_t count = 0;
    // Counts whatever is unpassed on both sides of i, including i itself, so it means "ahead" only
    // after every index up to i has been passed. The double hair keeps the window wider than that
    // of near().
    if (i < mDirections.size())
        rangesAbout(i, mAngle + 2.0 * kHair,
                    [&](std::size_t from, std::size_t to) { count += prefix(to) - prefix(from); });
    return count;
}

void DirectionWindows::pass(std::size_t i)
{
    // The mark stops a second pass of the same index from subtracting it twice.
    if (i < mDirections.size() && mDirections[i].used && mPassed[i] == 0) {
        mPassed[i] = 1;
        addAt(mPosition[i], -1);
    }
}

void DirectionWindows::addAt(std::size_t position, int delta)
{
    // k & (~k + 1) is the lowest set bit of k. Position 4 starts at k = 5 and updates 5, 6, 8 and
    // so on up to the tree's size.
    for (std::size_t k = position + 1; k < mTree.size(); k += k & (~k + 1))
        mTree[k] += delta;
}

std::size_t DirectionWindows::prefix(std::size_t end) const
{
    long sum = 0;
    // Removes the lowest bit each time: end = 7 adds the nodes 7, 6 and 4.
    for (std::size_t k = end; k > 0; k -= k & (~k + 1))
        sum += mTree[k];
    return static_cast<std::size_t>(sum);
}

} // namespace FwSketch
