#pragma once
// The process-wide hole-note move flag: while a hole note is moved its reactor
// ignores modification notices. Set by the moves; the editor reactor clears it
// when the outermost command ends.
void setHoleNoteMoveInProgress(int inProgress);
int holeNoteMoveInProgress();
