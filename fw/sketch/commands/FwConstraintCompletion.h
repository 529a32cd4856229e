#pragma once
// The last stage of every add-constraint option: the new constraint node is
// offered to the sketch's solver while the geometry that should stay where the
// user sees it is held by a GeometryLock, then the sketch is solved and its
// state told. The first item moves; the second (for a mirror the mirror line
// and the second mirrored curve) is held. A refused constraint is told and its
// node erased, so that the drawing keeps no loose constraint.
#include "depmgr/FwStatus.h"
#include "sketch/TsFwConstraintGroup.h"

struct ConstraintCompletion {
    TsDbObjectId constraint;
    DbRef<TsFwConstrainedGeometry> moved;      // item 1 (mirror: the first mirrored curve)
    DbRef<TsFwConstrainedGeometry> held;       // item 2, may be null (mirror: the second mirrored curve)
    DbRef<TsFwConstrainedGeometry> mirrorLine; // a mirror's line, null otherwise
    DbRef<TsFwConstraintGroup> group;
    DbRef<TsFwConstrainedGeometry> movedEnd; // equal x or y: the end of item 1 used, may be null
    bool lock = true;                        // false: nothing is held (equal length, a model centre)
    bool trialFirst = true;                  // the solver's check of the constraint before it joins
    // The items keep their order in the constraint but swap roles: the first is
    // held and the second moves (a sketched work point's fixed copy comes first).
    bool secondMoves = false;
};

// 0 when the constraint was added and the sketch solved; 5038 (told) when the
// item that would move is fixed; the solver's refusal (5036, 5038, 5063, told);
// 5000 without a constraint node. The node is erased on every refusal.
Fw::Status completeAddedConstraint(const ConstraintCompletion& c);

// Erases a constraint node that is not part of its sketch any more (or was
// never connected), taking it out of the group first when it is there.
void eraseRefusedConstraint(const TsDbObjectId& constraint, const DbRef<TsFwConstraintGroup>& group);
