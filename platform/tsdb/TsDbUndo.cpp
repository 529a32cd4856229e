/*
 * Keeps the undo and redo history, replays it, and builds transactions on the same records. A
 * change goes into the current step as a whole object state, a creation or a list change. Undo
 * takes the last step, applies its records from newest to oldest and keeps their inverses as a
 * redo step; redo works the same way in the other direction. Aborting a transaction replays the
 * end of the history back to the position noted at its start. Raising m_stepSerial at step and
 * transaction boundaries makes objects recorded earlier count as unrecorded again.
 */
#include <tsdb/TsDbDatabaseImpl.h>
#include <tsdb/TsDbDwgFiler.h>
#include <tsdb/TsDbObjectReactor.h>

#include <unordered_set>

// ---- recording --------------------------------------------------------------------

TsDbUndoStep& TsDbDatabaseImpl::currentStep()
{
    // A record made outside beginUndoStep and endUndoStep opens an implicit step, which later
    // records join until closeImplicitStep. With 3 closed steps and both flags false, the first
    // record makes a fourth step and the second goes into that one too.
    if (m_undoSteps.empty() || (!m_stepOpen && !m_implicitStep)) {
        m_undoSteps.emplace_back();
        if (!m_stepOpen)
            m_implicitStep = true;
    }
    return m_undoSteps.back();
}

void TsDbDatabaseImpl::closeImplicitStep()
{
    if (m_implicitStep) {
        m_implicitStep = false;
        ++m_stepSerial;
    }
}

TsDbUndoRecord TsDbDatabaseImpl::snapshot(TsDbObject* obj) const
{
    TsDbUndoRecord rec;
    rec.id = obj->objectId();
    rec.erased = obj->isErased();
    TsDbDwgFiler filer(TsDb::kUndoFiler, m_self);
    TsDbInternalOpen open(obj);
    obj->dwgOutFields(&filer);
    rec.hasData = true;
    // An object recorded step after step without changing (a part an update leaves
    // as it was) shares one copy of its state.
    std::weak_ptr<const std::vector<std::uint8_t>>& last = m_lastState[rec.id.stub()];
    // m_lastState holds weak pointers, so it keeps no state alive: once the last record with that
    // state is dropped, lock gives null and a new copy is made. The bytes are compared because the
    // object may have changed since.
    if (auto kept = last.lock(); kept != nullptr && *kept == filer.buffer()) {
        rec.data = std::move(kept);
        return rec;
    }
    rec.data = std::make_shared<const std::vector<std::uint8_t>>(filer.buffer());
    last = rec.data;
    return rec;
}

void TsDbDatabaseImpl::recordState(TsDbObject* obj)
{
    // Has to run before the object is changed, since this snapshot is what undo puts back.
    TsDbUndoRecord rec = snapshot(obj);
    currentStep().records.push_back(std::move(rec));
    m_redoSteps.clear();
}

void TsDbDatabaseImpl::recordCreated(TsDbObject* obj)
{
    // An object made for the session only (TsDbSessionHandles) never enters undo,
    // like its changes: a display of many such objects would otherwise grow the
    // step by a record each.
    if (!recordingActive() || obj->objectId().stub()->unfiled)
        return;
    TsDbUndoRecord rec;
    rec.id = obj->objectId();
    rec.erased = true; // before the step the object did not exist
    // The record carries no data. Undo therefore only erases the object, and the snapshot that
    // applyStep takes beforehand holds the data and the unerased flag that redo needs.
    currentStep().records.push_back(rec);
    obj->m_undoStepRecorded = m_stepSerial;
    m_redoSteps.clear();
}

void TsDbDatabaseImpl::recordListChange(TsDbObject* obj, const TsDbListChange& change)
{
    TsDbUndoRecord rec;
    rec.id = obj->objectId();
    rec.hasListChange = true;
    rec.listChange = change;
    currentStep().records.push_back(std::move(rec));
    m_redoSteps.clear();
}

// ---- replay ------------------------------------------------------------------------

