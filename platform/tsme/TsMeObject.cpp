#include "TsMeObject.h"

#include <tsdb/TsDbDatabase.h>

TSRX_NO_CONS_DEFINE_MEMBERS(TsMeObject, TsDbObject);

TsMeObject::TsMeObject() = default;
TsMeObject::~TsMeObject() = default;

Tsrn::ErrorStatus TsMeObject::addToDatabase(const TsMeDatabaseContext& ctx)
{
    TsDbObjectId id;
    return addToDatabase(ctx, id);
}

Tsrn::ErrorStatus TsMeObject::addToDatabase(const TsMeDatabaseContext& ctx, TsDbObjectId& id)
{
    if (!ctx.database())
        return Tsrn::eNoDatabase;
    if (!isNotInDatabase())
        return Tsrn::eAlreadyInDb;
    Tsrn::ErrorStatus es = ctx.database()->addTsDbObject(id, this);
    if (es == Tsrn::eOk && !ctx.ownerId().isNull())
        es = setOwnerId(ctx.ownerId());
    return es;
}
