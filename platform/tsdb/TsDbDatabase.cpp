/*
 * Keeps a drawing's objects reachable by handle and builds the default drawing. Ids point at
 * stubs, not at objects, so an id can still be asked after its object is erased or its whole
 * database is gone. addTsDbObject ties a new object to a stub, records the creation and then tells
 * the reactors; the table, header, xref and purge functions work on top of those ids. Ordinary
 * handles count up from m_handseed while session handles count down from m_sessionSeed, and
 * stubFor searches both kinds. At the end of a database its stubs move to process-wide lists
 * instead of being freed.
 */
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <vector>
#include <filesystem>
#include <algorithm>
#include <strings.h>
#include <unordered_set>
#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/TsDbBlockTableRecord.h>
#include <tsdb/TsDbDatabaseImpl.h>
#include <tsdb/TsDbDictionary.h>
#include <tsdb/TsRxDictionary.h>
#include <tsdb/TsDbSymbolTable.h>

TSRX_NO_CONS_DEFINE_MEMBERS(TsDbDatabase, TsRxObject);

namespace {
// Not owned. The destructor of the database it points at sets it back to null.
TsDbDatabase* g_workingDb = nullptr;

// Calls fn for every listener of a snapshot of the list, so that a listener may add or
// remove listeners while it is told.
template <class R, class Fn>
void tellEach(const std::vector<R*>& listeners, Fn&& fn)
{
    // The copy fixes who is told in this round: a listener added meanwhile waits for the next one,
    // and a listener removed meanwhile is still called, so it must stay alive until the round
    // ends.
    for (R* r : std::vector<R*>(listeners))
        fn(r);
}

// Adds a listener once; null is ignored.
template <class R>
void addListener(std::vector<R*>& listeners, R* listener)
{
    if (listener != nullptr && std::find(listeners.begin(), listeners.end(), listener) == listeners.end())
        listeners.push_back(listener);
}

// Whether an object counts in the database's listings.
bool listed(const TsDbStub& stub, bool includeErased)
{
    // A stub without an object, such as one made only to reserve a handle, does not count even
    // when erased objects are asked for.
    return stub.obj != nullptr && (includeErased || !stub.erased);
}
} // namespace

TsDbDatabase* tsdbWorkingDatabase() { return g_workingDb; }
void tsdbSetWorkingDatabase(TsDbDatabase* db) { g_workingDb = db; }

namespace {
std::vector<TsDbCloneReactor*>& cloneReactorList()
{
    // Created on first use, so a reactor may register from a static initializer of another source
    // file.
    static std::vector<TsDbCloneReactor*> list;
    return list;
}
} // namespace

// Returns a copy; changing it does not register or remove anything.
std::vector<TsDbCloneReactor*> tsdbCloneReactors() { return cloneReactorList(); }

void tsdbAddCloneReactor(TsDbCloneReactor* reactor) { addListener(cloneReactorList(), reactor); }

void tsdbRemoveCloneReactor(TsDbCloneReactor* reactor) { std::erase(cloneReactorList(), reactor); }

// ---- impl ---------------------------------------------------------------------

TsDbDatabaseImpl::~TsDbDatabaseImpl() { resetContents(); }

// Stubs of objects whose database is gone. Ids kept elsewhere (a drawing's
// reference into an external reference that was unloaded) still point at them
// and answer "no database, no object". Kept for the process.
static std::vector<std::unique_ptr<TsDbStub>>& orphanedStubs()
{
    // Allocated and never deleted, so the list is still there for a database destroyed during
    // static destruction at process exit.
    static auto* stubs = new std::vector<std::unique_ptr<TsDbStub>>();
    return *stubs;
}

// Session stubs are held by value inside their deque, so the deque is kept whole rather than stub
// by stub.
static std::vector<std::deque<TsDbStub>>& orphanedSessionStubs()
{
    static auto* stubs = new std::vector<std::deque<TsDbStub>>();
    return *stubs;
}

// Cuts a stub loose but leaves its memory to the caller. Deleting a null object does nothing, so
// stubs that only reserve a handle go through the same steps.
static void orphan(TsDbStub& stub)
{
    delete stub.obj;
    stub.obj = nullptr;
    stub.db = nullptr;
    stub.erased = true;
}

