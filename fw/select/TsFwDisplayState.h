#pragma once
// One item of a saved work-plane display group: a host entity and whether the
// group shows it.
#include "app/FwRxClass.h"
#include "depmgr/FwStatus.h"

#include <tsdb/entities/TsDbEntity.h>
#include <tsme/DbRef.h>
#include <tsme/TsMeObject.h>

class TsMeDatabaseContext;

class TsFwDisplayState : public TsMeObject {
public:
    FW_DECLARE_DATABASE_MEMBERS(TsFwDisplayState);

    TsFwDisplayState() = default;
    TsFwDisplayState(const DbRef<TsDbEntity>& entity, bool visible) : mEntity(entity), mVisible(visible) {}
    ~TsFwDisplayState() override;

    const DbRef<TsDbEntity>& entity() const { return mEntity; }
    void setEntity(const DbRef<TsDbEntity>& entity);
    bool isVisible() const { return mVisible; }

    // A new item with the same entity and flag in the context's database (the
    // working database without one); `out` refers to it. 0, or 5000 when it
    // cannot be added.
    Fw::Status replicate(DbRef<TsFwDisplayState>& out, TsMeDatabaseContext* context) const;

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;
    Tsrn::ErrorStatus subErase(bool erasing) override;

private:
    DbRef<TsDbEntity> mEntity;
    bool mVisible = true;
};
