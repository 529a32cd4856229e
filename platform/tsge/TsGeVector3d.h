#pragma once
#include <tsge/TsGeContext.h>
#include <tsge/TsGeGbl.h>

class TsGeMatrix3d;
class TsGePlanarEnt;
class TsGeVector2d;

class TsGeVector3d {
public:
    constexpr TsGeVector3d() = default;
    constexpr TsGeVector3d(double xx, double yy, double zz) : x(xx), y(yy), z(zz) {}
    // a * uAxis + b * vAxis of a plane
    TsGeVector3d(const TsGePlanarEnt& plane, const TsGeVector2d& v);

    static const TsGeVector3d kIdentity;
    static const TsGeVector3d kXAxis;
    static const TsGeVector3d kYAxis;
    static const TsGeVector3d kZAxis;

    TsGeVector3d operator+(const TsGeVector3d& v) const { return {x + v.x, y + v.y, z + v.z}; }
    TsGeVector3d operator-(const TsGeVector3d& v) const { return {x - v.x, y - v.y, z - v.z}; }
    TsGeVector3d operator-() const { return {-x, -y, -z}; }
    TsGeVector3d operator*(double s) const { return {x * s, y * s, z * s}; }
    TsGeVector3d operator/(double s) const { return {x / s, y / s, z / s}; }
    TsGeVector3d& operator+=(const TsGeVector3d& v) { x += v.x; y += v.y; z += v.z; return *this; }
    TsGeVector3d& operator-=(const TsGeVector3d& v) { x -= v.x; y -= v.y; z -= v.z; return *this; }
    TsGeVector3d& operator*=(double s) { x *= s; y *= s; z *= s; return *this; }
    TsGeVector3d& operator/=(double s) { x /= s; y /= s; z /= s; return *this; }
    friend TsGeVector3d operator*(double s, const TsGeVector3d& v) { return v * s; }
    friend TsGeVector3d operator*(const TsGeMatrix3d& m, const TsGeVector3d& v);

    double operator[](unsigned i) const { return i == 0 ? x : (i == 1 ? y : z); }
    double& operator[](unsigned i) { return i == 0 ? x : (i == 1 ? y : z); }
    TsGeVector3d& set(double xx, double yy, double zz) { x = xx; y = yy; z = zz; return *this; }
    TsGeVector3d& negate() { x = -x; y = -y; z = -z; return *this; }

    double dotProduct(const TsGeVector3d& v) const { return x * v.x + y * v.y + z * v.z; }
    TsGeVector3d crossProduct(const TsGeVector3d& v) const
    {
        return {y * v.z - z * v.y, z * v.x - x * v.z, x * v.y - y * v.x};
    }
    double length() const;
    double lengthSqrd() const { return x * x + y * y + z * z; }

    // Unit vector in the same direction; a zero-length vector stays as it is.
    TsGeVector3d normal(const TsGeTol& tol = TsGeContext::gTol) const;
    TsGeVector3d& normalize(const TsGeTol& tol = TsGeContext::gTol);
    TsGeVector3d& normalize(const TsGeTol& tol, TsGe::ErrorCondition& flag);
    // A unit vector perpendicular to this one by the arbitrary-axis rule: when this vector
    // lies within 1/64 of the world Z axis (|x| and |y| of its unit form below 1/64) the
    // answer is Y x this, otherwise Z x this, normalised.
    TsGeVector3d perpVector() const;

    TsGeVector3d& transformBy(const TsGeMatrix3d& m);
    TsGeVector3d& rotateBy(double angle, const TsGeVector3d& axis);
    TsGeVector3d& mirror(const TsGeVector3d& normalToPlane);
    TsGeVector3d& setToProduct(const TsGeMatrix3d& m, const TsGeVector3d& v);
    TsGeVector3d& setToSum(const TsGeVector3d& a, const TsGeVector3d& b) { return *this = a + b; }
    TsGeVector3d orthoProject(const TsGeVector3d& planeNormal) const;
    TsGeVector3d project(const TsGeVector3d& planeNormal, const TsGeVector3d& projectDir) const;
    // Components in the plane's (uAxis, vAxis) frame.
    TsGeVector2d convert2d(const TsGePlanarEnt& plane) const;

    // Unsigned angle in [0, pi].
    double angleTo(const TsGeVector3d& v) const;
    // Angle in [0, 2pi) from this to v, counter-clockwise about reference.
    double angleTo(const TsGeVector3d& v, const TsGeVector3d& reference) const;
    // Angle in [0, 2pi) of the projection of this vector onto the plane, measured from the
    // plane's u axis about its normal.
    double angleOnPlane(const TsGePlanarEnt& plane) const;

    bool isUnitLength(const TsGeTol& tol = TsGeContext::gTol) const;
    bool isZeroLength(const TsGeTol& tol = TsGeContext::gTol) const;
    bool isParallelTo(const TsGeVector3d& v, const TsGeTol& tol = TsGeContext::gTol) const;
    bool isParallelTo(const TsGeVector3d& v, const TsGeTol& tol, TsGe::ErrorCondition& flag) const;
    bool isCodirectionalTo(const TsGeVector3d& v, const TsGeTol& tol = TsGeContext::gTol) const;
    bool isPerpendicularTo(const TsGeVector3d& v, const TsGeTol& tol = TsGeContext::gTol) const;
    bool isEqualTo(const TsGeVector3d& v, const TsGeTol& tol = TsGeContext::gTol) const;
    bool operator==(const TsGeVector3d& v) const { return isEqualTo(v); }
    bool operator!=(const TsGeVector3d& v) const { return !isEqualTo(v); }

    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

inline constexpr TsGeVector3d TsGeVector3d::kIdentity{0.0, 0.0, 0.0};
inline constexpr TsGeVector3d TsGeVector3d::kXAxis{1.0, 0.0, 0.0};
inline constexpr TsGeVector3d TsGeVector3d::kYAxis{0.0, 1.0, 0.0};
inline constexpr TsGeVector3d TsGeVector3d::kZAxis{0.0, 0.0, 1.0};
