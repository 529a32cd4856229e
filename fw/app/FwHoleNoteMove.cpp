#include "app/FwHoleNoteMove.h"

namespace {
int gHoleNoteMove = 0;
} // namespace

void setHoleNoteMoveInProgress(int inProgress) { gHoleNoteMove = inProgress; }

int holeNoteMoveInProgress() { return gHoleNoteMove; }
