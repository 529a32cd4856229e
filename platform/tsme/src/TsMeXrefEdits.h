#pragma once
// The in-place reference edits of the documents (TsMeXrefEdit.cpp).
class TsApDocument;

// The document is going away: its edit, if any, is forgotten.
void tsmeForgetXrefEdit(const TsApDocument* doc);
