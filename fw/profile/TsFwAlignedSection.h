#pragma once
// A drawing section cut along two legs of a cut line that meet at an angle
// (a model cut line or one drawn in paper space). Its erase and clone treat
// the cut as the offset section does; the legs are chosen and checked when
// the section is made (pickAlignedCutLine).
#include "app/FwRxClass.h"
#include "profile/FwLinkedSection.h"

class TsFwAlignedSection : public FwLinkedSection {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwAlignedSection);

    TsFwAlignedSection() = default;
    TsFwAlignedSection(const TsDbObjectId& view, const TsDbObjectId& psCutline, std::int32_t flag,
                       const TsFwPartInstance& instance)
        : FwLinkedSection(view, psCutline, flag, instance)
    {}
};
