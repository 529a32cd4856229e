#pragma once
// What the engine keeps of the last insert of one drawing into another: the
// blocks of external references that the insert brought into the destination.
// A context lives from an insert into its destination to the next one (or the
// destination's end), so the destination's end-of-insert notification can ask it.
#include <tsdb/TsDbObjectId.h>

class TsDbDatabase;

class TsMeInsertContext {
public:
    // The context of the last insert into the database; null when none was seen.
    static const TsMeInsertContext* forDatabase(const TsDbDatabase* to);
    // Appends the blocks of external references among the clones the insert made
    // (in the order of its id map); answers how many.
    int getXrefs(TsDbObjectIdArray& blocks) const;

    TsDbObjectIdArray mXrefs;
};
