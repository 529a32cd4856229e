#pragma once
// A part with a sketch plane and a constraint group whose geometry stands for
// host lines, arcs and circles (in sketch coordinates = world, the plane at
// the origin unless placed), and closed profiles made of loops of it.
#include "PartTestSupport.h"

#include "profile/TsFwClosedProfile2d.h"

#include <gkr/api.h>
#include <tsge/TsGePoint3d.h>

#include <vector>

struct ProfileFixture : PartFixture {
    TsDbObjectId plane, group;

    explicit ProfileFixture(const TsGeMatrix3d& placement = TsGeMatrix3d());

    // A closed polygon of host lines: point, line, point, line ... in loop order.
    TsMeUGrNodeTsMeDbRefArray polygon(const std::vector<TsGePoint3d>& corners);
    // An axis-parallel rectangle.
    TsMeUGrNodeTsMeDbRefArray rectangle(double x0, double y0, double x1, double y1);
    // A host circle: a loop of one entry.
    TsMeUGrNodeTsMeDbRefArray circle(double cx, double cy, double r);
    // A loop of host arcs between the points, each arc through its middle point.
    TsMeUGrNodeTsMeDbRefArray arcs(const std::vector<TsGePoint3d>& ends, const std::vector<TsGePoint3d>& mids);
    // An open chain of host lines through the points.
    TsMeUGrNodeTsMeDbRefArray chain(const std::vector<TsGePoint3d>& points);

    // Curve nodes on new host curves, and a loop of them with their ends merged.
    TsDbObjectId lineNode(const TsGePoint3d& a, const TsGePoint3d& b);
    TsDbObjectId arcNode(const TsGePoint3d& s, const TsGePoint3d& m, const TsGePoint3d& e);
    TsMeUGrNodeTsMeDbRefArray loopOf(const std::vector<TsDbObjectId>& curves, bool closed);

    // A closed profile of the loops, in the part (the profile owns the descriptors).
    TsDbObjectId profile(const std::vector<TsMeUGrNodeTsMeDbRefArray>& loops, const char* name = "Profile1");
};

// The area of every face of the bodies, and their face count.
double areaOf(const ENTITY_LIST& bodies);
int faceCount(const ENTITY_LIST& bodies);
// Deletes the bodies.
void deleteBodies(ENTITY_LIST& bodies);
// The profile tags on the wire's vertices and coedges, in the wire's walking order
// (vertex, coedge, vertex ...), starting at the vertex nearest `start`.
std::vector<int> tagsAlong(BODY* wire, const position& start);
