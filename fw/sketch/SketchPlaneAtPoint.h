#pragma once
// A new sketch plane in the active part at a picked point and normal (world
// coordinates): a fixed work plane, a fixed work axis along the world x axis
// (the world y axis when x runs along the normal) and the sketch plane made of
// them; the user coordinate system then follows it.
#include "depmgr/FwStatus.h"

#include <tsge/TsGePoint3d.h>
#include <tsge/TsGeVector3d.h>
#include <tsme/DbRef.h>

class TsFwDatumOrientedPlane;
class TsFwPart;

// The three features of a sketch plane in the part (part coordinates): a fixed
// work plane through the origin with the normal (made by `method`), a fixed work
// axis along xDir and the sketch plane of the two. 0, or 5000 for a value that
// is not finite or a direction of no length (nothing made then).
::Fw::Status makeSketchPlaneFeatures(const DbRef<TsFwPart>& part, const TsGePoint3d& origin, const TsGeVector3d& normal,
                                     const TsGeVector3d& xDir, int method, DbRef<TsFwDatumOrientedPlane>& out);

namespace Klvx::Fw {
// 0, or 5000 when there is no active part (nothing is made, out unchanged);
// 5000 also for a point or normal that is not finite or a normal of no length.
::Fw::Status makeSketchPlnOnObject(TsGePoint3d point, TsGeVector3d normal, DbRef<TsFwDatumOrientedPlane>& out);
} // namespace Klvx::Fw
