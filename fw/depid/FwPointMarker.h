#pragma once
// The transient marker drawn at a re-found point: three short strokes along
// the model axes, a tenth of the view's height long on either side.
#include <tsge/TsGePoint3d.h>

namespace FwDepId {
// Draws the marker at a world point (for highlighting and unhighlighting
// alike: it is transient). False when the point is not finite or the host
// could not draw.
bool drawPointMarker(const TsGePoint3d& point);
} // namespace FwDepId
