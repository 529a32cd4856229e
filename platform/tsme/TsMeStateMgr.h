#pragma once
class TsDbDatabase;

// Per-database state of the engine: 0 an ordinary drawing; 1 a drawing in
// single-part mode that holds at most one part in model space; 3 a drawing
// in single-part mode that holds more (a second part arrived and is still
// there). Only the count moves a drawing between 1 and 3; what puts a
// drawing into single-part mode (setState) is the assembly modeller's.
class TsMeStateMgr {
public:
    static int state(const TsDbDatabase* db);
    static void setState(const TsDbDatabase* db, int state);
    // The number of parts in the drawing's model space, as the part modeller
    // counts them; 0 when none is recorded. Setting it moves a drawing in
    // single-part mode between 1 (count of 1 or less) and 3 (more than 1);
    // a negative count is taken as 0.
    static int partCount(const TsDbDatabase* db);
    static void setPartCount(const TsDbDatabase* db, int count);
    // Forgets a database (when it closes).
    static void forget(const TsDbDatabase* db);
};
