/*
 * Gives the protocol's default answers: each of these calls returns eNotImplemented and leaves its
 * output arrays or view as they were. That agrees with the supports functions in the class, which
 * answer false by default, so a derived class overrides just what it offers.
 */
#include "TsKdDrawAppXProtocol.h"

#include "TsRfGeom.h"

#include <tsdb/TsRxClass.h>

TSRX_NO_CONS_DEFINE_MEMBERS(TsKdDrawAppXProtocol, TsRxObject);

Tsrn::ErrorStatus TsKdDrawAppXProtocol::getClientDimensions(const TsDbObjectId&, const TsGeVector3d&,
                                                            const TsGeVector3d&, TsKdClientDimIdPtrArray&) const
{
    return Tsrn::eNotImplemented;
}

// Planes and names are matched by position; leaving both alone keeps whatever the caller already
// gathered in step.
Tsrn::ErrorStatus TsKdDrawAppXProtocol::getDatumPlanes(const TsDbObjectId&, const TsGeVector3d&, const TsGeVector3d&,
                                                       int, const TsGeMatrix3d&, TsRfPlanePtrArray&,
                                                       std::vector<std::string>&) const
{
    return Tsrn::eNotImplemented;
}

Tsrn::ErrorStatus TsKdDrawAppXProtocol::getRadialDatumPlanes(const TsDbObjectId&, const TsGeVector3d&,
                                                             const TsGeVector3d&, TsRfPlanePtrArray&) const
{
    return Tsrn::eNotImplemented;
}

Tsrn::ErrorStatus TsKdDrawAppXProtocol::createView(const TsDbObjectId&, TsKdDwgView&) const
{
    return Tsrn::eNotImplemented;
}

Tsrn::ErrorStatus TsKdDrawAppXProtocol::updateView(const TsDbObjectId&, TsKdDwgView&, int) const
{
    return Tsrn::eNotImplemented;
}
