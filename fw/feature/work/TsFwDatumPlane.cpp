#include "feature/work/TsFwDatumPlane.h"

#include <gkr/geometry.h>

FW_DEFINE_RUNTIME(TsFwDatumPlane, TsFwDatumFeat)

bool TsFwDatumPlane::getPlane(plane&) const { return false; }
