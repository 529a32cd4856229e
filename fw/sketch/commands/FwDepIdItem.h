#pragma once
// A picked model edge made geometry of a sketch for a constraint: a straight
// edge (or one with a plane beside it seen edge-on) a line, a circular edge a
// circle, an elliptical edge an ellipse, each bound to the edge's id so that it
// follows the model; the sketch depends on the id. An edge picked before gives
// the geometry made for it then. Spline edges are not offered (5042). Geometry
// made for a connection the sketch refuses is taken out again with its id and
// record, so that nothing of the attempt stays in the drawing.
#include "depmgr/FwStatus.h"
#include "select/FwModelEdgeRep.h"
#include "sketch/TsFwConstrainedSketch.h"

// 0 with the geometry and its kind (1 line, 2 circle, 4 ellipse; kind may be
// null); 5042 for an edge that gives none of them; the connection's status.
Fw::Status fwMakeDepIdItemForConstraint(const FwModelEdgeRep& edge, const DbRef<TsFwConstrainedSketch>& sketch,
                                        DbRef<TsFwConstrainedGeometry>& out, int* kind);
