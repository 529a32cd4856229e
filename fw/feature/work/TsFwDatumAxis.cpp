#include "feature/work/TsFwDatumAxis.h"

FW_DEFINE_RUNTIME(TsFwDatumAxis, TsFwDatumFeat)
