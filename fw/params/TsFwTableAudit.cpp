// The engine audits of spreadsheet links and table sections: a link of an older
// drawing no table uses, a section no table holds and a section whose older link
// lies in another drawing are erased.
#include "app/TsFwAppl.h"
#include "params/TsFwExcelSpreadsheet.h"
#include "params/TsFwMetaTable.h"
#include "params/TsFwParamMgr.h"
#include "params/TsFwParamTable.h"
#include "part/TsFwPart.h"

#include <tsdb/TsDbDatabase.h>
#include <tsme/TsMeAuditContext.h>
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

// One error of the audit: erased (and counted fixed) only when fixing. 0.
int eraseFound(TsMeObject& object, TsMeAuditContext& context, const std::string& text)
{
    context.errorsFound(1);
    if (!context.fixErrors() || object.upgradeOpen() != Tsrn::eOk) {
        context.report().report(text);
        return 0;
    }
    const bool erased = object.erase() == Tsrn::eOk;
    context.report().report(text + (erased ? "; erased" : "; it could not be erased"));
    context.errorsFixed(erased ? 1 : 0);
    return 0;
}
} // namespace

int TsFwExcelSpreadsheet::audit(TsMeAuditContext& context)
{
    TsDbDatabase* db = database();
    if (db == nullptr || TsFwAppl::getDatabaseVersion(db) >= kTablesAsObjects || linkInUse(db, objectId()))
        return 1;
    if (context.fixErrors())
        mPendingFile.reset();
    return eraseFound(*this, context, "Spreadsheet link " + handleText(objectId()) + " is used by no table");
}

int TsFwParamTable::audit(TsMeAuditContext& context)
{
    TsDbDatabase* db = database();
    if (db == nullptr)
        return 1;
    // A section of an older drawing holds the table it was read with until the
    // part's upgrade adds that table to the drawing: it has a table.
    if (TsFwTableSection::audit(context) == 0 && mOldTable == nullptr)
        return eraseFound(*this, context, "Table section " + handleText(objectId()) + " is held by no table");
    const TsDbObjectId link = mOldTable != nullptr ? mOldTable->spreadsheet().id() : TsDbObjectId();
    if (link.isNull() || link.database() == db)
        return 1;
    return eraseFound(*this, context,
                      "Table section " + handleText(objectId()) + " links a workbook of another drawing");
}
