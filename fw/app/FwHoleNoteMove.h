#pragma once
// The process-wide hole-note state the application core keeps for hole notes.
//
// The hole-note move flag: while a hole note is moved its reactor
// ignores modification notices. Set by the moves; the editor reactor clears it
// when the outermost command ends.
void setHoleNoteMoveInProgress(int inProgress);
int holeNoteMoveInProgress();

// The hole notes' double-click edit: the hole notes' code gives the two steps (made
// once, before the module loads); the load steps run them at load and unload.
void setHoleNoteServiceSteps(void (*install)(), void (*remove)());
void runHoleNoteServiceStep(int step);

// The conversion of a drawing's older hole-note repository, run when a document is set
// up; the hole notes' code gives it (the core does not see their classes).
class TsDbDatabase;
void setHoleNoteRepositoryConversion(void (*convert)(TsDbDatabase*));
void convertHoleNoteRepository(TsDbDatabase* db);
