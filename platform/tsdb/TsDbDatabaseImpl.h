#pragma once
// Internal state of a database, shared by the files that implement it.
#include <cstdint>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <type_traits>
#include <unordered_map>
#include <vector>
#include <tsdb/TsDbChangeStamp.h>
#include <tsdb/TsDbCloneReactor.h>
#include <tsdb/TsDbDatabase.h>
#include <tsdb/TsDbObject.h>

struct TsDbStub {
    TsDbDatabase* db = nullptr;
    TsDbHandle handle;
    TsDbObject* obj = nullptr; // owned by the database
    bool erased = false;
    bool unfiled = false; // shown for the session only (tsdbSetUnfiled)
    // Made under TsDbSessionHandles and marked ever since: no undo record names it.
    // Still set once its object is freed (tsdbFreeErasedSessionObject).
    bool sessionOnly = false;
    std::uint64_t stamp = 0; // of its object (tsdbChangeStamp)
};

// One undo record: the state of an object before a change. A record without data
// stands for "did not exist" (the object was created in the step).
struct TsDbUndoRecord {
    TsDbObjectId id;
    bool erased = false;
    bool hasData = false;
    // Shared with other records of the same object whose state was byte for byte
    // the same, so an object recorded again unchanged costs no second copy.
    std::shared_ptr<const std::vector<std::uint8_t>> data;
    // A swap of identities with another object (swapIdWith); no state.
    TsDbObjectId swapWith;
    bool swapXdata = false;
    bool swapExtDict = false;
    // A change of one member list of a container, in place of its whole state.
    bool hasListChange = false;
    TsDbListChange listChange;
};

struct TsDbUndoStep {
    std::vector<TsDbUndoRecord> records;
    bool mark = false; // a mark was set after this step
};

class TsDbDatabaseImpl {
public:
    explicit TsDbDatabaseImpl(TsDbDatabase* self) : m_self(self) {}
    ~TsDbDatabaseImpl();

    TsDbDatabase* m_self;
    std::map<std::uint64_t, std::unique_ptr<TsDbStub>> m_stubs;
    std::uint64_t m_handseed = 1;
    // Objects shown for the session only take handles down from the top while a
    // TsDbSessionHandles lives, so they never move the drawing's own sequence.
    std::uint64_t m_sessionSeed = kMaxHandle;
    int m_sessionHandles = 0;
    // The stubs of session handles, highest first (they are given counting down).
    // Kept apart from the map so a glyph shown for a moment costs its stub alone,
    // packed in blocks, and no map node. Never erased one by one: an id stays valid.
    std::deque<TsDbStub> m_sessionStubs;
    // The largest handle a drawing file stores (a signed 64-bit integer).
    static constexpr std::uint64_t kMaxHandle = std::uint64_t(INT64_MAX);

    TsDbObjectId m_blockTable, m_layerTable, m_linetypeTable, m_regAppTable, m_dimStyleTable, m_textStyleTable;
    TsDbObjectId m_nod, m_modelSpace, m_paperSpace;
    TsDbObjectId m_clayer, m_celtype, m_textstyle, m_dimstyle, m_layerZero, m_byLayer, m_byBlock, m_continuous;
    short m_cecolor = 256;
    double m_ltscale = 1.0, m_celtscale = 1.0;
    int m_celweight = -1;
    short m_measurement = 0;
    bool m_tilemode = true;
    bool m_regenmode = true;
    TsDbObjectId m_xrefBlockId;
    std::vector<TsDbObjectId> m_strippedXrefRecords; // renamed by restoreOriginalXrefSymbols

    // Undo
    bool m_undoRecording = true;
    bool m_undoing = false;
    bool m_stepOpen = false; // an explicit step is open
    bool m_implicitStep = false; // the last step takes records until a new one begins
    std::uint64_t m_stepSerial = 1;
    std::vector<TsDbUndoStep> m_undoSteps;
    std::vector<TsDbUndoStep> m_redoSteps;
    struct TransactionMark {
        std::size_t step;
        std::size_t record;
    };
    std::vector<TransactionMark> m_transactions;
    std::vector<std::size_t> m_marks; // undo step counts at the marks
    // The last state recorded of each object, while some record still holds it.
    mutable std::unordered_map<const TsDbStub*, std::weak_ptr<const std::vector<std::uint8_t>>> m_lastState;
    bool m_aborting = false;

    // File
    std::string m_fileName;
    TsDbDatabase::FileStamp m_fileStamp;
    int m_fileFormat = 1; // TsDb::DwgFormat read from
    std::vector<TsDbObjectId> m_dxfExcluded; // left out of the next DXF output
    std::vector<TsDbLoadProblem> m_problems;
    // Set while a drawing file is read: reads the object of a stub not read yet.
    std::function<void(const TsDbStub*)> m_readOnDemand;
    std::string m_lastError;
    bool m_modified = false;

