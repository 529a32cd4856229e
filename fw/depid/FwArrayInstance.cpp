#include "FwArrayInstance.h"

namespace {
// Command thread only, like the graph compute that sets it.
TsGeMatrix3d gInstanceTransform;
} // namespace

namespace FwDepId {

void copyArrayInstanceTransform(TsGeMatrix3d& out) { out = gInstanceTransform; }

void setArrayInstanceTransform(const TsGeMatrix3d& xform) { gInstanceTransform = xform; }

void resetArrayInstanceTransform() { gInstanceTransform = TsGeMatrix3d(); }

transf kernelTransf(const TsGeMatrix3d& m)
{
    return transf(vector(m(0, 0), m(1, 0), m(2, 0)), vector(m(0, 1), m(1, 1), m(2, 1)),
                  vector(m(0, 2), m(1, 2), m(2, 2)), vector(m(0, 3), m(1, 3), m(2, 3)));
}

} // namespace FwDepId
