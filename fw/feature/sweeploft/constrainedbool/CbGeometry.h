#pragma once
// Tolerance predicates and edge intersections of the constrained boolean. Edges
// are taken in model space (each through its body's transform).
#include <gkr/api.h>

#include <vector>

namespace Cb {

bool samePoint(const position& p, const position& q);
bool equalReals(double a, double b);
bool parallelVectors(const vector& u, const vector& v);
bool perpendicularVectors(const vector& u, const vector& v);
bool sameVector(const vector& u, const vector& v);

struct Line {
    position root;
    unit_vector direction;
};
struct Plane {
    position root;
    unit_vector normal;
};
bool pointOnPlane(const position& p, const Plane& pl);
bool pointOnLine(const position& p, const Line& l);
bool coincidentPlanes(const Plane& a, const Plane& b);
bool coincidentLines(const Line& a, const Line& b);
bool coplanarLines(const Line& a, const Line& b);

// 0 the point found; 1 the line lies in the plane; 2 parallel to it, off it.
int intersectLineAndPlane(const Line& l, const Plane& pl, position& out);
// 0 the line found; 1 coincident planes; 2 parallel distinct planes.
int intersectPlanes(const Plane& a, const Plane& b, Line& out);

// One intersection of two curves: the point and the parameter on each.
struct CurveInt {
    position point;
    double param1 = 0;
    double param2 = 0;
};

// The edge's curve in model space (a copy the caller owns; null for none).
curve* modelCurve(EDGE* edge);
// The edge's parameter range on its curve.
bool edgeRange(EDGE* edge, double& t0, double& t1);
// Brings t into [t0 - resnor, t1 + resnor] by whole periods of a periodic curve.
double intoRange(const curve& c, double t, double t0, double t1);

// Where two edges meet within both their ranges, each point refined. Straight
// edges that are parallel or skew meet nowhere.
outcome intersectTwoEdges(EDGE* e1, EDGE* e2, std::vector<CurveInt>& out);
// Newton steps (at most 5) that bring the two curves' points together; the record
// is changed only when they converge.
void refineCurveCurveIntersection(const curve& c2, const curve& c1, CurveInt& rec);
// Whether a model-space point lies on the bounded edge.
bool locOnBoundedEdge(EDGE* edge, const position& p);
// The number of coedges in the coedge's ring (null: 0).
int countCoedgesInLoop(COEDGE* c);

} // namespace Cb
