#pragma once
#include <tsge/TsGeTol.h>

// Process-wide geometry context: the global tolerance that every default argument uses.
struct TsGeContext {
    static TsGeTol gTol;
};