// Empties the database of objects, ids, undo data and transactions; the destructor runs it too.
// Reactors, scalar header values and m_sessionSeed are left as they are.
void TsDbDatabaseImpl::resetContents()
{
    for (auto& [h, stub] : m_stubs) {
        orphan(*stub);
        // Moving the unique_ptr does not move the stub, so ids that point at it stay valid. The
        // map entry is left with a null pointer until the clear below.
        orphanedStubs().push_back(std::move(stub));
    }
    m_stubs.clear();
    // A deque moved keeps its elements where they are.
    if (!m_sessionStubs.empty()) {
        for (TsDbStub& stub : m_sessionStubs)
            orphan(stub);
        orphanedSessionStubs().push_back(std::move(m_sessionStubs));
        // A moved-from deque has unspecified contents, so it is cleared explicitly before it is
        // used again.
        m_sessionStubs.clear();
    }
    // No id may outlive its stub.
    for (TsDbObjectId* id : {&m_blockTable, &m_layerTable, &m_linetypeTable, &m_regAppTable, &m_dimStyleTable,
                             &m_textStyleTable, &m_nod, &m_modelSpace, &m_paperSpace, &m_clayer, &m_celtype,
                             &m_textstyle, &m_dimstyle, &m_layerZero, &m_byLayer, &m_byBlock, &m_continuous,
                             &m_xrefBlockId})
        id->setNull();
    m_strippedXrefRecords.clear();
    m_undoSteps.clear();
    m_redoSteps.clear();
    m_transactions.clear();
    // Counting starts at 1 because handle 0 is the null handle, which getTsDbObjectId rejects and
    // stubFor never creates.
    m_handseed = 1;
}

// Puts an empty stub into the map under the given handle. The handle must be free: the assignment
// in the second branch would destroy a stub already there and leave its ids dangling. stubFor
// searches first, and addTsDbObject passes the handle seed.
TsDbStub* TsDbDatabaseImpl::newStub(std::uint64_t handle, bool filed)
{
    auto stub = std::make_unique<TsDbStub>();
    stub->db = m_self;
    stub->handle = TsDbHandle(handle);
    TsDbStub* p = stub.get();
    // Handles mostly come in ascending order (new objects, a file being read): those go
    // at the end of the map without a search.
    if (m_stubs.empty() || m_stubs.rbegin()->first < handle)
        m_stubs.emplace_hint(m_stubs.end(), handle, std::move(stub));
    else
        m_stubs[handle] = std::move(stub);
    // Keeps the seed above each filed handle. With the seed at 16, handle 40 moves it to 41, while
    // handle 5 leaves it at 16.
    if (filed && handle >= m_handseed)
        m_handseed = handle + 1;
    return p;
}

// Takes the next handle from the top range for an object added while m_sessionHandles is above
// zero. Null means no handle could be given, which addTsDbObject reports as eHandleExists.
TsDbStub* TsDbDatabaseImpl::newSessionStub()
{
    const std::uint64_t handle = m_sessionSeed;
    // The ordinary range grows upward and the session range downward. Stopping where they meet
    // keeps one handle from being given out by both.
    if (handle <= m_handseed)
        return nullptr;
    // Session handles only count down, so the last one given is the lowest; the map
    // may hold the handle all the same (a drawing's object read with it).
    if (m_stubs.count(handle) != 0)
        return nullptr;
    // Growing a deque at its end leaves the existing elements in place, so ids of earlier session
    // stubs stay valid. A vector would break them.
    TsDbStub& stub = m_sessionStubs.emplace_back();
    stub.db = m_self;
    stub.handle = TsDbHandle(handle);
    stub.unfiled = true;
    stub.sessionOnly = true;
    --m_sessionSeed;
    return &stub;
}

TsDbStub* TsDbDatabaseImpl::sessionStubFor(std::uint64_t handle)
{
    // The first stub has the highest handle and the last one the lowest, so a handle outside that
    // span is turned away without a search. The empty test must come first, since front and back
    // need an element.
    if (m_sessionStubs.empty() || handle > m_sessionStubs.front().handle.value() ||
        handle < m_sessionStubs.back().handle.value())
        return nullptr;
    // Highest first; skipped handles leave gaps, so a search.
    auto it = std::lower_bound(m_sessionStubs.begin(), m_sessionStubs.end(), handle,
                               [](const TsDbStub& s, std::uint64_t h) { return s.handle.value() > h; });
    // The search stops at the first handle not above the wanted one, which need not be equal. With
    // stubs 100, 99 and 97, a search for 98 stops at 97 and the result is null.
    return it != m_sessionStubs.end() && it->handle.value() == handle ? &*it : nullptr;
}

