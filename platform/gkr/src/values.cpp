/*
 * Arithmetic of positions, vectors, transforms, intervals and boxes. Points and vectors are rows
 * that stand left of a transform, so in a * b the transform a acts first. A transform holds a 3x3
 * part, a scale and a translation, applied in that order, and products and inverses keep the three
 * apart. A box is three intervals and builds its union and containment on theirs; the containment
 * and overlap tests read the global resabs at each call, so changing it changes their answers.
 */
#include <gkr/box.h>
#include <gkr/transf.h>

#include <algorithm>
#include <cmath>

double resabs = 1e-6;
double resnor = 1e-10;
double resfit = 1e-3;

// ---- position
position& position::operator+=(const vector& v) {
    for (int i = 0; i < 3; ++i) c_[i] += v.component(i);
    return *this;
}
position& position::operator-=(const vector& v) {
    for (int i = 0; i < 3; ++i) c_[i] -= v.component(i);
    return *this;
}
position& position::operator*=(const transf& t) { return *this = *this * t; }
position operator+(const position& p, const vector& v) { position r = p; r += v; return r; }
position operator-(const position& p, const vector& v) { position r = p; r -= v; return r; }
vector operator-(const position& a, const position& b) { return {a.x() - b.x(), a.y() - b.y(), a.z() - b.z()}; }
// The scale multiplies the turned point but not the translation: (1, 2, 3) under scale 2 and
// translation (10, 0, 0) goes to (12, 4, 6).
position operator*(const position& p, const transf& t) {
    double r[3];
    for (int c = 0; c < 3; ++c) {
        double s = 0;
        for (int k = 0; k < 3; ++k) s += p.coordinate(k) * t.affine(k, c);
        r[c] = s * t.scaling() + t.translation().component(c);
    }
    return {r[0], r[1], r[2]};
}
// Gives a at t = 0 and b at t = 1; t is not clamped, so values outside that range extrapolate
// along the line.
position interpolate(double t, const position& a, const position& b) { return a + t * (b - a); }
double distance_to_point(const position& a, const position& b) { return (a - b).len(); }
bool same_point(const position& a, const position& b, double tol) { return (a - b).len_sq() <= tol * tol; }

// ---- vector
double vector::len() const { return std::sqrt(len_sq()); }
vector& vector::operator+=(const vector& v) {
    for (int i = 0; i < 3; ++i) c_[i] += v.c_[i];
    return *this;
}
vector& vector::operator-=(const vector& v) {
    for (int i = 0; i < 3; ++i) c_[i] -= v.c_[i];
    return *this;
}
vector& vector::operator*=(double s) {
    for (double& c : c_) c *= s;
    return *this;
}
vector& vector::operator*=(const transf& t) { return *this = *this * t; }
// A zero vector stays zero instead of being divided by 0, so a unit_vector may have length 0.
unit_vector::unit_vector(double x, double y, double z) : vector(x, y, z) {
    double l = len();
    if (l > 0) {
        set_x(x / l);
        set_y(y / l);
        set_z(z / l);
    }
}
vector operator+(const vector& a, const vector& b) { vector r = a; r += b; return r; }
vector operator-(const vector& a, const vector& b) { vector r = a; r -= b; return r; }
vector operator*(double s, const vector& v) { vector r = v; r *= s; return r; }
vector operator*(const vector& v, double s) { return s * v; }
vector operator/(const vector& v, double s) { return (1.0 / s) * v; }
// Dot product; * between vectors is the cross product. The two operators bind equally and group
// from the left, so a % b * c scales c by a number.
double operator%(const vector& a, const vector& b) { return a.x() * b.x() + a.y() * b.y() + a.z() * b.z(); }
vector operator*(const vector& a, const vector& b) {
    return {a.y() * b.z() - a.z() * b.y(), a.z() * b.x() - a.x() * b.z(), a.x() * b.y() - a.y() * b.x()};
}
// Vectors take the scale but no translation, since they are differences of points.
vector operator*(const vector& v, const transf& t) {
    double r[3];
    for (int c = 0; c < 3; ++c) {
        double s = 0;
        for (int k = 0; k < 3; ++k) s += v.component(k) * t.affine(k, c);
        r[c] = s * t.scaling();
    }
    return {r[0], r[1], r[2]};
}
unit_vector operator*(const unit_vector& v, const transf& t) {
    // The cast picks the plain vector product; without it this operator would call itself. The
    // constructor then takes the scale out of the length again.
    return unit_vector(static_cast<const vector&>(v) * t);
}
unit_vector normalise(const vector& v) { return unit_vector(v); }
// Keeps zero vectors out of the four direction tests below, where 0 <= 0 would otherwise make them
// biparallel and perpendicular to everything.
static bool nonzero(const vector& a, const vector& b) { return a.len() > 0 && b.len() > 0; }
// The cross product's length is |a||b| times the sine of the angle, so tol bounds the sine
// whatever the lengths; the dot product's sign then tells same from opposite direction.
bool parallel(const vector& a, const vector& b, double tol) {
    return nonzero(a, b) && (a * b).len() <= tol * a.len() * b.len() && (a % b) > 0;
}
bool antiparallel(const vector& a, const vector& b, double tol) {
    return nonzero(a, b) && (a * b).len() <= tol * a.len() * b.len() && (a % b) < 0;
}
bool biparallel(const vector& a, const vector& b, double tol) {
    return nonzero(a, b) && (a * b).len() <= tol * a.len() * b.len();
}
bool perpendicular(const vector& a, const vector& b, double tol) {
    return nonzero(a, b) && std::fabs(a % b) <= tol * a.len() * b.len();
}
// Counterclockwise angle from a to b seen against axis, which should be normal to both. From x to
// -y about z, atan2(-1, 0) gives -pi/2, returned as 3pi/2.
double angle_between(const vector& a, const vector& b, const unit_vector& axis) {
    double ang = std::atan2((a * b) % axis, a % b);
    if (ang < 0) ang += 2 * M_PI;
    return ang;
}

