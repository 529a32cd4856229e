/*
 * Reads the drawings that reference blocks point to and keeps them in one process-wide list, each
 * entry tagged with the open drawing it serves. Attaching, reloading and resolving all end in
 * load, which reads the file, enters the database in the list, links it to the block and then
 * descends into that database's own references. Unloading, reloading and releasing take entries
 * out again. Blocks hold plain pointers to databases the list owns, so an entry and its block's
 * pointer have to change together.
 */
#include <tsrn/TsRnXrefs.h>

#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbSymbolTable.h>

#include <filesystem>
#include <map>
#include <memory>
#include <vector>

namespace fs = std::filesystem;

namespace {

struct Loaded {
    TsDbDatabase* owner;   // the drawing open in the host that (indirectly) needs it
    // Held by pointer, so growth of the list leaves the databases in place and the pointers kept
    // by blocks stay good.
    std::unique_ptr<TsDbDatabase> db;
};

std::vector<Loaded>& loaded()
{
    static std::vector<Loaded> l;
    return l;
}

// The open drawing a database belongs to: itself, or the owner of the loaded reference.
TsDbDatabase* ownerOf(TsDbDatabase* db)
{
    // A reference found inside a loaded database is charged to the open drawing as well, so
    // release can find nested databases by comparing owner alone.
    for (const auto& l : loaded())
        if (l.db.get() == db)
            return l.owner;
    return db;
}

void dropLoaded(TsDbDatabase* db)
{
    auto& l = loaded();
    for (auto it = l.begin(); it != l.end(); ++it) {
        if (it->db.get() == db) {
            l.erase(it);
            return;
        }
    }
}

// Loads the file of one reference block; depth guards against reference cycles.
Tsrn::ErrorStatus load(TsDbBlockTableRecord* btr, TsDbDatabase* owner, int depth, std::string* error)
{
    const std::string path = btr->pathName();
    // The first call has depth 0, so levels 0 to 16 load and level 17 is refused. Each level reads
    // its file into a new database, so only this count stops a drawing that references itself.
    if (depth > 16) {
        btr->setXrefStatus(TsDb::kXrfUnresolved);
        if (error)
            *error = "references nested too deep (a cycle?) at " + path;
        return Tsrn::eInvalidInput;
    }
    std::error_code ec;
    // With an error_code a failed lookup does not throw; it simply counts as no regular file.
    if (path.empty() || !fs::is_regular_file(path, ec)) {
        btr->setXrefStatus(TsDb::kXrfFileNotFound);
        btr->setXrefDatabase(nullptr);
        if (error)
            *error = "cannot find referenced drawing " + path;
        return Tsrn::eFileNotFound;
    }
    auto db = std::make_unique<TsDbDatabase>(false);
    if (db->readDwgFile(path.c_str()) != Tsrn::eOk) {
        btr->setXrefStatus(TsDb::kXrfUnresolved);
        btr->setXrefDatabase(nullptr);
        if (error)
            *error = "cannot read referenced drawing " + path + ": " + db->lastErrorMessage();
        return Tsrn::eBadDwgFile;
    }
    db->setXrefBlockId(btr->objectId());
    // Taken before the move below, which leaves db empty.
    TsDbDatabase* raw = db.get();
    loaded().push_back({owner, std::move(db)});
    btr->setXrefDatabase(raw);
    btr->setXrefStatus(TsDb::kXrfResolved);
    // Nested references.
    TsRnXrefs::forEachReferenceBlock(raw, TsDb::kForWrite, [&](TsDbBlockTableRecord* nested) {
        if (nested->xrefDatabase() == nullptr)
            load(nested, owner, depth + 1, nullptr);
    });
    // A nested reference that fails only gets its own block's status set; the parent still counts
    // as loaded.
    return Tsrn::eOk;
}

} // namespace

void TsRnXrefs::resolveAll(TsDbDatabase* db)
{
    forEachReferenceBlock(db, TsDb::kForWrite, [db](TsDbBlockTableRecord* btr) {
        // A block that was unloaded on purpose stays so until reload. Failures are not reported
        // here and show only in the block's status.
        if (btr->xrefDatabase() == nullptr && !btr->isUnloaded())
            load(btr, ownerOf(db), 0, nullptr);
    });
}

void TsRnXrefs::forEachReferenceBlock(TsDbDatabase* db, TsDb::OpenMode mode,
                                      const std::function<void(TsDbBlockTableRecord*)>& fn)
{
    if (db == nullptr)
        return;
    TsDbBlockTable* table = nullptr;
    if (db->getBlockTable(table, TsDb::kForRead) != Tsrn::eOk)
        return;
    // The ids are copied and the table closed first, so the table is not held open while fn runs.
    const std::vector<TsDbObjectId> ids = table->recordIds(false);
    table->close();
    for (const TsDbObjectId& id : ids) {
        TsDbBlockTableRecord* btr = nullptr;
        if (tsdbOpenObject(btr, id, mode) != Tsrn::eOk)
            continue;
        if (btr->isFromExternalReference())
            fn(btr);
        // fn must leave the record open, since it is closed here.
        btr->close();
    }
}

