/*
 * Keeps a drawing in a SQLite file, with a header table of keys and values and an objects table of
 * one row of bytes per object, and also writes it as DXF text. Saving files the stubs in handle
 * order into a temporary path that FileIoReplace hands over. Opening loads all rows, makes their
 * stubs so that references resolve in any order, fills in the objects, on demand where one needs
 * another, and then checks roots and header values. Trouble within one object is listed in
 * m_problems and the open goes on; bad tables or required roots fail it.
 */
#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <functional>
#include <memory>
#include <sqlite3.h>
#include <string>
#include <unistd.h>
#include <unordered_map>
#include <fileio/FileIoCheck.h>
#include <fileio/FileIoReplace.h>
#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbDatabaseImpl.h>
#include <tsdb/TsDbDictionary.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/TsDbDxfFiler.h>
#include <tsdb/TsDbFileFormat.h>
#include <tsdb/TsDbFileRowIndex.h>
#include <tsdb/TsDbProxyObject.h>
#include <tsdb/TsDbStructureCheck.h>
#include <tsdb/TsDbSymbolTable.h>
#include <tsdb/TsDbUnfiled.h>

namespace {

// Values of the header's "format" row. writeFile lays out both formats alike but for this text,
// and readRows refuses any other value.
constexpr const char* kFormat = "TsDbDrawing 1";
constexpr const char* kOlderFormat = "TsDbDrawing 0";
// A drawing file larger than this is refused before it is opened.
constexpr std::uint64_t kMaxDrawingBytes = std::uint64_t(4) << 30;
// Shared by all saves of the process. 0 sets no limit; a positive number becomes SQLite's
// max_page_count, and a save that needs more pages ends with SQLITE_FULL, reported as
// eFileWriteErr.
int g_savePageLimit = 0;

// The file filer writes references as handles; reading resolves them among the objects
// of the file and notes the handles that name no object.
class FileFiler : public TsDbDwgFiler {
public:
    explicit FileFiler(TsDbDatabase* db, const TsDbFileRowIndex* index = nullptr)
        : TsDbDwgFiler(TsDb::kFileFiler, db), m_index(index)
    {}
    std::vector<std::uint64_t> dangling;

    // Reads the bytes given, which go back to their owner with the second call.
    void swapBuffer(std::vector<std::uint8_t>& bytes)
    {
        // Swapping saves a copy, but between the two calls the caller's vector holds the filer's
        // former bytes and must not be read as its own. The status is reset too, so a filer that
        // failed on one row can serve the next.
        std::swap(m_buf, bytes);
        m_pos = 0;
        m_status = Tsrn::eOk;
        m_refs.clear();
        dangling.clear();
    }
    // Reads the same bytes again from the start.
    void rewind()
    {
        m_pos = 0;
        m_status = Tsrn::eOk;
        m_refs.clear();
        dangling.clear();
    }

protected:
    std::uint64_t encodeId(const TsDbObjectId& id, TsDb::ReferenceType) override
    {
        // Erased objects are not saved, and another database's objects are not here. (A
        // save reads nothing on demand, so the stub tells whether the object is there.)
        const TsDbStub* stub = id.stub();
        // 0 stands for no object. No row can have that handle, as readRows refuses it.
        if (stub == nullptr || stub->db != database() || stub->erased || stub->obj == nullptr)
            return 0;
        return stub->handle.value();
    }
    TsDbObjectId decodeId(std::uint64_t value, TsDb::ReferenceType) override
    {
        // While a file is opened the row index answers; without one the database's own stubs are
        // asked, with create false so that a bad reference makes no stub. An unknown handle
        // becomes a null id and is noted, and readDwgFile reports it once the object is read.
        TsDbStub* stub = m_index != nullptr ? m_index->stubOf(value) : database()->impl()->stubFor(value, false);
        if (stub == nullptr) {
            dangling.push_back(value);
            return {};
        }
        return TsDbObjectId(stub);
    }

private:
    const TsDbFileRowIndex* m_index;
};
} // namespace

std::size_t tsdbDanglingReferenceCount(const TsDbDwgFiler* filer)
{
    // FileFiler is local to this file, so others can ask only through this function. Another kind
    // of filer, or null, answers 0.
    const auto* file = dynamic_cast<const FileFiler*>(filer);
    return file != nullptr ? file->dangling.size() : 0;
}

