/*
 * Extents kept as intervals per axis: three make a model-space box, two make a parameter range in
 * u and v, against which a par_pos is tested.
 */
#pragma once
#include <gkr/interval.h>
#include <gkr/position.h>
#pragma GCC visibility push(default)

// Axis-aligned box in model space.
class box {
public:
    box() = default;  // unset
    box(const position& lo, const position& hi);
    position low() const;
    position high() const;
    position mid() const;
    interval x_range() const { return r_[0]; }
    interval y_range() const { return r_[1]; }
    interval z_range() const { return r_[2]; }
    // Only the x interval is examined, so the three intervals must be set, or left unset, together
    // for this answer to hold for the whole box.
    bool empty() const { return !r_[0].finite() || r_[0].empty(); }
    bool operator>>(const position& p) const;  // contains (within resabs)
    bool operator>>(const box& b) const;       // contains
    bool operator&&(const box& b) const;       // overlaps
    box& operator|=(const box& b);

private:
    interval r_[3];
};

struct par_pos {
    double u = 0, v = 0;
    par_pos() = default;
    par_pos(double u_, double v_) : u(u_), v(v_) {}
};

class par_box {
public:
    par_box() = default;
    par_box(const interval& u, const interval& v) : u_(u), v_(v) {}
    interval u_range() const { return u_; }
    interval v_range() const { return v_; }
    // A miss in u skips the v test; any tolerance at the ends is the interval operator's own.
    bool operator>>(const par_pos& p) const { return (u_ >> p.u) && (v_ >> p.v); }

private:
    interval u_, v_;
};
#pragma GCC visibility pop
