/*
 * Implements the common life of a database object: opening and closing, change notification,
 * erasing, undo recording, filing, extended data and identity swap. An id leads to a stub, which
 * holds the object pointer, the erased flag and a change stamp; tsdbOpenObject checks and records
 * an open there, and close or cancel ends it. Setters such as setOwnerId call assertWriteEnabled
 * before touching a field, since that call can record undo, announces the change and marks the
 * object modified, which later decides whether close reports a modification. Objects without an id
 * are exempt from the open rules.
 */
#include <algorithm>
#include <strings.h>
#include <tsdb/TsDbDatabaseImpl.h>
#include <tsdb/TsDbDictionary.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/TsDbDxfFiler.h>
#include <tsdb/TsDbObject.h>
#include <tsdb/TsDbObjectReactor.h>
#include <tsdb/TsDbSymbolTable.h>
#include <tsdb/TsDbUnfiled.h>

TSRX_NO_CONS_DEFINE_MEMBERS(TsDbObject, TsRxObject);
TSRX_NO_CONS_DEFINE_MEMBERS(TsDbObjectReactor, TsRxObject);

TsDbObject::TsDbObject() = default;

// One counter serves all stubs in the process, so a later change gets a larger stamp whichever
// database it is in. The first stamp is 1, which leaves 0 free as the answer of tsdbChangeStamp
// for an object not in memory.
void tsdbStampChange(TsDbStub* stub)
{
    static std::uint64_t last = 0;
    if (stub != nullptr)
        stub->stamp = ++last;
}

// Looks without loading: an object not read yet answers 0 and stays unread, where tsdbObjectOf
// would fetch it.
std::uint64_t tsdbChangeStamp(const TsDbObjectId& id)
{
    const TsDbStub* stub = id.stub();
    return stub != nullptr && stub->obj != nullptr ? stub->stamp : 0;
}

TsDbObject::~TsDbObject()
{
    // An object deleted behind its database's back leaves no dangling pointer: its id
    // then reads as erased.
    if (TsDbStub* stub = m_id.stub(); stub != nullptr && stub->obj == this) {
        stub->obj = nullptr;
        stub->erased = true;
    }
    // The loop runs over a copy of the list, so a goodbye that removes its reactor does not
    // disturb it.
    for (TsDbObjectReactor* r : std::vector<TsDbObjectReactor*>(m_transientReactors))
        r->goodbye(this);
}

// Loads the object behind a stub on first use, if the database has a reader set for that. Erased
// stubs are not fetched, and the outcome is not reported, so callers still have to test obj
// afterwards.
void tsdbReadIfPending(TsDbStub* stub)
{
    if (stub != nullptr && stub->obj == nullptr && !stub->erased && stub->db != nullptr &&
        stub->db->impl()->m_readOnDemand)
        stub->db->impl()->m_readOnDemand(stub);
}

// Gives the bare pointer without opening the object or looking at its erased flag: an erased
// object still in memory is returned.
TsDbObject* tsdbObjectOf(const TsDbObjectId& id)
{
    tsdbReadIfPending(id.stub());
    return id.stub() != nullptr ? id.stub()->obj : nullptr;
}

// Sets the flag alone, without the subErase, undo and notifications that erase goes through.
void tsdbSetErasedFlag(TsDbObject* obj, bool erased)
{
    if (obj != nullptr && obj->objectId().stub() != nullptr) {
        obj->objectId().stub()->erased = erased;
        tsdbStampChange(obj->objectId().stub());
    }
}

TsDbHandle TsDbObject::getDbHandle() const { return m_id.handle(); }

TsDbDatabase* TsDbObject::database() const { return m_id.database(); }

Tsrn::ErrorStatus TsDbObject::setOwnerId(const TsDbObjectId& ownerId)
{
    // An unchanged owner returns before the write check, so it needs no write open and records no
    // undo.
    if (ownerId == m_ownerId)
        return Tsrn::eOk;
    if (!ownerId.isNull() && ownerId == m_id)
        return Tsrn::eSelfReference;
    assertWriteEnabled();
    m_ownerId = ownerId;
    return Tsrn::eOk;
}

// An object without an id passes each of these tests, so it can be built up before it is added to
// a database. m_internalOpens lets the database work on an object whatever its open state is.
bool TsDbObject::isReadEnabled() const
{
    return m_id.isNull() || m_readers > 0 || m_writeOpen || m_notifyOpens > 0 || m_internalOpens > 0;
}
bool TsDbObject::isWriteEnabled() const { return m_id.isNull() || m_writeOpen || m_internalOpens > 0; }
bool TsDbObject::isNotifyEnabled() const
{
    return m_id.isNull() || m_notifyOpens > 0 || m_writeOpen || m_internalOpens > 0;
}
bool TsDbObject::isErased() const { return m_id.stub() != nullptr && m_id.stub()->erased; }

bool TsDbObject::isUndoing() const
{
    TsDbDatabase* db = database();
    return db != nullptr && db->isUndoing();
}