namespace {

// The save flushes the whole file to disk before it replaces the drawing. Asking the
// system to start writing the pages SQLite has written so far, while the rest is still
// being filed, leaves that flush little to wait for.
class EarlyWriteback {
public:
    // Opens a descriptor of its own beside SQLite's. When that fails m_fd is -1 and the whole
    // class does nothing, which the save can bear.
    explicit EarlyWriteback(const std::string& path) : m_fd(::open(path.c_str(), O_RDONLY | O_CLOEXEC)) {}
    ~EarlyWriteback()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    EarlyWriteback(const EarlyWriteback&) = delete;
    EarlyWriteback& operator=(const EarlyWriteback&) = delete;
    // Counts the bytes filed; every few megabytes the file's dirty pages start on their way.
    void filed(std::size_t bytes)
    {
        // Rows of 600000 and 500000 bytes add up to 1100000, past the step of 1048576, so the
        // second starts a writeback and the count begins again at 0.
        m_pending += bytes;
        if (m_pending >= kStep)
            start();
    }
    void start()
    {
        m_pending = 0;
        // Offset 0 with length 0 covers the file to its end. The call starts the writing without
        // waiting for it and promises nothing about what is on disk, so it does not replace the
        // final flush.
        if (m_fd >= 0)
            ::sync_file_range(m_fd, 0, 0, SYNC_FILE_RANGE_WRITE); // a hint: failure costs nothing
    }

private:
    static constexpr std::size_t kStep = std::size_t(1) << 20;
    int m_fd;
    std::size_t m_pending = 0;
};

// Declare this before the statements that use it. Locals are destroyed in reverse order, so the
// statements are finalized first; sqlite3_close refuses a connection that still has some. A failed
// open can leave a handle as well, which is closed here too.
struct Sqlite {
    sqlite3* db = nullptr;
    ~Sqlite()
    {
        if (db != nullptr)
            sqlite3_close(db);
    }
};

struct Stmt {
    sqlite3_stmt* st = nullptr;
    void finalize()
    {
        if (st != nullptr)
            sqlite3_finalize(st);
        // Cleared so that the destructor does not finalize the statement a second time after an
        // explicit call.
        st = nullptr;
    }
    ~Stmt() { finalize(); }
};

std::string hex(std::uint64_t h) { return TsDbHandle(h).toString(); }

// A handle in the header: decimal digits only, a value the file can store.
bool parseHandle(const std::string& text, std::uint64_t& value)
{
    // from_chars takes no sign or leading space, and ptr must reach the end, so "12x" is refused.
    // The value may be set even then, to 12 in this case, so callers must go by the answer.
    const char* end = text.data() + text.size();
    auto [ptr, ec] = std::from_chars(text.data(), end, value);
    return ec == std::errc() && ptr == end && value != 0 && value <= TsDbDatabaseImpl::kMaxHandle;
}

// The class an object is filed under: a proxy keeps the class it stands in for.
const char* storedClassName(const TsDbObject* obj)
{
    if (const auto* proxy = TsDbProxyObject::cast(obj))
        return proxy->originalClassName().c_str();
    const TsRxClass* cls = obj->isA();
    return cls != nullptr ? cls->name() : "";
}

std::string describe(const TsDbObject* obj)
{
    const std::string name = storedClassName(obj);
    return "object " + obj->getDbHandle().toString() + " (" + (name.empty() ? "?" : name) + ")";
}

// One row ties a header key to the member that holds the id. Both writeFile and readDwgFile walk
// the table, so a row added here is saved and read. The key is part of the file: renamed, it would
// no longer be found in existing drawings. A required id that names no readable object fails the
// open.
struct HeaderIds {
    const char* key;
    TsDbObjectId TsDbDatabaseImpl::*member;
    bool required;
};

const HeaderIds kHeaderIds[] = {
    {"blockTable", &TsDbDatabaseImpl::m_blockTable, true},
    {"layerTable", &TsDbDatabaseImpl::m_layerTable, true},
    {"linetypeTable", &TsDbDatabaseImpl::m_linetypeTable, true},
    {"regAppTable", &TsDbDatabaseImpl::m_regAppTable, true},
    {"dimStyleTable", &TsDbDatabaseImpl::m_dimStyleTable, true},
    {"textStyleTable", &TsDbDatabaseImpl::m_textStyleTable, true},
    {"namedObjects", &TsDbDatabaseImpl::m_nod, true},
    // The spaces are checked with the blocks: a space root that is missing or names the
    // wrong block is pointed at the right one.
    {"modelSpace", &TsDbDatabaseImpl::m_modelSpace, false},
    {"paperSpace", &TsDbDatabaseImpl::m_paperSpace, false},
    {"layerZero", &TsDbDatabaseImpl::m_layerZero, true},
    {"byLayer", &TsDbDatabaseImpl::m_byLayer, false},
    {"byBlock", &TsDbDatabaseImpl::m_byBlock, false},
    {"continuous", &TsDbDatabaseImpl::m_continuous, false},
    {"clayer", &TsDbDatabaseImpl::m_clayer, false},
    {"celtype", &TsDbDatabaseImpl::m_celtype, false},
    {"textstyle", &TsDbDatabaseImpl::m_textstyle, false},
    {"dimstyle", &TsDbDatabaseImpl::m_dimstyle, false},
};

} // namespace

void tsdbSetSavePageLimit(int pages) { g_savePageLimit = pages; }

// ---- save ------------------------------------------------------------------------------

