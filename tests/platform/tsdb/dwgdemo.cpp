// Builds a small drawing, saves it, opens it again and prints what it holds.
#include <cstdio>
#include <memory>
#include <string>
#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbDictionary.h>
#include <tsdb/TsDbSymbolTable.h>

namespace {

// A table that cannot be opened prints nothing, not even its title, and a record that cannot be
// opened is left out of the list. The table stays open while its records are opened and closed one
// at a time.
void printTable(TsDbDatabase& db, const char* title, TsDbObjectId tableId)
{
    TsDbSymbolTable* table = nullptr;
    if (tsdbOpenObject(table, tableId, TsDb::kForRead) != Tsrn::eOk)
        return;
    std::printf("%s:", title);
    for (const TsDbObjectId& id : table->recordIds()) {
        TsDbSymbolTableRecord* rec = nullptr;
        if (tsdbOpenObject(rec, id, TsDb::kForRead) == Tsrn::eOk) {
            std::printf(" \"%s\"", rec->getName());
            rec->close();
        }
    }
    std::printf("\n");
    table->close();
    (void)db;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string path = argc > 1 ? argv[1] : "dwgdemo.dwg";
    {
        // This database is destroyed at the end of the block, before the file is opened again, so
        // what is printed afterwards comes from the file.
        TsDbDatabase db;
        TsDbLayerTable* layers = nullptr;
        db.getLayerTable(layers, TsDb::kForWrite);
        auto* layer = new TsDbLayerTableRecord;
        layer->setName("Parts");
        layer->setColorIndex(3);
        // The record has its name and colour before it joins the table. From then on the database
        // owns it, so it is closed and not deleted; the block below is handled the same way.
        layers->add(layer);
        layer->close();
        layers->close();
        TsDbBlockTable* blocks = nullptr;
        db.getBlockTable(blocks, TsDb::kForWrite);
        auto* block = new TsDbBlockTableRecord;
        block->setName("BOLT");
        blocks->add(block);
        block->close();
        blocks->close();
        db.registerApp("DEMO");
        if (db.saveAs(path.c_str()) != Tsrn::eOk) {
            std::fprintf(stderr, "dwgdemo: %s\n", db.lastErrorMessage().c_str());
            return 1;
        }
        std::printf("saved %s (%zu objects)\n", path.c_str(), db.numObjects());
    }
    // Constructed with false, unlike the database above, as its content is to come from the file.
    TsDbDatabase db(false);
    if (db.readDwgFile(path.c_str()) != Tsrn::eOk) {
        std::fprintf(stderr, "dwgdemo: %s\n", db.lastErrorMessage().c_str());
        return 1;
    }
    std::printf("opened %s: %zu objects\n", path.c_str(), db.numObjects());
    printTable(db, "blocks", db.blockTableId());
    printTable(db, "layers", db.layerTableId());
    // The program adds no linetypes, text styles or dimension styles, so the names printed for
    // these are those a new database brings along.
    printTable(db, "linetypes", db.linetypeTableId());
    printTable(db, "text styles", db.textStyleTableId());
    printTable(db, "dimension styles", db.dimStyleTableId());
    printTable(db, "applications", db.regAppTableId());
    // A read can succeed and still have noted problems; they are listed, and the exit code stays
    // 0.
    for (const TsDbLoadProblem& p : db.loadProblems())
        std::printf("problem: %s\n", p.message.c_str());
    return 0;
}
