#include "feature/work/TsFwDatumPoint.h"

FW_DEFINE_RUNTIME(TsFwDatumPoint, TsFwDatumFeat)
