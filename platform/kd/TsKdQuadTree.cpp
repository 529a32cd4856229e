#include "TsKdQuadTree.h"

namespace {
// Angles are weighed as distances over this length (the sheet's size).
constexpr double kAngleLength = 1000.0;
} // namespace

dual_quadTree_node::dual_quadTree_node(const TsGePoint3d& onLine, const TsGeVector3d& direction, void* d)
    : linePoint(onLine), lineDirection(direction)
{
    data = d;
    double dx = direction.x, dy = direction.y;
    const double len = std::hypot(dx, dy);
    dx /= len, dy /= len;
    // One direction per line: mostly along x points to +x, mostly along y to +y
    // (reversing a direction keeps which it is mostly along).
    if ((std::fabs(dx) >= std::fabs(dy) && dx < 0) || (std::fabs(dx) < std::fabs(dy) && dy < 0))
        dx = -dx, dy = -dy;
    const double angle = std::atan2(dy, dx);
    const double distance = -dy * onLine.x + dx * onLine.y;
    point = TsGePoint3d(angle * kAngleLength, distance, 0);
}

bool dual_quadtree::append_node(const TsGePoint3d& p, const TsGeVector3d& d, void* data)
{
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(d.x) || !std::isfinite(d.y) ||
        std::hypot(d.x, d.y) < 1e-12)
        return false;
    quadtree<dual_quadTree_node>::append_node(dual_quadTree_node(p, d, data));
    return true;
}

void dual_quadtree::search(double tol) { quadtree<dual_quadTree_node>::search(tol); }
