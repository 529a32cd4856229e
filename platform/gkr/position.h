/*
 * Holds a point as three doubles and declares the arithmetic that ties it to vector and transf: a
 * point moves by a vector, and the difference of two points is a vector.
 */
#pragma once
#include <gkr/tolerances.h>
#pragma GCC visibility push(default)

// Declared by name only: the declarations below use them as references or return types, which need
// no full class here.
class vector;
class transf;

// A point in model space.
class position {
public:
    position() = default;
    position(double x, double y, double z) : c_{x, y, z} {}
    double x() const { return c_[0]; }
    double y() const { return c_[1]; }
    double z() const { return c_[2]; }
    // The index is not checked; i must be 0, 1 or 2.
    double coordinate(int i) const { return c_[i]; }
    double& coordinate(int i) { return c_[i]; }
    void set_x(double v) { c_[0] = v; }
    void set_y(double v) { c_[1] = v; }
    void set_z(double v) { c_[2] = v; }
    position& operator+=(const vector& v);
    position& operator-=(const vector& v);
    position& operator*=(const transf& t);

private:
    double c_[3] = {0, 0, 0};
};

position operator+(const position& p, const vector& v);
position operator-(const position& p, const vector& v);
vector operator-(const position& a, const position& b);
position operator*(const position& p, const transf& t);
position interpolate(double t, const position& a, const position& b);
double distance_to_point(const position& a, const position& b);
bool same_point(const position& a, const position& b, double tol = resabs);
// The same test under the name callers of the kernel know it by.
inline bool point_equal(const position& a, const position& b, double tol = resabs) { return same_point(a, b, tol); }
#pragma GCC visibility pop