// Deletes the object of an erased session stub early and returns true if it did. The stub itself
// stays in the deque, so ids to it remain valid and simply find no object.
bool TsDbDatabaseImpl::freeErasedSessionObject(TsDbStub* stub)
{
    TsDbObject* obj = stub->obj;
    if (obj == nullptr || !stub->erased || !stub->unfiled || !stub->sessionOnly || m_undoing)
        return false;
    // An object that is open in some way, is notifying, or has an extension dictionary or
    // persistent reactors is kept, since something may still reach it through its pointer or
    // depend on it.
    if (obj->m_readers > 0 || obj->m_writeOpen || obj->m_notifyOpens > 0 || obj->m_internalOpens > 0 ||
        obj->m_notifying || !obj->m_xdictId.isNull() || !obj->m_persistentReactors.empty())
        return false;
    // Read before the delete, because the owner is needed afterwards to tidy its list.
    const TsDbObjectId ownerId = obj->ownerId();
    delete obj; // its destructor leaves the stub erased and without object
    stub->unfiled = false;
    // The owner's list is left alone while someone has the owner open.
    TsDbObject* owner = ownerId.isNull() || ownerId.database() != m_self ? nullptr : ownerId.stub()->obj;
    // Only an owner that is a block table record is asked to drop freed entries; other kinds of
    // owner are left as they are.
    auto* block = TsDbBlockTableRecord::cast(owner);
    if (block != nullptr && block->m_readers == 0 && !block->m_writeOpen && block->m_notifyOpens == 0 &&
        block->m_internalOpens == 0)
        block->dropFreedSessionTail();
    return true;
}

// Finds the stub of a handle, first among the filed ones, then among the session ones. Creation
// comes last, so a handle in use by a session object does not get a second stub.
TsDbStub* TsDbDatabaseImpl::stubFor(std::uint64_t handle, bool create)
{
    auto it = m_stubs.find(handle);
    if (it != m_stubs.end())
        return it->second.get();
    if (TsDbStub* stub = sessionStubFor(handle))
        return stub;
    // A stub created here has no object yet. It gives the caller a valid id for the handle, and
    // the listings pass over it until an object is attached.
    return create && handle != 0 ? newStub(handle) : nullptr;
}

// Unlike the two functions below, this does not set m_modified; addTsDbObject has already done so.
void TsDbDatabaseImpl::notifyAppended(TsDbObject* obj)
{
    tellEach(m_reactors, [&](TsDbDatabaseReactor* r) { r->objectAppended(m_self, obj); });
}

void TsDbDatabaseImpl::notifyModified(TsDbObject* obj)
{
    // Set before the round, so a listener that asks isDbModified sees the change.
    m_modified = true;
    tellEach(m_reactors, [&](TsDbDatabaseReactor* r) { r->objectModified(m_self, obj); });
}

void TsDbDatabaseImpl::notifyErased(TsDbObject* obj, bool erased)
{
    m_modified = true;
    tellEach(m_reactors, [&](TsDbDatabaseReactor* r) { r->objectErased(m_self, obj, erased); });
}

// ---- construction -----------------------------------------------------------------

namespace {

// addTsDbObject leaves the object open for write, which is why the owner can be set at once and
// why the close is needed here. An empty owner id makes the object a root.
template <class T>
TsDbObjectId addOwned(TsDbDatabase* db, T* obj, const TsDbObjectId& owner)
{
    TsDbObjectId id;
    db->addTsDbObject(id, obj);
    obj->setOwnerId(owner);
    obj->close();
    return id;
}

} // namespace

