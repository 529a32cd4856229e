#pragma once
// The dependency node now comes with the dependency manager; the feature
// derives from it under the name it used so far.
#include "depmgr/TsFwDepNode.h"

using TsFwDepNodeStopGap = TsFwDepNode;
