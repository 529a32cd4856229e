#pragma once
// Analytic geometry on the kernel's curves and surfaces: intersections of
// lines, planes, ellipses and general curves, the line where two planes meet,
// closest points, the apex of a cone and the circle through three points.
// Statuses: 0 success, 5000 failure, 5025 coincident, 5026 no intersection.
#include <gkr/geometry.h>

#include <vector>

class AcisGeomUtil {
public:
    static constexpr int kOk = 0;
    static constexpr int kFailed = 5000;
    static constexpr int kCoincident = 5025;
    static constexpr int kNoIntersection = 5026;

    static int intersectionPoint(const straight& line, const plane& pl, position& out);
    static int intersectionPoint(const straight& a, const straight& b, position& out);
    // Up to two points.
    static int intersectionPoint(const straight& line, const ellipse& el, int& count, position out[2]);
    // Up to four points.
    static int intersectionPoint(const ellipse& a, const ellipse& b, int& count, position out[4]);
    static int intersectionPoint(const curve& a, const curve& b, std::vector<position>& out);
    static int intersectionCurve(const plane& a, const plane& b, straight& out);

    static void closestPoint(const position& p, const straight& line, position& out);
    static void closestPoint(const straight& a, const straight& b, position& onA, position& onB);
    static double distanceToLine(const position& p, const straight& line);
    static int getConeApex(const cone& c, position& apex);
    // 1 with the circle's centre, radius and normal; 0 when the points make none.
    static int circleThreePoints(const position& p1, const position& p2, const position& p3, position& centre,
                                 double& radius, unit_vector& normal);

private:
    static void refineCurveCurveIntersection(const curve& a, const curve& b, position& p);
};
