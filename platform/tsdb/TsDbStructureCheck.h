#pragma once
// Checks that a drawing hangs together where a damaged file can break it: the model-space
// and paper-space roots name blocks of their kind, and not both the same block; every
// entry of a block is an entity that block owns; every entity a block owns is in that
// block's list. Repairing points a root at the block of its kind (a new empty one when
// the drawing has none), takes a stray entry out of a list and puts an entity back at
// the end of its owner's list. Nothing is erased: an entry taken out stays in the list of
// the block that owns it.
#include <string>
#include <vector>
#include <tsdb/TsDbHandle.h>

class TsDbDatabase;

struct TsDbStructureFault {
    TsDbHandle handle;  // the object concerned
    std::string fault;  // what is wrong
    std::string repair; // what repairing does
    bool repaired = false;
    // The fault, and the repair when it was made.
    std::string text() const { return repaired ? fault + "; " + repair : fault; }
};

class TsDbStructureCheck {
public:
    static std::vector<TsDbStructureFault> run(TsDbDatabase* db, bool repair);
};
