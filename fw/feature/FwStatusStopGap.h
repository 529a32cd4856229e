#pragma once
// The modeller's status codes now come with the dependency manager.
#include "depmgr/FwStatus.h"