bool TsDbObject::isTransactionAborting() const
{
    TsDbDatabase* db = database();
    return db != nullptr && db->isTransactionAborting();
}

bool TsDbObject::isAProxy() const
{
    // The class is looked up by name, and while it is not registered the answer is false.
    const TsRxClass* proxy = tsrxClassByName("TsDbProxyObject");
    return proxy != nullptr && isKindOf(proxy);
}

// Sends one event to both kinds of reactor: fn to the transient ones, pfn to the persistent ones,
// which are database objects themselves and are loaded if need be. arg is handed on untouched and
// carries the event's data, such as the erase flag.
void TsDbObject::notifyReactors(void (*fn)(TsDbObjectReactor*, const TsDbObject*, const void*),
                                void (*pfn)(TsDbObject*, const TsDbObject*, const void*), const void* arg) const
{
    auto& self = const_cast<TsDbObject&>(*this);
    self.m_notifying = true;
    // A copy is walked, but each reactor is looked up in the live list before its call, so one
    // that an earlier callback removed, and perhaps deleted, is not called.
    for (TsDbObjectReactor* r : std::vector<TsDbObjectReactor*>(m_transientReactors))
        if (std::find(m_transientReactors.begin(), m_transientReactors.end(), r) != m_transientReactors.end())
            fn(r, this, arg);
    for (const TsDbObjectId& rid : std::vector<TsDbObjectId>(m_persistentReactors)) {
        TsDbObject* robj = tsdbObjectOf(rid);
        if (robj != nullptr && !rid.isErased() && robj != this) {
            // The count makes the reactor notify-enabled during the callback, and a write open of
            // it attempted from inside is refused.
            ++robj->m_notifyOpens;
            pfn(robj, this, arg);
            --robj->m_notifyOpens;
        }
    }
    self.m_notifying = false;
}