namespace {

// Makes the tables, header rows and object rows in a single transaction, then commits and closes.
// The path must not hold these tables already, or creating them fails. Each failing return also
// sets the error text.
Tsrn::ErrorStatus writeFile(TsDbDatabase* self, TsDbDatabaseImpl& d, const std::string& path, TsDb::DwgFormat format,
                            std::string& error)
{
    Sqlite s;
    if (sqlite3_open_v2(path.c_str(), &s.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr) != SQLITE_OK) {
        error = "cannot create " + path + ": " + (s.db ? sqlite3_errmsg(s.db) : "out of memory");
        return Tsrn::eFileAccessErr;
    }
    auto exec = [&](const std::string& sql) { return sqlite3_exec(s.db, sql.c_str(), nullptr, nullptr, nullptr); };
    // No journal and no syncing: SQLite could not repair this file after a crash. That is
    // acceptable because tsdbSaveAs passes a temporary path, so a failed write does not touch the
    // drawing being replaced.
    int rc = exec("PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;");
    if (rc == SQLITE_OK && g_savePageLimit > 0)
        rc = exec("PRAGMA max_page_count=" + std::to_string(g_savePageLimit) + ";");
    if (rc == SQLITE_OK)
        rc = exec("BEGIN;"
                  "CREATE TABLE header(key TEXT PRIMARY KEY, value);"
                  "CREATE TABLE objects(handle INTEGER PRIMARY KEY, class TEXT NOT NULL, owner INTEGER NOT NULL,"
                  " data BLOB NOT NULL);");
    // Call it right after the step that failed, since sqlite3_errmsg tells of the latest call on
    // the connection. A full disk or a reached page limit gives eFileWriteErr, other codes
    // eFileAccessErr.
    auto sqlError = [&](int code) {
        error = std::string("cannot write ") + path + ": " + sqlite3_errmsg(s.db);
        return code == SQLITE_FULL ? Tsrn::eFileWriteErr : Tsrn::eFileAccessErr;
    };
    if (rc != SQLITE_OK)
        return sqlError(rc);

    Stmt hdr;
    rc = sqlite3_prepare_v2(s.db, "INSERT INTO header(key, value) VALUES(?1, ?2)", -1, &hdr.st, nullptr);
    if (rc != SQLITE_OK)
        return sqlError(rc);
    // The three put functions share one statement, reset after each row. A finished insert answers
    // SQLITE_DONE, turned into SQLITE_OK here so that the calls below can be chained on rc and
    // stop at the first failure. The key is bound without a copy, as it outlives the step.
    auto putText = [&](const char* key, const std::string& v) {
        sqlite3_bind_text(hdr.st, 1, key, -1, SQLITE_STATIC);
        sqlite3_bind_text(hdr.st, 2, v.c_str(), -1, SQLITE_TRANSIENT);
        int r = sqlite3_step(hdr.st);
        sqlite3_reset(hdr.st);
        return r == SQLITE_DONE ? SQLITE_OK : r;
    };
    auto putInt = [&](const char* key, std::int64_t v) {
        sqlite3_bind_text(hdr.st, 1, key, -1, SQLITE_STATIC);
        sqlite3_bind_int64(hdr.st, 2, v);
        int r = sqlite3_step(hdr.st);
        sqlite3_reset(hdr.st);
        return r == SQLITE_DONE ? SQLITE_OK : r;
    };
    auto putReal = [&](const char* key, double v) {
        sqlite3_bind_text(hdr.st, 1, key, -1, SQLITE_STATIC);
        sqlite3_bind_double(hdr.st, 2, v);
        int r = sqlite3_step(hdr.st);
        sqlite3_reset(hdr.st);
        return r == SQLITE_DONE ? SQLITE_OK : r;
    };
    // Handles are stored as signed 64-bit integers: a drawing holding one the file cannot
    // store is not written (its reader would refuse the file).
    std::uint64_t largest = 0;
    // The stubs come in ascending order, so the last one that passes has the largest handle.
    // Unfiled stubs are left out: session handles count down from the top and would push the seed
    // to its limit.
    d.forEachStub([&](const TsDbStub& stub) {
        if (stub.obj != nullptr && !stub.erased && !stub.unfiled)
            largest = stub.handle.value();
    });
    if (largest > TsDbDatabaseImpl::kMaxHandle) {
        error = "handle " + hex(largest) + " cannot be stored in a drawing file";
        return Tsrn::eInvalidInput;
    }
    // The seed lies past the saved handles and does not fall behind the drawing's own sequence:
    // with m_handseed 50 and largest 80 it is 81, with m_handseed 100 it stays 100. The cap keeps
    // it within a signed 64-bit integer.
    const std::uint64_t seed = std::min(std::max(d.m_handseed, largest + 1), TsDbDatabaseImpl::kMaxHandle);
    rc = putText("format", format == TsDb::kOlderFormat ? kOlderFormat : kFormat);
    if (rc == SQLITE_OK)
        rc = putInt("handseed", std::int64_t(seed));
    for (const HeaderIds& h : kHeaderIds) {
        // An unset or erased id is stored as 0, which parseHandle refuses, so it reads back as
        // null.
        const TsDbObjectId& id = d.*(h.member);
        if (rc == SQLITE_OK)
            rc = putInt(h.key, id.isErased() || id.isNull() ? 0 : std::int64_t(id.handle().value()));
    }
    if (rc == SQLITE_OK)
        rc = putInt("cecolor", d.m_cecolor);
    if (rc == SQLITE_OK)
        rc = putReal("ltscale", d.m_ltscale);
    if (rc == SQLITE_OK)
        rc = putReal("celtscale", d.m_celtscale);
    if (rc == SQLITE_OK)
        rc = putInt("celweight", d.m_celweight);
    if (rc == SQLITE_OK)
        rc = putInt("measurement", d.m_measurement);
    if (rc == SQLITE_OK)
        rc = putInt("tilemode", d.m_tilemode ? 1 : 0);
    if (rc == SQLITE_OK)
        rc = putInt("regenmode", d.m_regenmode ? 1 : 0);
    if (rc != SQLITE_OK)
        return sqlError(rc);

    Stmt ins;
    rc = sqlite3_prepare_v2(s.db, "INSERT INTO objects(handle, class, owner, data) VALUES(?1, ?2, ?3, ?4)", -1,
                            &ins.st, nullptr);
    if (rc != SQLITE_OK)
        return sqlError(rc);
    FileFiler filer(self);
    EarlyWriteback writeback(path);
    const TsRxClass* lastClass = nullptr;
    bool lastIsProxy = false;
    Tsrn::ErrorStatus failed = Tsrn::eOk;
    // Answering true goes on to the next stub, false ends the walk. A failure leaves its status in
    // failed, which is looked at after the loop, before the commit.
    d.forEachStub([&](TsDbStub& stub) {
        TsDbObject* obj = stub.obj;
        const std::uint64_t handle = stub.handle.value();
        if (obj == nullptr || stub.erased || tsdbIsUnfiledOrOwned(obj))
            return true;
        filer.clear();
        // Counts the object as open, so its fields can be written without opening it through the
        // usual protocol and without undo records or notifications.
        TsDbInternalOpen open(obj);
        Tsrn::ErrorStatus es = obj->dwgOutFields(&filer);
        if (es != Tsrn::eOk) {
            error = describe(obj) + " could not be written: " + Tsrn::errorStatusText(es);
            failed = es;
            return false;
        }
        // The class name lives while the row is written; a drawing has few classes.
        if (obj->isA() != lastClass) {
            lastClass = obj->isA();
            lastIsProxy = TsDbProxyObject::cast(obj) != nullptr;
        }
        // Proxies share one class, but each has a stored name of its own, so theirs is asked for
        // object by object. For the rest the name changes only with the class.
        const char* cls = lastIsProxy || lastClass == nullptr ? storedClassName(obj) : lastClass->name();
        TsDbObjectId owner = obj->ownerId();
        // 0 also stands for an owner that is erased or in another database. Its handle must not be
        // written, because readDwgFile leaves out an object whose owner has no row.
        std::int64_t ownerHandle = owner.database() == self && !owner.isErased() ? std::int64_t(owner.handle()) : 0;
        sqlite3_bind_int64(ins.st, 1, std::int64_t(handle));
        sqlite3_bind_text(ins.st, 2, cls, -1, SQLITE_STATIC);
        sqlite3_bind_int64(ins.st, 3, ownerHandle);
        // SQLite reads the filer's buffer in place, so it has to stay unchanged until the step is
        // done. It is cleared only when the next object comes.
        sqlite3_bind_blob(ins.st, 4, filer.buffer().data(), int(filer.buffer().size()), SQLITE_STATIC);
        rc = sqlite3_step(ins.st);
        sqlite3_reset(ins.st);
        if (rc != SQLITE_DONE) {
            failed = sqlError(rc);
            return false;
        }
        writeback.filed(filer.buffer().size());
        return true;
    });
    if (failed != Tsrn::eOk)
        return failed;
    rc = exec("COMMIT;");
    if (rc != SQLITE_OK)
        return sqlError(rc);
    // The commit has written further pages, so their way to disk is started as well. Both
    // statements must be finalized before the close, which would otherwise answer SQLITE_BUSY, and
    // the pointer is cleared so that the destructor does not close again.
    writeback.start();
    hdr.finalize();
    ins.finalize();
    rc = sqlite3_close(s.db);
    s.db = nullptr;
    if (rc != SQLITE_OK) {
        error = "cannot close " + path;
        return Tsrn::eFileWriteErr;
    }
    return Tsrn::eOk;
}

} // namespace

Tsrn::ErrorStatus TsDbDatabase::saveAs(const char* fileName) { return tsdbSaveAs(this, fileName, TsDb::kCurrentFormat); }

TsDb::DwgFormat tsdbOriginalFileFormat(const TsDbDatabase* db)
{
    return db != nullptr ? TsDb::DwgFormat(db->impl()->m_fileFormat) : TsDb::kCurrentFormat;
}