    std::vector<TsDbDatabaseReactor*> m_reactors;

    TsDbStub* newStub(std::uint64_t handle, bool filed = true);
    // A stub with the next session handle; null when that handle is taken or
    // reaches the drawing's own sequence.
    TsDbStub* newSessionStub();
    TsDbStub* stubFor(std::uint64_t handle, bool create);
    TsDbStub* sessionStubFor(std::uint64_t handle);
    std::size_t stubCount() const { return m_stubs.size() + m_sessionStubs.size(); }
    // Calls f(TsDbStub&) for every stub, the map's and the session ones, in
    // ascending handle order; an f answering bool stops at its first false.
    template <class F>
    void forEachStub(F&& f) const;
    TsDbObjectId newId(TsDbObject* obj);
    void resetContents();
    // Deletes the object of an erased session-only stub that nothing has open
    // (tsdbFreeErasedSessionObject).
    bool freeErasedSessionObject(TsDbStub* stub);

    // Undo recording
    bool recordingActive() const { return (m_undoRecording || !m_transactions.empty()) && !m_undoing; }
    TsDbUndoStep& currentStep();
    void recordState(TsDbObject* obj);
    void recordCreated(TsDbObject* obj);
    void recordListChange(TsDbObject* obj, const TsDbListChange& change);
    TsDbUndoRecord snapshot(TsDbObject* obj) const;
    void applyRecord(const TsDbUndoRecord& rec);
    // Applies the records in reverse; answers the records of the opposite direction.
    std::vector<TsDbUndoRecord> applyStep(const std::vector<TsDbUndoRecord>& records);
    void closeImplicitStep();

    // Notifications
    void notifyAppended(TsDbObject* obj);
    void notifyModified(TsDbObject* obj);
    void notifyErased(TsDbObject* obj, bool erased);
};

// Gives the stub's object a new change stamp (TsDbChangeStamp.h).
void tsdbStampChange(TsDbStub* stub);

// While alive, the database files the object itself: it counts as open for read and
// write, and changes record no undo and send no notification.
struct TsDbInternalOpen {
    TsDbObject* obj;
    explicit TsDbInternalOpen(TsDbObject* o) : obj(o)
    {
        if (obj != nullptr)
            ++obj->m_internalOpens;
    }
    explicit TsDbInternalOpen(const TsDbObject* o) : TsDbInternalOpen(const_cast<TsDbObject*>(o)) {}
    ~TsDbInternalOpen()
    {
        if (obj != nullptr && --obj->m_internalOpens == 0)
            tsdbStampChange(obj->objectId().stub()); // undo, redo, an abort or a read may have changed it
    }
    TsDbInternalOpen(const TsDbInternalOpen&) = delete;
    TsDbInternalOpen& operator=(const TsDbInternalOpen&) = delete;
};

template <class F>
void TsDbDatabaseImpl::forEachStub(F&& f) const
{
    // Both hold ascending runs once the session stubs are read from their end:
    // merge them so the order is the handles' alone.
    auto m = m_stubs.begin();
    auto s = m_sessionStubs.rbegin();
    while (m != m_stubs.end() || s != m_sessionStubs.rend()) {
        TsDbStub* stub;
        if (s == m_sessionStubs.rend() || (m != m_stubs.end() && m->first < s->handle.value()))
            stub = (m++)->second.get();
        else
            stub = const_cast<TsDbStub*>(&*s++);
        if constexpr (std::is_same_v<std::invoke_result_t<F&, TsDbStub&>, bool>) {
            if (!f(*stub))
                return;
        } else {
            f(*stub);
        }
    }
}

class TsDbIdMapping;
Tsrn::ErrorStatus tsdbCloneBatch(TsDbDatabase* from, bool wblock, const std::vector<TsDbObjectId>& ids,
                                 const TsDbObjectId& ownerId, TsDbIdMapping& idMap);
void tsdbNotifyBeginDeepClone(TsDbDatabase* dest, TsDbIdMapping& idMap);

// A copy of the registered clone reactors, to tell them: a reactor may add or remove
// reactors while it is told.
std::vector<TsDbCloneReactor*> tsdbCloneReactors();

// Direct access to an object of the database, without opening it (internal use).
TsDbObject* tsdbObjectOf(const TsDbObjectId& id);
// While its drawing file is read, reads the object of a stub not read yet.
void tsdbReadIfPending(TsDbStub* stub);
// Exchanges the ids (and handles) of two objects of one database.
void tsdbSwapIdentities(TsDbObject* a, TsDbObject* b, bool swapXdata, bool swapExtDict);
// Sets the erased flag without the erase protocol (undo and load).
void tsdbSetErasedFlag(TsDbObject* obj, bool erased);
