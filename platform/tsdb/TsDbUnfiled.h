#pragma once
// Objects shown for the session only (temporary graphics): an unfiled object, and
// what it owns, is left out of saves and DXF output, its model space's filed entity
// list leaves it out, and changes to it are not recorded for undo while it is marked.
#include <tsdb/TsDbObjectId.h>
#include <tsdb/TsrnErrorStatus.h>

class TsDbDatabase;
class TsDbObject;

// While one lives, objects added to `db` are unfiled from the start and take their
// handles from a range of their own, counted down from the largest a drawing can
// store: what is shown for the session never moves the handles the drawing's own
// objects get (and users and scripts name them by).
class TsDbSessionHandles {
public:
    explicit TsDbSessionHandles(TsDbDatabase* db);
    ~TsDbSessionHandles();
    TsDbSessionHandles(const TsDbSessionHandles&) = delete;
    TsDbSessionHandles& operator=(const TsDbSessionHandles&) = delete;

private:
    TsDbDatabase* mDb;
};

// A null id is eNullObjectId; an erased one eWasErased (when marking). Unmarking
// makes an object an ordinary one for good, even if it is marked again later.
Tsrn::ErrorStatus tsdbSetUnfiled(const TsDbObjectId& id, bool unfiled);
// Frees an erased object made under TsDbSessionHandles and marked ever since,
// once nothing has it open and it owns nothing: neither its creation nor its erase
// is in any undo record, so nothing can bring it back, and memory a display of
// thousands of such objects took is there for the next one. The id stays valid
// and reads as erased; its owner's list keeps it. False when the object is not
// such a one (it is left as it was).
bool tsdbFreeErasedSessionObject(const TsDbObjectId& id);
bool tsdbIsUnfiled(const TsDbObjectId& id);
// The object or one of its owners is unfiled.
bool tsdbIsUnfiledOrOwned(const TsDbObject* obj);
