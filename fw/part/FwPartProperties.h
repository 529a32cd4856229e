#pragma once
// Mass and area properties of a part at unit density, in drawing units.
#include "depmgr/FwStatus.h"

#include <tsme/DbRef.h>

#include <gkr/position.h>
#include <gkr/tensor.h>
#include <gkr/vector.h>

class TsFwPart;
class TsGeMatrix3d;

// Mass properties of the part's body placed by the transform (without one: the
// active part instance's transform, then world to the current user coordinate
// system), about the middle of the placed body's box (returned as root); the area
// is that of the body as it stands. The inertia tensor is about the root point,
// the radii of gyration come from its diagonal. The results also go into the
// current document's part properties. 0, 5000 when the part has no body or the
// document has no information object, 5001 when the kernel fails (its error is
// registered; the document's properties are left as they were).
Fw::Status calcPartProperties(const DbRef<TsFwPart>& part, position& root, double& volume, position& centroid,
                              tensor& inertia, double* principalMoments, unit_vector* principalAxes,
                              double& accuracy, double* radiiOfGyration, double& area, double& areaAccuracy,
                              const TsGeMatrix3d* transform);

namespace FwPartProperties {
// The relative accuracy asked for first.
constexpr double kRequestedAccuracy = 0.001;
// After a computation that asked for `requested` and reached `achieved`: 0 when
// the result stands, else the accuracy to ask for the one further computation.
double retryAccuracy(double requested, double achieved);
} // namespace FwPartProperties
