#pragma once
// Turning a selected host curve into the module's sketch entity of its kind,
// in place: the new entity takes over the old one's id, handle, extended data,
// extension dictionary and properties, so references to the selected curve
// keep working, and a grip edit of it drags its sketch. The old entity goes to
// the sketch-geometry auto-erase under the id the new one was added with.
#include "depmgr/FwStatus.h"

#include <tsdb/TdsName.h>

class TsDbEntity;
class TsDbPolyline;
class TsGeMatrix3d;
class TsDbObjectId;

#include <vector>

// 0 when done or already a sketch entity of that kind; 5000 when the entity
// cannot be opened for write, is not of the kind, or is a line of no length;
// else the status of adding the new entity to model space.
Fw::Status convertToSketchLine(const TdsName entity);
Fw::Status convertToSketchArc(const TdsName entity);
Fw::Status convertToSketchCircle(const TdsName entity);
Fw::Status convertToSketchEllipse(const TdsName entity);
Fw::Status convertToSketchSpline(const TdsName entity);

// Puts the new sketch entity (in the database, open for write, the caller
// closes it) in the old entity's place; the old one is auto-erased. 0, or the
// status of the swap (then nothing changed).
Fw::Status swapInSketchEntity(TsDbEntity* sketchEntity, const TdsName old);

// Turns the lightweight polyline's normal towards the sketch's +z (mapped by
// the inverse part-instance and inverse sketch-plane transforms) by mirroring
// it in its own plane: the curve keeps its place. The polyline is open for write.
void alignLwPolylineNormal(TsDbPolyline* polyline, const TsGeMatrix3d& sketchTransform,
                           const TsGeMatrix3d& partInverse);
// Each segment of the polyline becomes a sketch line or arc in model space
// (a line whose ends meet is dropped), and each one longer than the kernel's
// resolution a record, appended to records. 1 when done, 0 when the polyline
// cannot be exploded or a segment cannot be added.
int explodeIntoSketchSegments(const TsDbPolyline* polyline, std::vector<TsDbObjectId>& records);
