#pragma once
// A drawing section that breaks out the region of a closed break line of the
// part. Erasing it lets the break line go; a clone registers with its own
// copy of the break-line sketch.
#include "app/FwRxClass.h"
#include "profile/FwLinkedSection.h"

class TsFwBreakoutSection : public FwLinkedSection {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwBreakoutSection);

    TsFwBreakoutSection() = default;
    TsFwBreakoutSection(const TsDbObjectId& view, const TsDbObjectId& psCutline, std::int32_t flag,
                        const TsFwPartInstance& instance)
        : FwLinkedSection(view, psCutline, flag, instance)
    {}
};
