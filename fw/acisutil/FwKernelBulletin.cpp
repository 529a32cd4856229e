/*
 * Opens and closes the bulletin board through two free functions, so a board can be closed before
 * its scope ends; mOpen then turns the destructor's call into a no-op.
 */
#include "acisutil/FwKernelBulletin.h"

#include <gkr/bulletin.h>

namespace FwAcisUtil {

FwKernelBulletin::FwKernelBulletin(outcome& result, int logFlag) { kernelBulletinBegin(*this, result, logFlag); }

FwKernelBulletin::~FwKernelBulletin() { kernelBulletinEnd(*this); }

void kernelBulletinBegin(FwKernelBulletin& guard, outcome& result, int logFlag)
{
    guard.mLogFlag = logFlag;
    // Only the address is kept: the outcome must outlive the guard, and its value at closing time
    // is the one used.
    guard.mResult = &result;
    guard.mSavedLogging = logging_opt_on() ? 1 : 0;
    if (logFlag != 0)
        set_logging(1);
    api_bb_begin(logFlag == 0);
    guard.mOpen = true;
}

void kernelBulletinEnd(FwKernelBulletin& guard)
{
    if (!guard.mOpen)
        return;
    guard.mOpen = false;
    api_bb_end(*guard.mResult, guard.mLogFlag != 1, guard.mSavedLogging == 0);
    set_logging(guard.mSavedLogging);
}

} // namespace FwAcisUtil
