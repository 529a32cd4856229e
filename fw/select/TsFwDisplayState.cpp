/*
 * Holds one entity reference with a visibility flag, and can copy itself into a database or file
 * itself. The flag is only stored here; nothing in this code applies it to the entity. The
 * reference is written before the flag and must be read in that order.
 */
#include "select/TsFwDisplayState.h"

#include <tsdb/TsDbDwgFiler.h>

FW_DEFINE_DATABASE(TsFwDisplayState, TsMeObject, "WORKPLANESAVEDDISPLAYITEM")

TsFwDisplayState::~TsFwDisplayState() = default;

void TsFwDisplayState::setEntity(const DbRef<TsDbEntity>& entity)
{
    assertWriteEnabled();
    mEntity = DbRef<TsDbEntity>(entity.id());
}

Fw::Status TsFwDisplayState::replicate(DbRef<TsFwDisplayState>& out, TsMeDatabaseContext* context) const
{
    assertReadEnabled();
    // The replica refers to the same entity by id; the entity itself is not copied.
    auto* copy = new TsFwDisplayState(DbRef<TsDbEntity>(mEntity.id()), mVisible);
    TsMeObject* added = context != nullptr ? copy->addToDatabase(context) : copy->addToDatabase(1, nullptr);
    if (added == nullptr) {
        // The copy was not added to a database, so it is still owned here and has to be deleted.
        delete copy;
        out = DbRef<TsFwDisplayState>();
        return Fw::eGenericError;
    }
    out = DbRef<TsFwDisplayState>(copy->objectId());
    copy->close();
    return Fw::eOk;
}

Tsrn::ErrorStatus TsFwDisplayState::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = TsMeObject::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    mEntity.dwgOutFields(filer);
    filer->writeBool(mVisible);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwDisplayState::dwgInFields(TsDbDwgFiler* filer)
{
    const Tsrn::ErrorStatus es = TsMeObject::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    // Locals hold the values until the filer status is checked, so a failed read changes neither
    // field.
    DbRef<TsDbEntity> entity;
    bool visible = true;
    entity.dwgInFields(filer);
    filer->readBool(&visible);
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    mEntity = entity;
    mVisible = visible;
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsFwDisplayState::subErase(bool erasing)
{
    if (!erasing || isUndoing() || isTransactionAborting())
        return Tsrn::eOk;
    assertWriteEnabled();
    // Only the item goes; the entity it refers to is not erased with it.
    return TsMeObject::subErase(erasing);
}
