/*
 * Builds the solid and wire inputs of the kernel tests; a failed make is reported as a test
 * failure and the pointer is returned all the same.
 */
#include "test_bodies.h"

#include <gtest/gtest.h>

BODY* block(double x0, double y0, double z0, double x1, double y1, double z1) {
    BODY* b = nullptr;
    EXPECT_TRUE(api_make_cuboid(x1 - x0, y1 - y0, z1 - z0, b).ok());
    // The cuboid is made centred on the origin, so it moves to the corners' midpoint.
    api_apply_transf(b, translate_transf(vector((x0 + x1) / 2, (y0 + y1) / 2, (z0 + z1) / 2)));
    api_change_body_trans(b, nullptr);
    return b;
}

BODY* square_wire(double a, double z) {
    const double h = a / 2;
    const position pts[] = {{-h, -h, z}, {h, -h, z}, {h, h, z}, {-h, h, z}, {-h, -h, z}};
    BODY* wire = nullptr;
    EXPECT_TRUE(api_make_wire(nullptr, 5, pts, wire).ok());
    return wire;
}
