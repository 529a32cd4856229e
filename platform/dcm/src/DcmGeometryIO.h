// Reading geometry through the callbacks and describing motions between states.
#pragma once

#include "DcmNodes.h"

#include <dcm/DcmCallbacks.h>

namespace dcm
{

// Reads where the geometry is; `valid` is false for unusable input (unknown
// type, zero direction, non-positive radius or period, non-finite values).
GeoState readGeometry(const DCM_callbacks& cb, void* obj, CurveFrame& frame);

// The rigid motion taking `from` to `to` (rotation of the direction, then the
// reference point onto its new place), row by row.
void rigidTransform(const GeoState& from, const GeoState& to, double T[3][3]);
// True when the motion is more than rounding noise at length scale L.
bool movedApart(const GeoState& from, const GeoState& to, double L);
// `st` moved by T (its rotation part is taken as rigid).
GeoState applyTransform(const GeoState& st, const double T[3][3]);

} // namespace dcm
