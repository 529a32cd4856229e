#pragma once
// The show-constraints command (front end KVSHOWCON): the glyphs of one sketch
// of the active part, all at once, of selected curves, or curve by curve, where
// a picked glyph highlights what its constraint ties. It changes nothing.
#include "sketch/TsFwConstraintGroup.h"

#include <vector>

// Runs show2DConstraint and ends the command (aborted on 0).
void onShowCon();
// 1 at a normal end (and when the command may not run), 0 when abandoned at
// the sketch pick. The list is not used.
int show2DConstraint(std::vector<TsDbObjectId>& entities);

// The selection widening: the fixed points on (or at the centre of) each curve
// of the list are appended, each once.
void addFixedCurvePoints(std::vector<TsDbObjectId>& nodes);
bool collectFixedCurvePoints(const TsDbObjectId& curve, std::vector<TsDbObjectId>& out);
// The points held on the curve by point-on-curve constraints, each once, then
// its centre point when it has one.
bool collectCurvePoints(std::vector<TsDbObjectId>& out, const TsDbObjectId& curve);
bool hasFixedConstraint(const TsDbObjectId& geometry);
