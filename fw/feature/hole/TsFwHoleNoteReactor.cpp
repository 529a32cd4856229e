#include "TsFwHoleNoteReactor.h"

#include "TsFwHoleNote.h"

#include "app/FwHoleNoteMove.h"
#include "feature/TsFwFeature.h"

#include <tsdb/TsDbDwgFiler.h>
#include <tsme/DbRef.h>
#include <strings.h>

FW_DEFINE_CONSTRUCTIBLE(TsFwHoleNoteReactor, KlvxReactor)

TsFwHoleNoteReactor::~TsFwHoleNoteReactor() = default;

void TsFwHoleNoteReactor::erased(const TsDbObject* obj, bool erasing)
{
    if (obj == nullptr || !erasing || obj->isUndoing() || mNote.isNull())
        return;
    DbRef<TsFwHoleNote> note(mNote, TsDb::kForWrite);
    if (note.isOpen() && !note->isErased())
        note->entityErased(obj->objectId());
}

void TsFwHoleNoteReactor::modified(const TsDbObject* obj)
{
    if (obj == nullptr || !transactionOpen(obj) || mUpdateInProgress || holeNoteMoveInProgress() != 0 ||
        obj->isUndoing() || obj->isErased() || obj->isNewObject() || mNote.isNull())
        return;
    // Only the person's own edit of the text breaks the link.
    if (strcasecmp(currentCommandName().c_str(), "DDEDIT") == 0) {
        DbRef<TsFwHoleNote> note(mNote, TsDb::kForWrite);
        if (note.isOpen() && !note->isErased() && note->mtextId() == obj->objectId())
            note->disableTextUpdates();
        return;
    }
    // Asked for the note (once however often), not for the changed entity: the object
    // of an end call is held open while the call runs, and the note's update writes
    // its entities. A copy of the text or leader that still carries this reactor is
    // not this note's business.
    DbRef<TsFwHoleNote> note(mNote, TsDb::kForRead);
    if (note.isOpen() && (note->mtextId() == obj->objectId() || note->leaderId() == obj->objectId()))
        callAtTransactionEnd(note.get());
}

void TsFwHoleNoteReactor::transactionEnding(const TsDbObject* obj)
{
    // The note comes open for read: it is written in place.
    auto* note = dynamic_cast<TsFwHoleNote*>(const_cast<TsDbObject*>(obj));
    if (obj == nullptr || obj->objectId() != mNote || note == nullptr || note->isErased() || note->upgradeOpen() != Tsrn::eOk)
        return;
    note->reactiveUpdate();
    note->downgradeOpen();
}

Tsrn::ErrorStatus TsFwHoleNoteReactor::dwgOutFields(TsDbDwgFiler* filer) const
{
    const Tsrn::ErrorStatus es = KlvxReactor::dwgOutFields(filer);
    if (es != Tsrn::eOk)
        return es;
    // Filed with the drawing too, so that the reactor knows its note after the drawing is opened.
    filer->writeSoftPointerId(mNote);
    return filer->filerStatus();
}

Tsrn::ErrorStatus TsFwHoleNoteReactor::dwgInFields(TsDbDwgFiler* filer)
{
    const Tsrn::ErrorStatus es = KlvxReactor::dwgInFields(filer);
    if (es != Tsrn::eOk)
        return es;
    TsDbSoftPointerId note;
    filer->readSoftPointerId(&note);
    if (filer->filerStatus() != Tsrn::eOk)
        return filer->filerStatus();
    mNote = TsDbObjectId(note);
    return Tsrn::eOk;
}
