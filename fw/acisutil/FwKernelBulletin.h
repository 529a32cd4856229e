#pragma once
// Brackets a run of kernel calls in one kernel bulletin board: the board is
// closed with the run's outcome when the guard goes out of scope, so that a
// failed run is rolled back, and the kernel's logging option is put back as
// it was. With the log flag set the run is recorded with logging on.
#include <gkr/outcome.h>

namespace FwAcisUtil {

class FwKernelBulletin {
public:
    FwKernelBulletin(outcome& result, int logFlag = 0);
    ~FwKernelBulletin();
    FwKernelBulletin(const FwKernelBulletin&) = delete;
    FwKernelBulletin& operator=(const FwKernelBulletin&) = delete;

private:
    friend void kernelBulletinBegin(FwKernelBulletin& guard, outcome& result, int logFlag);
    friend void kernelBulletinEnd(FwKernelBulletin& guard);
    int mLogFlag = 0;
    outcome* mResult = nullptr;
    int mSavedLogging = 0;
    bool mOpen = false;
};

// Opens the board of a guard (the constructor calls it).
void kernelBulletinBegin(FwKernelBulletin& guard, outcome& result, int logFlag);
// Closes it with the outcome and restores the logging option (the destructor
// calls it; a second call does nothing).
void kernelBulletinEnd(FwKernelBulletin& guard);

} // namespace FwAcisUtil
