// Audits of the links and sections older drawings kept: a link no table uses
// and a section whose link lies in another drawing are erased.
#include "app/TsFwAppl.h"
#include "params/TsFwExcelSpreadsheet.h"
#include "params/TsFwMetaTable.h"
#include "params/TsFwParamMgr.h"
#include "params/TsFwParamTable.h"
#include "part/TsFwPart.h"

#include <tsdb/TsDbAuditInfo.h>
#include <tsdb/TsDbDatabase.h>
#include <tsme/TsMeExternalFile.h>

#include <string>

namespace {
const TsFwVersion kTablesAsObjects(3, 0, 0, 0);

std::string handleText(const TsDbObjectId& id)
{
    return id.isNull() ? std::string("0") : id.handle().toString();
}

// The table an older part's table reference leads to: the section's table read
// with it, or a table the upgrade made already.
const TsFwMetaTable* tableOf(const TsDbObjectId& id)
{
    const TsDbObject* object = tsmePeekObject(id);
    if (const auto* section = TsFwParamTable::cast(object))
        return section->oldTable() != nullptr ? section->oldTable()
                                              : TsFwMetaTable::cast(tsmePeekObject(section->table().id()));
    return TsFwMetaTable::cast(object);
}

// Whether a table-driven part's table, or the drawing's global table, uses the link.
bool linkInUse(TsDbDatabase* db, const TsDbObjectId& link)
{
    for (const TsDbObjectId& id : db->objectIds()) {
        const DbRef<TsDbObject> object(id, TsDb::kForRead);
        const auto* part = object.isOpen() ? TsFwPart::cast(object.get()) : nullptr;
        if (part == nullptr || part->table().isNull())
            continue;
        const TsFwMetaTable* table = tableOf(part->table().id());
        if (table != nullptr && table->spreadsheet().id() == link)
            return true;
    }
    // Kept also when the global parameters' table names it: erasing it would
    // leave that table without its workbook.
    const auto* mgr = TsFwParamMgr::cast(tsmePeekObject(TsFwAppl::getParamMgr(db).id()));
    const TsFwMetaTable* global = mgr != nullptr ? tableOf(mgr->table().id()) : nullptr;
    return global != nullptr && global->spreadsheet().id() == link;
}
} // namespace

void TsFwExcelSpreadsheet::audit(TsDbAuditInfo* info)
{
    TsDbDatabase* db = database();
    if (info == nullptr || db == nullptr || TsFwAppl::getDatabaseVersion(db) >= kTablesAsObjects ||
        linkInUse(db, objectId()))
        return;
    const std::string text = "Spreadsheet link " + handleText(objectId()) + " is used by no table";
    if (!info->fixErrors() || upgradeOpen() != Tsrn::eOk) {
        info->errorFound(text, false);
        return;
    }
    mPendingFile.reset();
    const bool erased = erase() == Tsrn::eOk;
    info->errorFound(text + (erased ? "; erased" : "; it could not be erased"), erased);
}

void TsFwParamTable::audit(TsDbAuditInfo* info)
{
    TsDbDatabase* db = database();
    if (info == nullptr || db == nullptr || mOldTable == nullptr)
        return;
    const TsDbObjectId link = mOldTable->spreadsheet().id();
    if (link.isNull() || link.database() == db)
        return;
    const std::string text = "Table section " + handleText(objectId()) + " links a workbook of another drawing";
    if (!info->fixErrors() || upgradeOpen() != Tsrn::eOk) {
        info->errorFound(text, false);
        return;
    }
    const bool erased = erase() == Tsrn::eOk;
    info->errorFound(text + (erased ? "; erased" : "; it could not be erased"), erased);
}
