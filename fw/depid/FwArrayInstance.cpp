/*
 * Keeps one module-wide transform and one flag for the array instance being computed: publishing
 * sets the two together, readers copy them out, and a reset is a publish of the identity and
 * false.
 */
#include "FwArrayInstance.h"
#include <tsme/TsMeSilhouette.h>

#include <cmath>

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

TsGeMatrix3d nodeInstanceTransform(bool movedByArrayInstance, const TsGeMatrix3d& given)
{
    return movedByArrayInstance ? gInstanceTransform : given;
}

TsGeMatrix3d keptPatternTransform(const TsGeMatrix3d& given)
{
    // One NaN or infinite entry, bottom row included, discards the whole matrix, so no partly
    // valid transform is kept.
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            if (!std::isfinite(given.entry[r][c]))
                return TsGeMatrix3d();
    return given;
}

void resetArrayInstance() { publishArrayInstance(TsGeMatrix3d(), false); }

transf kernelTransf(const TsGeMatrix3d& m)
{
    return makeTransf(m);
}

} // namespace FwDepId
