#include "feature/work/TsFwDatumPlane.h"

FW_DEFINE_RUNTIME(TsFwDatumPlane, TsFwDatumFeat)
