#pragma once
// Whether a sketch point lies on a model edge as the sketch plane sees it: the
// edge projected along the sketch normal, its ends and its parameter range
// kept. The ties between sketch ends, edge corners and projected edges rely
// on it.
#include <tsge/TsGeMatrix3d.h>
#include <tsge/TsGePoint3d.h>

class EDGE;

// point: sketch-plane coordinates (z ignored); sketchToModel: L, sketch plane to
// the part's model space; tol: distance in the sketch plane. Within tol of an
// end vertex always holds; a straight edge along the sketch normal holds
// nothing else; a circle seen edge-on holds its projected diameter. A null
// edge, or one without a curve, holds nothing beyond its ends.
bool isPointOnProjectedEdge(const EDGE* edge, const TsGePoint3d& point, const TsGeMatrix3d& sketchToModel, double tol);
