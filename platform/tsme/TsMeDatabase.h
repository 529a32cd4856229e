#pragma once
// The engine's hold on a host drawing. Marking it dirty makes the host count
// the drawing as changed, so that it is offered for saving.
class TsDbDatabase;

class TsMeDatabase {
public:
    // Null does nothing.
    static void dirty(TsDbDatabase* db);
};
