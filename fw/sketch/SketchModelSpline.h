#pragma once
// A spline edge of the model as sketch geometry: a read-only spline node whose
// record evaluates the edge's curve (a B-spline edge keeps its curve in its id)
// in sketch coordinates, so that it follows the model; the sketch depends on
// the edge's id. The node made for the same edge before is answered again.
#include "depmgr/FwStatus.h"
#include "select/FwModelEdgeRep.h"
#include "sketch/TsFwConstrainedSketch.h"

// 0 with the node; 5000 for an outline picked in a view (nothing made: it
// moves with the view, not the model) or a refused connection (the node stays
// in the group).
Fw::Status getSplineGeometry(const FwModelEdgeRep& edge, const DbRef<TsFwConstrainedSketch>& sketch,
                             DbRef<TsFwConstrainedGeometry>* out);
