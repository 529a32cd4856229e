#include "feature/work/TsFwDatumAxis.h"

#include <gkr/geometry.h>

FW_DEFINE_RUNTIME(TsFwDatumAxis, TsFwDatumFeat)

bool TsFwDatumAxis::getAxis(straight&) const { return false; }
