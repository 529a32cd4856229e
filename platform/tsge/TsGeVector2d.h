/*
 * A 2D direction with length, distinct from a position: matrices rotate and scale it but do not
 * translate it. Methods such as normalize, negate and rotateBy change the vector and return it for
 * chaining, while normal and perpVector return a new one. Comparisons take a tolerance that
 * defaults to the global one, and the equality operators use that default.
 */
#pragma once
#include <tsge/TsGeContext.h>
#include <tsge/TsGeGbl.h>

// A declaration is enough here, since matrices are only passed by reference.
class TsGeMatrix2d;

class TsGeVector2d {
public:
    constexpr TsGeVector2d() = default;
    constexpr TsGeVector2d(double xx, double yy) : x(xx), y(yy) {}

    // The zero vector, the identity for addition.
    static const TsGeVector2d kIdentity;
    static const TsGeVector2d kXAxis;
    static const TsGeVector2d kYAxis;

    TsGeVector2d operator+(const TsGeVector2d& v) const { return {x + v.x, y + v.y}; }
    TsGeVector2d operator-(const TsGeVector2d& v) const { return {x - v.x, y - v.y}; }
    TsGeVector2d operator-() const { return {-x, -y}; }
    TsGeVector2d operator*(double s) const { return {x * s, y * s}; }
    // There is no check for a zero divisor.
    TsGeVector2d operator/(double s) const { return {x / s, y / s}; }
    TsGeVector2d& operator+=(const TsGeVector2d& v) { x += v.x; y += v.y; return *this; }
    TsGeVector2d& operator-=(const TsGeVector2d& v) { x -= v.x; y -= v.y; return *this; }
    TsGeVector2d& operator*=(double s) { x *= s; y *= s; return *this; }
    friend TsGeVector2d operator*(double s, const TsGeVector2d& v) { return v * s; }
    friend TsGeVector2d operator*(const TsGeMatrix2d& m, const TsGeVector2d& v);

    // There is no range check: an index other than 0 selects y.
    double operator[](unsigned i) const { return i == 0 ? x : y; }
    double& operator[](unsigned i) { return i == 0 ? x : y; }
    TsGeVector2d& set(double xx, double yy) { x = xx; y = yy; return *this; }
    TsGeVector2d& negate() { x = -x; y = -y; return *this; }

    double dotProduct(const TsGeVector2d& v) const { return x * v.x + y * v.y; }
    // z component of the 3D cross product.
    double crossProduct(const TsGeVector2d& v) const { return x * v.y - y * v.x; }
    double length() const;
    // Avoids the square root, so prefer it where only relative sizes matter.
    double lengthSqrd() const { return x * x + y * y; }
    // Angle counter-clockwise from +X, in [0, 2pi).
    double angle() const;
    // Signed angle in (-pi, pi] from this to v.
    double angleTo(const TsGeVector2d& v) const;
    // Works on a copy. The result is not unit length when this vector is within the zero
    // tolerance, as it then comes back unchanged.
    TsGeVector2d normal(const TsGeTol& tol = TsGeContext::gTol) const;
    TsGeVector2d& normalize(const TsGeTol& tol = TsGeContext::gTol);
    // A quarter turn counter-clockwise that keeps the length: (1,0) gives (0,1).
    TsGeVector2d perpVector() const { return {-y, x}; }
    TsGeVector2d& transformBy(const TsGeMatrix2d& m);
    // The angle is in radians, and a positive one turns counter-clockwise.
    TsGeVector2d& rotateBy(double angle);

    bool isZeroLength(const TsGeTol& tol = TsGeContext::gTol) const;
    bool isUnitLength(const TsGeTol& tol = TsGeContext::gTol) const;
    bool isParallelTo(const TsGeVector2d& v, const TsGeTol& tol = TsGeContext::gTol) const;
    bool isCodirectionalTo(const TsGeVector2d& v, const TsGeTol& tol = TsGeContext::gTol) const;
    bool isPerpendicularTo(const TsGeVector2d& v, const TsGeTol& tol = TsGeContext::gTol) const;
    bool isEqualTo(const TsGeVector2d& v, const TsGeTol& tol = TsGeContext::gTol) const;
    // Compares within the global tolerance, so equal vectors need not have identical components.
    bool operator==(const TsGeVector2d& v) const { return isEqualTo(v); }
    bool operator!=(const TsGeVector2d& v) const { return !isEqualTo(v); }

    double x = 0.0;
    double y = 0.0;
};

// These constants are defined after the class because constexpr objects need the complete type;
// inline lets many source files include them.
inline constexpr TsGeVector2d TsGeVector2d::kIdentity{0.0, 0.0};
inline constexpr TsGeVector2d TsGeVector2d::kXAxis{1.0, 0.0};
inline constexpr TsGeVector2d TsGeVector2d::kYAxis{0.0, 1.0};
