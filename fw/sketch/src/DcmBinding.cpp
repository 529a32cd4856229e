/*
 * Answers the solver's questions by turning its untyped pointers back into sketch nodes and
 * forwarding to them. Questions about position, size and dimension go straight to the node. Solved
 * results take another path: they are dropped while updates are suspended, and otherwise pass
 * through moving(), which notes the node for the later write-back before the setter runs.
 * ensureCallbacks has to run before the solver can call any of this.
 */
#include "DcmBinding.h"
#include "sketch/SolvedMoves.h"

#include "sketch/TsFwConstrainedGeometry.h"
#include "sketch/TsFwGeomConstraint.h"

#include <dcm/DcmCallbacks.h>

#include <cmath>

namespace {
bool gSuspended = false;
bool gRegistered = false;

// The cast checks nothing: the pointer given to the solver must have been made from a
// TsFwConstrainedGeometry pointer, not from one to another base or derived class.
TsFwConstrainedGeometry* geometry(void* ag) { return static_cast<TsFwConstrainedGeometry*>(ag); }

// The node about to take a solved move or size; noted the first time after
// its last hand-on, so that the group's write-back finds it.
TsFwConstrainedGeometry* moving(void* ag)
{
    TsFwConstrainedGeometry* g = geometry(ag);
    // A node that already has a solved move is not noted again, which keeps the list short when
    // one solve sets it several times.
    if (!g->hasSolvedMove())
        sketchDcm::noteSolvedMove(g->objectId());
    return g;
}
TsFwGeomConstraint* constraint(void* ad) { return static_cast<TsFwGeomConstraint*>(ad); }

// Unregisters at unload, so that the solver never calls into an unloaded module.
struct Unregister {
    ~Unregister()
    {
        // Without a registration there is nothing to undo, so the solver is not called at all.
        if (gRegistered)
            DCM_register_callbacks(nullptr);
    }
} gUnregister;
} // namespace

namespace sketchDcm {
void ensureCallbacks()
{
    if (gRegistered)
        return;
    DCM_register_named_callbacks();
    gRegistered = true;
}
// A plain flag, not a counter: suspensions do not nest, and the first call with false ends them
// all.
void setUpdatesSuspended(bool suspended) { gSuspended = suspended; }
bool updatesSuspended() { return gSuspended; }
} // namespace sketchDcm

int DCM_g_identify(void* ag) { return geometry(ag)->DCM_type(); }
void DCM_point_point(double pt[2], void* ag) { geometry(ag)->DCM_point(pt); }
void DCM_line_point(double pt[2], void* ag) { geometry(ag)->DCM_point(pt); }
void DCM_line_direction(double dir[2], void* ag) { geometry(ag)->DCM_direction(dir); }
void DCM_transform(double mat[3][3], void* ag)
{
    // A suspended move is neither applied nor noted, so a trial solve leaves no trace for the
    // write-back.
    if (!gSuspended)
        moving(ag)->DCM_transform(mat);
}
int DCM_dimension_type(void* ad) { return constraint(ad)->DCM_type(); }
double DCM_dimension_value(void* ad) { return constraint(ad)->dimValue(); }
int DCM_directed_distance(void* ad, double dir[2], void** ref)
{
    // Cleared before the direction is asked for, so the caller finds null here even when the
    // answer is 0. In that case dir is left as it was.
    if (ref != nullptr)
        *ref = nullptr;
    TsGeVector3d d;
    if (constraint(ad)->DCM_dimension_direction(d) == 0)
        return 0;
    dir[0] = d.x, dir[1] = d.y;
    return 1;
}

void DCM_circle_center(double pt[2], void* ag) { geometry(ag)->DCM_point(pt); }
double DCM_circle_radius(void* ag) { return geometry(ag)->DCM_radius(); }
void DCM_ellipse_center(double pt[2], void* ag) { geometry(ag)->DCM_point(pt); }
void DCM_ellipse_direction(double dir[2], void* ag) { geometry(ag)->DCM_direction(dir); }
double DCM_ellipse_major_radius(void* ag) { return geometry(ag)->DCM_radius(); }
double DCM_ellipse_minor_radius(void* ag) { return geometry(ag)->DCM_minor_radius(); }
// Parametric curves: the spline nodes, read from their records.
int DCM_parametric_limits(double* start, double* end, void* ag)
{
    return geometry(ag)->DCM_parametricLimits(*start, *end);
}
double DCM_parametric_period(void* ag)
{
    // Both ends start at zero, so a node that sets no limits has period 0.
    double start = 0.0, end = 0.0;
    geometry(ag)->DCM_parametricLimits(start, end);
    return end - start;
}
// A parameter outside the range is folded back into it by the period (a
// parameter at either end stays as it is).
void DCM_parametric_evaluator(double pt[2], double d1[2], double d2[2], void* ag, double t)
{
    double start = 0.0, end = 0.0;
    geometry(ag)->DCM_parametricLimits(start, end);
    const double period = end - start;
    // An empty range would divide by zero below, so t then goes to the node unchanged, as does a t
    // that is not finite.
    if (period > 0.0 && std::isfinite(t)) {
        // With a range of 0 to 4, t = 9 becomes 9 - 4 * 2 = 1 and t = 8 becomes 4, the end itself;
        // below, t = -1 becomes 3.
        if (t > end)
            t -= period * std::ceil((t - end) / period);
        if (t < start)
            t += period * std::ceil((start - t) / period);
    }
    geometry(ag)->DCM_evaluate(t, pt, d1, d2);
}
void DCM_parametric_direction(double dir[2], void* ag) { geometry(ag)->DCM_direction(dir); }
void DCM_set_radius(double r, void* ag)
{
    if (!gSuspended)
        moving(ag)->DCM_setRadius(r);
}
// The major radius shares DCM_setRadius with the circle's radius, just as both are read through
// DCM_radius; only the minor radius has its own pair.
void DCM_set_major_radius(double r, void* ag)
{
    if (!gSuspended)
        moving(ag)->DCM_setRadius(r);
}
void DCM_set_minor_radius(double r, void* ag)
{
    if (!gSuspended)
        moving(ag)->DCM_setMinorRadius(r);
}
// Status reports are accepted and dropped, so no node learns its status this way.
void DCM_g_status(g_node_status, g_node_status, void*) {}
void DCM_d_status(d_node_status, d_node_status, void*) {}
int DCM_abort() { return 0; }
