#pragma once
// Protocol through which the engine asks a module whether the drawing of an
// object of an external reference may be opened as a document of its own,
// opens it, and names its file. The base offers nothing (eNotSupported).
#include "TsMeXInPlaceEdit.h"

#include <tsdb/TsDbObjectId.h>
#include <tsdb/TsRxObject.h>

class TsMeXOpenToEdit : public TsRxObject {
    TSRX_DECLARE_MEMBERS(TsMeXOpenToEdit);

    TsMeXOpenToEdit();
    ~TsMeXOpenToEdit() override;

    virtual TsMe::Status isEditable(const TsDbObjectId& id);
    virtual TsMe::Status openToEdit(const TsDbObjectId& id);
    // The text belongs to the object's drawing.
    virtual TsMe::Status getFilename(const TsDbObjectId& id, const char*& fileName);
};
