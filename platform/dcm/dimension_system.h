// The 2D geometric constraint solver: one dimension_system per constraint group.
//
// Geometry (points, infinite lines, circles, ellipses, parametric curves) and
// dimensions between them are added as nodes. An evaluation reads every node
// through the callbacks of <dcm/DcmCallbacks.h>, solves the dimensions with the
// smallest movement of the geometry from where it is, reports each geometry that
// moved as one rigid transform (DCM_transform) plus its new radii, and leaves a
// status on every node. Parts of the sketch that are not connected by
// dimensions are solved independently; a re-evaluation solves only the parts
// whose geometry, values or structure changed. A part that cannot be solved
// (contradictory values, no convergence, unusable geometry) is left where it
// was, with statuses that say so.
//
// Dimension forms (P point, L line, C circle, E ellipse, S parametric curve; the
// geometries of a two-geometry dimension may come in either order):
//   DCM_DISTANCE       P-P, P-L, L-L (from the first line to the second's
//                      point; their parallelism is left to other constraints),
//                      each also along a fixed direction (DCM_directed_distance);
//                      P-C, L-C, C-C (between the curves, outside or inside as
//                      drawn). A free P-P distance of 0 makes the points coincide.
//   DCM_ANGLE          between the directions of two of L, E.
//   DCM_CONCENTRIC     centres of two of P, C, E.
//   DCM_RADIUS         C (DCM_add_r);  DCM_MAJOR_RADIUS, DCM_MINOR_RADIUS  E.
//   DCM_PARALLEL, DCM_PERPENDICULAR   two of L, E (an ellipse by its major axis).
//   DCM_COINCIDENT, DCM_IDENTICAL     P-P, P-L, P-C, P-E, P-S, L-L, C-C, E-E.
//   DCM_TANGENT        L-C, C-C, and L, C, E, S with E or S. Two circles touch
//                      outside or inside as drawn; inside, the larger one
//                      holds the other, whichever that is after solving.
//   DCM_SYMMETRIC      (g1, g2, line): two P, L, C or E mirrored about the line.
//   DCM_EQUAL_RADIUS   C-C, E-E.   DCM_EQUAL_DISTANCE  (P1, P2, P3, P4).
//   DCM_MIDPOINT       (P1, P2, P3): P3 midway between P1 and P2.
// Any other form (DCM_DEPENDENCE, DCM_PATTERNED, a tangent between points, ...)
// is not solved: it gets D_NOT_CONSISTENT and its part of the sketch is left
// unmoved.
#pragma once

#include <dcm/DcmCallbacks.h>
#include <dcm/DcmTypes.h>

#include <memory>

class dimension_system
{
public:
    dimension_system();
    ~dimension_system();
    dimension_system(const dimension_system&) = delete;
    dimension_system& operator=(const dimension_system&) = delete;

    // Accepted for compatibility: every evaluation here is numeric.
    void DCM_set_non_algebraic(int on);
    // Erases every node; the object stays usable (and is empty).
    void DCM_delete_dimension_system();

    // ---- geometry ----
    g_node* DCM_add_g(void* ag);
    // Erases the geometry and every dimension on it.
    void DCM_erase_g(g_node* gn);
    // Toggles: fixes a free node, frees a fixed one. Answers 1 when the node is
    // fixed afterwards, 0 when free, -1 for an unknown handle. A node fixed
    // after dimensions to movable geometry were put on it keeps being checked:
    // when the fix repeats what those dimensions already determine, its status
    // after the next evaluation is G_OVER_DEFINED (G_NOT_CONSISTENT when the
    // two disagree); otherwise it is G_FIXED. A node freed and fixed again with
    // no dimension put on it in between gets back the hold it had: its owner
    // let it go to move it (model geometry following the model), which adds
    // nothing to check.
    int DCM_fix(g_node* gn);
    // Freezes the node: it is held where it is, like a fixed node, with the
    // status G_FROZEN. Freezing a frozen node changes nothing.
    void DCM_freeze(g_node* gn);

