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

namespace FwHoleNote {
// Load and unload steps of the handler (registered with the host, removed again).
void installDoubleClickEdit();
void removeDoubleClickEdit();
} // namespace FwHoleNote
