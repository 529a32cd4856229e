#pragma once
#include <cstdint>
#include <tsdb/TsDbObjectId.h>

// The change stamp of an id's object, read without opening or reading it. It moves on
// whenever the object's state may have changed: when it is added, at the end of each
// write open (close, cancel, downgrade), of each filing by the database itself (undo,
// redo, an aborted transaction, a file read), of an exchange of ids, and when its erased
// flag is set. Values come from one sequence for every object, so no two objects nor two
// states of one share a value: what was read from an id's object still holds while the
// stamp is the one read with it. 0 for a null id or one whose object is not in memory
// (not read yet, or freed).
std::uint64_t tsdbChangeStamp(const TsDbObjectId& id);
