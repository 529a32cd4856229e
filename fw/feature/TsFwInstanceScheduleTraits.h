#pragma once
// The instance schedule of a pattern: which of its instances are suppressed.
// The pattern traits hand it to the images of the pattern's instances.
#include "app/FwRxClass.h"
#include "depmgr/FwStatus.h"

#include <cstdint>
#include <set>

class TsFwInstanceScheduleTraits : public TsRxObject {
    FW_DECLARE_MEMBERS(TsFwInstanceScheduleTraits);

    bool isInstSuppressed(std::uint32_t instance) const { return mSuppressed.count(instance) != 0; }
    // 5000 when the instance is suppressed already (resp. not suppressed).
    Fw::Status suppressInst(std::uint32_t instance);
    Fw::Status unsuppressInst(std::uint32_t instance);

private:
    std::set<std::uint32_t> mSuppressed;
};