// Arguments are checked before the reactors hear anything. After beginSave they get either
// abortSave or saveComplete, and the list is fetched anew each time, as a reactor may have come or
// gone. On failure the database keeps its file name, stamp and modified flag.
Tsrn::ErrorStatus tsdbSaveAs(TsDbDatabase* db, const char* fileName, TsDb::DwgFormat format)
{
    if (db == nullptr)
        return Tsrn::eInvalidInput;
    TsDbDatabase* const self = db;
    TsDbDatabaseImpl& d = *db->impl();
    if (format != TsDb::kCurrentFormat && format != TsDb::kOlderFormat) {
        d.m_lastError = "no such drawing format";
        return Tsrn::eInvalidInput;
    }
    d.m_lastError.clear();
    if (fileName == nullptr || *fileName == '\0') {
        d.m_lastError = "no file name";
        return Tsrn::eInvalidInput;
    }
    const std::string target = fileName;
    for (TsDbCloneReactor* r : tsdbCloneReactors())
        r->beginSave(self, fileName);
    std::string error;
    Tsrn::ErrorStatus es = Tsrn::eOk;
    const bool written = FileIoReplace::write(
        target,
        [&](const std::string& temp, std::string* why) {
            // write answers only whether it worked, so the exact status leaves through es.
            es = writeFile(self, d, temp, format, *why);
            return es == Tsrn::eOk;
        },
        &error);
    // writeFile had no complaint, so the trouble lies in making or replacing the file itself.
    if (!written && es == Tsrn::eOk)
        es = Tsrn::eFileAccessErr;
    if (es != Tsrn::eOk) {
        d.m_lastError = error;
        for (TsDbCloneReactor* r : tsdbCloneReactors())
            r->abortSave(self);
        return es;
    }
    d.m_fileName = target;
    d.m_fileStamp = TsDbDatabase::stampOf(target.c_str());
    d.m_modified = false;
    for (TsDbCloneReactor* r : tsdbCloneReactors())
        r->saveComplete(self, fileName);
    return Tsrn::eOk;
}

// Writes the current format, even when the drawing was read from the older one.
Tsrn::ErrorStatus TsDbDatabase::save()
{
    if (m_impl->m_fileName.empty()) {
        m_impl->m_lastError = "the drawing has no file name yet";
        return Tsrn::eInvalidInput;
    }
    return saveAs(m_impl->m_fileName.c_str());
}

// ---- open ------------------------------------------------------------------------------

namespace {

// One object as stored, before anything is made of it. Its data is lent to a filer while the
// object is read.
struct Row {
    std::uint64_t handle;
    std::string cls;
    std::uint64_t owner;
    std::vector<std::uint8_t> data;
};

// Copies the whole file into memory and closes it before any object is made. Only the form of a
// row is checked here; duplicate handles are found later by TsDbFileRowIndex::build. The error
// text is set on each failure.
Tsrn::ErrorStatus readRows(const std::string& path, std::vector<Row>& rows, std::unordered_map<std::string, std::string>& header,
                           std::string& error)
{
    // A folder, a device or a FIFO is refused before it is opened; so is a huge file.
    switch (FileIoCheck::check(path, kMaxDrawingBytes, &error)) {
    case FileIoCheck::kOk:
        break;
    case FileIoCheck::kMissing:
        return Tsrn::eFileNotFound;
    case FileIoCheck::kNotRegular:
    case FileIoCheck::kTooLarge:
        return Tsrn::eBadDwgFile;
    default:
        return Tsrn::eFileAccessErr;
    }
    FILE* f = std::fopen(path.c_str(), "rb");
    if (f == nullptr) {
        error = path + ": " + std::strerror(errno);
        return errno == ENOENT ? Tsrn::eFileNotFound : Tsrn::eFileAccessErr;
    }
    // The text has 15 characters and the comparison takes in its closing zero, which makes the 16
    // bytes a SQLite file begins with. Checking here gives a plain message, since sqlite3_open_v2
    // does not look at the content yet.
    char magic[16] = {};
    std::size_t n = std::fread(magic, 1, sizeof magic, f);
    std::fclose(f);
    if (n != sizeof magic || std::memcmp(magic, "SQLite format 3", 16) != 0) {
        error = path + " is not a drawing file";
        return Tsrn::eBadDwgFile;
    }
    Sqlite s;
    if (sqlite3_open_v2(path.c_str(), &s.db, SQLITE_OPEN_READONLY, nullptr) != SQLITE_OK) {
        error = path + ": " + (s.db ? sqlite3_errmsg(s.db) : "cannot open");
        return Tsrn::eFileAccessErr;
    }
    auto damaged = [&](const char* what) {
        error = path + " is damaged (" + what + "): " + sqlite3_errmsg(s.db);
        return Tsrn::eBadDwgFile;
    };
    // Both tables must be plain tables: a view (recursive or not) could yield rows without end.
    {
        Stmt kinds;
        if (sqlite3_prepare_v2(s.db, "SELECT name, type FROM sqlite_master WHERE name IN ('header', 'objects')", -1,
                               &kinds.st, nullptr)
            != SQLITE_OK)
            return damaged("no schema");
        int tables = 0, rc;
        while ((rc = sqlite3_step(kinds.st)) == SQLITE_ROW) {
            const unsigned char* type = sqlite3_column_text(kinds.st, 1);
            if (type == nullptr || std::strcmp(reinterpret_cast<const char*>(type), "table") != 0) {
                error = path + " is damaged: " + reinterpret_cast<const char*>(sqlite3_column_text(kinds.st, 0))
                        + " is not a plain table";
                return Tsrn::eBadDwgFile;
            }
            ++tables;
        }
        if (rc != SQLITE_DONE)
            return damaged("schema");
        // Anything but a table has been refused above, so 2 means that both names were found.
        if (tables != 2) {
            error = path + " is damaged: its tables are missing";
            return Tsrn::eBadDwgFile;
        }
    }
    Stmt h;
    if (sqlite3_prepare_v2(s.db, "SELECT key, value FROM header", -1, &h.st, nullptr) != SQLITE_OK)
        return damaged("no header");
    int rc;
    while ((rc = sqlite3_step(h.st)) == SQLITE_ROW) {
        // Values are taken as text whatever their type, so a stored integer 81 arrives as "81" for
        // parseHandle and strtod, and NULL as an empty string. The pointers last only until the
        // next step, hence the copies.
        const unsigned char* k = sqlite3_column_text(h.st, 0);
        const unsigned char* v = sqlite3_column_text(h.st, 1);
        if (k != nullptr)
            header[reinterpret_cast<const char*>(k)] = v != nullptr ? reinterpret_cast<const char*>(v) : "";
    }
    if (rc != SQLITE_DONE)
        return damaged("header");
    // A missing row reads as an empty string here, which matches neither format.
    if (header["format"] != kFormat && header["format"] != kOlderFormat) {
        error = path + " is not a drawing file of this format";
        return Tsrn::eBadDwgFile;
    }
    Stmt o;
    if (sqlite3_prepare_v2(s.db, "SELECT handle, class, owner, data FROM objects", -1, &o.st, nullptr) != SQLITE_OK)
        return damaged("no object table");
    while ((rc = sqlite3_step(o.st)) == SQLITE_ROW) {
        Row row;
        sqlite3_int64 hv = sqlite3_column_int64(o.st, 0);
        sqlite3_int64 ov = sqlite3_column_int64(o.st, 2);
        const unsigned char* cls = sqlite3_column_text(o.st, 1);
        const void* blob = sqlite3_column_blob(o.st, 3);
        int size = sqlite3_column_bytes(o.st, 3);
        // Handle 0 is kept for "no object", while 0 as the owner means there is none. A negative
        // number must stop here: -1 would become 18446744073709551615 once made unsigned.
        if (hv <= 0 || ov < 0 || cls == nullptr) {
            error = path + " is damaged: object row with handle " + std::to_string(hv) + " is malformed";
            return Tsrn::eBadDwgFile;
        }
        row.handle = std::uint64_t(hv);
        row.owner = std::uint64_t(ov);
        row.cls = reinterpret_cast<const char*>(cls);
        if (blob != nullptr && size > 0)
            row.data.assign(static_cast<const std::uint8_t*>(blob), static_cast<const std::uint8_t*>(blob) + size);
        rows.push_back(std::move(row));
    }
    if (rc != SQLITE_DONE)
        return damaged("objects");
    return Tsrn::eOk;
}

} // namespace

