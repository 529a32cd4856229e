#include "feature/TsFwInstanceScheduleTraits.h"

FW_DEFINE_RUNTIME(TsFwInstanceScheduleTraits, TsRxObject);

Fw::Status TsFwInstanceScheduleTraits::suppressInst(std::uint32_t instance)
{
    return mSuppressed.insert(instance).second ? Fw::eOk : Fw::eGenericError;
}

Fw::Status TsFwInstanceScheduleTraits::unsuppressInst(std::uint32_t instance)
{
    return mSuppressed.erase(instance) ? Fw::eOk : Fw::eGenericError;
}
