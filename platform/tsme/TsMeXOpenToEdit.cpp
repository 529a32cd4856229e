/*
 * Refuses each step of opening a reference's drawing for editing; getFilename also nulls the
 * caller's pointer, so no stale text is left to read.
 */
#include "TsMeXOpenToEdit.h"

#include <tsdb/TsRxClass.h>

TSRX_NO_CONS_DEFINE_MEMBERS(TsMeXOpenToEdit, TsRxObject);

TsMeXOpenToEdit::TsMeXOpenToEdit() = default;
TsMeXOpenToEdit::~TsMeXOpenToEdit() = default;

TsMe::Status TsMeXOpenToEdit::isEditable(const TsDbObjectId&) { return TsMe::eNotSupported; }
TsMe::Status TsMeXOpenToEdit::openToEdit(const TsDbObjectId&) { return TsMe::eNotSupported; }
TsMe::Status TsMeXOpenToEdit::getFilename(const TsDbObjectId&, const char*& fileName)
{
    fileName = nullptr;
    return TsMe::eNotSupported;
}
