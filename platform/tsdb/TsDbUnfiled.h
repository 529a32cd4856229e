#pragma once
// Objects shown for the session only (temporary graphics): an unfiled object, and
// what it owns, is left out of saves and DXF output, its model space's filed entity
// list leaves it out, and changes to it are not recorded for undo while it is marked.
#include <tsdb/TsDbObjectId.h>
#include <tsdb/TsrnErrorStatus.h>

class TsDbObject;

// A null id is eNullObjectId; an erased one eWasErased (when marking).
Tsrn::ErrorStatus tsdbSetUnfiled(const TsDbObjectId& id, bool unfiled);
bool tsdbIsUnfiled(const TsDbObjectId& id);
// The object or one of its owners is unfiled.
bool tsdbIsUnfiledOrOwned(const TsDbObject* obj);
