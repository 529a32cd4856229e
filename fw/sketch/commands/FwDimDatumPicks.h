#pragma once
// Sketch geometry for dimensions and constraints to things outside the sketch:
// work axes and work planes (as lines), work points and sketched work points (as
// points), straight model edges (as lines or rays), and the point of a sketch
// curve at one of its ends. Geometry bound to a work feature or the model is
// read-only: the solver holds it and the sketch depends on what it came from,
// so the geometry follows it on every update.
#include "depmgr/FwStatus.h"
#include "feature/TsFwFeature.h"
#include "part/FwPartPick.h"
#include "select/FwModelEdgeRep.h"
#include "sketch/TsFwConstrainedGeometry.h"
#include "sketch/TsFwConstrainedSketch.h"

#include <tsge/TsGeMatrix3d.h>
#include <tsge/TsGePoint3d.h>

#include <vector>

class TsFwProfile2d;
class TsFwWorkPointSketch;
class VERTEX;

// A line on the picked straight model edge (the sketch's own rule, see
// TsFwConstrainedSketch::getStraightGeometry): 0, 5042 for an edge that cannot
// be one, 5000 when the connection is refused.
Fw::Status getStraightGeometry(const FwModelEdgeRep& edge, const DbRef<TsFwConstrainedSketch>& sketch,
                               DbRef<TsFwConstrainedGeometry>* out, int connect);
// A line from the vertex along the picked model edge; the sketch depends on it.
Fw::Status getRayGeometry(const FwModelEdgeRep& edge, const VERTEX* vertex, const DbRef<TsFwConstrainedSketch>& sketch,
                          DbRef<TsFwConstrainedGeometry>* out);

// A new line on a work axis (the axis) or work plane (its trace in the sketch
// plane); every call makes its own. With connect the sketch depends on the work
// feature. 5000 for another kind (nothing made) or a refused connection;
// 5007 (nothing made) when the work feature is built on the sketch itself.
Fw::Status getStraightDatumGeometry(const DbRef__TsFwFeature& workFeature, const DbRef<TsFwConstrainedSketch>& sketch,
                                    DbRef<TsFwConstrainedGeometry>* out, int connect);
// A point on a work point (with connect the sketch depends on it), or the
// fixed copy of a sketched work point's point (the sketch always depends on
// it). 5000 for another kind (nothing made) or a refused connection; 5007
// (nothing made) when the work point is built on the sketch itself.
Fw::Status getPointDatumGeometry(const DbRef__TsFwFeature& workFeature, const DbRef<TsFwConstrainedSketch>& sketch,
                                 DbRef<TsFwConstrainedGeometry>* out, int connect);
// The point a dimension runs to on a work feature: a work point itself; of a
// work axis or plane the end of its new line nearer p (sketch coordinates),
// the ends made as the line's own end points. 5000 when there is none; 5007
// when the work feature is built on the sketch.
Fw::Status getDimensionPointFromDatum(const TsGePoint3d& p, const DbRef__TsFwFeature& workFeature,
                                      const DbRef<TsFwConstrainedSketch>& sketch, DbRef<TsFwConstrainedGeometry>* out,
                                      int connect);
// The points of a work axis's drawn line (its ends) or a work plane's drawn
// square (its corners in drawing order) through `toWorld`; empty for another
// feature or one not placed.
std::vector<TsGePoint3d> workFeatureDrawnPoints(const DbRef__TsFwFeature& workFeature, const TsGeMatrix3d& toWorld);
// The point held on the curve (point-on-curve constraint) at its end nearer p
// (x and y only; the end on a tie); null when there is none.
DbRef<TsFwConstrainedGeometry> getPointOnCurve(const DbRef<TsFwConstrainedGeometry>& curve, const TsGePoint3d& p);
// The sketched work point's own point in its group: 0, or 5042 without one.
Fw::Status getWorkPointFromSketch(const DbRef<TsFwConstraintGroup>& group, DbRef<TsFwConstrainedGeometry>* out);

// The two picked items of a two-item dimension or constraint put in order: the
// item that carries the sketch first, a sketched work point second, brought
// into the first item's sketch as a fixed point (geometry 2 replaced) that the
// sketch depends on. 5039 (told) when a sketch would depend on a sketched work
// point made after it.
Fw::Status getFreeGeometry(TsFwPickList& picks1, DbRef<TsFwProfile2d>& profile1, DbRef<TsFwWorkPointSketch>& workPoint1,
                           DbRef<TsFwConstrainedGeometry>& geometry1, int& kind1, TsFwPickList& picks2,
                           DbRef<TsFwProfile2d>& profile2, DbRef<TsFwWorkPointSketch>& workPoint2,
                           DbRef<TsFwConstrainedGeometry>& geometry2, int& kind2);
