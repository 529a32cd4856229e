#pragma once
#include "support/TempDir.h"

using fwtest::TempDir;
