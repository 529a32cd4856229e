#pragma once
// Selecting curves of an existing sketch for a new one re-defines that
// sketch: a new constraint group is made from the whole selection on the
// sketch's plane and the sketch hands its constraints, dimensions and loop
// numbers over to it, so the features built on it keep working.
#include "depmgr/FwStatus.h"

#include <tsme/DbRef.h>
#include <tsme/TsMeUGrNode.h>

#include <vector>

class TsFwClosedProfile2d;
class TsFwConstrainedSketch;
class TsFwConstraintGroup;
class TsGeMatrix3d;
class TsRxClass;

// The closed loops the group's curves make, for the caller to free (freeLoops):
// 0; 5000 with none left when the group cannot be read or its curves close no
// loop (told).
Fw::Status findClosedLoops(const DbRef<TsFwConstraintGroup>& group, TsMeUGrNodeTsMeDbRefArrayTsMePtrArray& loops);
void freeLoops(TsMeUGrNodeTsMeDbRefArrayTsMePtrArray& loops);

// Whether a sketch of the active part holds one of the curves; nothing is changed.
bool curvesInSketch(const std::vector<TsDbObjectId>& curves);

// The closed-profile sketch of the active part, not consumed by a feature,
// whose group uses one of the curves (null when none); 5000 with a message
// when the curves belong to more than one such sketch, to one that takes
// no curves (canAppend false), to a sketch a feature uses (named by that
// feature), to a sketch of another part, to a cut line no longer valid, or
// to a sketch of another kind that something is built on. A free sketch of
// another kind, and with `onPlane` (sketch to part) a free closed profile off
// that plane with no geometry on the model, is erased by an update so that a
// new sketch is made of its curves (0 with a null sketch; 5000 when the
// update fails).
Fw::Status getExistingSketch(const std::vector<TsDbObjectId>& curves, DbRef<TsFwClosedProfile2d>& sketch,
                             const TsGeMatrix3d* onPlane = nullptr);
// The same for a sketch of the wanted kind (a split line): a free one of that
// kind is answered for re-definition, a consumed one refused like a consumed
// closed profile, one of another kind dropped as above.
Fw::Status getExistingSketch(const std::vector<TsDbObjectId>& curves, const TsRxClass* wanted,
                             DbRef<TsFwConstrainedSketch>& sketch);
// The sketch erased by a model update, its host curves kept: 0, or 5000.
Fw::Status eraseSketchByUpdate(const DbRef<TsFwConstrainedSketch>& sketch);
// The same, telling "Redefining existing sketch." when it went.
Fw::Status dropExistingSketch(const DbRef<TsFwConstrainedSketch>& sketch);
// Re-defines the sketch from the curves: 0; 5035 without a usable curve;
// 5000 when the curves close no loop or lie in more than one plane; 5014 when the user kept dimensions that
// could not be attached. On failure the caller aborts its command.
Fw::Status redefineSketchFromCurves(const DbRef<TsFwClosedProfile2d>& sketch, const std::vector<TsDbObjectId>& curves);
