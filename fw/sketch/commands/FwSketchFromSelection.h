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
// The same for a list of entities; every one is used or the call fails as above.
Fw::Status makeConstraintGroupForSketch(const std::vector<TsDbObjectId>& entities, const TsGeMatrix3d& sketchTransform,
                                        DbRef<TsFwConstraintGroup>& group);
// Drawing units: the pick box's width in the current view ("KVSKMODE" 0: 1e-6).
double getSketchDistanceTolerance();
// Radians: "KVSKANGTOL" degrees ("KVSKMODE" 0: 1e-6).
double getSketchAngleTolerance();

// One record for the entity (a line, arc, circle or ellipse of model space lying in the
// sketch plane) added to `records`; 0 when the entity is refused (with the reason on
// the command line where there is one), nonzero when it was taken or skipped quietly
// (a line of no length, a curve that cannot become a sketch entity). A plain host
// curve taken is first replaced in place by the sketch entity of its kind.
int collectFilteredSketchItem(std::vector<TsDbObjectId>& records, const TsGeMatrix3d& sketchTransform,
                              const TdsName entity, const TsGeMatrix3d& partInverse);
// A new group (in the database) with a solver node on each record.
DbRef<TsFwConstraintGroup> buildConstraintGroupGeometry(const TsGeMatrix3d& localToWorld,
                                                        const TsGeMatrix3d& partInstance,
                                                        const std::vector<TsDbObjectId>& records);
// Whether the lines, arcs and circles among the entities all lie in one plane parallel
// to the sketch plane (sketch to part coordinates, of the active part instance), from
// which a sketch takes them onto its plane; nothing is changed. Ellipses and splines
// off the sketch plane are passed over by the collection instead.
bool curvesShareAPlane(const std::vector<TsDbObjectId>& curves, const TsGeMatrix3d& sketchTransform);
// The active part instance's transform, part to world (identity without one).
TsGeMatrix3d partInstanceTransform();