// ---- transf
transf::transf() : rows_{vector(1, 0, 0), vector(0, 1, 0), vector(0, 0, 1)} {}
transf::transf(const vector& r0, const vector& r1, const vector& r2, const vector& t)
    : rows_{r0, r1, r2}, trans_(t) {}
bool transf::identity() const {
    transf i;
    for (int r = 0; r < 3; ++r)
        if ((rows_[r] - i.rows_[r]).len() > 1e-12) return false;
    return trans_.len() <= 1e-12 && std::fabs(scale_ - 1) <= 1e-12;
}
static double det3(const vector r[3]) { return r[0] % (r[1] * r[2]); }
bool transf::reflect() const { return det3(rows_) < 0; }
// True for any 3x3 part that differs from the identity, so a mirror or a stretch in the rows
// counts too.
bool transf::rotate() const {
    transf i;
    for (int r = 0; r < 3; ++r)
        if ((rows_[r] - i.rows_[r]).len() > 1e-12) return true;
    return false;
}
// Rows must have unit length and be mutually perpendicular to pass; a uniform factor kept in the
// separate scale does not count as shear.
bool transf::shear() const {
    for (int a = 0; a < 3; ++a) {
        if (std::fabs(rows_[a].len() - 1) > 1e-9) return true;
        for (int b = a + 1; b < 3; ++b)
            if (std::fabs(rows_[a] % rows_[b]) > 1e-9) return true;
    }
    return false;
}
// Needs a nonzero determinant and scale. Solving q = p * t for p turns the translation into
// -(trans * r): scale 2 with translation (10, 0, 0) inverts to scale 0.5 with (-5, 0, 0).
transf transf::inverse() const {
    double d = det3(rows_);
    // inverse of the 3x3 affine part
    const vector& a = rows_[0];
    const vector& b = rows_[1];
    const vector& c = rows_[2];
    vector c0 = b * c, c1 = c * a, c2 = a * b;  // columns of the inverse (times d)
    vector inv[3] = {vector(c0.x(), c1.x(), c2.x()) / d, vector(c0.y(), c1.y(), c2.y()) / d,
                     vector(c0.z(), c1.z(), c2.z()) / d};
    transf r(inv[0], inv[1], inv[2], vector());
    r.scale_ = 1.0 / scale_;
    // The product reads r's scale, so that must be set before this line.
    vector t = -(trans_ * r);
    r.trans_ = t;
    return r;
}
transf transf::operator*(const transf& n) const {
    vector rr[3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) {
            double s = 0;
            for (int k = 0; k < 3; ++k) s += affine(r, k) * n.affine(k, c);
            rr[r].component(c) = s;
        }
    transf out(rr[0], rr[1], rr[2], vector());
    out.scale_ = scale_ * n.scale_;
    // The first translation passes through n's turn and scale: moving by (1, 0, 0) and then
    // scaling by 2 moves by (2, 0, 0).
    out.trans_ = trans_ * n + n.trans_;
    return out;
}
transf& transf::operator*=(const transf& n) { return *this = *this * n; }
transf translate_transf(const vector& v) { return transf(vector(1, 0, 0), vector(0, 1, 0), vector(0, 0, 1), v); }
// Right-handed about the axis through the origin: 90 degrees about z makes the first row (0, 1,
// 0), so x goes to y.
transf rotate_transf(double ang, const vector& axis) {
    unit_vector k(axis);
    double c = std::cos(ang), s = std::sin(ang), t = 1 - c;
    double x = k.x(), y = k.y(), z = k.z();
    // rows for row-vector convention (transpose of the column rotation matrix)
    return transf(vector(t * x * x + c, t * x * y + s * z, t * x * z - s * y),
                  vector(t * x * y - s * z, t * y * y + c, t * y * z + s * x),
                  vector(t * x * z + s * y, t * y * z - s * x, t * z * z + c), vector());
}
transf scale_transf(double s) {
    transf t;
    t.set_scaling(s);
    return t;
}
// Mirror in the plane through the origin normal to n. The matrix is symmetric, so it reads the
// same for rows and columns.
transf reflect_transf(const vector& n) {
    unit_vector k(n);
    vector rows[3];
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c) rows[r].component(c) = (r == c ? 1.0 : 0.0) - 2 * k.component(r) * k.component(c);
    return transf(rows[0], rows[1], rows[2], vector());
}
// Rows are the images of the axes. ya need not be perpendicular to xa, as yb is rebuilt from za,
// but the two must not be parallel or za vanishes.
transf coordinate_transf(const position& o, const unit_vector& xa, const unit_vector& ya) {
    unit_vector za(xa * ya);
    unit_vector yb(za * xa);
    return transf(xa, yb, za, o - position());
}