// Needs a database without stubs. The order matters: all stubs first, then the objects, then the
// roots that name them, then the values and the structure check, which rely on the roots. Problems
// with single objects do not fail the open, so callers should look at m_problems as well as the
// status.
Tsrn::ErrorStatus TsDbDatabase::readDwgFile(const char* fileName)
{
    TsDbDatabaseImpl& d = *m_impl;
    d.m_problems.clear();
    d.m_lastError.clear();
    if (fileName == nullptr || *fileName == '\0') {
        d.m_lastError = "no file name";
        return Tsrn::eInvalidInput;
    }
    if (d.stubCount() != 0) {
        d.m_lastError = "the database is not empty";
        return Tsrn::eInvalidInput;
    }
    std::vector<Row> rows;
    std::unordered_map<std::string, std::string> header;
    std::string error;
    Tsrn::ErrorStatus es = readRows(fileName, rows, header, error);
    // Throws away what has been read so far along with the list of problems, so m_lastError alone
    // tells what happened.
    auto fail = [&](Tsrn::ErrorStatus status, const std::string& message) {
        d.resetContents();
        d.m_problems.clear();
        d.m_lastError = message;
        return status;
    };
    if (es != Tsrn::eOk)
        return fail(es, error);
    d.m_fileFormat = header["format"] == kOlderFormat ? TsDb::kOlderFormat : TsDb::kCurrentFormat;

    TsDbFileRowIndex index;
    if (const std::uint64_t twice = index.build(rows); twice != 0)
        return fail(Tsrn::eBadDwgFile, std::string(fileName) + " is damaged: duplicate handle " + hex(twice));
    // Each row has its stub before the first object is read, so object 10 can refer to object 200
    // further on; the stub's object is filled in when its row is read.
    index.makeStubs(d);
    bool savedRecording = d.m_undoRecording;
    d.m_undoRecording = false;
    // Objects are read in file order; one opened while the file is read (an object
    // that needs another to know how to read itself) is read first, on demand. One
    // opened while it is being read is seen as far as it has been read, and is not
    // read again, so a cycle ends.
    enum class ReadState : std::uint8_t { Unread, Reading, Done };
    std::vector<ReadState> states(rows.size(), ReadState::Unread);
    // One filer per depth of reading on demand, kept from row to row with its memory.
    std::vector<std::unique_ptr<FileFiler>> filers;
    std::size_t depth = 0;
    // Classes by name: a file names a few classes many times.
    std::unordered_map<std::string, const TsRxClass*> classes;
    // Reads one row into its stub, and may be entered again from within itself through
    // m_readOnDemand. It ends with an object, a proxy, or a stub marked erased and a problem
    // noted.
    std::function<void(std::size_t)> readRow = [&](std::size_t i) {
        if (states[i] != ReadState::Unread)
            return;
        states[i] = ReadState::Reading;
        if (depth == filers.size())
            filers.push_back(std::make_unique<FileFiler>(this, &index));
        // A nested read takes the next filer, so the outer one keeps its bytes and position. The
        // reference outlasts growth of the vector because the filers are held by pointer.
        FileFiler& filer = *filers[depth++];
        Row& row = rows[i];
        // Runs on each way out of the row, early returns included, so depth and the lent bytes are
        // put right again. Its swap is the second one; the first follows just below.
        struct Finish {
            ReadState& state;
            std::size_t& depth;
            FileFiler& filer;
            std::vector<std::uint8_t>& data;
            ~Finish()
            {
                state = ReadState::Done;
                --depth;
                filer.swapBuffer(data); // the row gets its bytes back
            }
        } finish{states[i], depth, filer, row.data};
        filer.swapBuffer(row.data);
        TsDbStub* stub = index.stubOfRow(i);
        auto leaveOut = [&](const std::string& message) {
            d.m_problems.push_back({TsDbHandle(row.handle), row.cls, message});
            stub->erased = true;
        };
        // This asks whether the owner has a row, not whether it could be read, so the order of the
        // rows does not matter.
        if (row.owner != 0 && index.rowOf(row.owner) == TsDbFileRowIndex::kNone) {
            leaveOut("object " + hex(row.handle) + " (" + row.cls + ") has a missing owner " + hex(row.owner));
            return;
        }
        auto known = classes.find(row.cls);
        // An unregistered class is kept as null, so it too is looked up once per file.
        if (known == classes.end())
            known = classes.emplace(row.cls, tsrxClassByName(row.cls.c_str())).first;
        const TsRxClass* cls = known->second;
        // The class may be unknown, make nothing, or make something that is not a TsDbObject. In
        // each case a proxy takes over the stored class name and bytes, and storedClassName files
        // it under that name again.
        TsRxObject* made0 = cls != nullptr ? cls->create() : nullptr;
        TsDbObject* obj = TsDbObject::cast(made0);
        std::string proxyReason;
        if (obj == nullptr) {
            delete made0;
            proxyReason = cls == nullptr ? "is not registered" : "cannot be made here";
            auto* proxy = new TsDbProxyObject;
            proxy->setOriginal(row.cls, {});
            obj = proxy;
        }
        // Linked before its fields are read, so that another object read meanwhile finds it, as
        // far as it has come.
        stub->obj = obj;
        obj->m_id = TsDbObjectId(stub);
        Tsrn::ErrorStatus rs;
        {
            // The inner scope is needed: the guard's destructor touches the object, which may be
            // deleted further down.
            TsDbInternalOpen open(obj);
            rs = obj->dwgInFields(&filer);
        }
        if (rs == Tsrn::eMakeMeProxy || (rs == Tsrn::eOk && filer.filerStatus() == Tsrn::eMakeMeProxy)) {
            // The object asks to stay as it is in the file: keep its bytes as a proxy.
            bool erased = stub->erased; // it may have erased itself first
            stub->obj = nullptr;
            delete obj;
            stub->erased = erased;
            auto* proxy = new TsDbProxyObject;
            proxy->setOriginal(row.cls, {});
            stub->obj = proxy;
            proxy->m_id = TsDbObjectId(stub);
            // The first object has already used up some of the bytes; the proxy needs them from
            // the start.
            filer.rewind();
            {
                TsDbInternalOpen open(proxy);
                rs = proxy->dwgInFields(&filer);
            }
            obj = proxy;
            proxyReason = "asked to be kept as it is in the file";
        }
        // An object is kept only if it took exactly its bytes. With 120 stored and 112 read it is
        // left out with "8 bytes left", just as one that runs out of data is.
        std::string what;
        if (rs != Tsrn::eOk || filer.filerStatus() != Tsrn::eOk) {
            Tsrn::ErrorStatus st = rs != Tsrn::eOk ? rs : filer.filerStatus();
            what = st == Tsrn::eEndOfFile ? "its data is shorter than its fields"
                                          : std::string("its data could not be read (") + Tsrn::errorStatusText(st) + ")";
        } else if (filer.tell() != std::int64_t(filer.size())) {
            what = "its data is longer than its fields (" + std::to_string(filer.size() - std::size_t(filer.tell()))
                   + " bytes left)";
        }
        if (!what.empty()) {
            stub->obj = nullptr;
            delete obj;
            leaveOut("object " + hex(row.handle) + " (" + row.cls + "): " + what);
            return;
        }
        for (std::uint64_t h : filer.dangling)
            d.m_problems.push_back({TsDbHandle(row.handle), row.cls,
                                    "object " + hex(row.handle) + " (" + row.cls + ") refers to missing object "
                                        + hex(h) + "; the reference was cleared"});
        // An object that erased itself on the way is not kept: the next save drops it.
        if (!proxyReason.empty())
            d.m_problems.push_back({TsDbHandle(row.handle), row.cls,
                                    "object " + hex(row.handle) + ": class " + row.cls + " " + proxyReason
                                        + (stub->erased ? "; it erased itself and goes with the next save"
                                                        : "; kept as a proxy")});
    };
    d.m_readOnDemand = [&](const TsDbStub* stub) {
        // Passes over a stub that was not made from a row, even if its handle is found in the
        // file. A row being read or done returns at once from readRow.
        const std::size_t i = index.rowOf(stub->handle.value());
        if (i != TsDbFileRowIndex::kNone && index.stubOfRow(i) == stub)
            readRow(i);
    };
    // The named-object dictionary can be looked in while the file is read.
    {
        // A first setting without a check on the object; the header loop below sets it again and
        // fails the open if it could not be read.
        auto it = header.find("namedObjects");
        std::uint64_t h = 0;
        if (it != header.end() && parseHandle(it->second, h))
            if (TsDbStub* stub = d.stubFor(h, false))
                d.m_nod = TsDbObjectId(stub);
    }
    // Rows already read on demand are skipped by their state.
    for (std::size_t i = 0; i < rows.size(); ++i)
        readRow(i);
    // The function refers to locals of this call, so it has to go before they do.
    d.m_readOnDemand = nullptr;
    d.m_undoRecording = savedRecording;

    // Header: the roots of the drawing must be there, of the right kind.
    auto headerId = [&](const char* key) -> TsDbObjectId {
        // Null comes back for a missing key, an invalid number, a handle without a stub, and a
        // stub whose object was left out. A id that is not null therefore has an object, which the
        // kind checks below count on when they use it without a test.
        auto it = header.find(key);
        std::uint64_t h = 0;
        if (it == header.end() || !parseHandle(it->second, h))
            return {};
        TsDbStub* stub = d.stubFor(h, false);
        return stub != nullptr && stub->obj != nullptr ? TsDbObjectId(stub) : TsDbObjectId();
    };
    for (const HeaderIds& h : kHeaderIds) {
        TsDbObjectId id = headerId(h.key);
        if (h.required && id.isNull())
            return fail(Tsrn::eBadDwgFile,
                        std::string(fileName) + " is damaged: the drawing's " + h.key + " is missing or unreadable");
        d.*(h.member) = id;
    }
    const std::pair<TsDbObjectId, const TsRxClass*> kinds[] = {
        {d.m_blockTable, TsDbBlockTable::desc()},
        {d.m_layerTable, TsDbLayerTable::desc()},
        {d.m_linetypeTable, TsDbLinetypeTable::desc()},
        {d.m_regAppTable, TsDbRegAppTable::desc()},
        {d.m_dimStyleTable, TsDbDimStyleTable::desc()},
        {d.m_textStyleTable, TsDbTextStyleTable::desc()},
        {d.m_nod, TsDbDictionary::desc()},
        {d.m_layerZero, TsDbLayerTableRecord::desc()},
    };
    for (const auto& [id, cls] : kinds)
        if (!tsdbObjectOf(id)->isKindOf(cls))
            return fail(Tsrn::eBadDwgFile, std::string(fileName) + " is damaged: object " + id.handle().toString()
                                               + " is not a " + cls->name());
    // Header references of the wrong kind are reported and dropped.
    const std::pair<TsDbObjectId*, const TsRxClass*> optional[] = {
        {&d.m_byLayer, TsDbLinetypeTableRecord::desc()},  {&d.m_byBlock, TsDbLinetypeTableRecord::desc()},
        {&d.m_continuous, TsDbLinetypeTableRecord::desc()}, {&d.m_clayer, TsDbLayerTableRecord::desc()},
        {&d.m_celtype, TsDbLinetypeTableRecord::desc()},  {&d.m_textstyle, TsDbTextStyleTableRecord::desc()},
        {&d.m_dimstyle, TsDbDimStyleTableRecord::desc()},
    };
    // Null ids are tested first, as these roots are optional and may have no object to ask.
    for (const auto& [id, cls] : optional) {
        if (id->isNull() || tsdbObjectOf(*id)->isKindOf(cls))
            continue;
        d.m_problems.push_back({id->handle(), tsdbObjectOf(*id)->isA()->name(),
                                "header refers to object " + id->handle().toString() + ", which is not a "
                                    + cls->name() + "; the reference was dropped"});
        id->setNull();
    }
    if (d.m_clayer.isNull())
        d.m_clayer = d.m_layerZero;
    if (d.m_celtype.isNull())
        d.m_celtype = d.m_byLayer;
    auto headerProblem = [&](const std::string& message) { d.m_problems.push_back({TsDbHandle(), "", message}); };
    // The next handle must lie past every handle in the file, or new objects would take
    // the handles of live ones.
    std::uint64_t largest = 0;
    // Rows whose object was left out count as well, so their handles are not given out again.
    for (const Row& row : rows)
        largest = std::max(largest, row.handle);
    {
        auto it = header.find("handseed");
        std::uint64_t seed = 0;
        // With a largest handle of 200, a seed of 150 or 200 is refused and 201 taken; 201 and
        // above are kept.
        if (it == header.end() || !parseHandle(it->second, seed) || seed <= largest) {
            seed = largest + 1;
            headerProblem("the handle seed " + (it == header.end() ? std::string("is missing") : "'" + it->second + "' is not valid")
                          + "; set to " + hex(seed) + ", one past the largest handle " + hex(largest));
        }
        d.m_handseed = seed;
    }
    // Header variables: a value that is not a number in its range is reported and the
    // default taken.
    auto num = [&](const char* key, double fallback, double lo, double hi) {
        // Both bounds are included. strtod must use up the whole text, so "256x" is refused, and
        // isfinite turns away "nan" and "inf". A key that is not there gives the default without a
        // report.
        auto it = header.find(key);
        if (it == header.end())
            return fallback;
        char* end = nullptr;
        const double v = std::strtod(it->second.c_str(), &end);
        if (it->second.empty() || end == nullptr || *end != '\0' || !std::isfinite(v) || v < lo || v > hi) {
            headerProblem(std::string("header variable ") + key + " '" + it->second + "' is not valid; the default was taken");
            return fallback;
        }
        return v;
    };
    constexpr double kHuge = 1e100;
    // A color of 300 lies above 257, so 256 is taken and a problem noted.
    d.m_cecolor = short(num("cecolor", 256, 0, 257));
    d.m_ltscale = num("ltscale", 1.0, 1e-100, kHuge);
    d.m_celtscale = num("celtscale", 1.0, 1e-100, kHuge);
    d.m_celweight = int(num("celweight", -1, -3, 211));
    d.m_measurement = short(num("measurement", 0, 0, 1));
    d.m_tilemode = num("tilemode", 1, 0, 1) != 0;
    d.m_regenmode = num("regenmode", 1, 0, 1) != 0;
    // What the drawing needs to be usable: its spaces, and blocks whose lists hold their
    // entities.
    for (const TsDbStructureFault& f : TsDbStructureCheck::run(this, true))
        d.m_problems.push_back({f.handle, "", f.text()});
    // From here the drawing counts as unchanged since its file, and clearing the undo steps keeps
    // anyone from undoing back into the open.
    d.m_fileName = fileName;
    d.m_fileStamp = stampOf(fileName);
    d.m_modified = false;
    clearUndo();
    return Tsrn::eOk;
}

