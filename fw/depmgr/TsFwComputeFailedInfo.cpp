/*
 * Files a failed compute as two 32-bit integers, status before kernel error, and turns the pair
 * back into a message. Reading goes through locals, so a failed read leaves the old pair in place.
 */
#include "TsFwComputeFailedInfo.h"

#include "TsFwErrorMgr.h"

#include <gkr/outcome.h>
#include <tsdb/TsDbDwgFiler.h>

Tsrn::ErrorStatus TsFwComputeFailedInfo::dwgInFields(TsDbDwgFiler* filer)
{
    std::int32_t status = 0;
    std::int32_t kernel = 0;
    filer->readInt32(&status);
    filer->readInt32(&kernel);
    if (filer->filerStatus() == Tsrn::eOk) {
        mStatus = static_cast<Fw::Status>(status);
        mKernelError = kernel;
    }
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwComputeFailedInfo::dwgOutFields(TsDbDwgFiler* filer) const
{
    filer->writeInt32(mStatus);
    filer->writeInt32(mKernelError);
    return filer->filerStatus();
}

TsMeDBString TsFwComputeFailedInfo::text() const
{
    outcome result(mKernelError);
    TsFwErrorMgr::clearAcisError();
    // getErrorMessage is given only the status, so the kernel error has to be registered with the
    // manager before the call.
    TsFwErrorMgr::registerAcisError(result);
    return TsFwErrorMgr::getErrorMessage(mStatus);
}
