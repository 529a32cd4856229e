// The questions the solver asks about the geometry and dimensions it was given,
// and the way it reports what it solved.
//
// Binding. The callbacks are free functions with the names below, defined by the
// code that owns the geometry (the sketch code, or a test). The solver library
// does not link against them by name: a shared library cannot rely on weak
// symbols being overridden by a module loaded later with dlopen. Instead the
// defining code registers them once, at load time, by calling
//     DCM_register_named_callbacks();
// from any of its own translation units. That inline function takes the address
// of every callback the solver calls, so the defining code links only when it
// defines them all. DCM_register_callbacks(nullptr) unregisters (call it before
// the defining code is unloaded). Until callbacks are registered every
// evaluation fails (answers 0) and nothing is moved.
//
// Conventions: every node argument is the program object given to DCM_add_g
// (geometry, `ag`) or to DCM_add_d / d3 / d4 / r (dimension, `ad`). Points,
// directions and derivatives are two doubles, x then y, in sketch coordinates.
// A 3x3 transform is homogeneous 2D, row by row:
//     x' = m[0][0]*x + m[0][1]*y + m[0][2],  y' = m[1][0]*x + m[1][1]*y + m[1][2],
//     last row 0 0 1.
#pragma once

#include <dcm/DcmTypes.h>

// ---- Geometry questions (asked at the start of every evaluation) ----------

// The DCM_g_type code of the geometry.
int DCM_g_identify(void* ag);
// Point: its position.
void DCM_point_point(double pt[2], void* ag);
// Infinite line: a point on it and its direction (need not be unit length; a
// zero-length direction makes the line unusable and its dimensions fail).
void DCM_line_point(double pt[2], void* ag);
void DCM_line_direction(double dir[2], void* ag);
// Circle: centre and radius.
void DCM_circle_center(double pt[2], void* ag);
double DCM_circle_radius(void* ag);
// Ellipse: centre, direction of the major axis, major and minor radius.
void DCM_ellipse_center(double pt[2], void* ag);
void DCM_ellipse_direction(double dir[2], void* ag);
double DCM_ellipse_major_radius(void* ag);
double DCM_ellipse_minor_radius(void* ag);
// Parametric curve: parameter range (answer 1 when the curve is closed and
// periodic, else 0), period (end minus start; zero makes the curve unusable),
// and the evaluator: point, first and second derivative at t; an output passed
// as null is not wanted. The solver moves a parametric curve only rigidly.
int DCM_parametric_limits(double* start, double* end, void* ag);
double DCM_parametric_period(void* ag);
void DCM_parametric_evaluator(double pt[2], double d1[2], double d2[2], void* ag, double t);
// Direction of a parametric curve. Not asked by this solver; declared so that
// the defining code's answer has a declaration.
void DCM_parametric_direction(double dir[2], void* ag);

// ---- Solved values (called after an evaluation, only for geometry that
// ---- moved or changed size, and by DCM_undo_evaluation) ------------------

// Move the geometry rigidly by the transform.
void DCM_transform(double mat[3][3], void* ag);
// New circle radius, ellipse major and minor radius.
void DCM_set_radius(double r, void* ag);
void DCM_set_major_radius(double r, void* ag);
void DCM_set_minor_radius(double r, void* ag);

// ---- Dimension questions -----------------------------------------------

// The DCM_d_type code of the dimension.
int DCM_dimension_type(void* ad);
// Its value: a length, an angle in radians, a radius.
double DCM_dimension_value(void* ad);
// A distance measured along a fixed direction: answer 1 and fill `dir`; answer
// 0 for a free distance and leave `dir` alone. `ref` is set to null (no
// reference geometry).
int DCM_directed_distance(void* ad, double dir[2], void** ref);

// ---- Notifications (no answer expected) ---------------------------------

// Called after an evaluation for every node whose status changed.
void DCM_g_status(g_node_status old_status, g_node_status new_status, void* ag);
void DCM_d_status(d_node_status old_status, d_node_status new_status, void* ad);
// Polled between iterations; a non-zero answer stops the evaluation, leaving
// the unsolved parts unmoved with the status not-changed.
int DCM_abort();

