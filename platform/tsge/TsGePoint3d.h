/*
 * A 3D position, with vectors as the differences between positions. The transforming methods
 * change the point in place and return it for chaining, while the projections return a new point
 * and leave this one alone. Plane conversions run both ways: the constructor taking a plane and a
 * 2D point undoes convert2d for points on that plane.
 */
#pragma once
#include <tsge/TsGeVector3d.h>

// Declared, not included: these types appear below only in declarations, which keeps this header
// from needing theirs.
class TsGeMatrix3d;
class TsGePlanarEnt;
class TsGePoint2d;

class TsGePoint3d {
public:
    constexpr TsGePoint3d() = default;
    constexpr TsGePoint3d(double xx, double yy, double zz) : x(xx), y(yy), z(zz) {}
    // origin + a * uAxis + b * vAxis of a plane
    TsGePoint3d(const TsGePlanarEnt& plane, const TsGePoint2d& p);

    static const TsGePoint3d kOrigin;

    TsGePoint3d operator+(const TsGeVector3d& v) const { return {x + v.x, y + v.y, z + v.z}; }
    TsGePoint3d operator-(const TsGeVector3d& v) const { return {x - v.x, y - v.y, z - v.z}; }
    TsGeVector3d operator-(const TsGePoint3d& p) const { return {x - p.x, y - p.y, z - p.z}; }
    TsGePoint3d& operator+=(const TsGeVector3d& v) { x += v.x; y += v.y; z += v.z; return *this; }
    TsGePoint3d& operator-=(const TsGeVector3d& v) { x -= v.x; y -= v.y; z -= v.z; return *this; }
    TsGePoint3d operator*(double s) const { return {x * s, y * s, z * s}; }
    // There is no check for a zero divisor; the result then holds infinities or NaNs.
    TsGePoint3d operator/(double s) const { return {x / s, y / s, z / s}; }
    friend TsGePoint3d operator*(double s, const TsGePoint3d& p) { return p * s; }
    friend TsGePoint3d operator*(const TsGeMatrix3d& m, const TsGePoint3d& p);

    // There is no range check: indices from 2 upwards all select z.
    double operator[](unsigned i) const { return i == 0 ? x : (i == 1 ? y : z); }
    double& operator[](unsigned i) { return i == 0 ? x : (i == 1 ? y : z); }
    TsGePoint3d& set(double xx, double yy, double zz) { x = xx; y = yy; z = zz; return *this; }
    TsGePoint3d& setToSum(const TsGePoint3d& p, const TsGeVector3d& v) { return *this = p + v; }
    // Safe to call with p being this point, since the coordinates are copied before they are
    // written.
    TsGePoint3d& setToProduct(const TsGeMatrix3d& m, const TsGePoint3d& p);

    TsGeVector3d asVector() const { return {x, y, z}; }
    double distanceTo(const TsGePoint3d& p) const { return (*this - p).length(); }

    TsGePoint3d& transformBy(const TsGeMatrix3d& m);
    TsGePoint3d& rotateBy(double angle, const TsGeVector3d& axis, const TsGePoint3d& wrtPoint = kOrigin);
    TsGePoint3d& mirror(const TsGePlanarEnt& plane);
    TsGePoint3d& scaleBy(double factor, const TsGePoint3d& wrtPoint = kOrigin);
    TsGePoint3d orthoProject(const TsGePlanarEnt& plane) const;
    // Projection onto the plane along a direction; the point itself when the direction
    // lies in the plane.
    TsGePoint3d project(const TsGePlanarEnt& plane, const TsGeVector3d& dir) const;
    // Coordinates in the plane's (origin, uAxis, vAxis) frame.
    TsGePoint2d convert2d(const TsGePlanarEnt& plane) const;

    bool isEqualTo(const TsGePoint3d& p, const TsGeTol& tol = TsGeContext::gTol) const
    {
        // The limit is inclusive, so a distance of exactly equalPoint still counts as equal.
        return distanceTo(p) <= tol.equalPoint();
    }
    // Uses the global tolerance; call isEqualTo to choose another.
    bool operator==(const TsGePoint3d& p) const { return isEqualTo(p); }
    bool operator!=(const TsGePoint3d& p) const { return !isEqualTo(p); }

    double x = 0.0;
    double y = 0.0;
    double z = 0.0;
};

inline constexpr TsGePoint3d TsGePoint3d::kOrigin{0.0, 0.0, 0.0};
