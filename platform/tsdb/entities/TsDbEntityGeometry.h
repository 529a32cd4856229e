#pragma once
// Internal helpers of the entity classes (not part of the public entity API).
#include <tsge/TsGeMatrix3d.h>

namespace TsDbEntityGeometry {

// Angle of a direction about a normal, measured from the normal's perpVector, in [0, 2pi).
double angleAbout(const TsGeVector3d& normal, const TsGeVector3d& direction);
// Point at an angle on a circle measured the same way.
TsGePoint3d pointAt(const TsGePoint3d& center, const TsGeVector3d& normal, double radius, double angle);
// Angle brought into [0, 2pi).
double normalizeAngle(double a);
// Scale of a matrix that scales uniformly; false when it does not (or is singular).
bool uniformScale(const TsGeMatrix3d& m, double& scale);

} // namespace TsDbEntityGeometry
