#pragma once
// The corners of a closed staircase of n lines (n even, at least 4): steps of 10
// along x and y in turn, then back along the top and down the side.
#include <tsge/TsGePoint3d.h>

#include <tsdb/TsDbObjectId.h>
#include <tsdb/entities/TsDbLine.h>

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

// The staircase's lines, each handed to `add` (which appends it and answers its id).
template <class Add>
std::vector<TsDbObjectId> staircaseLines(int n, Add&& add)
{
    const std::vector<TsGePoint3d> c = staircaseCorners(n);
    std::vector<TsDbObjectId> ids;
    for (std::size_t k = 0; k < c.size(); ++k)
        ids.push_back(add(new TsDbLine(c[k], c[(k + 1) % c.size()])));
    return ids;
}
