#pragma once
// Kernel resolutions: absolute distance, normal (angle), and fit tolerance.
#include <cmath>
#pragma GCC visibility push(default)

extern double resabs;
extern double resnor;
extern double resfit;

typedef int logical;

inline bool real_equal(double a, double b, double tol = 1e-10) { return std::fabs(a - b) <= tol; }
#pragma GCC visibility pop
