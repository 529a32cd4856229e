#pragma once
// The drawing's handle sequence moved on without making objects.
#include <tsdb/TsrnErrorStatus.h>

#include <cstdint>

class TsDbDatabase;

// Takes the next `count` handles of `db` as that many new objects would (from the
// top while a TsDbSessionHandles lives), without making any: a caller that would
// make and erase objects only to keep later handles where they were skips them
// instead. The seed is filed as always. eHandleExists, with nothing taken, when too
// few handles are left; eNullObjectPointer without a database.
Tsrn::ErrorStatus tsdbSkipHandles(TsDbDatabase* db, std::uint64_t count);
