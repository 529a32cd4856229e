#pragma once
// A picked model edge made geometry of a sketch for a constraint: a straight
// edge (or one with a plane beside it seen edge-on) a line, a circular edge a
// circle, an elliptical edge an ellipse, each bound to the edge's id so that it
// follows the model; the sketch depends on the id. An edge picked before gives
// the geometry made for it then. An edge of any other curve a read-only spline
// evaluated from the model's curve (an outline seen in a view: 5045). Geometry
// made for a connection the sketch refuses is taken out again with its id and
// record, so that nothing of the attempt stays in the drawing.
#include "depmgr/FwStatus.h"
#include "select/FwModelEdgeRep.h"
#include "sketch/TsFwConstrainedSketch.h"

// 0 with the geometry and its kind (1 line, 2 circle, 4 ellipse, 8 spline;
// kind may be null); 5042 for a straight or round edge the sketch cannot take
// (along its normal); 5045 for an outline of another curve; the connection's status.
Fw::Status fwMakeDepIdItemForConstraint(const FwModelEdgeRep& edge, const DbRef<TsFwConstrainedSketch>& sketch,
                                        DbRef<TsFwConstrainedGeometry>& out, int* kind);
