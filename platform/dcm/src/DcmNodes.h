// The solver's own records of geometry and dimension nodes.
#pragma once

#include <dcm/DcmTypes.h>

#include <cstddef>
#include <vector>

namespace dcm
{

// Where a geometry is. Every kind is a rigid body: a reference point p and a
// unit direction d (a line's point and direction, a centre and major axis, for a
// parametric curve the point and unit tangent at its middle parameter), plus
// shape values.
struct GeoState {
    int type = -1;
    double p[2]{0, 0};
    double d[2]{1, 0};
    double r = 0;        // circle radius
    double a = 0, b = 0; // ellipse major and minor radius
    bool valid = false;
};

// What a parametric curve looked like when it was read: the evaluator answers in
// that placement, the solver composes its rigid motion on top.
struct CurveFrame {
    double t0 = 0, t1 = 0, tm = 0;
    int periodic = 0;
    double p0[2]{0, 0};
    double d0[2]{1, 0};
};

// What a part counted (DCM_constraint_balance's second and third) when it was
// last solved, kept on the part's first geometry. It holds while the part is
// unchanged since: the same nodes, so the same first one and the same sizes.
struct PartShare {
    bool valid = false;
    std::size_t geos = 0, dims = 0;
    int second = 0, third = 0;
};

} // namespace dcm

struct g_node {
    void* obj = nullptr;
    long seq = 0;
    bool fixed = false;
    long fixSeq = 0;
    long freedSeq = 0; // when its fix was last toggled off
    bool frozen = false;
    g_node_status status = G_UNKNOWN;
    // Impl::marks when its dimensions and their geometry were last all marked
    // unknown: touched again before marks moves on, they still are (a line
    // tied to thousands of others is touched by each tie made).
    long markedAt = -1;
    bool dirty = true;    // structure around it changed since it was solved
    dcm::GeoState solved; // where the last successful solve left it
    bool solvedValid = false;
    std::vector<d_node*> dims; // dimensions on it, in adding order
    dcm::PartShare share;      // while it heads a part

    // Scratch of one evaluation.
    dcm::GeoState read;  // as the callbacks answered
    dcm::GeoState start; // after a requested move
    dcm::CurveFrame frame;
    bool moved = false;
    bool target = false;     // free node held at `start` with low priority
    bool asVariable = false; // unknowns in this evaluation
    int var0 = -1;
    int comp = -1;
    int idx = -1;
    bool hasNew = false; // a new status was decided
    g_node_status newStatus = G_UNKNOWN;
    bool hasFinal = false; // a new place was solved
    dcm::GeoState final;
    double L = 1;               // length scale of its part
    const void* move = nullptr; // the requested move, if any
    bool over = false, contradicted = false;
    const void* owner = nullptr; // the part whose unknowns it has, if any
};

struct d_node {
    virtual ~d_node() = default;
    void* obj = nullptr;
    long seq = 0;
    bool radiusForm = false;
    int ng = 0;
    g_node* g[4]{nullptr, nullptr, nullptr, nullptr};
    d_node_status status = D_UNKNOWN;

    // Branch choices (side of a line, inside or outside, ...) made when the
    // dimension is first solved and kept afterwards so solutions do not flip.
    bool branchSet = false;
    double branch[2]{1, 1};

    // Inputs of the last solve.
    bool solvedValid = false;
    int solvedType = -1;
    double solvedValue = 0;
    int solvedDirected = 0;
    double solvedDir[2]{0, 0};

    // Scratch of one evaluation.
    int type = -1;
    double value = 0;
    int directed = 0;
    double dir[2]{0, 0};
    int kind = 0; // equation form, 0 unsupported
    int order[4]{0, 1, 2, 3};
    int nrows = 0;
    int nhelp = 0;
    double help[2]{0, 0};
    double helpScale[2]{1, 1};
    int help0 = -1; // first helper unknown
    int row0 = -1;
    // A tangency whose curves share a coincident point is stated at that point:
    // the contact point and, for a parametric curve, the coincidence that holds
    // the point's parameter on it (by the curve's index in g[]).
    g_node* contact = nullptr;
    d_node* contactDim[2]{nullptr, nullptr};
    const void* owner = nullptr; // the part whose unknowns hold its helpers
    bool bad = false;            // unusable: unsupported form or geometry
    bool hasNew = false;
    d_node_status newStatus = D_UNKNOWN;
};

struct r_node : d_node {
};