// ---- DXF output -------------------------------------------------------------------------

namespace {

// Appends one item as a line with its code and a line with its value. An item of no known kind
// gives an empty value line, so the pairs stay in step.
void writeGroup(std::string& out, int code, const TsResBufItem& item, int precision)
{
    char num[64];
    auto line = [&](int c, const std::string& v) {
        std::snprintf(num, sizeof num, "%3d\n", c);
        out += num;
        out += v;
        out += '\n';
    };
    auto real = [&](double v) {
        // 17 significant digits, used when no precision is asked for, are enough to get the same
        // double back.
        std::snprintf(num, sizeof num, "%.*g", precision > 0 ? precision : 17, v);
        return std::string(num);
    };
    if (item.isPoint()) {
        // A point takes three groups: code 10 gives x at 10, y at 20 and z at 30.
        TsGePoint3d p = item.asPoint();
        line(code, real(p.x));
        line(code + 10, real(p.y));
        line(code + 20, real(p.z));
    } else if (item.isReal()) {
        line(code, real(item.asReal()));
    } else if (item.isInt()) {
        line(code, std::to_string(item.asInt()));
    } else if (item.isString()) {
        line(code, item.asString());
    } else if (item.isId()) {
        line(code, item.asId().isNull() ? "0" : item.asId().handle().toString());
    } else if (item.isBinary()) {
        std::string h;
        for (std::uint8_t b : item.asBinary()) {
            std::snprintf(num, sizeof num, "%02X", b);
            h += num;
        }
        line(code, h);
    } else {
        line(code, "");
    }
}

} // namespace

