/*
 * Remembers whether the constructor opened the object itself, so the destructor closes only that
 * one and leaves an object the caller had open alone.
 */
#include "TsMeWriteAccess.h"

#include <tsdb/TsDbDatabaseImpl.h>

TsMeWriteAccess::TsMeWriteAccess(const TsDbObjectId& id)
{
    if (id.isNull()) {
        mStatus = Tsrn::eNullObjectId;
        return;
    }
    TsDbObject* obj = tsdbObjectOf(id);
    // An erased object goes through the open call even if it is already write-enabled.
    if (obj != nullptr && obj->isWriteEnabled() && !id.isErased()) {
        mObj = obj;
        return;
    }
    mStatus = tsdbOpenObject(mObj, id, TsDb::kForWrite, true);
    mOpenedHere = mStatus == Tsrn::eOk;
}

TsMeWriteAccess::~TsMeWriteAccess()
{
    if (mOpenedHere && mObj != nullptr)
        mObj->close();
}
