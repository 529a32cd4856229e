#pragma once
// The modeller's references to objects of the wrong class: what a part takes
// for its features, base, body id and parameter scope, what features and body
// ids take for their part, what a scope lists under a parameter's name, what
// a sketch takes for the constraint group holding its dimensions. A
// drawing whose handles were swapped in the file reads whole, but such a
// reference reaches an object of another kind; the open names each, the audit
// names and repairs them. Repairing swaps two objects back into each other's
// place where each stands where the other is wanted, else drops the reference;
// no object is erased.
#include <tsdb/TsDbObjectId.h>

#include <string>
#include <vector>

class TsDbDatabase;

namespace FwApp {

struct WrongReference {
    TsDbObjectId holder; // the object that refers
    TsDbObjectId target; // the object it reaches
    // The object standing where the target is wanted (each in the other's
    // place); null when none is found.
    TsDbObjectId swapped;
    std::string text; // says what refers to what, and what the target is
};

std::vector<WrongReference> findWrongReferences(TsDbDatabase* db);
// The sketches' part of the check, set by the sketch library (above the core).
inline void (*checkSketches)(TsDbDatabase* db, std::vector<WrongReference>& out) = nullptr;

// Repairs what findWrongReferences found; true when it was repaired. `text`
// gets what was done.
bool repairWrongReference(const WrongReference& wrong, std::string& text);

} // namespace FwApp
