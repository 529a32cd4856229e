#include "TsDbEntityGeometry.h"

#include <cmath>
#include <numbers>

namespace TsDbEntityGeometry {

double normalizeAngle(double a)
{
    const double twoPi = 2.0 * std::numbers::pi;
    a = std::fmod(a, twoPi);
    if (a < 0.0)
        a += twoPi;
    if (a >= twoPi)
        a = 0.0;
    return a;
}

double angleAbout(const TsGeVector3d& normal, const TsGeVector3d& direction)
{
    const TsGeVector3d n = normal.normal();
    const TsGeVector3d x = n.perpVector();
    const TsGeVector3d y = n.crossProduct(x);
    return normalizeAngle(std::atan2(direction.dotProduct(y), direction.dotProduct(x)));
}

TsGePoint3d pointAt(const TsGePoint3d& center, const TsGeVector3d& normal, double radius, double angle)
{
    const TsGeVector3d n = normal.normal();
    const TsGeVector3d x = n.perpVector();
    const TsGeVector3d y = n.crossProduct(x);
    return center + (x * std::cos(angle) + y * std::sin(angle)) * radius;
}

bool uniformScale(const TsGeMatrix3d& m, double& scale)
{
    TsGeTol tol;
    tol.setEqualVector(1e-9 * std::max(1.0, m.scale()));
    if (!m.isUniScaledOrtho(tol))
        return false;
    scale = m.scale();
    return scale > 0.0;
}

} // namespace TsDbEntityGeometry
