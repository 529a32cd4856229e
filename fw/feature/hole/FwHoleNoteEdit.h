#pragma once
// The double-click edit of hole notes: a hole note's text or leader double-clicked
// becomes a note of the symbol library (TsFwHoleNote::migrate), the hole note is
// erased, and the symbol library's note edit (KVEDIT) is queued with the new note.
#include <tsrn/TsRnDoubleClick.h>

class HoleNoteDoubleClickEdit : public TsRnDoubleClickHandler {
public:
    // 2 without a selection to list; otherwise 1, whether or not a hole note was picked.
    int startEdit(TsRnDoubleClickContext* context) override;
};

class TsMgObjectType;

namespace FwHoleNote {
// Load and unload steps of the handler: at load the family's object service gives the
// type "ZR4/HOLENOTE" and the handler is attached to it (nothing when the service is
// not there); at unload it is detached and destroyed, the type kept.
void installDoubleClickEdit();
void removeDoubleClickEdit();
// The hole notes' type while the handler is attached; null otherwise.
TsMgObjectType* noteObjectType();
} // namespace FwHoleNote
