/*
 * Holds one scale factor per axis, 1 by default, and compares them within a tolerance.
 */
#pragma once

class TsGeScale3d {
public:
    TsGeScale3d() = default;
    explicit TsGeScale3d(double s) : sx(s), sy(s), sz(s) {}
    TsGeScale3d(double x, double y, double z) : sx(x), sy(y), sz(z) {}
    static const TsGeScale3d kIdentity;
    bool isEqualTo(const TsGeScale3d& s, double tol = 1e-10) const;
    bool operator==(const TsGeScale3d& s) const { return isEqualTo(s); }
    double sx = 1.0;
    double sy = 1.0;
    double sz = 1.0;
};

inline const TsGeScale3d TsGeScale3d::kIdentity{1.0, 1.0, 1.0};
inline bool TsGeScale3d::isEqualTo(const TsGeScale3d& s, double tol) const
{
    /* The difference is absolute, not relative to the factors, and is tested on each axis
       separately. */
    auto near = [tol](double a, double b) { return (a > b ? a - b : b - a) <= tol; };
    return near(sx, s.sx) && near(sy, s.sy) && near(sz, s.sz);
}
