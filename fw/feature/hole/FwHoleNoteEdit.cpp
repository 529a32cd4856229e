#include "FwHoleNoteEdit.h"

#include "TsFwHoleNote.h"

#include <kd/TsKdViewNote.h>
#include <tsme/CommandData.h>
#include <tsme/DbRef.h>
#include <tsrn/TsApDocManager.h>

#include <memory>

namespace {

std::unique_ptr<HoleNoteDoubleClickEdit>& handler()
{
    static std::unique_ptr<HoleNoteDoubleClickEdit> h;
    return h;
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
        if (note->migrate(converted) != 0 || converted.isNull())
            continue;
        note->erase();
        note.release();
        context->setPickHandled();
        CommandData& data = CommandData::cmdData();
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
    if (handler() == nullptr)
        handler() = std::make_unique<HoleNoteDoubleClickEdit>();
    tsrnAddDoubleClickHandler(handler().get());
}

void FwHoleNote::removeDoubleClickEdit()
{
    if (handler() == nullptr)
        return;
    tsrnRemoveDoubleClickHandler(handler().get());
    handler().reset();
}
