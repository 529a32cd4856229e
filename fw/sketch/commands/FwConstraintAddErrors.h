#pragma once
// What the commands that change a sketch's constraints tell and ask the user: why
// a constraint or dimension was refused, and whether to go on with a sketch that
// has suppressed constraints.
#include "depmgr/FwStatus.h"
#include "sketch/TsFwConstrainedSketch.h"

// One line for a refused constraint (isDimension 0) or dimension: over-constrained,
// inconsistent, already there or a cyclic dependency; nothing for any other status.
void reportConstraintAddError(Fw::Status status, int isDimension);
// 0 to go on, 5014 when the user declined. Asked only when a predecessor of the
// sketch is suppressed, "EXPERT" is below 2 and no script expression is running:
// in a box with "CMDDIA" on, else on the command line (no, Escape or a failed
// input decline). adding: before constraints are added (else deleted).
Fw::Status suppressedSketchConstraintsBeDamned(DbRef<TsFwConstrainedSketch> sketch, int adding);
