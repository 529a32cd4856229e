#pragma once
// Bodies the kernel tests build on.
#include <gkr/api.h>

// Axis-aligned block between the two corners, its transform applied (identity left).
BODY* block(double x0, double y0, double z0, double x1, double y1, double z1);
// A closed wire of a square of side a centred on the z axis at height z.
BODY* square_wire(double a, double z);
