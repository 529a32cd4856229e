/*
 * Gives the kernel its free vectors and directions as three doubles, with arithmetic spelled
 * through operators. A direction is a vector whose constructor normalises, so it can be passed
 * wherever a vector is read. Sums and scalings of directions come back as plain vectors, and a
 * caller who needs unit length again constructs a new direction.
 */
#pragma once
#include <gkr/tolerances.h>
#pragma GCC visibility push(default)

// Declared only, because transf.h includes this header.
class transf;
class unit_vector;

// A free vector. The class name follows the kernel's own spelling.
class vector {
public:
    vector() = default;
    vector(double x, double y, double z) : c_{x, y, z} {}
    double x() const { return c_[0]; }
    double y() const { return c_[1]; }
    double z() const { return c_[2]; }
    // The index must be 0, 1 or 2; it is not checked.
    double component(int i) const { return c_[i]; }
    double& component(int i) { return c_[i]; }
    void set_x(double v) { c_[0] = v; }
    void set_y(double v) { c_[1] = v; }
    void set_z(double v) { c_[2] = v; }
    double len() const;
    double len_sq() const { return c_[0] * c_[0] + c_[1] * c_[1] + c_[2] * c_[2]; }
    // The default is read at each call, so a changed resabs takes effect at once; a length equal
    // to tol counts as zero.
    bool is_zero(double tol = resabs) const { return len() <= tol; }
    vector operator-() const { return {-c_[0], -c_[1], -c_[2]}; }
    vector& operator+=(const vector& v);
    vector& operator-=(const vector& v);
    vector& operator*=(double s);
    vector& operator*=(const transf& t);

private:
    double c_[3] = {0, 0, 0};
};

// A direction of unit length; construction normalises.
class unit_vector : public vector {
public:
    // Starts along z, since a zero vector has no direction.
    unit_vector() : vector(0, 0, 1) {}
    unit_vector(double x, double y, double z);
    // Explicit because the length is lost: (3, 0, 4) becomes (0.6, 0, 0.8).
    explicit unit_vector(const vector& v) : unit_vector(v.x(), v.y(), v.z()) {}
    // Hides the base operator so that a negated direction keeps its type.
    unit_vector operator-() const { return unit_vector(-x(), -y(), -z()); }
};

vector operator+(const vector& a, const vector& b);
vector operator-(const vector& a, const vector& b);
vector operator*(double s, const vector& v);
vector operator*(const vector& v, double s);
vector operator/(const vector& v, double s);
// Shares precedence with *, so a % b * c scales c by the dot product.
double operator%(const vector& a, const vector& b);  // dot product
vector operator*(const vector& a, const vector& b);  // cross product
vector operator*(const vector& v, const transf& t);
unit_vector operator*(const unit_vector& v, const transf& t);
unit_vector normalise(const vector& v);
bool parallel(const vector& a, const vector& b, double tol = resnor);
bool antiparallel(const vector& a, const vector& b, double tol = resnor);
bool biparallel(const vector& a, const vector& b, double tol = resnor);
bool perpendicular(const vector& a, const vector& b, double tol = resnor);
// Angle from a to b measured counter-clockwise about axis, in [0, 2pi).
double angle_between(const vector& a, const vector& b, const unit_vector& axis);
#pragma GCC visibility pop
