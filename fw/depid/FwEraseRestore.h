#pragma once
// Erasures that cannot be refused when they happen (the host erases first and
// tells the reactors afterwards) are undone once the command has ended: the
// erase guards queue the object here and it is unerased then.
#include <tsdb/TsDbObjectId.h>

#include <vector>

class TsDbObject;

namespace FwDepId {

// Unerases the object at the end of the current command (whether the command
// ends, fails or is cancelled); an object that cannot be opened then is
// skipped. Several requests unerase it once each.
void queueSketchUpdate(const TsDbObjectId& id);
void queueObjectUpdate(const TsDbObject* object);
// Erases the object again at the end of the current command (a host command
// that restores erasures brought back what must stay erased).
void queueKeepErased(const TsDbObjectId& id);
// Files the object's id in the pending-erasure list and does nothing else; the
// text-profile erase guard settles the list when its transaction ends.
void deferObjectUpdate(const TsDbObject* object);
// The ids filed, in filing order, duplicates kept.
std::vector<TsDbObjectId>& pendingErasures();

} // namespace FwDepId
