#pragma once
// A sketch's constraint group made from host curves the user selected: one record
// and one solver node per usable curve, placed on the sketch plane; and the two
// sketch tolerances the settings give.
#include "depmgr/FwStatus.h"

#include <tsdb/TdsName.h>
#include <tsdb/TsDbObjectId.h>
#include <tsge/TsGeMatrix3d.h>
#include <tsme/DbRef.h>

#include <vector>

class SelectionSet;

// An entity that cannot be part of a sketch.
inline constexpr Fw::Status kInvalidSketchItem = static_cast<Fw::Status>(5035);
class TsFwConstraintGroup;
class TsFwDatumOrientedPlane;

// The group of a new sketch on the plane (sketch to part coordinates): 0, or 5035
// when every selected entity was refused (then no group is made). An empty selection
// makes a group without geometry. The plane argument is not read.
Fw::Status makeConstraintGroupForSketch(const SelectionSet& selection, const TsGeMatrix3d& sketchTransform,
                                        DbRef<TsFwConstraintGroup>& group, DbRef<TsFwDatumOrientedPlane>& plane);
// The same for a list of entities; every one is used or the call fails as above
// (then the drawing is as it was).
Fw::Status makeConstraintGroupForSketch(const std::vector<TsDbObjectId>& entities, const TsGeMatrix3d& sketchTransform,
                                        DbRef<TsFwConstraintGroup>& group);
// Drawing units: the pick box's width in the current view ("KVSKMODE" 0: 1e-6).
double getSketchDistanceTolerance();
// Radians: "KVSKANGTOL" degrees ("KVSKMODE" 0: 1e-6).
double getSketchAngleTolerance();

// The per-entity loops of the two variants. The plain set's takes every entity
// it can (addSelectedEntityToSketch) and counts the rest in `filtered`: 5035 when
// some were filtered; the parts it passed are counted in `parts` when given.
// The list's stops at the first refused entity (collectSketchItems) with 5035,
// having taken back what it had swapped and recorded.
Fw::Status collectSketchItemsFromSet(const SelectionSet& selection, const TsGeMatrix3d& sketchTransform,
                                     const TsGeMatrix3d& partInverse, std::vector<TsDbObjectId>& records,
                                     long& filtered, long* parts = nullptr);
Fw::Status collectSketchItemsFromSelection(const std::vector<TsDbObjectId>& entities,
                                           const TsGeMatrix3d& sketchTransform, const TsGeMatrix3d& partInverse,
                                           std::vector<TsDbObjectId>& records);
// A new group (in the database) with a solver node on each record.
DbRef<TsFwConstraintGroup> buildConstraintGroupGeometry(const TsGeMatrix3d& localToWorld,
                                                        const TsGeMatrix3d& partInstance,
                                                        const std::vector<TsDbObjectId>& records);
// Whether the lines, arcs and circles among the entities all lie in one plane parallel
// to the sketch plane (sketch to part coordinates, of the active part instance), from
// which a sketch takes them onto its plane; nothing is changed. Ellipses and splines
// off the sketch plane are passed over by the collection instead. sharedLevel, when
// given, receives that plane's height above the sketch plane (sketch coordinates; a
// planar ellipse's or spline's when there is no line, arc or circle; else 0).
bool curvesShareAPlane(const std::vector<TsDbObjectId>& curves, const TsGeMatrix3d& sketchTransform,
                       double* sharedLevel = nullptr);
// The active part instance's transform, part to world (identity without one).
TsGeMatrix3d partInstanceTransform();
