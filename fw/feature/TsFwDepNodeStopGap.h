#pragma once
// The dependency node now comes with the dependency manager.
#include "depmgr/TsFwDepNode.h"
