#pragma once
// The corners of a closed staircase of n lines (n even, at least 4): steps of 10
// along x and y in turn, then back along the top and down the side.
#include <tsge/TsGePoint3d.h>

#include <vector>

inline std::vector<TsGePoint3d> staircaseCorners(int n)
{
    std::vector<TsGePoint3d> c;
    double x = 0, y = 0;
    for (int i = 0; i < n - 2; ++i) {
        c.emplace_back(x, y, 0);
        (i % 2 == 0 ? x : y) += 10.0;
    }
    c.emplace_back(x, y, 0);
    c.emplace_back(0, y, 0);
    return c;
}
