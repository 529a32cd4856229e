#pragma once
// Geometric references to the projected edges of drawing views. They resolve
// to the edge's geometry in the part's model coordinates, through the
// library's resolver "TsKdViewEnt".
#include "TsRfGeom.h"

#include <memory>

class TsGePoint3d;
class TsKdDwgView;
class TsKdViewEntity;
class TsKdViewEdgeLine;

// A circle gives a circular-arc reference, a line a line reference; false for
// an entity outside a view in the database.
bool makeGeomRefToViewEnt(const TsKdViewEntity* entity, std::unique_ptr<TsRfGeom>& out);
// A point reference to the start, end or midpoint of a line, whichever lies
// (in the view's paper space) within `tolerance` of `paperPoint` (in that
// order); false when none does.
bool makeGeomRefToViewEdgeEndpoint(const TsKdViewEdgeLine* line, const TsKdDwgView* view, const TsGePoint3d& paperPoint,
                                   double tolerance, std::unique_ptr<TsRfGeom>& out);