// ---- interval
interval::interval(double lo, double hi) : lo_(lo), hi_(hi), type_(interval_finite) {}
bool interval::operator>>(double v) const {
    switch (type_) {
    case interval_finite: return v >= lo_ - resabs && v <= hi_ + resabs;
    case interval_finite_below: return v >= lo_ - resabs;
    case interval_finite_above: return v <= hi_ + resabs;
    case interval_infinite: return true;
    default: return false;
    }
}
interval& interval::operator|=(const interval& o) {
    // An operand with nothing in it must not lend its stored ends to the minimum and maximum; a
    // target with nothing in it is replaced whole, type included.
    if (o.type_ == interval_unknown || o.empty()) return *this;
    if (type_ == interval_unknown || empty()) return *this = o;
    lo_ = std::min(lo_, o.lo_);
    hi_ = std::max(hi_, o.hi_);
    return *this;
}
interval& interval::operator&=(const interval& o) {
    if (type_ == interval_unknown || o.type_ == interval_unknown) return *this = interval(1, 0);
    // Disjoint ranges leave the low end above the high one: 0 to 1 with 2 to 3 gives 2 to 1.
    lo_ = std::max(lo_, o.lo_);
    hi_ = std::min(hi_, o.hi_);
    return *this;
}
void interval::negate() {
    double l = lo_;
    lo_ = -hi_;
    hi_ = -l;
}

// ---- box
box::box(const position& lo, const position& hi) {
    for (int i = 0; i < 3; ++i)
        r_[i] = interval(std::min(lo.coordinate(i), hi.coordinate(i)), std::max(lo.coordinate(i), hi.coordinate(i)));
}
position box::low() const { return {r_[0].start_pt(), r_[1].start_pt(), r_[2].start_pt()}; }
position box::high() const { return {r_[0].end_pt(), r_[1].end_pt(), r_[2].end_pt()}; }
position box::mid() const { return {r_[0].mid_pt(), r_[1].mid_pt(), r_[2].mid_pt()}; }
bool box::operator>>(const position& p) const {
    return !empty() && (r_[0] >> p.x()) && (r_[1] >> p.y()) && (r_[2] >> p.z());
}
// Two opposite corners are enough because the boxes are aligned with the axes.
bool box::operator>>(const box& b) const { return !b.empty() && (*this >> b.low()) && (*this >> b.high()); }
bool box::operator&&(const box& b) const {
    if (empty() || b.empty()) return false;
    // A gap wider than resabs on one axis separates the boxes; a smaller gap counts as touching.
    for (int i = 0; i < 3; ++i)
        if (r_[i].start_pt() > b.r_[i].end_pt() + resabs || b.r_[i].start_pt() > r_[i].end_pt() + resabs) return false;
    return true;
}
box& box::operator|=(const box& b) {
    for (int i = 0; i < 3; ++i) r_[i] |= b.r_[i];
    return *this;
}
