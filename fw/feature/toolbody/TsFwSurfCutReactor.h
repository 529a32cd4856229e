#pragma once
// The surface cut's reactor on its host surface: marks the feature when the surface is
// erased, or moved by MOVE, ROTATE, SCALE or MIRROR outside the feature's own surface
// edit; at the end of the transaction it warns of a surface moved on its own and brings
// back a surface erased without its feature. Only undo and id translation carry the
// feature reference: a reactor read from a drawing file hears nothing until the feature
// plants a new one.
#include "app/FwRxClass.h"

#include <tsme/KlvxReactor.h>

class TsFwSurfCutReactor : public KlvxReactor {
    FW_DECLARE_MEMBERS(TsFwSurfCutReactor);

    TsFwSurfCutReactor() = default;
    explicit TsFwSurfCutReactor(const TsDbObjectId& feature) : mFeature(feature) {}
    ~TsFwSurfCutReactor() override = default;

    const TsDbObjectId& featureId() const { return mFeature; }

    void erased(const TsDbObject* obj, bool erasing = true) override;
    void modified(const TsDbObject* obj) override;
    void transactionEnding(const TsDbObject* obj) override;

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

private:
    TsDbObjectId mFeature;
};
