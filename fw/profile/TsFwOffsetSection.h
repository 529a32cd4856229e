#pragma once
// A drawing section cut along a cut line or another profile of the part, or
// along a cut line drawn in paper space over the parent view. Erasing it lets
// its cut go (a cut line loses a user, a profile is unconsumed, a paper-space
// cut line is erased); a clone gets its own copy of the cut-line sketch.
#include "app/FwRxClass.h"
#include "profile/FwLinkedSection.h"

class TsFwOffsetSection : public FwLinkedSection {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwOffsetSection);

    TsFwOffsetSection() = default;
    TsFwOffsetSection(const TsDbObjectId& view, const TsDbObjectId& psCutline, std::int32_t flag,
                      const TsFwPartInstance& instance)
        : FwLinkedSection(view, psCutline, flag, instance)
    {}

    int sectionType() const override { return kOffset; }
    // A drawn cut line turns back into its polyline for editing (the symbol hidden,
    // the view to be updated); a cut line of the part changes nothing. Always true.
    bool editSectionSymbol() override;
    bool hasValidCutline() const override { return link().cutlineValid(); }

    // The symbol in the parent view, made or followed by the drawing module's maker
    // (5100 done, -5001 failed); eNotApplicable without one installed.
    using SymbolMaker = int (*)(TsKdSection& section, bool exists);
    static void setSymbolMaker(SymbolMaker maker);
    Tsrn::ErrorStatus createSectionSymbol() override;
    Tsrn::ErrorStatus updateSectionSymbol() override;

protected:
    // Drawings before 2.0.0.28 filed no part occurrence (those from 2.0.0.25 to
    // 2.0.0.27 a matrix in its stead), before 7.0.0.1 no paper-space cut line.
    FwProfile::LinkLayout filedLayout() const override;
    const char* listLine() const override { return "Offset section."; }
};
