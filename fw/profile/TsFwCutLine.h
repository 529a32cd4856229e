#pragma once
// A sketch in the part that a drawing section view cuts along. It counts the
// sections that use it, erases itself when the last one lets go, asks the
// drawing views to refresh while it is used, and tells whether its sketch
// still describes a cut: two lines at any angle, or three and more that are
// parallel or perpendicular to one another.
#include "profile/TsFwProfile2d.h"

#include <cstdint>

#include <vmekcom/FwCustomFilters.h>

class TsFwCutLine : public TsFwProfile2d {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwCutLine);

    TsFwCutLine() = default;
    TsFwCutLine(const DbRef__TsFwPart& part, const TsDbObjectId& plane, const DbRef<TsFwConstraintGroup>& group,
                const TsFwProfileDescriptorTsMePtrList& descriptors);

    virtual void addReference();
    // Erases the cut line (and clears its section flag) when the last user lets go;
    // a release without a user is refused.
    virtual void releaseReference();
    virtual bool isReferenced() const { return mReferences != 0; }
    std::uint32_t referenceCount() const { return mReferences; }

    bool notifyDrawingManagerOnChange() const override { return isReferenced(); }
    bool bIsValidCutLine() const;
    // 1 when every geometry that is neither read-only nor construction is a line or a point.
    int isConstrainedGeometryValid() const;
    // The user-interface module chooses the cut line; 0 without it.
    static int selectProfile(const DbRef<TsFwConstraintGroup>& group, TsFwProfileDescriptorTsMePtrList& out);

    TsMeDBString userName() const override;
    Fw::Status objectModified(const TsDbObject* object) override { return objectModifiedMarkingPart(object); }
    // While a section view uses the cut line, none of its host entities may
    // go: the user is told (once a transaction) and every erased one comes
    // back when the transaction ends; the sketch keeps its geometry.
    Fw::Status objectErased(const TsDbObject* object, bool erasing) override;
    const char* uiName() const override;
    unsigned long customFilter() const override { return FW_CUTLINE_SKETCH; }

    // The delete-feature command's step for cut lines: a hidden cut line about
    // to be deleted is shown while the user is asked (true when it was), and
    // hidden again when the user declines.
    static bool showForDelete(const DbRef<TsFwFeature>& feature, bool& skipHighlight);
    static void hideAfterDelete(const DbRef<TsFwFeature>& feature);

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

private:
    std::uint32_t mReferences = 0;
};
