#pragma once
// Turning a sketch within its plane: the geometry turns about the sketch
// origin, constraints tied to the sketch axes are dropped and distances along
// the axes become aligned distances. The caller must not hold the group open
// (adding a dimension solves it).
#include "sketch/TsFwConstraintGroup.h"

// Every geometry but the datum lines moves by m; horizontal and vertical
// constraints are erased, horizontal and vertical distances migrated.
Fw::Status rotateInSketchPlane(const DbRef<TsFwConstraintGroup>& group, const TsGeMatrix3d& m);
// An aligned distance in place of the horizontal or vertical distance c, on
// c's part and parameter, its value the distance between c's extension-line
// points; c is erased and loses its parameter. The aligned dimension is added
// between c's first two geometries (erased when the sketch refuses it).
// 5000 for another kind of constraint.
Fw::Status migrateDimension(const DbRef<TsFwConstraintGroup>& group, const DbRef<TsFwGeomConstraint>& c);