    // ---- dimensions (null when a handle is null or repeated; the two pairs of
    // an equal distance may share a point, as two sides meeting at a corner) ----
    d_node* DCM_add_d(void* ad, g_node* g1, g_node* g2);
    d_node* DCM_add_d3(void* ad, g_node* g1, g_node* g2, g_node* g3);
    d_node* DCM_add_d4(void* ad, g_node* g1, g_node* g2, g_node* g3, g_node* g4);
    r_node* DCM_add_r(void* ad, g_node* gn);
    void DCM_erase_d(d_node* dn);
    void DCM_erase_r(r_node* rn);

    // ---- statuses ----
    // Of dimensions that repeat each other the one added last is over-defined
    // (or not consistent, when the values disagree), and so is its geometry;
    // the others count as solved.
    g_node_status DCM_status_g(g_node* gn);
    d_node_status DCM_status_d(d_node* dn);
    d_node_status DCM_status_r(r_node* rn);

    // ---- evaluation; each answers 1 when every part evaluated was solved ----
    // Full evaluation: every part is solved again. With n > 0 only the parts
    // holding the listed nodes are evaluated. The last argument is not used.
    int DCM_evaluate(int n, g_node** gn, int full);
    // Incremental evaluation: only parts that changed since they were last
    // solved. Arguments as DCM_evaluate; the last two are not used.
    int DCM_re_evaluate(int n, g_node** gn, int a, int b);
    // Puts the solver and the geometry back as they were before the last
    // evaluation, moving the geometry back through the callbacks. Level 0 is used
    // after a trial evaluation, level 1 after a drag step; both undo that one
    // evaluation. A second call without an evaluation between does nothing and
    // answers 0; an erase also drops what could be undone.
    int DCM_undo_evaluation(int level);
    // Moves n nodes rigidly (transforms[i] for gn[i]) and evaluates. A fixed node
    // is moved where it is told; a free node is held at its new place as far as
    // its dimensions allow. `dist` (n zeros) and `options` (null) are not used;
    // flags must be 0.
    int DCM_move_and_evaluate(int n, g_node** gn, const double transforms[][3][3], const double* dist,
                              void* options, int flags);
    // The same with the transforms as 9 * n doubles, row by row.
    int DCM_move_and_evaluate(int n, g_node** gn, const double* transforms, const double* dist, void* options,
                              int flags);
    // One moved node (n == 1) with an optional new circle radius (`radius` null:
    // unchanged), then an evaluation in which the rest follows. Answers 0 when the
    // node cannot be moved (fixed, a radius <= 0, a node whose place is fully
    // determined by its dimensions, an unsolvable result); then nothing moved.
    // n_d must be 0 and dn null.
    int DCM_old_transform_and_evaluate_mode(int n, g_node** gn, const double mat[3][3], const double* radius,
                                            int n_d, d_node** dn, int mode);
    // As above for an ellipse radius: kind 3 major, 4 minor; mat may be null.
    int DCM_old_transform_and_evaluate3(int n, g_node** gn, const double mat[3][3], double radius,
                                        int radius_kind, int n_d, d_node** dn, int mode);

    // Would a new dimension (missing handles null) be met together with the
    // others? Changes nothing. DCM_CHECK_NOT_EVALUATED while its geometry has not
    // been evaluated since it last changed.
    DCM_check_result DCM_check_dimension(void* ad, g_node* g1, g_node* g2, g_node* g3, g_node* g4);
    // first: degrees of freedom of the free geometry; second: how many of them
    // the dimensions fix; third: how many dimension equations are redundant.
    // first - second is the number of dimensions still missing.
    void DCM_constraint_balance(int* first, int* second, int* third);

    // Up to `capacity` handles in adding order; answers the number listed.
    int DCM_list_d_nodes(d_node** buffer, int capacity, int, int);
    int DCM_list_r_nodes(r_node** buffer, int capacity, int, int);

    // Writes a readable description of the model to the file; 1 on success.
    int DCM_debug_xmit(const char* file_name, int level);

    struct Impl;

private:
    std::unique_ptr<Impl> m;
};
