#pragma once
// A closed sketch that a drawing breakout section uses. Like a cut line it
// counts its sections, erases itself when the last one lets go and asks the
// drawing views to refresh while it is used.
#include "profile/TsFwClosedProfile2d.h"

#include <cstdint>

#include <vmekcom/FwCustomFilters.h>

class TsFwBreakline : public TsFwClosedProfile2d {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwBreakline);

    TsFwBreakline() = default;
    TsFwBreakline(const DbRef__TsFwPart& part, const TsDbObjectId& plane, const DbRef<TsFwConstraintGroup>& group,
                  const TsFwProfileDescriptorTsMePtrList& descriptors);

    virtual void addReference();
    virtual void releaseReference();
    virtual bool isReferenced() const { return mReferences != 0; }
    std::uint32_t referenceCount() const { return mReferences; }

    bool notifyDrawingManagerOnChange() const override { return isReferenced(); }
    const char* uiName() const override;
    unsigned long customFilter() const override { return FW_BREAKLINE_SKETCH; }

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

private:
    std::uint32_t mReferences = 0;
};
