#include "FwArrayInstance.h"
#include <tsme/TsMeSilhouette.h>

namespace {
// Command thread only, like the graph compute that sets them.
TsGeMatrix3d gInstanceTransform;
bool gActiveContext = false;
} // namespace

namespace FwDepId {

void copyArrayInstanceTransform(TsGeMatrix3d& out) { out = gInstanceTransform; }

bool activeFeatureArrayContext() { return gActiveContext; }

void publishArrayInstance(const TsGeMatrix3d& xform, bool activeContext)
{
    gInstanceTransform = xform;
    gActiveContext = activeContext;
}

void resetArrayInstance() { publishArrayInstance(TsGeMatrix3d(), false); }

transf kernelTransf(const TsGeMatrix3d& m)
{
    return makeTransf(m);
}

} // namespace FwDepId