void TsDbDatabaseImpl::applyRecord(const TsDbUndoRecord& rec)
{
    if (!rec.swapWith.isNull()) {
        TsDbObject* a = tsdbObjectOf(rec.id);
        TsDbObject* b = tsdbObjectOf(rec.swapWith);
        if (a != nullptr && b != nullptr)
            tsdbSwapIdentities(a, b, rec.swapXdata, rec.swapExtDict);
        return;
    }
    TsDbObject* obj = tsdbObjectOf(rec.id);
    if (obj == nullptr)
        return;
    TsDbInternalOpen open(obj);
    if (rec.hasListChange) {
        obj->applyListChange(rec.listChange);
        obj->notifyReactors([](TsDbObjectReactor* r, const TsDbObject* o, const void*) { r->modifyUndone(o); },
                            [](TsDbObject* r, const TsDbObject* o, const void*) { r->modifyUndone(o); }, nullptr);
        obj->m_undoStepRecorded = 0;
        return;
    }
    // Read before dwgInFields, so that the comparison below is with the state before the replay
    // even if loading the data affects the flag.
    bool wasErased = obj->isErased();
    if (rec.hasData) {
        TsDbDwgFiler filer(TsDb::kUndoFiler, m_self);
        filer.setBuffer(*rec.data);
        obj->dwgInFields(&filer);
    }
    // Done only when the flag differs. The stub is updated before the reactors are called, so a
    // listener that checks the id already finds the new state.
    if (wasErased != rec.erased) {
        obj->subErase(rec.erased); // no veto while undoing
        rec.id.stub()->erased = rec.erased;
        bool flag = rec.erased;
        obj->notifyReactors(
            [](TsDbObjectReactor* r, const TsDbObject* o, const void* a) { r->erased(o, *static_cast<const bool*>(a)); },
            [](TsDbObject* r, const TsDbObject* o, const void* a) { r->erased(o, *static_cast<const bool*>(a)); },
            &flag);
        notifyErased(obj, rec.erased);
    }
    obj->notifyReactors([](TsDbObjectReactor* r, const TsDbObject* o, const void*) { r->modifyUndone(o); },
                        [](TsDbObject* r, const TsDbObject* o, const void*) { r->modifyUndone(o); }, nullptr);
    // Clears the stamp, because the state now in the object came from the replay and the next
    // change to it has to be recorded anew.
    obj->m_undoStepRecorded = 0;
}

std::vector<TsDbUndoRecord> TsDbDatabaseImpl::applyStep(const std::vector<TsDbUndoRecord>& records)
{
    std::vector<TsDbUndoRecord> inverse;
    inverse.reserve(records.size());
    bool saved = m_undoing;
    m_undoing = true;
    // Goes backward because later records build on earlier ones: an object created and then
    // changed gets the change undone before the creation. For records A, B, C the inverse holds
    // C', B', A'; replaying that backward gives A', B', C', the original order.
    for (auto it = records.rbegin(); it != records.rend(); ++it) {
        if (!it->swapWith.isNull()) {
            // Exchanging the same two identities again puts them back, so a swap is its own
            // inverse.
            inverse.push_back(*it);
        } else if (it->hasListChange) {
            TsDbUndoRecord back = *it;
            back.listChange = it->listChange.inverse();
            inverse.push_back(std::move(back));
        } else if (TsDbObject* obj = tsdbObjectOf(it->id)) {
            // Must come before applyRecord, which overwrites the state that the inverse has to
            // hold.
            inverse.push_back(snapshot(obj));
        }
        applyRecord(*it);
    }
    m_undoing = saved;
    m_modified = true;
    return inverse;
}

// ---- database API ---------------------------------------------------------------------

bool TsDbDatabase::undoRecording() const { return m_impl->m_undoRecording; }

void TsDbDatabase::setUndoRecording(bool on)
{
    if (on == m_impl->m_undoRecording)
        return;
    m_impl->m_undoRecording = on;
    // An open transaction still needs its records for an abort, so the history stays until the
    // last transaction ends and is cleared there.
    if (!on && m_impl->m_transactions.empty())
        clearUndo();
    ++m_impl->m_stepSerial;
}