TsDbDatabase::TsDbDatabase(bool buildDefaultDrawing, bool)
    : m_impl(std::make_unique<TsDbDatabaseImpl>(this))
{
    tsrxSysRegistry();
    if (buildDefaultDrawing) {
        TsDbDatabaseImpl& d = *m_impl;
        // Recording is off while the defaults are built, so that undo cannot take the default
        // drawing apart. It goes back on after the last record.
        d.m_undoRecording = false;
        auto openTable = [&](TsDbObjectId id) {
            TsDbObject* t = nullptr;
            tsdbOpenObject(t, id, TsDb::kForWrite);
            return t;
        };
        // Handles are given in order of creation, so reordering these lines, or the records below,
        // changes the handles of the default objects.
        d.m_blockTable = addOwned(this, new TsDbBlockTable, {});
        d.m_layerTable = addOwned(this, new TsDbLayerTable, {});
        d.m_linetypeTable = addOwned(this, new TsDbLinetypeTable, {});
        d.m_textStyleTable = addOwned(this, new TsDbTextStyleTable, {});
        d.m_dimStyleTable = addOwned(this, new TsDbDimStyleTable, {});
        d.m_regAppTable = addOwned(this, new TsDbRegAppTable, {});
        d.m_nod = addOwned(this, new TsDbDictionary, {});

        // Names the record, adds it to the table and closes both, since other code must be able to
        // open them later. The returned id is the one the table gave.
        auto addTo = [&](TsDbObjectId tableId, TsDbSymbolTableRecord* rec, const char* name) {
            rec->setName(name);
            auto* table = static_cast<TsDbSymbolTable*>(openTable(tableId));
            TsDbObjectId id;
            table->add(id, rec);
            rec->close();
            table->close();
            return id;
        };
        // Linetypes come before layers and text styles before dimension styles, because layer "0"
        // needs the id of "Continuous" and the dimension style needs the id of its text style.
        d.m_byBlock = addTo(d.m_linetypeTable, new TsDbLinetypeTableRecord, "ByBlock");
        d.m_byLayer = addTo(d.m_linetypeTable, new TsDbLinetypeTableRecord, "ByLayer");
        auto* cont = new TsDbLinetypeTableRecord;
        cont->setComments("Solid line");
        d.m_continuous = addTo(d.m_linetypeTable, cont, "Continuous");
        auto* zero = new TsDbLayerTableRecord;
        zero->setLinetypeObjectId(d.m_continuous);
        d.m_layerZero = addTo(d.m_layerTable, zero, "0");
        d.m_modelSpace = addTo(d.m_blockTable, new TsDbBlockTableRecord, TSDB_MODEL_SPACE);
        d.m_paperSpace = addTo(d.m_blockTable, new TsDbBlockTableRecord, TSDB_PAPER_SPACE);
        d.m_textstyle = addTo(d.m_textStyleTable, new TsDbTextStyleTableRecord, "Standard");
        auto* dimStd = new TsDbDimStyleTableRecord;
        dimStd->setDimtxsty(d.m_textstyle);
        d.m_dimstyle = addTo(d.m_dimStyleTable, dimStd, "Standard");
        addTo(d.m_regAppTable, new TsDbRegAppTableRecord, "TSRN");
        d.m_clayer = d.m_layerZero;
        d.m_celtype = d.m_byLayer;
        d.m_undoRecording = true;
        // Each addition above set the flag, so it is cleared last; a new default drawing counts as
        // unmodified.
        d.m_modified = false;
    }
    // Told at the very end, so a reactor finds the default drawing complete. A database made
    // without defaults is announced too, still empty.
    tellEach(cloneReactorList(), [&](TsDbCloneReactor* r) { r->databaseConstructed(this); });
}

// Listeners are told while the contents are still whole. m_impl is released only after this body,
// and its destructor then orphans the stubs.
TsDbDatabase::~TsDbDatabase()
{
    tellEach(cloneReactorList(), [&](TsDbCloneReactor* r) { r->databaseToBeDestroyed(this); });
    tellEach(m_impl->m_reactors, [&](TsDbDatabaseReactor* r) { r->goodbye(this); });
    // Cleared after the reactors have run, so they can still see this database as the working one.
    if (g_workingDb == this)
        g_workingDb = nullptr;
}

// ---- objects --------------------------------------------------------------------

namespace {
// With TSDB_HANDLE_LOG naming a file, every handle given out is appended to it as
// "DATABASE HANDLE CLASS" (databases numbered in the order they first add an
// object): a record of what a run made, to compare two runs of one script.
void logNewHandle(const TsDbDatabase* db, std::uint64_t handle, const TsDbObject* obj)
{
    // Read once per process; changing the variable after the first object was added has no effect.
    static const char* path = std::getenv("TSDB_HANDLE_LOG");
    if (path == nullptr || *path == 0)
        return;
    static std::vector<const TsDbDatabase*> seen;
    auto at = std::find(seen.begin(), seen.end(), db);
    // The number is the position in the list, so the first database is 0 and the third is 2. The
    // iterator is taken anew from insert, because growing the vector may invalidate the old one.
    if (at == seen.end())
        at = seen.insert(seen.end(), db);
    // Opened and closed for each line, so the lines already written survive a run that ends
    // abruptly.
    if (FILE* f = std::fopen(path, "a")) {
        std::fprintf(f, "%d %llX %s\n", static_cast<int>(at - seen.begin()), static_cast<unsigned long long>(handle),
                     obj->isA() != nullptr ? obj->isA()->name() : "?");
        std::fclose(f);
    }
}
} // namespace

Tsrn::ErrorStatus TsDbDatabase::addTsDbObject(TsDbObject* obj)
{
    TsDbObjectId id;
    return addTsDbObject(id, obj);
}

