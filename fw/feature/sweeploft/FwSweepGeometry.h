#pragma once
// Kernel routines of the sweep's tool body and trims: the path check of the
// parallel method, the second naming of side faces between the caps of a
// two-edge path, the path point nearest a position, and cutting or slicing a
// body with a plane or a face.
#include "depmgr/FwStatus.h"

class BODY;
class TsFwBoundInfo;
class TsFwComputeContext;
class COEDGE;
class FACE;
class outcome;
class plane;
class position;
class unit_vector;

namespace FwSweep {

// Whether a rigid sweep of the planar face along the path wire from `first` keeps
// the profile crossing the path: 5000 for a face that is not planar, 5108 for a
// closed edge, 5106 for an arc whose tangent lies in the profile's plane or turns
// back across it, 5107 for a corner where the path turns back across it; else 0.
Fw::Status checkParallelSweepPath(FACE* profileFace, COEDGE* first);
// With a path of exactly two coedges, every face across the start cap that is
// also across the end cap gets a second name: its number, one level up.
void retagSideFacesBetweenCaps(BODY* toolBody, FACE* startCap, FACE* endCap, BODY* pathWire);
// The point of the path wire nearest p, with the path's direction there; 5000
// when no edge has a foot of p on it.
Fw::Status closestPointOnPathWire(BODY* pathWire, const position& p, position& closest, unit_vector& direction);
// A one-face disc on the plane covering the body: the body box's corners
// projected on the plane, centred at their average, radius 1.2 times the largest
// distance from there to a projected corner.
outcome makePlaneDiskBody(const plane& pl, BODY* body, BODY*& disk);
// Subtracts the disc of the plane (reversed for side 1) from the body; 5001 when
// the kernel fails.
Fw::Status cutBodyByPlaneSide(const plane& pl, BODY* body, int side);
// 0 when a sheet of the face slices the body, 5000 when the slice fails, 5001
// when no sheet could be made.
Fw::Status sliceBodyWithFaceSheet(BODY* body, FACE* face);
// The plane of a work-plane bound where this compute places it (moved by the
// instance's or the active feature array's transform); false for a face bound.
bool terminationPlane(const TsFwBoundInfo& bound, const TsFwComputeContext& context, plane& pl);

} // namespace FwSweep
