#include "VolumeTestSupport.h"
