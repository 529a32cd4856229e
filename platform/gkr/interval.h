/*
 * Keeps a parameter range as two ends and a kind; the getters return the stored ends whatever the
 * kind, so check type() or finite() first.
 */
#pragma once
#include <gkr/tolerances.h>
#pragma GCC visibility push(default)

enum interval_type { interval_finite, interval_finite_below, interval_finite_above, interval_infinite, interval_unknown };

// A parameter range. The default interval is unset (kind interval_unknown);
// an empty interval is represented as [1, 0].
class interval {
public:
    interval() = default;
    interval(double lo, double hi);
    double start_pt() const { return lo_; }
    double end_pt() const { return hi_; }
    double mid_pt() const { return 0.5 * (lo_ + hi_); }
    // Reversed ends, as in the empty [1, 0], give 0 rather than -1.
    double length() const { return hi_ > lo_ ? hi_ - lo_ : 0.0; }
    interval_type type() const { return type_; }
    bool finite() const { return type_ == interval_finite; }
    // An unset interval also stores 1 and 0 but is not empty, its kind not being finite; nor is a
    // single point such as [2, 2].
    bool empty() const { return type_ == interval_finite && lo_ > hi_; }
    bool operator>>(double v) const;  // contains
    interval& operator|=(const interval& o);
    interval& operator&=(const interval& o);
    void negate();

private:
    double lo_ = 1, hi_ = 0;
    interval_type type_ = interval_unknown;
};
#pragma GCC visibility pop
