/*
 * Provides what work points share: getPoint asks the derived kind for its point through
 * placedPoint, then applies the array instance's transform. The defaults here have no placement
 * and refuse to be placed.
 */
#include "feature/work/TsFwDatumPoint.h"

#include "depid/FwArrayInstance.h"

#include <gkr/position.h>

FW_DEFINE_RUNTIME(TsFwDatumPoint, TsFwDatumFeat)

TsFwDatumPoint::TsFwDatumPoint(const DbRef__TsFwPart& part, int userCreated, int withDisplay)
    : TsFwDatumFeat(part, userCreated, true)
{
    setDisplayWanted(withDisplay != 0);
}

bool TsFwDatumPoint::placedPoint(position&) const { return false; }

Fw::Status TsFwDatumPoint::setPoint(const position&) { return Fw::eGenericError; }

bool TsFwDatumPoint::getPoint(position& out) const
{
    if (!placedPoint(out))
        return false;
    const TsGeMatrix3d instance = matPatternTransform();
    // An identity transform is skipped, leaving the kind's coordinates exactly as placed.
    if (!(instance == TsGeMatrix3d()))
        out = out * FwDepId::kernelTransf(instance);
    return true;
}

void TsFwDatumPoint::setPatternTransform(const TsGeMatrix3d& xform)
{
    mPatternTransform = FwDepId::keptPatternTransform(xform);
}

TsGeMatrix3d TsFwDatumPoint::matPatternTransform() const
{
    return FwDepId::nodeInstanceTransform(isFlagBitOn(FwDepId::kMovedByArrayInstance), mPatternTransform);
}