void TsDbDatabase::beginUndoStep()
{
    m_impl->closeImplicitStep();
    m_impl->m_stepOpen = false;
    ++m_impl->m_stepSerial;
    if (m_impl->recordingActive() || m_impl->m_undoRecording) {
        m_impl->m_undoSteps.emplace_back();
        m_impl->m_stepOpen = true;
    }
}

void TsDbDatabase::endUndoStep()
{
    m_impl->closeImplicitStep();
    m_impl->m_stepOpen = false;
    ++m_impl->m_stepSerial;
}

Tsrn::ErrorStatus TsDbDatabase::undo(int steps)
{
    if (!m_impl->m_transactions.empty())
        return Tsrn::eInvalidInput; // a transaction is undone by aborting it
    m_impl->closeImplicitStep();
    m_impl->m_stepOpen = false;
    ++m_impl->m_stepSerial;
    if (m_impl->m_undoSteps.empty())
        return Tsrn::eNothingToUndo;
    // Asking for more steps than there are undoes them all and still returns eOk.
    for (int i = 0; i < steps && !m_impl->m_undoSteps.empty(); ++i) {
        TsDbUndoStep step = std::move(m_impl->m_undoSteps.back());
        m_impl->m_undoSteps.pop_back();
        TsDbUndoStep redoStep;
        redoStep.records = m_impl->applyStep(step.records);
        m_impl->m_redoSteps.push_back(std::move(redoStep));
    }
    // A mark is the number of steps held when it was set. With marks {2, 5} and 3 steps left, 5
    // lies past the end and is dropped, while 2 stays valid.
    while (!m_impl->m_marks.empty() && m_impl->m_marks.back() > m_impl->m_undoSteps.size())
        m_impl->m_marks.pop_back();
    ++m_impl->m_stepSerial;
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbDatabase::redo(int steps)
{
    // Open transactions hold positions in m_undoSteps, which adding steps here would upset.
    if (!m_impl->m_transactions.empty())
        return Tsrn::eInvalidInput;
    m_impl->closeImplicitStep();
    m_impl->m_stepOpen = false;
    if (m_impl->m_redoSteps.empty())
        return Tsrn::eNothingToRedo;
    for (int i = 0; i < steps && !m_impl->m_redoSteps.empty(); ++i) {
        TsDbUndoStep step = std::move(m_impl->m_redoSteps.back());
        m_impl->m_redoSteps.pop_back();
        TsDbUndoStep undoStep;
        undoStep.records = m_impl->applyStep(step.records);
        // Pushed directly, because the recording functions clear m_redoSteps and the redo steps
        // still waiting must survive.
        m_impl->m_undoSteps.push_back(std::move(undoStep));
    }
    ++m_impl->m_stepSerial;
    return Tsrn::eOk;
}

void TsDbDatabase::setUndoMark()
{
    m_impl->closeImplicitStep();
    m_impl->m_stepOpen = false;
    ++m_impl->m_stepSerial;
    m_impl->m_marks.push_back(m_impl->m_undoSteps.size());
}

Tsrn::ErrorStatus TsDbDatabase::undoToMark()
{
    m_impl->closeImplicitStep();
    m_impl->m_stepOpen = false;
    auto& marks = m_impl->m_marks;
    std::size_t size = m_impl->m_undoSteps.size();
    // A mark at the present position stands for nothing to undo: go to the one before.
    while (!marks.empty() && marks.back() >= size)
        marks.pop_back();
    // With marks {2, 5} and 5 steps, the loop above drops 5, the target is 2 and three steps are
    // undone. With no mark left, all steps are undone. The mark is used up, so the next call goes
    // back further.
    std::size_t target = marks.empty() ? 0 : marks.back();
    if (!marks.empty())
        marks.pop_back();
    if (size == target)
        return Tsrn::eNothingToUndo;
    return undo(int(size - target));
}

Tsrn::ErrorStatus TsDbDatabase::undoAll()
{
    m_impl->closeImplicitStep();
    m_impl->m_marks.clear();
    if (m_impl->m_undoSteps.empty())
        return Tsrn::eNothingToUndo;
    return undo(int(m_impl->m_undoSteps.size()));
}

bool TsDbDatabase::hasUndo() const { return !m_impl->m_undoSteps.empty(); }
bool TsDbDatabase::hasRedo() const { return !m_impl->m_redoSteps.empty(); }
int TsDbDatabase::numUndoSteps() const { return int(m_impl->m_undoSteps.size()); }

std::size_t TsDbDatabase::undoDataSize() const
{
    // A state shared by several records is counted once.
    std::size_t bytes = 0;
    std::unordered_set<const std::vector<std::uint8_t>*> counted;
    for (const auto* steps : {&m_impl->m_undoSteps, &m_impl->m_redoSteps})
        for (const TsDbUndoStep& step : *steps)
            for (const TsDbUndoRecord& rec : step.records) {
                if (rec.data != nullptr && counted.insert(rec.data.get()).second)
                    bytes += rec.data->size();
                bytes += rec.listChange.key.size();
            }
    return bytes;
}

void TsDbDatabase::clearUndo()
{
    m_impl->m_undoSteps.clear();
    m_impl->m_redoSteps.clear();
    m_impl->m_marks.clear();
    m_impl->m_lastState.clear();
    m_impl->m_implicitStep = false;
    m_impl->m_stepOpen = false;
    ++m_impl->m_stepSerial;
}

bool TsDbDatabase::isUndoing() const { return m_impl->m_undoing; }
std::uint64_t TsDbDatabase::undoStepSerial() const { return m_impl->m_stepSerial; }

// ---- transactions ------------------------------------------------------------------------

Tsrn::ErrorStatus TsDbDatabase::startTransaction()
{
    TsDbDatabaseImpl& d = *m_impl;
    d.m_transactions.push_back({0, 0}); // recording is forced from here on
    TsDbUndoStep& step = d.currentStep();
    // Taken after currentStep, which may have appended a step. If the current step is the third
    // and holds 4 records, the mark is {2, 4}, and those 4 records are left alone by an abort.
    d.m_transactions.back() = {d.m_undoSteps.size() - 1, step.records.size()};
    (void)step;
    // Objects recorded earlier in the step must be recorded again inside the transaction.
    ++d.m_stepSerial;
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbDatabase::endTransaction()
{
    TsDbDatabaseImpl& d = *m_impl;
    if (d.m_transactions.empty())
        return Tsrn::eNoActiveTransactions;
    // The records stay in their step, so an enclosing transaction can still abort them.
    d.m_transactions.pop_back();
    if (d.m_transactions.empty() && !d.m_undoRecording)
        clearUndo();
    return Tsrn::eOk;
}

Tsrn::ErrorStatus TsDbDatabase::abortTransaction()
{
    TsDbDatabaseImpl& d = *m_impl;
    if (d.m_transactions.empty())
        return Tsrn::eNoActiveTransactions;
    TsDbDatabaseImpl::TransactionMark mark = d.m_transactions.back();
    d.m_aborting = true;
    // Every record made since the start, newest first.
    std::vector<TsDbUndoRecord> records;
    // Gathers the records oldest first, as applyStep does the reversing. With mark {2, 4}, step 2
    // gives up its records from index 4 on and later steps give up all of theirs; the emptied
    // later steps are then removed.
    for (std::size_t s = mark.step; s < d.m_undoSteps.size(); ++s) {
        auto& recs = d.m_undoSteps[s].records;
        std::size_t from = s == mark.step ? mark.record : 0;
        for (std::size_t r = from; r < recs.size(); ++r)
            records.push_back(std::move(recs[r]));
        recs.resize(from);
    }
    if (d.m_undoSteps.size() > mark.step + 1)
        d.m_undoSteps.resize(mark.step + 1);
    // The returned inverse is dropped, so an abort cannot be redone.
    d.applyStep(records);
    d.m_aborting = false;
    d.m_transactions.pop_back();
    d.m_redoSteps.clear();
    ++d.m_stepSerial;
    if (d.m_transactions.empty() && !d.m_undoRecording)
        clearUndo();
    return Tsrn::eOk;
}

int TsDbDatabase::numActiveTransactions() const { return int(m_impl->m_transactions.size()); }
bool TsDbDatabase::isTransactionAborting() const { return m_impl->m_aborting; }
