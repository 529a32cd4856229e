#pragma once
// The engine's hold on a host drawing. Marking it dirty makes the host count
// the drawing as changed, so that it is offered for saving.
#include <tsme/TsMeVersion.h>

class TsDbDatabase;

class TsMeDatabase {
public:
    // Null does nothing.
    static void dirty(TsDbDatabase* db);
    // The engine schema the drawing's engine data was written in. The stand-in
    // writes and reads only its own schema, so every drawing it holds is of it.
    static TsMeVersion getTsMeDbVersion(const TsDbDatabase* db);
    static TsMeVersion schemaVersion();
};
