#pragma once
// Every occurrence of every part of the working drawing.
#include "depmgr/FwStatus.h"
#include "part/TsFwPartInstance.h"

#include <vector>

// Appends one instance for each way a part of the working drawing reaches model
// space: placed there directly, or through block references (nested blocks give
// one instance per chain). A block never inserted gives none. 0, or 5000 when the
// drawing has no dependency manager.
Fw::Status getAllPartInsts(std::vector<TsFwPartInstance>& out);
