// Forward-mode derivatives: a value with its gradient over the few unknowns one
// dimension touches, so the Jacobian is exact (rank decisions depend on it).
#pragma once

#include <array>
#include <cmath>

namespace dcm
{

constexpr int kMaxLocal = 16;

// Number of gradient entries in use for the equation being evaluated; entries
// beyond it are never read. Zero when only values are wanted. Read on every
// arithmetic step: the initial-exec model makes that a plain load from the
// thread pointer instead of a call into the loader per read, which a library
// loaded with the modules would otherwise pay.
inline thread_local int tActive __attribute__((tls_model("initial-exec"))) = kMaxLocal;

// Sets the number of gradient entries for the lifetime of the object.
struct ActiveSlots {
    int saved;
    explicit ActiveSlots(int n) : saved(tActive) { tActive = n; }
    ~ActiveSlots() { tActive = saved; }
};

struct NoInit {
};

struct D {
    double v = 0;
    std::array<double, kMaxLocal> g;

    // For members that are always assigned before use.
    explicit D(NoInit) {}

    D()
    {
        const int n = tActive;
        for (int i = 0; i < n; ++i) g[i] = 0;
    }
    D(double value) : v(value)
    {
        const int n = tActive;
        for (int i = 0; i < n; ++i) g[i] = 0;
    }
    // Copies only the entries in use.
    D(const D& o) : v(o.v)
    {
        const int n = tActive;
        for (int i = 0; i < n; ++i) g[i] = o.g[i];
    }
    D& operator=(const D& o)
    {
        v = o.v;
        const int n = tActive;
        for (int i = 0; i < n; ++i) g[i] = o.g[i];
        return *this;
    }
    static D var(double value, int slot)
    {
        D d(value);
        d.g[slot] = 1;
        return d;
    }
};

inline D operator+(const D& a, const D& b)
{
    D r(a.v + b.v);
    for (int i = 0, n = tActive; i < n; ++i) r.g[i] = a.g[i] + b.g[i];
    return r;
}
inline D operator-(const D& a, const D& b)
{
    D r(a.v - b.v);
    for (int i = 0, n = tActive; i < n; ++i) r.g[i] = a.g[i] - b.g[i];
    return r;
}
inline D operator-(const D& a)
{
    D r(-a.v);
    for (int i = 0, n = tActive; i < n; ++i) r.g[i] = -a.g[i];
    return r;
}
inline D operator*(const D& a, const D& b)
{
    D r(a.v * b.v);
    for (int i = 0, n = tActive; i < n; ++i) r.g[i] = a.g[i] * b.v + a.v * b.g[i];
    return r;
}
inline D operator*(const D& a, double s)
{
    D r(a.v * s);
    for (int i = 0, n = tActive; i < n; ++i) r.g[i] = a.g[i] * s;
    return r;
}
inline D operator*(double s, const D& a) { return a * s; }
inline D operator+(const D& a, double s)
{
    D r = a;
    r.v += s;
    return r;
}
inline D operator-(const D& a, double s)
{
    D r = a;
    r.v -= s;
    return r;
}
inline D operator/(const D& a, const D& b)
{
    D r(a.v / b.v);
    const double inv2 = 1.0 / (b.v * b.v);
    for (int i = 0, n = tActive; i < n; ++i) r.g[i] = (a.g[i] * b.v - a.v * b.g[i]) * inv2;
    return r;
}
inline D sqrt(const D& a)
{
    const double s = std::sqrt(a.v);
    D r(s);
    const double f = s > 0 ? 0.5 / s : 0.0;
    for (int i = 0, n = tActive; i < n; ++i) r.g[i] = a.g[i] * f;
    return r;
}
inline D sin(const D& a)
{
    D r(std::sin(a.v));
    const double c = std::cos(a.v);
    for (int i = 0, n = tActive; i < n; ++i) r.g[i] = a.g[i] * c;
    return r;
}
inline D cos(const D& a)
{
    D r(std::cos(a.v));
    const double s = -std::sin(a.v);
    for (int i = 0, n = tActive; i < n; ++i) r.g[i] = a.g[i] * s;
    return r;
}

struct V2 {
    D x, y;
    V2() = default;
    V2(const D& x_, const D& y_) : x(x_), y(y_) {}
    explicit V2(NoInit n) : x(n), y(n) {}
};
inline V2 operator+(const V2& a, const V2& b) { return {a.x + b.x, a.y + b.y}; }
inline V2 operator-(const V2& a, const V2& b) { return {a.x - b.x, a.y - b.y}; }
inline V2 operator*(const V2& a, const D& s) { return {a.x * s, a.y * s}; }
inline V2 operator*(const V2& a, double s) { return {a.x * s, a.y * s}; }
inline D dot(const V2& a, const V2& b) { return a.x * b.x + a.y * b.y; }
inline D cross(const V2& a, const V2& b) { return a.x * b.y - a.y * b.x; }
inline V2 perp(const V2& a) { return {-a.y, a.x}; }
// Length with a floor, so coincident points keep a finite gradient.
// Length of a vector. At (nearly) zero length the direction is undefined; the
// x direction stands in, so that coincident points can still be pulled apart.
inline D length(const V2& a)
{
    const D s = dot(a, a);
    if (s.v < 1e-24) return a.x.v < 0 ? -a.x : a.x;
    return sqrt(s);
}
inline V2 rotate(const V2& a, const D& c, const D& s) { return {a.x * c - a.y * s, a.x * s + a.y * c}; }

} // namespace dcm
