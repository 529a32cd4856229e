/*
 * Resolves an entity name to an object id, opens the entity for write, makes it visible and closes
 * it; a failure at either step returns before the change.
 */
#include <tsme/TsMeEntityVisibility.h>

#include <tsme/TsMeStatus.h>

#include <tsdb/TsDbObjectId.h>
#include <tsdb/entities/TsDbEntity.h>

int fwUnBlankEntity(const TdsName name)
{
    TsDbObjectId id;
    if (tdsNameNull(name) || tsdbGetObjectId(id, name) != Tsrn::eOk || id.isNull())
        return TsMe::eFail;
    TsDbEntity* entity = nullptr;
    if (tsdbOpenObject(entity, id, TsDb::kForWrite) != Tsrn::eOk || entity == nullptr)
        return TsMe::eFail;
    entity->setVisibility(TsDb::kVisible);
    entity->close();
    return TsMe::eOk;
}
