#include "FwArrayInstance.h"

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
    return transf(vector(m(0, 0), m(1, 0), m(2, 0)), vector(m(0, 1), m(1, 1), m(2, 1)),
                  vector(m(0, 2), m(1, 2), m(2, 2)), vector(m(0, 3), m(1, 3), m(2, 3)));
}

} // namespace FwDepId
