#include <tsdb/TdsName.h>
#include <tsdb/TsDbObjectId.h>

Tsrn::ErrorStatus tsdbGetObjectId(TsDbObjectId& id, const TdsName name)
{
    id.setNull();
    if (name == nullptr || tdsNameNull(name))
        return Tsrn::eNullObjectId;
    id.setFromOldId(name[0]);
    return Tsrn::eOk;
}

Tsrn::ErrorStatus tsdbGetTdsName(TdsName name, const TsDbObjectId& id)
{
    if (name == nullptr)
        return Tsrn::eInvalidInput;
    tdsNameClear(name);
    if (id.isNull())
        return Tsrn::eNullObjectId;
    name[0] = id.asOldId();
    name[1] = 0;
    return Tsrn::eOk;
}
