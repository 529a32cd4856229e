/*
 * Holds process-wide hole-note state: a move flag, and function pointers that other code sets and
 * this code calls, doing nothing while they are null.
 */
#include "app/FwHoleNoteMove.h"

namespace {
int gHoleNoteMove = 0;

struct ServiceSteps {
    void (*install)() = nullptr;
    void (*remove)() = nullptr;
};
void (*gConvertRepository)(TsDbDatabase*) = nullptr;

ServiceSteps& serviceSteps()
{
    // Built on first use, so the steps can be set even during another source file's static
    // initialisation.
    static ServiceSteps steps;
    return steps;
}
} // namespace

void setHoleNoteMoveInProgress(int inProgress) { gHoleNoteMove = inProgress; }

int holeNoteMoveInProgress() { return gHoleNoteMove; }

void setHoleNoteServiceSteps(void (*install)(), void (*remove)()) { serviceSteps() = {install, remove}; }

void runHoleNoteServiceStep(int step)
{
    const ServiceSteps& s = serviceSteps();
    // Any step other than 1 or 2 is ignored.
    if (step == 1 && s.install != nullptr)
        s.install();
    else if (step == 2 && s.remove != nullptr)
        s.remove();
}

void setHoleNoteRepositoryConversion(void (*convert)(TsDbDatabase*)) { gConvertRepository = convert; }

void convertHoleNoteRepository(TsDbDatabase* db)
{
    if (gConvertRepository != nullptr && db != nullptr)
        gConvertRepository(db);
}