// ---- Callbacks of features this solver does not have --------------------
// (offsets, patterns, equations, inequalities, automatic dimensioning, help
// points, discontinuities). Never called; declared so that the defining code's
// neutral answers have declarations.
int DCM_dimension_point(double pt[2], void* ad, void* ag);
void DCM_dimension_point_update(double pt[2], void* ad, void* ag);
double DCM_dimension_parameter(void* ad, void* ag);
void DCM_dimension_parameter_update(double t, void* ad, void* ag);
int DCM_pattern_multiplier(void* ad, void* ag1, void* ag2);
int DCM_parametric_n_discons(void* ag);
void DCM_parametric_discon_data(double* t, void* ag);
void DCM_parametric_regenerate(void* ag);
int DCM_offset_orientation(void* ag);
double DCM_offset_distance(void* ag);
void DCM_update_offset_data(void* ag, void* ag_parent);
int DCM_equation_derivative_value(void* ae, double* value);
double DCM_equation_constant_value(void* ae);
double DCM_equation_coefficient_value(void* ae, void* av);
int DCM_inequality_minimum(void* ad, double* value);
int DCM_inequality_maximum(void* ad, double* value);
double DCM_autodim_weight(void* ag1, void* ag2);
void DCM_automatic_dimension(void* ag1, void* ag2, int type, double value);
void DCM_new_underdefined_status(g_node_status old_status, g_node_status new_status, void* ag);
int DCM_resolve_zero_diamond(void* ad1, void* ad2);

// ---- Registration ---------------------------------------------------------

struct DCM_callbacks {
    int (*g_identify)(void*);
    void (*point_point)(double[2], void*);
    void (*line_point)(double[2], void*);
    void (*line_direction)(double[2], void*);
    void (*circle_center)(double[2], void*);
    double (*circle_radius)(void*);
    void (*ellipse_center)(double[2], void*);
    void (*ellipse_direction)(double[2], void*);
    double (*ellipse_major_radius)(void*);
    double (*ellipse_minor_radius)(void*);
    int (*parametric_limits)(double*, double*, void*);
    double (*parametric_period)(void*);
    void (*parametric_evaluator)(double[2], double[2], double[2], void*, double);
    void (*transform)(double[3][3], void*);
    void (*set_radius)(double, void*);
    void (*set_major_radius)(double, void*);
    void (*set_minor_radius)(double, void*);
    int (*dimension_type)(void*);
    double (*dimension_value)(void*);
    int (*directed_distance)(void*, double[2], void**);
    void (*g_status)(g_node_status, g_node_status, void*);
    void (*d_status)(d_node_status, d_node_status, void*);
    int (*abort)();
};

// Process-wide; the table is copied. Null unregisters. A table without every
// geometry and dimension question, DCM_transform and the set-radius calls
// counts as none; the notifications and DCM_abort may be null.
void DCM_register_callbacks(const DCM_callbacks* table);

// Registers the free functions above by name (see the top of this file).
inline void DCM_register_named_callbacks()
{
    DCM_callbacks t{};
    t.g_identify = &DCM_g_identify;
    t.point_point = &DCM_point_point;
    t.line_point = &DCM_line_point;
    t.line_direction = &DCM_line_direction;
    t.circle_center = &DCM_circle_center;
    t.circle_radius = &DCM_circle_radius;
    t.ellipse_center = &DCM_ellipse_center;
    t.ellipse_direction = &DCM_ellipse_direction;
    t.ellipse_major_radius = &DCM_ellipse_major_radius;
    t.ellipse_minor_radius = &DCM_ellipse_minor_radius;
    t.parametric_limits = &DCM_parametric_limits;
    t.parametric_period = &DCM_parametric_period;
    t.parametric_evaluator = &DCM_parametric_evaluator;
    t.transform = &DCM_transform;
    t.set_radius = &DCM_set_radius;
    t.set_major_radius = &DCM_set_major_radius;
    t.set_minor_radius = &DCM_set_minor_radius;
    t.dimension_type = &DCM_dimension_type;
    t.dimension_value = &DCM_dimension_value;
    t.directed_distance = &DCM_directed_distance;
    t.g_status = &DCM_g_status;
    t.d_status = &DCM_d_status;
    t.abort = &DCM_abort;
    DCM_register_callbacks(&t);
}
