// Value types of the 2D constraint solver: node handles, statuses, type codes.
#pragma once

// Opaque handles handed out by a dimension_system. They stay valid until the
// node is erased or the system is deleted.
struct g_node; // geometry node
struct d_node; // dimension between two, three or four geometries
struct r_node; // one-geometry (radius) dimension

enum g_node_status {
    G_UNKNOWN = 0, // not evaluated since the node or its neighbourhood changed
    G_FIXED = 1,
    G_FROZEN = 2,
    G_OVER_DEFINED = 3,   // carries a dimension that repeats what others already fix
    G_NON_ALGEBRAIC = 4,  // never given by this solver
    G_NOT_CONSISTENT = 5, // carries a dimension that cannot be met; not moved
    G_NOT_CHANGED = 6,    // its part of the sketch could not be solved; not moved
    G_WELL_DEFINED = 7,
    G_UNDER_DEFINED = 8
};

enum d_node_status {
    D_UNKNOWN = 0,
    D_OVER_DEFINED = 1,
    D_NON_ALGEBRAIC = 2, // never given by this solver
    D_NOT_CONSISTENT = 3,
    D_NOT_CHANGED = 4,
    D_SOLVED = 5
};

enum DCM_check_result {
    DCM_CHECK_POSSIBLE = 0,
    DCM_CHECK_UNKNOWN = 1,
    DCM_CHECK_NOT_POSSIBLE = 2,
    DCM_CHECK_NOT_EVALUATED = 3
};

// Geometry type codes answered by DCM_g_identify.
enum DCM_g_type { DCM_POINT = 0, DCM_LINE = 1, DCM_CIRCLE = 2, DCM_ELLIPSE = 3, DCM_PARAMETRIC = 4 };

// Dimension type codes answered by DCM_dimension_type.
enum DCM_d_type {
    DCM_DISTANCE = 0,
    DCM_ANGLE = 1,
    DCM_CONCENTRIC = 2,
    DCM_RADIUS = 3,
    DCM_PARALLEL = 4,
    DCM_PERPENDICULAR = 5,
    DCM_COINCIDENT = 6,
    DCM_TANGENT = 7,
    DCM_IDENTICAL = 8,
    DCM_SYMMETRIC = 9,
    DCM_MAJOR_RADIUS = 10,
    DCM_MINOR_RADIUS = 11,
    DCM_EQUAL_RADIUS = 12,
    DCM_EQUAL_DISTANCE = 13,
    DCM_MIDPOINT = 14,
    DCM_DEPENDENCE = 15,
    DCM_PATTERNED = 16
};
