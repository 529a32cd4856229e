#pragma once
// The parametric dimension command: pick one or two curves of a sketch of the
// active part, place a host dimension, type its value; the dimension becomes a
// constraint of the sketch driven by a new part parameter and the sketch is solved
// again. Each dimension is its own transaction: one the sketch cannot take (over-
// constrained, unsolvable) or a refused value leaves nothing behind.
//
// Offered: two parallel lines (horizontal, vertical, aligned or parallel distance),
// two lines that meet (angle), a line and a circle or two circles (between a
// line's end nearer the pick and the centres), one line alone (its length between
// the sketch points at its ends, along x, along y or true by where it is placed),
// an arc (radius), a circle (diameter); at the value prompt Undo, a change of kind
// (Hor, Ver, Align, Par and aNgle between lines; Radius and Diameter), Diameter
// between a line (the revolution axis) and a second object (a linear diameter: the
// second object's point measured to its mirror image across the axis), moving the
// text (pLace) and Ord: a base ordinate at a line's end or a circle's centre, after
// which a chain of ordinates of line ends and centres is measured from it, each its
// own transaction. A point over an edge of the active part's body picks that
// edge: a sketch item is dimensioned to its vertex nearer the pick or to a
// circular edge's centre (bound to the model, so they follow it); an edge alone
// only gives the origin of ordinates. Work features are not offered here.
#include "depmgr/FwStatus.h"

#include <tsdb/TdsName.h>
#include <tsme/DbRef.h>

class TsDbObjectId;
class TsFwConstrainedGeometry;

// The command as the front end starts it: 0 on every path.
int onParDimTDS();
// The command loop: 0 after at least one dimension was added, 5021 when it ended
// before any, 5014 after a cancel.
Fw::Status addParametricDimensions();
// What an ordinate or an ellipse radius needs beyond its nodes: the ordinate's
// axis and whether it is the base of a chain (a new origin is made on g1); the
// ellipse axis measured and the side of the centre it is measured to.
struct FwExistingDimShape {
    bool xOrdinate = false;
    bool ordinateBase = false;
    bool majorRadius = false;
    bool opposite = false;
};
// A host dimension already in the drawing made a dimension of the sketch: of
// `kind` (FwDim::Kind, one of horizontal to ordinate) between g1 and g2 (g2 null
// for a radius, diameter, ellipse radius or base ordinate; an ordinate's origin
// first), driven by a new parameter of the sketch's part at the measured value
// (degrees for an angle). 0, or the failing status, what was made left to the
// caller's transaction. The caller solves the sketch.
Fw::Status constrainExistingDimension(const TdsName& name, const TsDbObjectId& sketch, int kind,
                                      DbRef<TsFwConstrainedGeometry> g1, DbRef<TsFwConstrainedGeometry> g2,
                                      double measured, const FwExistingDimShape& shape = {});
