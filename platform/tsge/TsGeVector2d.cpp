/*
 * Lengths, angles, transforms and direction tests for 2D vectors. The direction tests first turn
 * away zero-length input, then compare unit vectors, so the lengths of the operands do not affect
 * the outcome.
 */
#include <tsge/TsGeVector2d.h>
#include <tsge/TsGeMatrix2d.h>

#include <cmath>
#include <numbers>

double TsGeVector2d::length() const
{
    return std::sqrt(lengthSqrd());
}

double TsGeVector2d::angle() const
{
    double a = std::atan2(y, x);
    if (a < 0.0)
        a += 2.0 * std::numbers::pi;
    // Adding 2 pi to a tiny negative angle can round to exactly 2 pi, which must wrap to 0 to stay
    // in range.
    if (a >= 2.0 * std::numbers::pi)
        a = 0.0;
    return a;
}

double TsGeVector2d::angleTo(const TsGeVector2d& v) const
{
    // Cross and dot carry the same factor of both lengths, so no normalising is needed: X to Y
    // gives pi/2, Y to X gives -pi/2.
    return std::atan2(crossProduct(v), dotProduct(v));
}

TsGeVector2d TsGeVector2d::normal(const TsGeTol& tol) const
{
    TsGeVector2d v = *this;
    return v.normalize(tol);
}

TsGeVector2d& TsGeVector2d::normalize(const TsGeTol& tol)
{
    const double len = length();
    // A vector too short to have a usable direction is left as it is, with no error reported.
    if (len > tol.equalVector()) {
        x /= len;
        y /= len;
    }
    return *this;
}

TsGeVector2d operator*(const TsGeMatrix2d& m, const TsGeVector2d& v)
{
    // The third matrix column is left out because a translation does not move a direction.
    return {m.entry[0][0] * v.x + m.entry[0][1] * v.y, m.entry[1][0] * v.x + m.entry[1][1] * v.y};
}

TsGeVector2d& TsGeVector2d::transformBy(const TsGeMatrix2d& m)
{
    return *this = m * *this;
}

TsGeVector2d& TsGeVector2d::rotateBy(double angle)
{
    const double c = std::cos(angle), s = std::sin(angle);
    // Both arguments are computed before set writes, so the new x cannot leak into y.
    return set(c * x - s * y, s * x + c * y);
}

bool TsGeVector2d::isZeroLength(const TsGeTol& tol) const
{
    return length() <= tol.equalVector();
}

bool TsGeVector2d::isUnitLength(const TsGeTol& tol) const
{
    return std::fabs(length() - 1.0) <= tol.equalVector();
}

bool TsGeVector2d::isParallelTo(const TsGeVector2d& v, const TsGeTol& tol) const
{
    if (isZeroLength(tol) || v.isZeroLength(tol))
        return false;
    // For unit vectors the cross product is the sine of the angle, so opposite vectors also count
    // as parallel.
    return std::fabs(normal().crossProduct(v.normal())) <= tol.equalVector();
}

bool TsGeVector2d::isCodirectionalTo(const TsGeVector2d& v, const TsGeTol& tol) const
{
    if (isZeroLength(tol) || v.isZeroLength(tol))
        return false;
    // Opposite unit vectors differ by length 2, so they fail here though they pass isParallelTo.
    return (normal() - v.normal()).length() <= tol.equalVector();
}

bool TsGeVector2d::isPerpendicularTo(const TsGeVector2d& v, const TsGeTol& tol) const
{
    if (isZeroLength(tol) || v.isZeroLength(tol))
        return false;
    // The dot product of unit vectors is the cosine, which is 0 at a right angle.
    return std::fabs(normal().dotProduct(v.normal())) <= tol.equalVector();
}

bool TsGeVector2d::isEqualTo(const TsGeVector2d& v, const TsGeTol& tol) const
{
    return (*this - v).length() <= tol.equalVector();
}
