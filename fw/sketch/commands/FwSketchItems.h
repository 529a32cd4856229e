#pragma once
// One selected host entity made into the records a new sketch's group holds: a
// plain host curve is first replaced in place by the sketch entity of its kind
// (same id and handle), a polyline is exploded into sketch lines and arcs, and
// what cannot be sketched is refused with its class named on the command line.
#include "depmgr/FwStatus.h"

#include <tsdb/TdsName.h>
#include <tsdb/TsDbObjectId.h>
#include <tsge/TsGeMatrix3d.h>

#include <cstddef>
#include <vector>

class TsDbSpline;

// The plain collection: 1 when the entity was handled (records appended, or
// passed over quietly: a part, a dimension, a line of no length, a curve that
// cannot become a sketch entity), 0 when it is refused (a mesh, a 3D polyline,
// an unusable spline, a polyline whose vertices or bulges make no finite
// curve, any other kind). The matrices (sketch to part, world to part) only
// turn a polyline's normal towards the sketch.
int collectSketchItems(const TdsName entity, const TsGeMatrix3d& sketchTransform, const TsGeMatrix3d& partInverse,
                       std::vector<TsDbObjectId>& records);
// The same with the checks of a plain selection: the entity must be a visible
// entity of model space, and an ellipse or a spline must lie in the sketch
// plane (refused with the reason told otherwise); a dimension is filtered (0)
// without a word, a part passed (1) without geometry.
int addSelectedEntityToSketch(std::vector<TsDbObjectId>& records, const TsGeMatrix3d& sketchTransform,
                              const TdsName entity, const TsGeMatrix3d& partInverse);
// Whether the entity is a part: a selection passes it, and does not count it among
// the items selected.
bool isPartEntity(const TdsName entity);
// Finishes a polyline made into the records from `first` on: the polyline goes
// to the sketch-geometry auto-erase and the new sketch entities are drawn.
void drawConvertedSketchEntities(std::size_t first, const std::vector<TsDbObjectId>& records, const TdsName source);
// A spline with fit data is usable; one of control points only is not when two
// consecutive control points are equal.
bool isValidSketchSpline(const TsDbSpline& spline);
// The largest bulge taken: larger ones (an arc all but closed, of a radius far
// beyond its chord) are no curve a sketch can hold.
inline constexpr double kMaxSketchBulge = 1e6;
