#pragma once
// Hidden-line views of bodies: the visible and hidden pieces of each edge and
// outline as seen along a direction (parallel projection), each with its source.
#include <gkr/outcome.h>
#include <gkr/topology.h>
#include <gkr/vector.h>

#include <vector>
#pragma GCC visibility push(default)

// The frame the curves are answered in: x along `x_axis`, y = z x x with z
// pointing back at the viewer (against `direction`). The x axis must be square
// to the direction.
struct hlr_view {
    vector direction{0, 0, -1};
    vector x_axis{1, 0, 0};
};

struct hlr_options {
    bool hidden = true;     // answer hidden pieces too
    bool tangent = false;   // answer edges between faces meeting smoothly
    bool polygonal = false; // the mesh-based variant: every curve a polyline
};

struct hlr_point2 {
    double x = 0, y = 0;
};

enum hlr_curve_kind : int {
    HLR_LINE = 0,    // start, end
    HLR_CIRCLE = 1,  // centre, radius; a whole turn
    HLR_ARC = 2,     // centre, radius, counter-clockwise from start_angle to end_angle (radians)
    HLR_ELLIPSE = 3, // centre + cos(t) a + sin(t) b for t from t0 to t1 (the source's parameter)
    HLR_SPLINE = 4   // points along the curve (a polyline through them within resabs of it)
};

// One visible or hidden piece of one source edge or outline, in the view frame.
// Pieces of one source and visibility that continue one another are joined.
struct hlr_curve {
    bool visible = true;
    hlr_curve_kind kind = HLR_LINE;
    hlr_point2 start, end;                   // HLR_LINE; the ends of every kind
    hlr_point2 centre;                       // circle, arc, ellipse
    double radius = 0;                       // circle, arc
    double start_angle = 0, end_angle = 0;   // arc
    hlr_point2 a, b;                         // ellipse; any curve of a conic source (conic)
    bool conic = false;                      // a circle or ellipse source: centre + cos(t) a + sin(t) b
    std::vector<hlr_point2> points;          // spline: at parameters evenly spaced from t0 to t1
    double t0 = 0, t1 = 0;                   // the piece's parameter range on the source curve
    BODY* body = nullptr;
    EDGE* edge = nullptr; // the source edge, or
    FACE* face = nullptr; // for an outline, the face it outlines (edge null)
};

// The curves of the bodies (each under its transform) seen along the view, by these
// rules: edges seen end-on, degenerate edges and seam edges of closed faces give
// nothing; edges between smoothly meeting faces only with `tangent`; hidden pieces
// only with `hidden`; a piece lying on a visible curve answered before it (longer
// curves first), or a hidden piece lying on a hidden one, is left out, so what
// coincides on the paper is answered once. Circles seen face-on come as circles or
// arcs, circles and ellipses seen aslant as ellipses, straight pieces as lines.
// The polygonal variant meshes copies of the bodies (they keep no triangulation)
// and answers polylines (HLR_SPLINE; a straight edge as its HLR_LINE) under the same
// rules, each over the parameters 0 to 1 of its own polyline. No body changes and no
// bulletin is made. GKR_NULL_ARGUMENT for a null body, GKR_BAD_ARGUMENT for a view
// that is not finite, of no length or with an x axis not square to the direction;
// an engine failure is answered as such with no curves.
outcome api_hidden_lines(const std::vector<BODY*>& bodies, const hlr_view& view, const hlr_options& options,
                         std::vector<hlr_curve>& curves);

// The point of the curve at the source's parameter t (t0 <= t <= t1), in the view
// frame: exact for lines and conics, along the polyline for other sources.
hlr_point2 hlr_curve_point(const hlr_curve& c, double t);

// Curves counted as a drawing shows them: pieces of one visibility that continue one
// another on one line, one circle or one ellipse count once (a circle the kernel keeps
// as two edges is one circle); other curves count each.
struct hlr_counts {
    int lines = 0, circles = 0, arcs = 0, ellipses = 0, splines = 0;
    int total() const { return lines + circles + arcs + ellipses + splines; }
};
hlr_counts hlr_count_joined(const std::vector<hlr_curve>& curves, bool visible);
#pragma GCC visibility pop