// Ids add up over several calls until dxfOut has used them and empties the list.
void tsdbExcludeFromNextDxfOut(TsDbDatabase* db, const std::vector<TsDbObjectId>& ids)
{
    if (db != nullptr)
        db->impl()->m_dxfExcluded.insert(db->impl()->m_dxfExcluded.end(), ids.begin(), ids.end());
}

// Builds the whole text in memory and writes the file at the end, so a failing object leaves an
// existing file alone. The written map lets each object appear once, though the last section goes
// over all stubs again.
Tsrn::ErrorStatus TsDbDatabase::dxfOut(const char* fileName, int precision)
{
    TsDbDatabaseImpl& d = *m_impl;
    if (fileName == nullptr || *fileName == '\0')
        return Tsrn::eInvalidInput;
    std::string out;
    auto group = [&](int code, const TsResBufItem::Value& v) { writeGroup(out, code, TsResBufItem(short(code), v), precision); };
    auto str = [](const char* t) { return TsResBufItem::Value(std::string(t)); };
    auto nameOf = [](const TsDbObjectId& id) {
        auto* rec = TsDbSymbolTableRecord::cast(tsdbObjectOf(id));
        return TsResBufItem::Value(std::string(rec != nullptr ? rec->getName() : ""));
    };
    std::unordered_map<const TsDbObject*, bool> written;
    // Objects left out: those asked for, and what they own (owners come first by handle
    // only by chance, so ownership is followed upwards).
    // The list is used by this output alone (dictionaries read it while they write).
    struct UsedOnce {
        // Emptied on each return from here on, failures included, so an exclusion does not carry
        // over to a later output.
        std::vector<TsDbObjectId>& list;
        ~UsedOnce() { list.clear(); }
    } usedOnce{d.m_dxfExcluded};
    const std::vector<TsDbObjectId>& excluded = d.m_dxfExcluded;
    auto isExcluded = [&](const TsDbObject* obj) {
        // The limit of 64 steps ends the climb if owners form a ring.
        for (int hops = 0; obj != nullptr && hops < 64; ++hops) {
            if (std::find(excluded.begin(), excluded.end(), obj->objectId()) != excluded.end())
                return true;
            const TsDbObjectId owner = obj->ownerId();
            if (owner.isNull() || owner.database() != this)
                return false;
            obj = tsdbObjectOf(owner);
        }
        return false;
    };
    Tsrn::ErrorStatus failure = Tsrn::eOk;
    // One object: its drawing class name, its own groups, its extended data.
    auto object = [&](TsDbObject* obj) {
        // After a failure the remaining calls do nothing; the sections still run to their end, but
        // the text is dropped.
        if (obj == nullptr || obj->isErased() || written[obj] || failure != Tsrn::eOk)
            return;
        // Marked before the exclusion test, so an object left out is not climbed for again in the
        // last section.
        written[obj] = true;
        if ((!excluded.empty() && isExcluded(obj)) || tsdbIsUnfiledOrOwned(obj))
            return;
        const TsRxClass* cls = obj->isA();
        TsDbDxfFiler filer(TsDb::kFileFiler, this);
        filer.setPrecision(precision);
        TsDbInternalOpen open(obj);
        Tsrn::ErrorStatus es = obj->dxfOutFields(&filer);
        // eNotApplicable is no failure: the object is written with the groups it has given.
        if (es != Tsrn::eOk && es != Tsrn::eNotApplicable) {
            d.m_lastError = describe(obj) + " could not be written as text: " + Tsrn::errorStatusText(es);
            failure = es;
            return;
        }
        // The DXF name is preferred, then the class name, and an object without a class gets an
        // empty one.
        group(0, std::string(cls != nullptr && *cls->dxfName() != '\0' ? cls->dxfName() : (cls ? cls->name() : "")));
        for (const TsResBufItem& item : filer.items())
            writeGroup(out, item.code, item, precision);
        const ResBufList xdata = obj->xData();
        for (const TsResBufItem& item : xdata.items())
            writeGroup(out, item.code, item, precision);
    };

    group(0, str("SECTION"));
    group(2, str("HEADER"));
    group(9, str("$HANDSEED"));
    group(5, TsDbHandle(d.m_handseed).toString());
    group(9, str("$CLAYER"));
    group(8, nameOf(d.m_clayer));
    group(9, str("$CELTYPE"));
    group(6, nameOf(d.m_celtype));
    group(9, str("$TEXTSTYLE"));
    group(7, nameOf(d.m_textstyle));
    group(9, str("$DIMSTYLE"));
    group(2, nameOf(d.m_dimstyle));
    group(9, str("$LTSCALE"));
    group(40, d.m_ltscale);
    group(9, str("$MEASUREMENT"));
    group(70, std::int64_t(d.m_measurement));
    group(9, str("$TILEMODE"));
    group(70, std::int64_t(d.m_tilemode ? 1 : 0));
    group(0, str("ENDSEC"));

    group(0, str("SECTION"));
    group(2, str("TABLES"));
    const std::pair<TsDbObjectId, const char*> tables[] = {
        {d.m_linetypeTable, "LTYPE"}, {d.m_layerTable, "LAYER"},   {d.m_textStyleTable, "STYLE"},
        {d.m_dimStyleTable, "DIMSTYLE"}, {d.m_regAppTable, "APPID"}, {d.m_blockTable, "BLOCK_RECORD"}};
    for (const auto& [tableId, tableName] : tables) {
        auto* table = TsDbSymbolTable::cast(tsdbObjectOf(tableId));
        if (table == nullptr)
            continue;
        // The table is written here by its name, handle and record count, so it is marked to keep
        // the last section from writing it as an object.
        written[table] = true;
        std::vector<TsDbObjectId> records = table->recordIds();
        group(0, str("TABLE"));
        group(2, str(tableName));
        group(5, tableId.handle().toString());
        group(70, std::int64_t(records.size()));
        for (const TsDbObjectId& rid : records)
            object(tsdbObjectOf(rid));
        group(0, str("ENDTAB"));
    }
    group(0, str("ENDSEC"));

    auto* blockTable = TsDbSymbolTable::cast(tsdbObjectOf(d.m_blockTable));
    std::vector<TsDbObjectId> blocks = blockTable != nullptr ? blockTable->recordIds() : std::vector<TsDbObjectId>();
    group(0, str("SECTION"));
    group(2, str("BLOCKS"));
    for (const TsDbObjectId& bid : blocks) {
        auto* btr = TsDbBlockTableRecord::cast(tsdbObjectOf(bid));
        if (btr == nullptr)
            continue;
        group(0, str("BLOCK"));
        group(2, std::string(btr->getName()));
        group(10, btr->origin());
        // The entities of a layout are not listed in its block; those of the model and paper space
        // follow in the ENTITIES section.
        if (!btr->isLayout())
            for (const TsDbObjectId& eid : btr->entityIds())
                object(tsdbObjectOf(eid));
        group(0, str("ENDBLK"));
    }
    group(0, str("ENDSEC"));

    group(0, str("SECTION"));
    group(2, str("ENTITIES"));
    for (TsDbObjectId space : {d.m_modelSpace, d.m_paperSpace})
        if (auto* btr = TsDbBlockTableRecord::cast(tsdbObjectOf(space)))
            for (const TsDbObjectId& eid : btr->entityIds())
                object(tsdbObjectOf(eid));
    group(0, str("ENDSEC"));

    // Everything else: dictionaries, the system's own objects, proxies.
    group(0, str("SECTION"));
    group(2, str("OBJECTS"));
    // The named-object dictionary goes first. The walk after it adds, in ascending handle order,
    // whatever no section has written yet.
    object(tsdbObjectOf(d.m_nod));
    d.forEachStub([&](const TsDbStub& stub) {
        if (stub.obj != nullptr && !stub.erased)
            object(stub.obj);
    });
    group(0, str("ENDSEC"));
    group(0, str("EOF"));
    if (failure != Tsrn::eOk)
        return failure;

    std::string why;
    if (!FileIoReplace::write(fileName, out, &why)) {
        d.m_lastError = "cannot write " + std::string(fileName) + ": " + why;
        return Tsrn::eFileWriteErr;
    }
    return Tsrn::eOk;
}
