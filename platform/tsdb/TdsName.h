#pragma once
#include <cstdint>
#include <tsdb/TsrnErrorStatus.h>

class TsDbObjectId;

// Development-system entity name: two words, {0, 0} for none. The first word carries the
// object's session identity.
using TdsName = std::intptr_t[2];

inline bool tdsNameNull(const TdsName name) { return name[0] == 0 && name[1] == 0; }
inline void tdsNameClear(TdsName name) { name[0] = name[1] = 0; }
inline void tdsNameSet(const TdsName from, TdsName to) { to[0] = from[0]; to[1] = from[1]; }
inline bool tdsNameEqual(const TdsName a, const TdsName b) { return a[0] == b[0] && a[1] == b[1]; }

Tsrn::ErrorStatus tsdbGetObjectId(TsDbObjectId& id, const TdsName name);
Tsrn::ErrorStatus tsdbGetTdsName(TdsName name, const TsDbObjectId& id);

// Entities of the drawing by name, model space first, then paper space: the one after
// entity (the first of the working database when entity is null). Answers 5100 (normal)
// or -5001 (error: no such entity). The last entity of the current space (tsdbEntLast)
// depends on the current space and is the host application's.
int tsdbEntNext(const TdsName entity, TdsName result);
// Erases the named entity, or brings it back when it is erased.
int tsdbEntDel(const TdsName entity);
