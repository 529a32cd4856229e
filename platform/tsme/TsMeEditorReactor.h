#pragma once

// Editor reactor of the engine library (base of the modules' editor reactors).
class TsMeEditorReactor {
public:
    virtual ~TsMeEditorReactor();
    // Clears the current drawing's modified flag (the host's DBMOD).
    void clearDBMOD();
};
