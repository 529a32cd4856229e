// A small stand-in for the sketch code: geometry and dimension records that
// answer the solver's callbacks, and helpers to build sketches.
#pragma once

#include <dcm/dimension_system.h>

#include <array>
#include <cmath>
#include <deque>
#include <functional>
#include <memory>
#include <vector>

namespace dcmtest
{

struct Geo {
    int type = DCM_POINT;
    double p[2]{0, 0};
    double d[2]{1, 0};
    double r = 0, a = 0, b = 0;
    // Parametric curve: base(t) in its own frame, placed by the accumulated
    // rigid transform M.
    std::function<void(double t, double* pt, double* d1, double* d2)> base;
    double t0 = 0, t1 = 1;
    int periodic = 0;
    double M[3][3]{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    int transforms = 0;  // DCM_transform calls
    int radiusCalls = 0; // set-radius calls
    g_node* node = nullptr;

    void curve(double t, double* pt, double* d1 = nullptr, double* d2 = nullptr) const;
};

struct Dim {
    int type = DCM_DISTANCE;
    double value = 0;
    int directed = 0;
    double dir[2]{0, 0};
    d_node* node = nullptr;
    r_node* rnode = nullptr;
};

// Mirrors the module's process-wide flag: while off, the solved-value
// callbacks change nothing (trial solves).
extern bool gSolverUpdates;
// Answer of DCM_abort.
extern int gAbort;

class Sketch
{
public:
    Sketch();
    dimension_system ds;
    std::deque<Geo> geos;
    std::deque<Dim> dims;

    Geo& point(double x, double y);
    Geo& line(double px, double py, double dx, double dy);
    Geo& circle(double cx, double cy, double r);
    Geo& ellipse(double cx, double cy, double dx, double dy, double a, double b);
    // A cubic y = k x^3 + x over [t0, t1] placed at (ox, oy).
    Geo& cubic(double ox, double oy, double k, double t0, double t1);
    // A clamped cubic B-spline through its first and last control points,
    // knots 0 .. n - 3 (uniform inside), evaluated by de Boor's algorithm with
    // its derivatives (a point at a knot from the right, the end from the left).
    Geo& bspline(const std::vector<std::array<double, 2>>& controlPoints);

    Dim& dim(int type, double value, Geo& g1, Geo& g2);
    Dim& dim3(int type, double value, Geo& g1, Geo& g2, Geo& g3);
    Dim& dim4(int type, double value, Geo& g1, Geo& g2, Geo& g3, Geo& g4);
    Dim& radius(int type, double value, Geo& g);
    Dim& directed(double value, double dx, double dy, Geo& g1, Geo& g2);
    void fix(Geo& g) { ds.DCM_fix(g.node); }

    g_node_status status(const Geo& g) { return ds.DCM_status_g(g.node); }
    d_node_status status(const Dim& d)
    {
        return d.rnode ? ds.DCM_status_r(d.rnode) : ds.DCM_status_d(d.node);
    }
    int evaluate() { return ds.DCM_evaluate(0, nullptr, 1); }
    int reEvaluate() { return ds.DCM_re_evaluate(0, nullptr, 1, 1); }
    int totalTransforms() const;
};

// The two datum lines of a sketch (fixed, through the origin).
struct Datums {
    Geo* h;
    Geo* v;
};
Datums addDatums(Sketch& s);

double distPointLine(const Geo& p, const Geo& l);

} // namespace dcmtest
