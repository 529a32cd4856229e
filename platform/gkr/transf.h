#pragma once
#include <gkr/position.h>
#include <gkr/vector.h>
#pragma GCC visibility push(default)

// An affine transform: rotation/reflection/shear part, scaling and translation.
// Points transform as p' = p * affine * scale + translation (row vectors).
class transf {
public:
    transf();
    // Rows of the 3x3 affine part, then translation.
    transf(const vector& row0, const vector& row1, const vector& row2, const vector& translation);
    vector affine_row(int i) const { return rows_[i]; }
    double affine(int r, int c) const { return rows_[r].component(c); }
    vector translation() const { return trans_; }
    double scaling() const { return scale_; }
    bool identity() const;
    bool reflect() const;
    bool rotate() const;
    bool shear() const;
    transf inverse() const;
    transf operator*(const transf& next) const;  // apply *this first, then next
    transf& operator*=(const transf& next);
    void set_scaling(double s) { scale_ = s; }

private:
    vector rows_[3];
    vector trans_;
    double scale_ = 1.0;
};

transf translate_transf(const vector& v);
transf rotate_transf(double angle, const vector& axis);  // about the origin
transf scale_transf(double s);
transf reflect_transf(const vector& normal);  // reflection in the plane through the origin
transf coordinate_transf(const position& origin, const unit_vector& x_axis, const unit_vector& y_axis);
#pragma GCC visibility pop
