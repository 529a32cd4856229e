/*
 * Refuses each step of an in-place edit and leaves the caller's path array unchanged; a subclass
 * overrides the steps it can carry out.
 */
#include "TsMeXInPlaceEdit.h"

#include <tsdb/TsRxClass.h>

TSRX_NO_CONS_DEFINE_MEMBERS(TsMeXInPlaceEdit, TsRxObject);

TsMeXInPlaceEdit::TsMeXInPlaceEdit() = default;
TsMeXInPlaceEdit::~TsMeXInPlaceEdit() = default;

TsMe::Status TsMeXInPlaceEdit::isEditable(TsDbObjectIdArray&, bool) { return TsMe::eNotSupported; }
TsMe::Status TsMeXInPlaceEdit::startEdit(TsDbObjectIdArray&, bool) { return TsMe::eNotSupported; }
TsMe::Status TsMeXInPlaceEdit::endEdit(const TsDbObjectIdArray&, bool) { return TsMe::eNotSupported; }