// Opens an object in three stages: it is loaded and checked for erasure, the mode is checked
// against the opens already there, and then subOpen runs and the open is counted. Readers can
// share an object, a writer needs it alone, and a notify open is granted whatever else is open. On
// failure obj is null, no open has been counted, and the caller owes no close.
Tsrn::ErrorStatus tsdbOpenObject(TsDbObject*& obj, const TsDbObjectId& id, TsDb::OpenMode mode, bool openErased)
{
    obj = nullptr;
    if (id.isNull())
        return Tsrn::eNullObjectId;
    TsDbStub* stub = id.stub();
    tsdbReadIfPending(stub);
    if (stub->obj == nullptr)
        return stub->erased ? Tsrn::eWasErased : Tsrn::eKeyNotFound;
    if (stub->erased && !openErased)
        return Tsrn::eWasErased;
    TsDbObject* o = stub->obj;
    switch (mode) {
    case TsDb::kForRead:
        if (o->m_writeOpen)
            return Tsrn::eWasOpenForWrite;
        if (o->m_readers >= TsDb::kMaxReaders)
            return Tsrn::eAtMaxReaders;
        break;
    case TsDb::kForWrite:
        if (o->m_writeOpen)
            return Tsrn::eWasOpenForWrite;
        if (o->m_readers > 0)
            return Tsrn::eWasOpenForRead;
        if (o->m_notifyOpens > 0)
            return Tsrn::eWasOpenForNotify;
        break;
    case TsDb::kForNotify:
        break;
    }
    // subOpen runs before the counts and flags change, so a class that refuses the open leaves
    // nothing to take back.
    Tsrn::ErrorStatus es = o->subOpen(mode);
    if (es != Tsrn::eOk)
        return es;
    switch (mode) {
    case TsDb::kForRead:
        ++o->m_readers;
        break;
    case TsDb::kForWrite:
        o->m_writeOpen = true;
        // These flags describe one write open. Left standing, they would report an earlier open's
        // changes again and hold back this open's openedForModify.
        o->m_modified = false;
        o->m_modifiedXData = false;
        o->m_openedForModifySent = false;
        break;
    case TsDb::kForNotify:
        ++o->m_notifyOpens;
        break;
    }
    obj = o;
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbObject::subOpen(TsDb::OpenMode) { return Tsrn::eOk; }
Tsrn::ErrorStatus TsDbObject::subClose() { return Tsrn::eOk; }
Tsrn::ErrorStatus TsDbObject::subCancel() { return Tsrn::eOk; }

// Ends one open: the write open if there is one, otherwise a reader, otherwise a notify open. The
// modified events go out while the object is still open for write, and subClose and objectClosed
// wait for the last open to end. With two readers, the first close lowers m_readers to 1 and skips
// both; the second reaches 0 and runs them.
Tsrn::ErrorStatus TsDbObject::close()
{
    if (m_id.isNull())
        return Tsrn::eOk; // not in a database: nothing is open
    bool wasWrite = false;
    if (m_writeOpen)
        wasWrite = true;
    else if (m_readers > 0)
        --m_readers;
    else if (m_notifyOpens > 0)
        --m_notifyOpens;
    else
        return Tsrn::eWasNotOpen;

    // Whatever the open changed is done; a change that skipped the modified mark counts too.
    if (wasWrite)
        tsdbStampChange(m_id.stub());
    // A notify open can stand beside the write open, so the writer's close need not be the last
    // one.
    bool last = m_readers == 0 && m_notifyOpens == 0;
    if (wasWrite && m_modified) {
        notifyReactors([](TsDbObjectReactor* r, const TsDbObject* o, const void*) { r->modified(o); },
                       [](TsDbObject* r, const TsDbObject* o, const void*) { r->modified(o); }, nullptr);
        if (m_modifiedXData)
            notifyReactors([](TsDbObjectReactor* r, const TsDbObject* o, const void*) { r->modifiedXData(o); },
                           [](TsDbObject* r, const TsDbObject* o, const void*) { r->modifiedXData(o); }, nullptr);
        if (TsDbDatabase* db = database())
            db->impl()->notifyModified(this);
    }
    Tsrn::ErrorStatus es = Tsrn::eOk;
    if (last) {
        m_reallyClosing = true;
        es = subClose();
        // The source of a new clone hears of its copy when the copy is really closing.
        if (!m_copiedFrom.isNull()) {
            TsDbObject* source = tsdbObjectOf(m_copiedFrom);
            // Cleared before the event goes out, so that a later close does not announce the same
            // copy again.
            m_copiedFrom.setNull();
            if (source != nullptr)
                source->notifyReactors([](TsDbObjectReactor* r, const TsDbObject* o,
                                          const void* a) { r->copied(o, static_cast<const TsDbObject*>(a)); },
                                       [](TsDbObject* r, const TsDbObject* o, const void* a) {
                                           r->copied(o, static_cast<const TsDbObject*>(a));
                                       },
                                       this);
        }
        m_reallyClosing = false;
    }
    if (wasWrite) {
        m_writeOpen = false;
        m_new = false;
        m_modified = false;
        m_modifiedXData = false;
    }
    if (last)
        notifyReactors([](TsDbObjectReactor* r, const TsDbObject* o, const void*) { r->objectClosed(o); },
                       [](TsDbObject* r, const TsDbObject* o, const void*) { r->objectClosed(o->objectId()); },
                       nullptr);
    // A failing subClose shows in the status, but the open has ended all the same.
    return es;
}

// Ends a write open without reporting a modification: reactors hear cancelled in its place. An
// open of another kind is just closed.
Tsrn::ErrorStatus TsDbObject::cancel()
{
    if (m_id.isNull())
        return Tsrn::eOk;
    if (!m_writeOpen)
        return close();
    m_cancelling = true;
    subCancel();
    notifyReactors([](TsDbObjectReactor* r, const TsDbObject* o, const void*) { r->cancelled(o); },
                   [](TsDbObject* r, const TsDbObject* o, const void*) { r->cancelled(o); }, nullptr);
    m_cancelling = false;
    // close sends the modified events on this flag, so it has to be down before the call.
    m_modified = false;
    return close();
}

// Turns a single read open into a write open in place, without subOpen or close. The caller still
// owes one close, as before.
Tsrn::ErrorStatus TsDbObject::upgradeOpen()
{
    if (m_id.isNull() || m_writeOpen)
        return Tsrn::eOk;
    // Another reader or a notify open blocks the upgrade, because a writer must be alone. With no
    // reader the answer is eWasNotOpen; otherwise it is eWasOpenForRead, also when a notify open
    // is the obstacle.
    if (m_readers != 1 || m_notifyOpens > 0)
        return m_readers == 0 ? Tsrn::eWasNotOpen : Tsrn::eWasOpenForRead;
    m_readers = 0;
    m_writeOpen = true;
    m_modified = false;
    m_openedForModifySent = false;
    return Tsrn::eOk;
}

// Ends the writing but keeps one read open, so the caller still owes a close. Here the modified
// events go out after write access has ended, whereas close sends them before.
Tsrn::ErrorStatus TsDbObject::downgradeOpen()
{
    if (m_id.isNull())
        return Tsrn::eOk;
    if (!m_writeOpen)
        return Tsrn::eNotOpenForWrite;
    bool modified = m_modified;
    m_writeOpen = false;
    m_readers = 1;
    tsdbStampChange(m_id.stub());
    if (modified) {
        notifyReactors([](TsDbObjectReactor* r, const TsDbObject* o, const void*) { r->modified(o); },
                       [](TsDbObject* r, const TsDbObject* o, const void*) { r->modified(o); }, nullptr);
        if (TsDbDatabase* db = database())
            db->impl()->notifyModified(this);
    }
    m_modified = false;
    return Tsrn::eOk;
}

// Access without an open is a programming error, so it goes to tsrx_abort with the class name and
// handle and not back to the caller as a status.
void TsDbObject::assertReadEnabled() const
{
    if (!isReadEnabled())
        tsrx_abort("%s: object %s is not open for read", isA() != nullptr ? isA()->name() : "TsDbObject",
                   getDbHandle().toString().c_str());
}

void TsDbObject::assertNotifyEnabled() const
{
    if (!isNotifyEnabled())
        tsrx_abort("%s: object %s is not open for notify", isA() != nullptr ? isA()->name() : "TsDbObject",
                   getDbHandle().toString().c_str());
}

// Records the object's whole state at most once in an undo step, and must run before the change,
// as undo returns to what is recorded. In step 7 the first write records and stores 7, a second
// finds 7 and returns, and the first write in step 8 records again.
void TsDbObject::recordUndo()
{
    TsDbDatabase* db = database();
    if (db == nullptr)
        return;
    TsDbDatabaseImpl* impl = db->impl();
    if (!impl->recordingActive())
        return;
    if (m_undoStepRecorded == impl->m_stepSerial || tsdbIsUnfiled(objectId()))
        return;
    impl->recordState(this);
    m_undoStepRecorded = impl->m_stepSerial;
}

// Records one list change in place of the whole state. The change is what undo has to do, so
// adding a member is recorded as kRemove. keptApart says that the recorded state leaves this list
// out; the change is then recorded even if the whole state already was in this step.
void TsDbObject::recordListChange(const TsDbListChange& change, bool keptApart)
{
    assertWriteEnabled(false);
    TsDbDatabase* db = database();
    if (db == nullptr || m_internalOpens > 0)
        return;
    TsDbDatabaseImpl* impl = db->impl();
    // Once the whole state is recorded in this step, undo puts the list back with it
    // (unless the state leaves the list out).
    if (!impl->recordingActive() || (!keptApart && m_undoStepRecorded == impl->m_stepSerial))
        return;
    impl->recordListChange(this, change);
}

void TsDbObject::applyListChange(const TsDbListChange&) {}

// Makes this object the owner of obj. An object without an id is first added to this object's
// database, so this object must be in one; an object that has an id keeps it. If adding fails, the
// owner is left as it was.
Tsrn::ErrorStatus TsDbObject::adoptOwned(TsDbObject* obj, TsDbObjectId& id)
{
    if (obj->objectId().isNull()) {
        Tsrn::ErrorStatus es = database()->addTsDbObject(id, obj);
        if (es != Tsrn::eOk)
            return es;
    } else {
        id = obj->objectId();
    }
    obj->setOwnerId(objectId());
    return Tsrn::eOk;
}

// Has to be called before the change: undo records the state as it stands, and openedForModify
// tells reactors while the old values are still there. recordModified decides whether this call
// marks the object modified; a mark already set stays.
void TsDbObject::assertWriteEnabled(bool autoUndo, bool recordModified)
{
    if (m_id.isNull()) {
        m_modified = m_modified || recordModified;
        return;
    }
    if (m_internalOpens > 0)
        return; // the database itself is filing the object
    if (!m_writeOpen) {
        tsrx_abort("%s: object %s is not open for write", isA() != nullptr ? isA()->name() : "TsDbObject",
                   getDbHandle().toString().c_str());
        return;
    }
    if (autoUndo)
        recordUndo();
    // Set before the reactors are called, so a further write check made by one of them does not
    // send the event again.
    if (!m_openedForModifySent) {
        m_openedForModifySent = true;
        notifyReactors([](TsDbObjectReactor* r, const TsDbObject* o, const void*) { r->openedForModify(o); },
                       [](TsDbObject* r, const TsDbObject* o, const void*) { r->openedForModify(o); }, nullptr);
    }
    if (recordModified)
        m_modified = true;
}

// Brings the extension dictionary to the same erased state as its object; one already in that
// state is left alone.
Tsrn::ErrorStatus TsDbObject::subErase(bool erasing)
{
    // The extension dictionary goes with its object.
    if (!m_xdictId.isNull() && m_xdictId.isErased() != erasing) {
        TsDbObject* xd = nullptr;
        // The last argument admits erased objects, without which a dictionary could not be
        // unerased.
        if (tsdbOpenObject(xd, m_xdictId, TsDb::kForWrite, true) == Tsrn::eOk) {
            xd->erase(erasing);
            xd->close();
        }
    }
    return Tsrn::eOk;
}

// Sets the erased mark, or clears it when erasing is false. The object stays in memory and open,
// so the caller still closes it. Asking for the state it already has is an error.
Tsrn::ErrorStatus TsDbObject::erase(bool erasing)
{
    if (m_id.isNull())
        return Tsrn::eNoDatabase;
    if (!m_writeOpen && m_internalOpens == 0)
        return Tsrn::eNotOpenForWrite;
    if (erasing && isErased())
        return Tsrn::eWasErased;
    if (!erasing && !isErased())
        return Tsrn::eWasNotErased;
    // Containers erase what they own from their subErase; a chain deeper than the stack
    // allows is finished by the outermost erase from a list.
    static int depth = 0;
    static std::vector<std::pair<TsDbObjectId, bool>> pending;
    constexpr int kMaxDepth = 200;
    // A deferred request answers eOk before anything is erased. In a chain of 450 objects, each
    // erasing the next from its subErase, the first 200 go by recursion at depths 0 to 199 and the
    // 201st is queued; the loop at the end then starts again from it at depth 0.
    if (depth >= kMaxDepth) {
        pending.emplace_back(m_id, erasing);
        return Tsrn::eOk;
    }
    const bool outermost = depth == 0;
    ++depth;
    assertWriteEnabled(true, true);
    Tsrn::ErrorStatus es = subErase(erasing);
    if (es == Tsrn::eOk) {
        // The mark follows a successful subErase, so a class that refuses leaves this object's
        // mark unchanged and no erased event is sent.
        m_id.stub()->erased = erasing;
        bool flag = erasing;
        notifyReactors(
            [](TsDbObjectReactor* r, const TsDbObject* o, const void* a) {
                r->erased(o, *static_cast<const bool*>(a));
            },
            [](TsDbObject* r, const TsDbObject* o, const void* a) { r->erased(o, *static_cast<const bool*>(a)); },
            &flag);
        database()->impl()->notifyErased(this, erasing);
    }
    --depth;
    while (outermost && !pending.empty()) {
        auto [id, target] = pending.back();
        pending.pop_back();
        TsDbObject* obj = nullptr;
        // An entry that has meanwhile reached its target state is dropped, as erase would refuse
        // it.
        if (id.isErased() == target || tsdbOpenObject(obj, id, TsDb::kForWrite, true) != Tsrn::eOk)
            continue;
        obj->erase(target);
        obj->close();
    }
    return es;
}

// ---- filing ------------------------------------------------------------------

namespace {

// Tags written beside each item's value. The numbers themselves go into the record, so existing
// ones must keep their values and a new kind belongs at the end.
enum XdKind : std::uint8_t {
    kXdNone,
    kXdInt,
    kXdReal,
    kXdPoint,
    kXdString,
    kXdId,
    kXdBinary
};

// Writes a 16-bit group code, a tag byte and then the value in the form the tag names. An integer
// 5 under code 1070 goes out as 1070, tag 1 and 5 in 64 bits. readXdItem must take in exactly the
// same, or the rest of the record is misread.
void writeXdItem(TsDbDwgFiler* f, const TsResBufItem& item)
{
    f->writeInt16(item.code);
    if (item.isInt()) {
        f->writeUInt8(kXdInt);
        f->writeInt64(item.asInt());
    } else if (item.isReal()) {
        f->writeUInt8(kXdReal);
        f->writeDouble(item.asReal());
    } else if (item.isPoint()) {
        f->writeUInt8(kXdPoint);
        f->writePoint3d(item.asPoint());
    } else if (item.isString()) {
        f->writeUInt8(kXdString);
        f->writeString(item.asString());
    } else if (item.isId()) {
        f->writeUInt8(kXdId);
        // Filed as a reference and not as a plain number, so that the translating filer of a clone
        // can map it.
        f->writeSoftPointerId(item.asId());
    } else if (item.isBinary()) {
        f->writeUInt8(kXdBinary);
        f->writeBinaryChunk(item.asBinary().data(), std::uint32_t(item.asBinary().size()));
    } else {
        f->writeUInt8(kXdNone);
    }
}

Tsrn::ErrorStatus readXdItem(TsDbDwgFiler* f, TsResBufItem& item)
{
    std::int16_t code = 0;
    std::uint8_t kind = 0;
    f->readInt16(&code);
    f->readUInt8(&kind);
    item.code = code;
    switch (kind) {
    case kXdNone:
        item.value = std::monostate();
        break;
    case kXdInt: {
        std::int64_t v = 0;
        f->readInt64(&v);
        item.value = v;
        break;
    }
    case kXdReal: {
        double v = 0;
        f->readDouble(&v);
        item.value = v;
        break;
    }
    case kXdPoint: {
        TsGePoint3d p;
        f->readPoint3d(&p);
        item.value = p;
        break;
    }
    case kXdString: {
        std::string s;
        f->readString(&s);
        item.value = s;
        break;
    }
    case kXdId: {
        TsDbSoftPointerId id;
        f->readSoftPointerId(&id);
        item.value = TsDbObjectId(id);
        break;
    }
    case kXdBinary: {
        std::vector<std::uint8_t> b;
        f->readBinaryChunk(&b);
        item.value = b;
        break;
    }
    default:
        // The length of an unknown kind is not known, so reading cannot go on past it. An error
        // the filer already has is kept.
        if (f->filerStatus() == Tsrn::eOk)
            f->setFilerStatus(Tsrn::eInvalidData);
    }
    return f->filerStatus();
}

} // namespace

// The order is the record layout and must match dwgInFields. The reference types matter to
// TsDbIdXlateFiler: an unmapped extension dictionary, being an ownership reference, reads as null,
// while an unmapped owner, a soft pointer, is kept if it lies in the destination database.
Tsrn::ErrorStatus TsDbObject::dwgOutFields(TsDbDwgFiler* filer) const
{
    if (filer == nullptr)
        return Tsrn::eInvalidInput;
    filer->writeSoftPointerId(m_ownerId);
    filer->writeHardOwnershipId(m_xdictId);
    filer->writeIdList(m_persistentReactors, TsDb::kSoftPointerRef);
    filer->writeUInt32(std::uint32_t(m_xdata.size()));
    for (const TsResBufItem& item : m_xdata)
        writeXdItem(filer, item);
    return filer->filerStatus();
}

// Reads into locals and moves them into the fields once the filer reports no error, so a record
// cut short leaves these fields unchanged.
Tsrn::ErrorStatus TsDbObject::dwgInFields(TsDbDwgFiler* filer)
{
    if (filer == nullptr)
        return Tsrn::eInvalidInput;
    assertWriteEnabled(false);
    TsDbSoftPointerId owner;
    TsDbHardOwnershipId xdict;
    filer->readSoftPointerId(&owner);
    filer->readHardOwnershipId(&xdict);
    std::vector<TsDbObjectId> reactors;
    filer->readIdList(&reactors);
    std::uint32_t n = 0;
    filer->readUInt32(&n);
    std::vector<TsResBufItem> xdata;
    // The count comes from the record. Testing the status on each pass ends the loop at the first
    // failed read, however large the count is.
    for (std::uint32_t i = 0; i < n && filer->filerStatus() == Tsrn::eOk; ++i) {
        TsResBufItem item;
        readXdItem(filer, item);
        xdata.push_back(std::move(item));
    }
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    m_ownerId = owner;
    m_xdictId = xdict;
    m_persistentReactors = std::move(reactors);
    m_xdata = std::move(xdata);
    return Tsrn::eOk;
}

// Reactors and the owner share code 330; the 102 groups around the reactors are what tells them
// apart for a reader.
Tsrn::ErrorStatus TsDbObject::dxfOutFields(TsDbDxfFiler* filer) const
{
    if (filer == nullptr)
        return Tsrn::eInvalidInput;
    filer->writeString(5, getDbHandle().toString());
    if (!m_persistentReactors.empty()) {
        filer->writeString(102, "{TSRN_REACTORS");
        for (const TsDbObjectId& r : m_persistentReactors)
            filer->writeObjectId(330, r);
        filer->writeString(102, "}");
    }
    if (!m_xdictId.isNull()) {
        filer->writeString(102, "{TSRN_XDICTIONARY");
        filer->writeObjectId(360, m_xdictId);
        filer->writeString(102, "}");
    }
    filer->writeObjectId(330, m_ownerId);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsDbObject::dxfInFields(TsDbDxfFiler* filer)
{
    if (filer == nullptr)
        return Tsrn::eInvalidInput;
    assertWriteEnabled();
    // The common part carries identity and ownership, which a list cannot change: skip it.
    TsResBufItem item;
    while (!filer->atEOF()) {
        filer->readItem(item);
        // Items are skipped by code alone, without following the 102 brackets, so the reactors'
        // 330 and the owner's 330 fall away alike.
        if (item.code == -1 || item.code == 0 || item.code == 5 || item.code == 330 || item.code == 360 ||
            item.code == 102)
            continue;
        // The first item with another code belongs to whoever reads next and would be lost if it
        // were not pushed back.
        filer->pushBackItem();
        break;
    }
    return filer->filerStatus();
}

// Answers that the object is saved as itself: no replacement and no exchange of extended data.
Tsrn::ErrorStatus TsDbObject::decomposeForSave(int, TsDbObject*& replaceObj, TsDbObjectId& replaceId,
                                               bool& exchangeXData)
{
    replaceObj = nullptr;
    replaceId.setNull();
    exchangeXData = false;
    return Tsrn::eOk;
}

// Copies by filing: the source writes its record into a filer in memory and this object reads it
// back, so what gets copied is what dwgOutFields writes. Both must be of exactly the same class,
// because the reader has to match the layout written.
Tsrn::ErrorStatus TsDbObject::copyFrom(const TsRxObject* other)
{
    const auto* src = TsDbObject::cast(other);
    if (src == nullptr || src->isA() != isA())
        return Tsrn::eNotThatKindOfClass;
    if (src == this)
        return Tsrn::eOk;
    assertWriteEnabled();
    TsDbDwgFiler filer(TsDb::kCopyFiler, src->database());
    Tsrn::ErrorStatus es = src->dwgOutFields(&filer);
    if (es != Tsrn::eOk)
        return es;
    filer.seek(0);
    // dwgInFields is about to overwrite these with the source's values. Extended data is not saved
    // here, so the source's replaces this object's own.
    TsDbObjectId owner = m_ownerId, xdict = m_xdictId;
    std::vector<TsDbObjectId> reactors = m_persistentReactors;
    es = dwgInFields(&filer);
    // Identity, ownership and reactors stay this object's own.
    m_ownerId = owner;
    m_xdictId = xdict;
    m_persistentReactors = reactors;
    return es;
}

// ---- extended data ------------------------------------------------------------

ResBufList TsDbObject::xData(const char* regappName) const
{
    // The stored data is one flat list in which a 1001 item names an application and its data runs
    // up to the next 1001. take is therefore decided at each name and holds until the next. A null
    // regappName takes every section; names are compared without regard to case.
    ResBufList out;
    bool take = false;
    for (const TsResBufItem& item : m_xdata) {
        if (item.code == 1001)
            take = regappName == nullptr || strcasecmp(item.asString().c_str(), regappName) == 0;
        if (take)
            out.append(item);
    }
    return out;
}

std::vector<std::string> TsDbObject::xDataApps() const
{
    std::vector<std::string> apps;
    for (const TsResBufItem& item : m_xdata)
        if (item.code == 1001)
            apps.push_back(item.asString());
    return apps;
}

// Replaces the sections of the applications named in the list and leaves those of others alone. In
// a database, each name must be registered there. A section made of its name alone removes that
// application's data.
Tsrn::ErrorStatus TsDbObject::setXData(const ResBufList& xdata)
{
    // Split into sections, validating first so a bad list changes nothing.
    std::vector<std::vector<TsResBufItem>> sections;
    for (const TsResBufItem& item : xdata.items()) {
        // A leading -3 is the DXF group that introduces extended data and carries none itself.
        if (item.code == -3 && sections.empty())
            continue;
        if (item.code == 1001) {
            if (!item.isString() || item.asString().empty())
                return Tsrn::eInvalidInput;
            sections.push_back({item});
            continue;
        }
        // An item ahead of the first application name has no section to go to.
        if (sections.empty() || item.code < 1000 || item.code > 1071)
            return Tsrn::eInvalidInput;
        sections.back().push_back(item);
    }
    if (TsDbDatabase* db = database())
        for (const auto& s : sections)
            if (db->regAppId(s.front().asString().c_str()).isNull())
                return Tsrn::eKeyNotFound;
    assertWriteEnabled();
    for (const auto& s : sections) {
        const std::string app = s.front().asString();
        // Remove the application's present section.
        std::vector<TsResBufItem> kept;
        // With sections A and B stored and a new A given, drop is true from the name A up to the
        // name B. B is kept, and the new A goes after it.
        bool drop = false;
        for (const TsResBufItem& item : m_xdata) {
            if (item.code == 1001)
                drop = strcasecmp(item.asString().c_str(), app.c_str()) == 0;
            if (!drop)
                kept.push_back(item);
        }
        if (s.size() > 1)
            kept.insert(kept.end(), s.begin(), s.end());
        m_xdata = std::move(kept);
    }
    m_modifiedXData = true;
    return Tsrn::eOk;
}

// ---- extension dictionary -------------------------------------------------------

Tsrn::ErrorStatus TsDbObject::createExtensionDictionary()
{
    // An erased dictionary does not count as present; a new one takes over the link.
    if (!m_xdictId.isNull() && !m_xdictId.isErased())
        return Tsrn::eAlreadyInDb;
    TsDbDatabase* db = database();
    if (db == nullptr)
        return Tsrn::eNoDatabase;
    assertWriteEnabled();
    auto* dict = new TsDbDictionary;
    TsDbObjectId id;
    Tsrn::ErrorStatus es = db->addTsDbObject(id, dict);
    if (es != Tsrn::eOk) {
        // The database has not taken the dictionary when adding fails, so it is freed here.
        delete dict;
        return es;
    }
    dict->setOwnerId(m_id);
    dict->close();
    m_xdictId = id;
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbObject::releaseExtensionDictionary()
{
    if (m_xdictId.isNull())
        return Tsrn::eKeyNotFound;
    TsDbDictionary* dict = nullptr;
    // Erased dictionaries are admitted too, so that a link left to one can still be cleared.
    Tsrn::ErrorStatus es = tsdbOpenObject(dict, m_xdictId, TsDb::kForWrite, true);
    if (es != Tsrn::eOk)
        return es;
    if (dict->numEntries() > 0) {
        dict->close();
        return Tsrn::eVetoed; // a dictionary in use stays
    }
    assertWriteEnabled();
    if (!dict->isErased())
        dict->erase();
    dict->close();
    m_xdictId.setNull();
    return Tsrn::eOk;
}

// ---- reactors -----------------------------------------------------------------

void TsDbObject::addReactor(TsDbObjectReactor* reactor) const
{
    // Listing a reactor once means it hears each event once. The list holds bare pointers, so a
    // reactor must be removed before it is deleted.
    if (reactor != nullptr &&
        std::find(m_transientReactors.begin(), m_transientReactors.end(), reactor) == m_transientReactors.end())
        m_transientReactors.push_back(reactor);
}

// Transient reactors are not filed, so neither adding nor removing one needs a write open or marks
// the object modified.
void TsDbObject::removeReactor(TsDbObjectReactor* reactor) const { std::erase(m_transientReactors, reactor); }

// This list is filed with the object, so a change needs a write open; a null or repeated id
// returns before that check.
void TsDbObject::addPersistentReactor(const TsDbObjectId& reactorId)
{
    if (reactorId.isNull() || hasPersistentReactor(reactorId))
        return;
    assertWriteEnabled();
    m_persistentReactors.push_back(reactorId);
}

Tsrn::ErrorStatus TsDbObject::removePersistentReactor(const TsDbObjectId& reactorId)
{
    if (!hasPersistentReactor(reactorId))
        return Tsrn::eKeyNotFound;
    assertWriteEnabled();
    std::erase(m_persistentReactors, reactorId);
    return Tsrn::eOk;
}

bool TsDbObject::hasPersistentReactor(const TsDbObjectId& reactorId) const
{
    return std::find(m_persistentReactors.begin(), m_persistentReactors.end(), reactorId) != m_persistentReactors.end();
}

// ---- identity swap --------------------------------------------------------------

Tsrn::ErrorStatus TsDbObject::subSwapIdWith(const TsDbObjectId&, bool, bool) { return Tsrn::eOk; }

// Exchanges the identity of this object, open for write, with that of another object of the same
// database that nobody has open. Afterwards this pointer is still open for write but carries
// otherId, and the old id leads to the other object.
Tsrn::ErrorStatus TsDbObject::swapIdWith(const TsDbObjectId& otherId, bool swapXdata, bool swapExtDict)
{
    if (m_id.isNull())
        return Tsrn::eNoDatabase;
    if (!m_writeOpen)
        return Tsrn::eNotOpenForWrite;
    if (otherId.isNull())
        return Tsrn::eNullObjectId;
    if (otherId == m_id)
        return Tsrn::eSelfReference;
    if (otherId.database() != database())
        return Tsrn::eWrongDatabase;
    TsDbObject* other = tsdbObjectOf(otherId);
    if (other == nullptr)
        return Tsrn::eKeyNotFound;
    if (other->m_readers > 0 || other->m_notifyOpens > 0 || (other->m_writeOpen && other != this))
        return other->m_writeOpen ? Tsrn::eWasOpenForWrite : Tsrn::eWasOpenForRead;
    Tsrn::ErrorStatus es = subSwapIdWith(otherId, swapXdata, swapExtDict);
    if (es != Tsrn::eOk)
        return es;
    TsDbDatabaseImpl* impl = database()->impl();
    // Both states are recorded so that undo first swaps back and then restores data.
    recordUndo();
    other->m_writeOpen = true;
    other->recordUndo();
    other->m_writeOpen = false;
    if (impl->recordingActive()) {
        TsDbUndoRecord rec;
        rec.id = m_id;
        rec.swapWith = otherId;
        rec.swapXdata = swapXdata;
        rec.swapExtDict = swapExtDict;
        impl->currentStep().records.push_back(rec);
        // Redo steps describe changes to the state before this swap, so they are dropped once it
        // is recorded.
        impl->m_redoSteps.clear();
    }
    tsdbSwapIdentities(this, other, swapXdata, swapExtDict);
    m_modified = true;
    return Tsrn::eOk;
}

// Exchanges the objects behind two stubs and then their m_id, so that object and stub still name
// each other. The owner stays with the id, which keeps the id valid in the container that lists
// it. Calling it again with the same flags restores the former state.
void tsdbSwapIdentities(TsDbObject* a, TsDbObject* b, bool swapXdata, bool swapExtDict)
{
    TsDbStub* sa = a->m_id.stub();
    TsDbStub* sb = b->m_id.stub();
    std::swap(sa->obj, sb->obj);
    // The erased mark describes the object, so it moves with it to the other stub.
    std::swap(sa->erased, sb->erased);
    tsdbStampChange(sa);
    tsdbStampChange(sb);
    std::swap(a->m_id, b->m_id);
    std::swap(a->m_ownerId, b->m_ownerId);
    // With the flags, the data stays with the ids (it is exchanged between the objects).
    if (swapXdata)
        std::swap(a->m_xdata, b->m_xdata);
    // Without this flag the dictionary stays with its object and so ends up under the other id.
    if (swapExtDict)
        std::swap(a->m_xdictId, b->m_xdictId);
}

// Brings an object not read yet into memory without opening it. An erased object that is still in
// memory also answers eOk.
Tsrn::ErrorStatus tsdbResurrectMeNow(const TsDbObjectId& id)
{
    if (id.isNull())
        return Tsrn::eNullObjectId;
    return tsdbObjectOf(id) != nullptr ? Tsrn::eOk : Tsrn::eKeyNotFound;
}

void TsDbObject::preAudit() {}

void TsDbObject::audit(TsDbAuditInfo*) {}
