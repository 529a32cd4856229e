#pragma once
class TsDbDatabase;

// Per-database state of the engine: 0 normal, 1 while the database is being
// edited in place from another drawing.
class TsMeStateMgr {
public:
    static int state(const TsDbDatabase* db);
    static void setState(const TsDbDatabase* db, int state);
    // Forgets a database (when it closes).
    static void forget(const TsDbDatabase* db);
};
