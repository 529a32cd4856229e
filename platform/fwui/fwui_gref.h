#pragma once
// The geometric-reference module's object of a drawing, as the drawing module
// the front end stands in for keeps it (named object "FW_GREF_MODULE").
class TsDbDatabase;

namespace fwui {
// Puts the object into the drawing unless it has one; false when it cannot.
bool ensureGrefModule(TsDbDatabase* database);
} // namespace fwui
