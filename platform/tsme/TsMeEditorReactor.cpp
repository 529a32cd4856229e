/*
 * Resets the modified state of the current drawing and picks out an application's named objects to
 * be skipped by a DXF export. The two methods share no state.
 */
#include "TsMeEditorReactor.h"

#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbDictionary.h>
#include <tsdb/TsDbFileFormat.h>
#include <tsdb/TsRxClass.h>
#include <tsrn/TsApDocManager.h>
#include <tsrn/TsRnSysVars.h>

#include <cstring>
#include <vector>

TsMeEditorReactor::~TsMeEditorReactor() = default;

void TsMeEditorReactor::clearDBMOD()
{
    if (TsDbDatabase* db = tsrnCurrentDatabase())
        db->setDbModified(false);
    // Set apart from the database's own flag, and also when no drawing is current.
    TsRnSysVars::instance().setInternal("DBMOD", TsRnVarValue::ofShort(0));
}

int TsMeEditorReactor::removeNamedObjectsForDxfOut(TsDbDatabase* db, const char* appName)
{
    if (db == nullptr || appName == nullptr)
        return 0;
    TsDbDictionary* nod = nullptr;
    if (db->getNamedObjectsDictionary(nod, TsDb::kForRead) != Tsrn::eOk)
        return 0;
    const auto entries = nod->entries();
    // The entries are held by value, so the dictionary can be closed before its objects are
    // opened.
    nod->close();
    std::vector<TsDbObjectId> ids;
    for (const auto& [name, id] : entries) {
        TsDbObject* obj = nullptr;
        // An entry that cannot be opened is neither excluded nor counted.
        if (tsdbOpenObject(obj, id, TsDb::kForRead) != Tsrn::eOk)
            continue;
        const TsRxClass* cls = obj->isA();
        if (cls != nullptr && std::strcmp(cls->appName(), appName) == 0)
            ids.push_back(id);
        obj->close();
    }
    tsdbExcludeFromNextDxfOut(db, ids);
    return int(ids.size());
}