Tsrn::ErrorStatus TsRnXrefs::attach(TsDbDatabase* host, const std::string& file, TsDbObjectId& blockId,
                                    std::string* error)
{
    std::error_code ec;
    const std::string path = fs::absolute(file, ec).string();
    if (!fs::is_regular_file(path, ec)) {
        if (error)
            *error = "cannot find drawing " + file;
        return Tsrn::eFileNotFound;
    }
    // The block is named after the file without folder and extension, so a second plan.dwg from
    // another folder is refused in the same host.
    const std::string name = fs::path(path).stem().string();
    if (!host->blockId(name.c_str()).isNull()) {
        if (error)
            *error = "a block named " + name + " exists already";
        return Tsrn::eDuplicateRecordName;
    }
    // Read first: a drawing that cannot be read adds nothing.
    TsDbDatabase probe(false);
    // The probe is thrown away; load reads the file again into the database that is kept.
    if (probe.readDwgFile(path.c_str()) != Tsrn::eOk) {
        if (error)
            *error = "cannot read drawing " + file + ": " + probe.lastErrorMessage();
        return Tsrn::eBadDwgFile;
    }
    TsDbBlockTable* table = nullptr;
    Tsrn::ErrorStatus es = host->getBlockTable(table, TsDb::kForWrite);
    if (es != Tsrn::eOk)
        return es;
    auto* btr = new TsDbBlockTableRecord;
    btr->setName(name.c_str());
    btr->setIsFromExternalReference(true);
    btr->setPathName(path.c_str());
    es = table->add(blockId, btr);
    table->close();
    if (es != Tsrn::eOk) {
        // The table takes the record over only when add succeeds, so after a failure it is still
        // ours to delete.
        delete btr;
        if (error)
            *error = std::string("cannot add the reference block: ") + Tsrn::errorStatusText(es);
        return es;
    }
    // Needs the record still open from add, because load sets its status and database. If this
    // load fails, the block stays in the host and the caller gets the error.
    es = load(btr, ownerOf(host), 0, error);
    btr->close();
    return es;
}

namespace {

// Opens a reference block for write and forgets the database loaded for it.
Tsrn::ErrorStatus openAndDrop(const TsDbObjectId& blockId, TsDbBlockTableRecord*& btr)
{
    // On eOk the caller receives the record open for write and must close it; a block that is no
    // reference is closed here and btr set to null.
    Tsrn::ErrorStatus es = tsdbOpenObject(btr, blockId, TsDb::kForWrite);
    if (es != Tsrn::eOk)
        return es;
    if (!btr->isFromExternalReference()) {
        btr->close();
        btr = nullptr;
        return Tsrn::eNotAnXref;
    }
    if (TsDbDatabase* old = btr->xrefDatabase(true))
        dropLoaded(old);
    btr->setXrefDatabase(nullptr);
    return Tsrn::eOk;
}

} // namespace

Tsrn::ErrorStatus TsRnXrefs::reload(const TsDbObjectId& blockId, std::string* error)
{
    TsDbBlockTableRecord* btr = nullptr;
    Tsrn::ErrorStatus es = openAndDrop(blockId, btr);
    if (es != Tsrn::eOk)
        return es;
    // The old database is gone by now, so a failed read leaves the block with none rather than
    // with the former one.
    es = load(btr, ownerOf(blockId.database()), 0, error);
    btr->close();
    return es;
}

Tsrn::ErrorStatus TsRnXrefs::unload(const TsDbObjectId& blockId)
{
    TsDbBlockTableRecord* btr = nullptr;
    const Tsrn::ErrorStatus es = openAndDrop(blockId, btr);
    if (es != Tsrn::eOk)
        return es;
    btr->setXrefStatus(TsDb::kXrfUnloaded);
    btr->close();
    return Tsrn::eOk;
}

// The blocks' pointers are not reset, so this suits only a host that is closing.
void TsRnXrefs::release(TsDbDatabase* host)
{
    auto& l = loaded();
    // Erase from the back: nested ones were loaded after their parents.
    for (size_t i = l.size(); i-- > 0;)
        if (l[i].owner == host)
            l.erase(l.begin() + static_cast<std::ptrdiff_t>(i));
}

int TsRnXrefs::loadedCount(TsDbDatabase* host)
{
    int n = 0;
    for (const auto& l : loaded())
        n += l.owner == host ? 1 : 0;
    return n;
}
