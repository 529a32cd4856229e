#pragma once
// The in-place edit protocol of parts, attached to the part class while the
// module is loaded: the engine asks whether a part reached through a path (the
// part first, then the block references leading to it) may be edited in place,
// and has the part become the active part inside the reference edit of its
// drawing, and hand that role back at the end.
#include "app/FwRxClass.h"

#include <tsme/TsMeXInPlaceEdit.h>

class TsFwXInPlaceEdit : public TsMeXInPlaceEdit {
public:
    FW_DECLARE_MEMBERS(TsFwXInPlaceEdit);

    // A part of the current document's own drawing is always editable; a part
    // of a reference needs a stable model and a writable file.
    TsMe::Status isEditable(TsDbObjectIdArray& path, bool interactive) override;
    // The flag goes to the application object's reference edit.
    TsMe::Status startEdit(TsDbObjectIdArray& path, bool flag) override;
    // The edit stays open (eModelNotStable) while the reference's model waits
    // for an update.
    TsMe::Status endEdit(const TsDbObjectIdArray& path, bool save) override;
};
