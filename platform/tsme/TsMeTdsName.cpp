/*
 * Converts an entity name to an object id for filing and back again; a failed lookup in either
 * direction gives a null id or a cleared name, not an error.
 */
#include "TsMeTdsName.h"

#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/TsDbObjectId.h>

Tsrn::ErrorStatus writeTdsName(TsDbDwgFiler* filer, const TdsName name)
{
    TsDbObjectId id;
    if (!tdsNameNull(name) && tsdbGetObjectId(id, name) != Tsrn::eOk)
        id.setNull();
    return filer->writeSoftPointerId(id);
}

Tsrn::ErrorStatus readTdsName(TsDbDwgFiler* filer, TdsName name)
{
    // Cleared first, so a failed read or a null id leaves a null name.
    tdsNameClear(name);
    TsDbObjectId id;
    const Tsrn::ErrorStatus es = filer->readObjectId(&id);
    if (es != Tsrn::eOk)
        return es;
    if (!id.isNull() && tsdbGetTdsName(name, id) != Tsrn::eOk)
        tdsNameClear(name);
    return filer->filerStatus();
}
