#pragma once
// Read access to a part by id for code that may run while the part is already
// open (a feature's compute runs with the part open for write).
#include "feature/FwObjectRead.h"
#include "part/TsFwPart.h"

using FwPartRead = FwObjectRead<TsFwPart>;
