#include "sketch/TsFwOrdinateDistanceConstr.h"

#include <tsdb/TsDbDatabase.h>

FW_DEFINE_DATABASE(TsFwOrdinateDistanceConstr, TsFwTsrnDistanceConstr, "FWORDDISTCNS")
FW_DEFINE_DATABASE(TsFwXOrdinateDistanceConstr, TsFwOrdinateDistanceConstr, "FWXORDDISTCNS")
FW_DEFINE_DATABASE(TsFwYOrdinateDistanceConstr, TsFwOrdinateDistanceConstr, "FWYORDDISTCNS")
FW_DEFINE_DATABASE(TsFwOrdinateBaseConstr, TsFwOrdinateDistanceConstr, "FWORDBASECNS")


int TsFwXOrdinateDistanceConstr::DCM_dimension_direction(TsGeVector3d& direction) const
{
    direction = TsGeVector3d(1, 0, 0);
    return 1;
}

int TsFwYOrdinateDistanceConstr::DCM_dimension_direction(TsGeVector3d& direction) const
{
    direction = TsGeVector3d(0, 1, 0);
    return 1;
}

Fw::Status TsFwXOrdinateDistanceConstr::reverseXYOrientation(DbRef<TsFwGeomConstraint>* replacement)
{
    return swappedKind<TsFwYOrdinateDistanceConstr>(replacement);
}

Fw::Status TsFwYOrdinateDistanceConstr::reverseXYOrientation(DbRef<TsFwGeomConstraint>* replacement)
{
    return swappedKind<TsFwXOrdinateDistanceConstr>(replacement);
}
