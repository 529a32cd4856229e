#pragma once
// The add-constraint command: geometric constraints between curves and points of
// the active part's sketches that the user picks, with the sixteen options of
// the option list (horizontal, vertical, parallel, collinear, perpendicular,
// projection, join, concentric, tangent, equal x, equal y, equal radius, equal
// length, mirror, fix, and eXit). The first item picked moves, the second is
// held (FwConstraintCompletion.h). Points are picked with a point selector over
// the part's sketches: a pick near a curve end or a centre snaps to it. A
// projection or join also takes a sketched work point or work point, the end of
// a straight edge or the centre of a circular or elliptic edge of the active
// part's body, as a point bound to it in the sketch of the other item; the
// two-curve options take a straight, circular or elliptic model edge as one item
// (equal x and y a round edge's centre; a tangent refuses a round edge the
// sketch sees edge-on) or a work axis or work plane as a line, and a mirror a
// straight model edge as its line.
#include "depmgr/FwStatus.h"
#include "select/FwModelEdgeRep.h"
#include "sketch/TsFwConstraintGroup.h"

#include <vector>

class PointSelector;
class TsFwFeature;
class TsFwPickList;

// A prompt routine the item getter calls in place of its own prompt: it reads
// the user's pick into the list and answers nonzero when the user typed a
// keyword instead.
using FwConstraintPickPrompt = int (*)(TsFwPickList& picks, void* data);

// The mirror's first pick: "Select first item to mirror or [New mirror line]: ".
// 0 after a pick, 1 when the user typed the keyword, 2 for anything else (a
// cancel, Enter); data is not used.
int constraintPickPrompt(TsFwPickList& picks, void* data);

// Item kinds a pick may be (bits).
enum : int {
    kAddConLine = 1,
    kAddConCircle = 2,
    kAddConEllipse = 4,
    kAddConSpline = 8,
    kAddConPoint = 16
};

// The item pick (FwConstraintItemPick.h) on the active part, answering the
// group of the sketch the item came from: asks until the user picks a curve of
// one of the allowed kinds in a sketch of the active part (telling why a pick
// was refused). With a prompt routine the routine asks instead of the prompt
// text; its keyword answer (1) goes into *keyword and returns 0 at once with no
// item, any other nonzero answer cancels. With a point selector the pick
// passes through it and snaps to the point it marks; with the point kind allowed
// a sketch point (or the centre point of a sketch curve) at the pick point comes
// before the curves picked. With a model-edge output, a pick over an edge of
// the active part's body of an allowed kind answers that edge (no geometry, no
// group; the caller makes it sketch geometry). With a work-feature output and
// lines allowed, a pick of a work axis or work plane of the active part answers
// that feature the same way (kind 1). A pick that finds no item is told
// (message 112), one of another kind told with the kinds allowed (message 113).
// 0 with the node and its group (and its kind bit in *kind); 5021 no input;
// 5014 cancelled.
Fw::Status fwGetItemForAddConstraint(const char* prompt, int allowedKinds, TsFwPickList& picks,
                                     DbRef<TsFwConstrainedGeometry>& geometry, DbRef<TsFwConstraintGroup>& group,
                                     int* keyword = nullptr, FwConstraintPickPrompt promptRoutine = nullptr,
                                     void* extra = nullptr, PointSelector* snap = nullptr, int* kind = nullptr,
                                     FwModelEdgeRep* edge = nullptr, DbRef<TsFwFeature>* workFeature = nullptr);

// The sketches of the active part: all (which 0), those no feature consumed yet
// (1) or the consumed ones (2); empty without an active part.
std::vector<TsDbObjectId> activePartSketches(int which = 0);
// The constrained point of a sketch of the active part at a world point seen along
// the ray (the centre point of a curve centred there first, made when missing);
// null when none is within 1e-6. which chooses the sketches as activePartSketches does.
DbRef<TsFwConstrainedGeometry> findSketchPointAt(const TsGePoint3d& world, const TsGeVector3d& ray,
                                                 DbRef<TsFwConstraintGroup>& group, int which = 0);

// Constraint kinds of the option list (the option keyword in quotes); 14 is no
// kind.
enum FwConstraintKind : int {
    kConstraintExit = 0,         // "eXit"
    kConstraintHorizontal = 1,   // "Hor"
    kConstraintVertical = 2,     // "Ver"
    kConstraintParallel = 3,     // "PAr"
    kConstraintColinear = 4,     // "CL"
    kConstraintPerpendicular = 5, // "PErp"
    kConstraintProjection = 6,   // "PRoj"
    kConstraintJoin = 7,         // "Join"
    kConstraintConcentric = 8,   // "CN"
    kConstraintTangent = 9,      // "Tan"
    kConstraintXValue = 10,      // "XValue"
    kConstraintYValue = 11,      // "YValue"
    kConstraintRadius = 12,      // "Radius"
    kConstraintLength = 13,      // "Length"
    kConstraintMirror = 15,      // "Mir"
    kConstraintFix = 16          // "Fix"
};

// KVADDCON: asks for an option, then its items, until eXit, Enter or a cancel;
// after a constraint was added the same option runs again, after a refusal the
// option is asked again. Each pass is one transaction, taken back when the pass
// was refused. A remembered mirror line is drawn in the grip colour only while
// a pass runs with it.
void onAddConstraint();
// One constraint of the kind, its items picked from the user, for other
// modules (no mirror line remembered). objects is neither read nor filled.
// A kind outside 1 to 16, or 14, makes nothing and answers 0.
Fw::Status createConstraint(int& kind, DbRefTsMeValArray<TsMeObject>& objects);
