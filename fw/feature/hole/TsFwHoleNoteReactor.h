#pragma once
// Watches a hole note's text and leader: the text erased erases the note, the
// leader erased is not made again, and a text edited with DDEDIT no longer follows
// the hole. Changes the note makes itself go through the drawing manager's update,
// not through this reactor.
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

    Tsrn::ErrorStatus dwgInFields(TsDbDwgFiler* filer) override;
    Tsrn::ErrorStatus dwgOutFields(TsDbDwgFiler* filer) const override;

private:
    TsDbObjectId mNote;
};
