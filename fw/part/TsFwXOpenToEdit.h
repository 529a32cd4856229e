#pragma once
// The open-to-edit protocol of parts, attached to the part class while the
// module is loaded: the drawing of a part of an external reference is opened
// as a document of its own, or made the active document when it is open.
#include "app/FwRxClass.h"

#include <tsme/TsMeXOpenToEdit.h>

class TsFwXOpenToEdit : public TsMeXOpenToEdit {
public:
    FW_DECLARE_MEMBERS(TsFwXOpenToEdit);

    // eSingleDocument while the host keeps one document.
    TsMe::Status isEditable(const TsDbObjectId& id) override;
    TsMe::Status openToEdit(const TsDbObjectId& id) override;
    TsMe::Status getFilename(const TsDbObjectId& id, const char*& fileName) override;
};