// Gives the object a stub and a handle and leaves it open for write. On each failure the object
// has not been taken over, so the caller still owns it and id is null.
Tsrn::ErrorStatus TsDbDatabase::addTsDbObject(TsDbObjectId& id, TsDbObject* obj)
{
    id.setNull();
    if (obj == nullptr)
        return Tsrn::eNullObjectPointer;
    // An object that already has an id cannot be added again; the status tells whether it belongs
    // here or to another database.
    if (!obj->m_id.isNull())
        return obj->m_id.database() == this ? Tsrn::eAlreadyInDb : Tsrn::eWrongDatabase;
    // While the session count is above zero, new objects get handles from the session range and
    // m_handseed does not move.
    const bool session = m_impl->m_sessionHandles > 0;
    if (m_impl->m_handseed > TsDbDatabaseImpl::kMaxHandle)
        return Tsrn::eHandleExists; // every handle a drawing can store is taken
    TsDbStub* stub = session ? m_impl->newSessionStub() : m_impl->newStub(m_impl->m_handseed);
    if (stub == nullptr)
        return Tsrn::eHandleExists;
    stub->unfiled = session;
    stub->obj = obj;
    tsdbStampChange(stub);
    obj->m_id = TsDbObjectId(stub);
    obj->m_new = true;
    obj->m_writeOpen = true;
    obj->m_openedForModifySent = false;
    obj->m_modified = true;
    m_impl->recordCreated(obj);
    m_impl->m_modified = true;
    logNewHandle(this, stub->handle.value(), obj);
    // Comes after object and stub are linked and the creation is recorded, so a listener can
    // already use the object's id and handle.
    m_impl->notifyAppended(obj);
    id = obj->m_id;
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbDatabase::getTsDbObjectId(TsDbObjectId& id, bool createIfNotFound, const TsDbHandle& handle,
                                                std::uint32_t)
{
    // Cleared first, so that no failure below leaves the caller with an old id.
    id.setNull();
    if (handle.isNull())
        return Tsrn::eNullHandle;
    // Checked before a stub can be created. A larger handle could push the seed beyond kMaxHandle,
    // and addTsDbObject would then refuse new objects.
    if (handle.value() > TsDbDatabaseImpl::kMaxHandle)
        return Tsrn::eBrokenHandle;
    TsDbStub* stub = m_impl->stubFor(handle.value(), createIfNotFound);
    if (stub == nullptr)
        return Tsrn::eKeyNotFound;
    id = TsDbObjectId(stub);
    return Tsrn::eOk;
}

std::vector<TsDbObjectId> TsDbDatabase::objectIds(bool includeErased) const
{
    std::vector<TsDbObjectId> out;
    // The stub count is an upper bound, since stubs without an object and erased ones may be
    // passed over.
    out.reserve(m_impl->stubCount());
    m_impl->forEachStub([&](TsDbStub& stub) {
        if (listed(stub, includeErased))
            out.emplace_back(&stub);
    });
    return out;
}

std::size_t TsDbDatabase::numObjects(bool includeErased) const
{
    std::size_t n = 0;
    // Counts by the same rule as objectIds, so the number matches the length of that list.
    m_impl->forEachStub([&](const TsDbStub& stub) { n += listed(stub, includeErased) ? 1 : 0; });
    return n;
}

// The handle the next ordinary object will get; session handles do not affect it.
TsDbHandle TsDbDatabase::handseed() const { return TsDbHandle(m_impl->m_handseed); }

// ---- tables ----------------------------------------------------------------------

TsDbObjectId TsDbDatabase::blockTableId() const { return m_impl->m_blockTable; }
TsDbObjectId TsDbDatabase::layerTableId() const { return m_impl->m_layerTable; }
TsDbObjectId TsDbDatabase::linetypeTableId() const { return m_impl->m_linetypeTable; }
TsDbObjectId TsDbDatabase::regAppTableId() const { return m_impl->m_regAppTable; }
TsDbObjectId TsDbDatabase::dimStyleTableId() const { return m_impl->m_dimStyleTable; }
TsDbObjectId TsDbDatabase::textStyleTableId() const { return m_impl->m_textStyleTable; }
TsDbObjectId TsDbDatabase::namedObjectsDictionaryId() const { return m_impl->m_nod; }

// This and the getters below pass on the status of tsdbOpenObject. The caller checks it before
// using the pointer and closes the object afterwards.
Tsrn::ErrorStatus TsDbDatabase::getBlockTable(TsDbBlockTable*& t, TsDb::OpenMode mode) const
{
    return tsdbOpenObject(t, m_impl->m_blockTable, mode);
}
Tsrn::ErrorStatus TsDbDatabase::getLayerTable(TsDbLayerTable*& t, TsDb::OpenMode mode) const
{
    return tsdbOpenObject(t, m_impl->m_layerTable, mode);
}
Tsrn::ErrorStatus TsDbDatabase::getLinetypeTable(TsDbLinetypeTable*& t, TsDb::OpenMode mode) const
{
    return tsdbOpenObject(t, m_impl->m_linetypeTable, mode);
}
Tsrn::ErrorStatus TsDbDatabase::getRegAppTable(TsDbRegAppTable*& t, TsDb::OpenMode mode) const
{
    return tsdbOpenObject(t, m_impl->m_regAppTable, mode);
}
Tsrn::ErrorStatus TsDbDatabase::getDimStyleTable(TsDbDimStyleTable*& t, TsDb::OpenMode mode) const
{
    return tsdbOpenObject(t, m_impl->m_dimStyleTable, mode);
}
Tsrn::ErrorStatus TsDbDatabase::getTextStyleTable(TsDbTextStyleTable*& t, TsDb::OpenMode mode) const
{
    return tsdbOpenObject(t, m_impl->m_textStyleTable, mode);
}
Tsrn::ErrorStatus TsDbDatabase::getNamedObjectsDictionary(TsDbDictionary*& d, TsDb::OpenMode mode) const
{
    return tsdbOpenObject(d, m_impl->m_nod, mode);
}

TsDbObjectId TsDbDatabase::modelSpaceId() const { return m_impl->m_modelSpace; }
TsDbObjectId TsDbDatabase::paperSpaceId() const { return m_impl->m_paperSpace; }

namespace {
// Looks up a record without opening the table. A missing table gives the null id that id starts
// with.
TsDbObjectId recordIn(const TsDbObjectId& tableId, const char* name)
{
    auto* table = TsDbSymbolTable::cast(tsdbObjectOf(tableId));
    TsDbObjectId id;
    if (table != nullptr)
        table->getAt(name, id);
    return id;
}
} // namespace

TsDbObjectId TsDbDatabase::blockId(const char* name) const { return recordIn(m_impl->m_blockTable, name); }
TsDbObjectId TsDbDatabase::layerId(const char* name) const { return recordIn(m_impl->m_layerTable, name); }
TsDbObjectId TsDbDatabase::linetypeId(const char* name) const { return recordIn(m_impl->m_linetypeTable, name); }
TsDbObjectId TsDbDatabase::regAppId(const char* name) const { return recordIn(m_impl->m_regAppTable, name); }
TsDbObjectId TsDbDatabase::dimStyleId(const char* name) const { return recordIn(m_impl->m_dimStyleTable, name); }
TsDbObjectId TsDbDatabase::textStyleId(const char* name) const { return recordIn(m_impl->m_textStyleTable, name); }

// False covers a null name, a name already registered and a failed addition alike, so it does not
// by itself mean that the name is absent.
bool TsDbDatabase::registerApp(const char* appName)
{
    if (appName == nullptr || !regAppId(appName).isNull())
        return false;
    TsDbRegAppTable* table = nullptr;
    if (getRegAppTable(table, TsDb::kForWrite) != Tsrn::eOk)
        return false;
    auto* rec = new TsDbRegAppTableRecord;
    rec->setName(appName);
    Tsrn::ErrorStatus es = table->add(rec);
    // Closed before the status is examined, so the table is released on the failure path as well.
    table->close();
    if (es != Tsrn::eOk) {
        // A refused record was not taken into the table and is still owned here. After success the
        // database owns it and it is only closed.
        delete rec;
        return false;
    }
    rec->close();
    return true;
}

// ---- header -------------------------------------------------------------------------

namespace {

// Header variables that name a record take only an object of their own database.
Tsrn::ErrorStatus setHeaderRecord(const TsDbDatabase* db, TsDbObjectId& slot, const TsDbObjectId& id)
{
    // A refused id leaves the variable at its old value. Only the database is compared, so passing
    // a record of the right kind is up to the caller.
    if (id.isNull() || id.database() != db)
        return Tsrn::eInvalidInput;
    slot = id;
    return Tsrn::eOk;
}

} // namespace

TsDbObjectId TsDbDatabase::clayer() const { return m_impl->m_clayer; }
Tsrn::ErrorStatus TsDbDatabase::setClayer(const TsDbObjectId& id) { return setHeaderRecord(this, m_impl->m_clayer, id); }
TsDbObjectId TsDbDatabase::celtype() const { return m_impl->m_celtype; }
Tsrn::ErrorStatus TsDbDatabase::setCeltype(const TsDbObjectId& id) { return setHeaderRecord(this, m_impl->m_celtype, id); }
TsDbObjectId TsDbDatabase::textstyle() const { return m_impl->m_textstyle; }
Tsrn::ErrorStatus TsDbDatabase::setTextstyle(const TsDbObjectId& id) { return setHeaderRecord(this, m_impl->m_textstyle, id); }
TsDbObjectId TsDbDatabase::dimstyle() const { return m_impl->m_dimstyle; }
Tsrn::ErrorStatus TsDbDatabase::setDimstyle(const TsDbObjectId& id) { return setHeaderRecord(this, m_impl->m_dimstyle, id); }
TsDbObjectId TsDbDatabase::layerZero() const { return m_impl->m_layerZero; }
TsDbObjectId TsDbDatabase::byLayerLinetype() const { return m_impl->m_byLayer; }
TsDbObjectId TsDbDatabase::byBlockLinetype() const { return m_impl->m_byBlock; }
TsDbObjectId TsDbDatabase::continuousLinetype() const { return m_impl->m_continuous; }
short TsDbDatabase::cecolor() const { return m_impl->m_cecolor; }
// This and the plain value setters below store what they are given, without a range check, a
// notification or a change to m_modified.
void TsDbDatabase::setCecolor(short c) { m_impl->m_cecolor = c; }
double TsDbDatabase::ltscale() const { return m_impl->m_ltscale; }
void TsDbDatabase::setLtscale(double v) { m_impl->m_ltscale = v; }
double TsDbDatabase::celtscale() const { return m_impl->m_celtscale; }
void TsDbDatabase::setCeltscale(double v) { m_impl->m_celtscale = v; }
int TsDbDatabase::celweight() const { return m_impl->m_celweight; }
void TsDbDatabase::setCelweight(int v) { m_impl->m_celweight = v; }
short TsDbDatabase::measurement() const { return m_impl->m_measurement; }
void TsDbDatabase::setMeasurement(short v) { m_impl->m_measurement = v; }
bool TsDbDatabase::tilemode() const { return m_impl->m_tilemode; }
void TsDbDatabase::setTilemode(bool v) { m_impl->m_tilemode = v; }
bool TsDbDatabase::regenmode() const { return m_impl->m_regenmode; }
Tsrn::ErrorStatus TsDbDatabase::setRegenmode(bool on)
{
    m_impl->m_regenmode = on;
    return Tsrn::eOk;
}

TsDbObjectId TsDbDatabase::xrefBlockId() const { return m_impl->m_xrefBlockId; }
// Stored without the setHeaderRecord check, because this block record lives in the host drawing
// and the check would refuse it as foreign.
void TsDbDatabase::setXrefBlockId(const TsDbObjectId& id) { m_impl->m_xrefBlockId = id; }

namespace {

// Renames the xref-dependent records of every table from "xref|name" to "name" (strip),
// or gives the records renamed so their prefix back.
Tsrn::ErrorStatus switchXrefNames(TsDbDatabase* db, TsDbDatabaseImpl& d, bool strip)
{
    auto* btr = TsDbBlockTableRecord::cast(tsdbObjectOf(db->xrefBlockId()));
    if (btr == nullptr)
        return Tsrn::eNotAnXref;
    // A block named "Site" gives the prefix "Site|".
    const std::string prefix = std::string(btr->getName()) + "|";
    // Reports false when the record cannot be opened for write or refuses the name, for instance
    // because it is taken. The record is closed either way.
    auto rename = [](const TsDbObjectId& rid, const std::string& name) {
        TsDbSymbolTableRecord* rec = nullptr;
        if (tsdbOpenObject(rec, rid, TsDb::kForWrite) != Tsrn::eOk)
            return false;
        bool ok = rec->setName(name.c_str()) == Tsrn::eOk;
        rec->close();
        return ok;
    };
    if (!strip) {
        // The prefix goes in front of the name the record has now, so a record renamed in between
        // keeps its new name behind the prefix.
        for (const TsDbObjectId& rid : d.m_strippedXrefRecords)
            if (auto* rec = TsDbSymbolTableRecord::cast(tsdbObjectOf(rid)))
                rename(rid, prefix + rec->getName());
        // Emptied so that a second call does not add the prefix twice.
        d.m_strippedXrefRecords.clear();
        return Tsrn::eOk;
    }
    for (TsDbObjectId tableId : {db->layerTableId(), db->linetypeTableId(), db->textStyleTableId(),
                                 db->dimStyleTableId(), db->blockTableId(), db->regAppTableId()}) {
        auto* table = TsDbSymbolTable::cast(tsdbObjectOf(tableId));
        if (table == nullptr)
            continue;
        for (const TsDbObjectId& rid : table->recordIds()) {
            auto* rec = TsDbSymbolTableRecord::cast(tsdbObjectOf(rid));
            if (rec == nullptr)
                continue;
            // A copy, because the rename below changes the name inside the record.
            const std::string name = rec->getName();
            // The name must be longer than the prefix, so no record ends up with an empty name.
            // Case is ignored: with prefix "Site|", "site|Walls" becomes "Walls" and later returns
            // as "Site|Walls". The rename comes last in the condition, so only records really
            // renamed are remembered for restoring.
            if (name.size() > prefix.size() && strncasecmp(name.c_str(), prefix.c_str(), prefix.size()) == 0
                && rename(rid, name.substr(prefix.size())))
                d.m_strippedXrefRecords.push_back(rid);
        }
    }
    return Tsrn::eOk;
}

} // namespace

Tsrn::ErrorStatus TsDbDatabase::restoreOriginalXrefSymbols() { return switchXrefNames(this, *m_impl, true); }
Tsrn::ErrorStatus TsDbDatabase::restoreForwardingXrefSymbols() { return switchXrefNames(this, *m_impl, false); }
void TsDbDatabase::forceWblockDatabaseCopy() {}

const char* TsDbDatabase::filename() const { return m_impl->m_fileName.c_str(); }
const TsDbDatabase::FileStamp& TsDbDatabase::fileStamp() const { return m_impl->m_fileStamp; }

// Uses the overloads with an error code, so a missing or unreadable file gives an unknown stamp
// instead of an exception. known is set only after both size and time were read.
TsDbDatabase::FileStamp TsDbDatabase::stampOf(const char* path)
{
    FileStamp stamp;
    std::error_code ec;
    if (path == nullptr || *path == '\0' || !std::filesystem::is_regular_file(path, ec))
        return stamp;
    const std::uintmax_t size = std::filesystem::file_size(path, ec);
    if (ec)
        return stamp;
    const auto time = std::filesystem::last_write_time(path, ec);
    if (ec)
        return stamp;
    stamp.known = true;
    stamp.size = size;
    // The epoch of the file clock depends on the platform, so the number is for comparing with
    // other stamps, not for showing as a date.
    stamp.modified = std::chrono::duration_cast<std::chrono::nanoseconds>(time.time_since_epoch()).count();
    return stamp;
}
const std::vector<TsDbLoadProblem>& TsDbDatabase::loadProblems() const { return m_impl->m_problems; }
const std::string& TsDbDatabase::lastErrorMessage() const { return m_impl->m_lastError; }
bool TsDbDatabase::isDbModified() const { return m_impl->m_modified; }
void TsDbDatabase::setDbModified(bool v) { m_impl->m_modified = v; }

void TsDbDatabase::addReactor(TsDbDatabaseReactor* reactor) { addListener(m_impl->m_reactors, reactor); }

// Removing a reactor that was never added does nothing.
void TsDbDatabase::removeReactor(TsDbDatabaseReactor* reactor) { std::erase(m_impl->m_reactors, reactor); }

// Has each live object write its fields to a purge filer and collects the hard pointers that hit a
// candidate. Candidates count as referrers too: if A points to B and both are in ids, only A is
// kept. Once A is erased, a further call with B can keep B, so chains are cleared in several
// passes.
Tsrn::ErrorStatus TsDbDatabase::purge(std::vector<TsDbObjectId>& ids) const
{
    std::unordered_set<TsDbObjectId> candidates(ids.begin(), ids.end());
    std::unordered_set<TsDbObjectId> referenced;
    m_impl->forEachStub([&](const TsDbStub& stub) {
        TsDbObject* obj = stub.obj;
        if (obj == nullptr || stub.erased)
            return;
        // A fresh filer for each object keeps its references apart from those of others, which the
        // comparison with the object's own id relies on.
        TsDbDwgFiler filer(TsDb::kPurgeFiler, const_cast<TsDbDatabase*>(this));
        {
            // The inner scope ends the internal open as soon as the fields are written, before the
            // references are examined.
            TsDbInternalOpen open(obj);
            obj->dwgOutFields(&filer);
        }
        // Owner links and soft pointers do not hold a candidate back, and neither does an object's
        // pointer to itself.
        for (const TsDbDwgFiler::Reference& r : filer.references())
            if (r.type == TsDb::kHardPointerRef && r.id != obj->objectId() && candidates.count(r.id) != 0)
                referenced.insert(r.id);
    });
    // Candidates already erased are dropped as well. Those that remain keep their order.
    std::erase_if(ids, [&](const TsDbObjectId& id) { return referenced.count(id) != 0 || id.isErased(); });
    return Tsrn::eOk;
}
