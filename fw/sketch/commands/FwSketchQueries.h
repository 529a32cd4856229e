#pragma once
// Queries on the sketch planes and sketches of the active part that the sketch
// commands ask before they build: which sketch plane is current (made on the
// user coordinate system when asked), whether a placement lies in it, whether
// a node has dependants and whether a profile may be copied.
#include "depmgr/FwStatus.h"

#include <tsge/TsGeMatrix3d.h>
#include <tsme/DbRef.h>

class TsFwDatumOrientedPlane;
class TsFwPart;
class TsFwProfile2d;
class TsMeDGrNode;

// The newest sketch plane of the active part that is not marked non-accessible;
// null when there is none or no active part. With create and none found, a new
// one on the current UCS (a work plane made by method 3, a work axis along the
// UCS's x and the sketch plane of the two); still null when the UCS holds a value
// that is not finite or has an axis of no length (nothing is made then).
void getCurrentSketchPlane(DbRef<TsFwDatumOrientedPlane>& plane, int create);
// A new sketch plane on the current UCS, in the coordinates of the part placed
// by partToWorld: its work plane made by method 3 (the UCS), a work axis along
// the UCS's x and the sketch plane of the two. eBadInput (nothing made) for a UCS
// that is not finite or has an axis of no length.
Fw::Status makeSketchPlaneOnUcs(const DbRef<TsFwPart>& part, const TsGeMatrix3d& partToWorld,
                                DbRef<TsFwDatumOrientedPlane>& plane);
// True when every entry of the matrix is finite.
bool isFiniteMatrix(const TsGeMatrix3d& m);
// True when the placements' xy planes coincide: normals parallel either way and
// the origins within the kernel's resolution along the normal.
bool isSamePlane(const TsGeMatrix3d& a, const TsGeMatrix3d& b);
// True when there is no current sketch plane or the placement (sketch to part)
// lies in it: normals parallel either way and origins within the kernel's
// resolution along the normal.
bool isCurrentSketchPlane(const TsGeMatrix3d& placement);
// Whether some node of the dependency graph follows the node.
bool hasDependants(const DbRef<TsMeDGrNode>& node);
// 1 when no geometry of the profile's loops is bound to the model, else 0.
int bIsFitToCopy(DbRef<TsFwProfile2d> profile);
// Whether a 2D path of the active part or a 3D path of the part is unconsumed;
// false for a null part.
bool unconsumedPathExists(const DbRef<TsFwPart>& part);
// The non-accessible flag of a sketch plane that getCurrentSketchPlane passes over.
inline constexpr unsigned kNonAccessibleSketchPlane = 0x1000000;
