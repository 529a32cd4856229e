#pragma once
// Small queries the sketch and dimension commands share: read-only geometry of
// a sketch, the sketch geometry that stands for a host entity, the point held
// at a curve's centre, the update marks after a parameter changed, a planar
// distance and the dimension display mode.
#include "depmgr/FwStatus.h"
#include "sketch/TsFwConstrainedPoint.h"

#include <tsdb/TdsName.h>
#include <tsge/TsGePoint3d.h>
#include <tsme/DbRef.h>

class TsFwConstrainedSketch;
class TsFwParam;
class TsFwVirtualGeometry;

// True when some geometry of the sketch is bound to the model or to work features.
bool sketchHasReadOnlyGeometry(const DbRef<TsFwConstrainedSketch>& sketch);
// True with the record when a sketch of the active part uses the entity (the
// first sketch in the part's feature order); false without an active part.
bool findGeometryOfEntity(const TdsName entity, DbRef<TsFwVirtualGeometry>& record);
// True with the point tied to the circle's or ellipse's centre.
bool findCenterPointGeometry(const DbRef<TsFwConstrainedGeometry>& node, DbRef<TsFwConstrainedPoint>& point);
// The parameter and the parameters that follow it are queued for update, the
// features they drive marked edited.
void queueParamDependants(const DbRef<TsFwParam>& param);
// The distance of the (x, y) parts; z is ignored.
double distance2d(const TsGePoint3d& a, const TsGePoint3d& b);
// "KVDIMDISPMODE" of the current drawing (0 when it cannot be read).
int getDimDisplayMode();
