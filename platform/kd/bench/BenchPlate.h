#pragma once
// The plate both drawing-view benchmarks measure: 200 x 100 x 20 (or another width)
// with n holes of radius 3 in rows of 5 (10 from 50 holes on), made by kernel calls.
#include <gkr/api.h>
#include <gkr/primitives.h>
#include <gkr/transf.h>

#include <chrono>

namespace benchplate {

using Clock = std::chrono::steady_clock;
inline double msSince(Clock::time_point t)
{
    return std::chrono::duration<double, std::milli>(Clock::now() - t).count();
}

constexpr int columns(int n) { return n >= 50 ? 10 : 5; }

inline BODY* plate(int n, double width)
{
    const int cols = columns(n), rows = (n + cols - 1) / cols;
    BODY* b = nullptr;
    api_make_cuboid(width, 100, 20, b);
    for (int i = 0; i < n; ++i) {
        BODY* tool = nullptr;
        make_cylinder(40, 3, 3, tool);
        api_apply_transf(tool, translate_transf(vector(-width / 2 + width * (i % cols + 0.5) / cols,
                                                       -50 + 100.0 * (i / cols + 0.5) / rows, 0)));
        api_change_body_trans(tool, nullptr);
        api_subtract(tool, b);
    }
    api_change_body_trans(b, nullptr);
    return b;
}

} // namespace benchplate
