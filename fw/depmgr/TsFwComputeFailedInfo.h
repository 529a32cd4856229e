#pragma once
// What a node keeps of its last failed compute: the status and the kernel
// error the error manager held then.
#include "depmgr/FwStatus.h"

#include <tsdb/TsrnErrorStatus.h>
#include <tsme/TsMeDBString.h>

#include <cstdint>

class TsDbDwgFiler;

class TsFwComputeFailedInfo {
public:
    TsFwComputeFailedInfo() = default;
    TsFwComputeFailedInfo(Fw::Status status, std::int32_t kernelError) : mStatus(status), mKernelError(kernelError) {}
    virtual ~TsFwComputeFailedInfo() = default;
    virtual Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer);
    virtual Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const;

    Fw::Status status() const { return mStatus; }
    std::int32_t kernelError() const { return mKernelError; }
    // The message of the status, told with this record's kernel error (it
    // becomes the error manager's last kernel error).
    TsMeDBString text() const;

private:
    Fw::Status mStatus = Fw::eOk;
    std::int32_t mKernelError = 0;
};
