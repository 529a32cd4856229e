#pragma once
// The sketch command: selected host curves become a closed-profile sketch of the
// active part, on the current construction plane.
#include "depmgr/FwStatus.h"

#include <tsdb/TsDbObjectId.h>
#include <tsge/TsGeMatrix3d.h>
#include <tsme/DbRef.h>

#include <vector>

class TsFwClosedProfile2d;
class TsFwPath2d;

// The sketch of the curves in the active part: its plane feature, constraint group
// (with what the curves show inferred) and profile of the closed loops they form.
// Entities that cannot be sketched are passed over and counted on the command line.
// 5033 without an active part; 5035 when no curve can be sketched; 5000 (told on
// the command line) when the curves close no loop, loops share a point or the curves
// lie in more than one plane (they are left as they were); the status
// of the profile's sheets (told) when its loops touch or cross. A failure
// leaves nothing behind when the caller aborts its transaction. `taken` (when
// given) receives the number of curves the sketch holds. With a work plane of
// the part the curves, drawn on the drawing's XY plane, are carried onto it by
// its sketch transform and the sketch follows the plane from then on (5032,
// told, for a work plane that is no work plane of the active part).
// Without a work plane the curves are taken on `onPlane` (sketch to part
// coordinates; the XY plane unless given).
Fw::Status makeSketchFromCurves(const std::vector<TsDbObjectId>& curves, DbRef<TsFwClosedProfile2d>& sketch,
                                int* taken = nullptr, const TsDbObjectId& workPlane = TsDbObjectId(),
                                const TsGeMatrix3d& onPlane = TsGeMatrix3d());
// The same curves made a 2D sweep path of the active part instead, placed the same
// way: one chain, open or closed. It starts at the chain's end nearer the first
// curve's start (a closed chain at its point there; a lone circle has none).
// 5000 (told) when the curves branch, make more than one chain or loop, or the
// path crosses itself.
Fw::Status makePathFromCurves(const std::vector<TsDbObjectId>& curves, DbRef<TsFwPath2d>& path, int* taken = nullptr,
                              const TsDbObjectId& workPlane = TsDbObjectId(),
                              const TsGeMatrix3d& onPlane = TsGeMatrix3d());
// The same curves made the cut line (one open chain of straight segments, for a
// section view) or the break line (closed loops, for a breakout) of the active part.
Fw::Status makeSectionLineFromCurves(const std::vector<TsDbObjectId>& curves, bool breakLine, TsDbObjectId& made,
                                     int* taken = nullptr, const TsGeMatrix3d& onPlane = TsGeMatrix3d());
// KVCUTLINE and KVBREAKLINE: asks for the curves and makes them the cut line or break
// line, placed as KVPROFILE places a sketch; told and undone when refused. 0 always.
int onSectionLineTDS(bool breakLine);
// KVPROFILE (also KVSKETCH): asks for the curves, or first "PLane" and a work plane
// of the active part to sketch on. Without one the sketch lies in the current
// sketch plane when the curves lie in its orientation, else in the UCS's XY
// plane; curves in neither orientation ask whether the UCS is to be
// re-oriented to them (No makes nothing). 0 always (a failure is told and undone).
// With emptyEndsQuietly, Enter with nothing selected and Escape end the command
// with nothing made and no refusal; without, they are refused as no usable curve.
int onSketchTDS(bool emptyEndsQuietly = false);
// KV2DPATH: asks for the curves (or first "PLane" and a work plane) as KVPROFILE
// does and makes them a 2D path placed as KVPROFILE places a sketch. Escape ends it
// with nothing made and no refusal; no curve, curves of an existing sketch and what
// makePathFromCurves refuses are told and refused. 0 always.
int onPathTDS();
