#pragma once
class TsDbDatabase;

// Per-database state of the engine: 0 normal, 1 while the database is being
// edited in place from another drawing.
class TsMeStateMgr {
public:
    static int state(const TsDbDatabase* db);
    static void setState(const TsDbDatabase* db, int state);
    // The number of parts of a database edited in single-part mode, as the
    // assembly modeller records it; 0 when none is recorded.
    static int partCount(const TsDbDatabase* db);
    static void setPartCount(const TsDbDatabase* db, int count);
    // Forgets a database (when it closes).
    static void forget(const TsDbDatabase* db);
};
