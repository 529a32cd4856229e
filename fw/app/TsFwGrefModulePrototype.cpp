#include "app/TsFwGrefModulePrototype.h"

#include <tsdb/TsRxClass.h>
#include <tsme/DbUtil.h>

TSRX_NO_CONS_DEFINE_MEMBERS(TsFwGrefModulePrototype, TsDbObject);

int TsFwGrefModulePrototype::open(TsDbDatabase* database, DbRef<TsFwGrefModulePrototype>& out)
{
    TsDbObjectId id;
    if (database == nullptr || DbUtil::findNamedObject(database, kNamedObjectKey, id) != Tsrn::eOk)
        return kNoModule;
    out = DbRef<TsFwGrefModulePrototype>(id);
    return out.open(TsDb::kForRead) == Tsrn::eOk ? 0 : kNoModule;
}
