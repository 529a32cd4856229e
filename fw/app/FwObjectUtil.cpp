/*
 * Erases objects by id and picks out filers by their type.
 */
#include "app/FwObjectUtil.h"

#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/TsDbObject.h>

namespace FwObjectUtil {

void eraseObject(const TsDbObjectId& id)
{
    TsDbObject* obj = nullptr;
    if (!id.isNull() && tsdbOpenObject(obj, id, TsDb::kForWrite) == Tsrn::eOk) {
        // Erasing leaves the object open, so the close still has to follow.
        obj->erase();
        obj->close();
    }
}

bool filesOwnFields(const TsDbDwgFiler* filer)
{
    return filer->filerType() == TsDb::kFileFiler || filer->filerType() == TsDb::kUndoFiler;
}

} // namespace FwObjectUtil
