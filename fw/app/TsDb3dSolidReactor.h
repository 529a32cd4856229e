#pragma once
// Watches the host 3D solid a part's base feature was made from: a copy of the
// solid loses the base feature's surface numbers, and an erase of the solid
// inside a transaction is undone when the transaction ends, with a message.
// Outside a transaction it does nothing.
#include "app/FwRxClass.h"

#include <tsdb/entities/TsDb3dSolid.h>
#include <tsme/DbRef.h>
#include <tsme/KlvxReactor.h>

class TsDb3dSolidReactor : public KlvxReactor {
public:
    FW_DECLARE_MEMBERS(TsDb3dSolidReactor);

    TsDb3dSolidReactor() = default;
    explicit TsDb3dSolidReactor(const DbRef<TsDb3dSolid>& solid) : mSolid(solid.id()) {}
    ~TsDb3dSolidReactor() override;

    const DbRef<TsDb3dSolid>& solid() const { return mSolid; }
    bool isArmed() const { return mArmed; }
    void arm();
    void disarm();

    void copied(const TsDbObject* object, const TsDbObject* copy) override;
    void erased(const TsDbObject* object, bool erasing) override;
    void transactionEnding(const TsDbObject* object) override;

    // Only the undo and id-translation filers carry the solid and the flag.
    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

private:
    DbRef<TsDb3dSolid> mSolid;
    bool mArmed = false;
};
