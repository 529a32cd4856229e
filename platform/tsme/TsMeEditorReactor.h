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
};
