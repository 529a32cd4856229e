#pragma once
#include <tsrn/TsEditorReactor.h>

// Editor reactor of the engine library (base of the modules' editor reactors).
// A service registered with one has it attached to the host editor until the
// service is removed.
class TsMeEditorReactor : public TsEditorReactor {
public:
    ~TsMeEditorReactor() override;
    // Clears the current drawing's modified flag (the host's DBMOD).
    void clearDBMOD();
    // Leaves out of the database's next DXF output the named objects whose class
    // belongs to the application (with what they own). Answers how many.
    static int removeNamedObjectsForDxfOut(TsDbDatabase* db, const char* appName);
};
