#pragma once
// The constraint glyphs and curve numbers of a whole sketch as ordinary
// entities of model space, for other modules to keep (no display controller):
// the caller owns the list and erases them again.
#include <tsdb/TsDbObjectId.h>
#include <tsge/TsGeMatrix3d.h>
#include <tsme/DbRef.h>

#include <vector>

class TsFwConstrainedSketch;

// Erases the entities of the list (the glyphs of an earlier call), then makes
// the glyphs of every curve of the sketch and puts them in the list.
void displayConstraints(const TsDbObjectId& sketch, std::vector<TsDbObjectId>& entities);
// The glyphs, or the tag, of one curve numbered by the curve list, at the
// glyph size (drawing units) under the sketch transform; both 0.
int displayCurveConstraintGlyphs(const TsDbObjectId& curve, const std::vector<TsDbObjectId>& curves, double size,
                                 const TsGeMatrix3d& transform, std::vector<TsDbObjectId>& entities);
int displayCurveTag(const TsGeMatrix3d& transform, const TsDbObjectId& curve, const std::vector<TsDbObjectId>& curves,
                    double size, std::vector<TsDbObjectId>& entities);

// KVCONGLYPHS: pick a sketch of the active part (Off erases the glyphs shown);
// its glyphs stay until the next call, for the session only (left out of saves).
void onConstraintGlyphs();
