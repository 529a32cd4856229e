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
    if (isFlagBitOn(FwDepId::kMovedByArrayInstance)) {
        TsGeMatrix3d instance;
        FwDepId::copyArrayInstanceTransform(instance);
        out = out * FwDepId::kernelTransf(instance);
    }
    return true;
}
