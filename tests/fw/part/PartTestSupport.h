#pragma once
// Builders of drawing content for the part tests.
#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbSymbolTable.h>

// Adds a named record to one of the database's symbol tables, for example
// addSymbolRecord<TsDbLayerTableRecord>(db, &TsDbDatabase::getLayerTable, "RED").
template <class Record, class Table>
TsDbObjectId addSymbolRecord(TsDbDatabase& db,
                             Tsrn::ErrorStatus (TsDbDatabase::*getTable)(Table*&, TsDb::OpenMode) const,
                             const char* name)
{
    Table* table = nullptr;
    TsDbObjectId id;
    if ((db.*getTable)(table, TsDb::kForWrite) != Tsrn::eOk)
        return id;
    auto* rec = new Record;
    rec->setName(name);
    if (table->add(id, rec) == Tsrn::eOk)
        rec->close();
    else
        delete rec;
    table->close();
    return id;
}
