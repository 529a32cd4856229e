#pragma once
// What the feature code asks of the current document: its application object,
// the active part and the dependency manager.
#include "part/TsFwPartInstance.h"

#include <tsdb/TsDbObjectId.h>

namespace FwCurrentDoc {
TsDbObjectId applId();
// The application object's active part instance (empty without one).
TsFwPartInstance activePartInstance();
TsDbObjectId activePartId();
TsDbObjectId depMgrId();
} // namespace FwCurrentDoc
