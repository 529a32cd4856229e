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

// The command as the front end starts it: 0 on every path.
int onParDimTDS();
// The command loop: 0 after at least one dimension was added, 5021 when it ended
// before any, 5014 after a cancel.
Fw::Status addParametricDimensions();
