#pragma once
// Watches a hole note's text and leader: the text erased erases the note, the
// leader erased is not made again, and a text edited with DDEDIT no longer follows
// the hole. Any other change of them (the text moved) queues the note for a quiet
// update at the end of the transaction, so that the leader follows the text. The
// note's own writes, made while its update runs or while it is moved, are ignored.
#include "app/FwRxClass.h"

#include <tsme/KlvxReactor.h>

class TsFwHoleNoteReactor : public KlvxReactor {
    FW_DECLARE_MEMBERS(TsFwHoleNoteReactor);

    TsFwHoleNoteReactor() = default;
    explicit TsFwHoleNoteReactor(const TsDbObjectId& note) : mNote(note) {}
    ~TsFwHoleNoteReactor() override;

    const TsDbObjectId& noteId() const { return mNote; }

    void erased(const TsDbObject* obj, bool erasing = true) override;
    void modified(const TsDbObject* obj) override;
    void transactionEnding(const TsDbObject* obj) override;

    // Set by the note while its update runs (cleared when the note closes).
    void setUpdateInProgress(bool on) const { mUpdateInProgress = on; }
    bool updateInProgress() const { return mUpdateInProgress; }

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

private:
    TsDbObjectId mNote;
    // Transient: the note's own update runs.
    mutable bool mUpdateInProgress = false;
};
