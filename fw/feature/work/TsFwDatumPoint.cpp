#include "feature/work/TsFwDatumPoint.h"

#include <gkr/position.h>

FW_DEFINE_RUNTIME(TsFwDatumPoint, TsFwDatumFeat)

bool TsFwDatumPoint::getPoint(position&) const { return false; }
