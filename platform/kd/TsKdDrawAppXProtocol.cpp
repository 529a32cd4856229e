#include "TsKdDrawAppXProtocol.h"

#include <tsdb/TsRxClass.h>

TSRX_NO_CONS_DEFINE_MEMBERS(TsKdDrawAppXProtocol, TsRxObject);

Tsrn::ErrorStatus TsKdDrawAppXProtocol::getClientDimensions(const TsDbObjectId&, const TsGeVector3d&,
                                                            const TsGeVector3d&, TsKdClientDimIdPtrArray&) const
{
    return Tsrn::eNotImplemented;
}
