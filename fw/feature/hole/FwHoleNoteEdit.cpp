/*
 * Converts the first convertible hole note in a double-click's selection and hands the result to
 * an edit command, and attaches or detaches the handler that does so. Handler and object type live
 * in function-local statics, and the type pointer is set just while the handler is attached.
 * Install and remove both test it, so repeating either does nothing.
 */
#include "FwHoleNoteEdit.h"

#include "TsFwHoleNote.h"

#include <kd/TsKdViewNote.h>
#include <tsme/CommandData.h>
#include <tsme/DbRef.h>
#include <tsme/TsMgObjService.h>
#include <tsrn/TsApDocManager.h>

#include <memory>

namespace {

std::unique_ptr<HoleNoteDoubleClickEdit>& handler()
{
    static std::unique_ptr<HoleNoteDoubleClickEdit> h;
    return h;
}

// The type the handler is attached to; the service owns it.
TsMgObjectType*& noteType()
{
    static TsMgObjectType* type = nullptr;
    return type;
}

} // namespace

int HoleNoteDoubleClickEdit::startEdit(TsRnDoubleClickContext* context)
{
    std::vector<TsDbObjectId> ids;
    if (context == nullptr || !context->objectIds(ids))
        return 2;
    for (const TsDbObjectId& id : ids) {
        const TsDbObjectId noteId = tskdViewNoteOf(id.database(), id);
        DbRef<TsFwHoleNote> note(noteId, TsDb::kForWrite);
        if (!note.isOpen())
            continue;
        TsDbObjectId converted;
        // A note that does not convert is left in place and the next picked object is tried.
        if (note->migrate(converted) != 0 || converted.isNull())
            continue;
        // The note is erased only once its replacement exists, so a failed conversion cannot lose
        // it. It is released before the edit command is queued.
        note->erase();
        note.release();
        context->setPickHandled();
        CommandData& data = CommandData::cmdData();
        // Clearing first keeps ids from an earlier edit from reaching the command along with the
        // new one.
        data.clear("KVEDIT");
        data.addObjectId("KVEDIT", converted);
        TsApDocManager& docs = TsApDocManager::instance();
        TsApDocument* doc = docs.document(id.database());
        docs.sendStringToExecute(doc != nullptr ? doc : docs.curDocument(), "_.KVEDIT\n", false, true, true);
        break;
    }
    return 1;
}

void FwHoleNote::installDoubleClickEdit()
{
    if (noteType() != nullptr)
        return;
    auto* service = TsMgObjService::cast(tsrxServiceDictionary()->at(TSMG_OBJ_SERVICE));
    if (service == nullptr)
        return;
    TsMgObjectType* type = service->objectType("ZR4/HOLENOTE", 255, 0);
    if (type == nullptr)
        return;
    // The handler must exist before it is attached, since the type receives a plain pointer while
    // ownership stays here.
    handler() = std::make_unique<HoleNoteDoubleClickEdit>();
    type->setGroupName("ZR4");
    type->setTypeName("HOLENOTE");
    type->setValue(0);
    type->attachHandler(handler().get());
    noteType() = type;
}

void FwHoleNote::removeDoubleClickEdit()
{
    if (noteType() == nullptr)
        return;
    // Detaching comes first, or the type would be left with a pointer to a destroyed handler.
    noteType()->detachHandler(handler().get());
    handler().reset();
    noteType() = nullptr;
}

TsMgObjectType* FwHoleNote::noteObjectType() { return noteType(); }
