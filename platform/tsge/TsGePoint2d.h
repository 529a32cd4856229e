/*
 * A 2D position, kept apart from vectors: subtracting two points yields a vector, and adding a
 * vector to a point yields a point. Equality goes through distanceTo and a tolerance, so points
 * that compare equal may still differ in their coordinates.
 */
#pragma once
#include <tsge/TsGeVector2d.h>

class TsGeMatrix2d;

class TsGePoint2d {
public:
    constexpr TsGePoint2d() = default;
    constexpr TsGePoint2d(double xx, double yy) : x(xx), y(yy) {}

    static const TsGePoint2d kOrigin;

    TsGePoint2d operator+(const TsGeVector2d& v) const { return {x + v.x, y + v.y}; }
    TsGePoint2d operator-(const TsGeVector2d& v) const { return {x - v.x, y - v.y}; }
    TsGeVector2d operator-(const TsGePoint2d& p) const { return {x - p.x, y - p.y}; }
    TsGePoint2d& operator+=(const TsGeVector2d& v) { x += v.x; y += v.y; return *this; }
    TsGePoint2d& operator-=(const TsGeVector2d& v) { x -= v.x; y -= v.y; return *this; }
    friend TsGePoint2d operator*(const TsGeMatrix2d& m, const TsGePoint2d& p);

    /* There is no range check: an index other than 0 selects y. */
    double operator[](unsigned i) const { return i == 0 ? x : y; }
    double& operator[](unsigned i) { return i == 0 ? x : y; }
    TsGePoint2d& set(double xx, double yy) { x = xx; y = yy; return *this; }
    TsGeVector2d asVector() const { return {x, y}; }
    double distanceTo(const TsGePoint2d& p) const { return (*this - p).length(); }
    TsGePoint2d& transformBy(const TsGeMatrix2d& m);
    TsGePoint2d& rotateBy(double angle, const TsGePoint2d& wrtPoint = kOrigin);

    bool isEqualTo(const TsGePoint2d& p, const TsGeTol& tol = TsGeContext::gTol) const
    {
        return distanceTo(p) <= tol.equalPoint();
    }
    /* Equality within a tolerance is not transitive, so it does not suit exact keys. */
    bool operator==(const TsGePoint2d& p) const { return isEqualTo(p); }
    bool operator!=(const TsGePoint2d& p) const { return !isEqualTo(p); }

    double x = 0.0;
    double y = 0.0;
};

/* Defined after the class because a constexpr object needs the complete type. */
inline constexpr TsGePoint2d TsGePoint2d::kOrigin{0.0, 0.0};
