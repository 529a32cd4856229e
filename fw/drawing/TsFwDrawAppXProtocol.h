#pragma once
// What a part gives the drawing manager's views, attached to the part class
// while the module is loaded: its client dimensions. The other requests of
// views (datum planes, view annotations) are not offered yet.
#include "app/FwRxClass.h"

#include <kd/TsKdDrawAppXProtocol.h>

class TsFwDrawAppXProtocol : public TsKdDrawAppXProtocol {
public:
    FW_DECLARE_MEMBERS(TsFwDrawAppXProtocol);

    bool supportsClientDimensions() const override { return true; }
    // 3 for a null object, one that does not open or is no part; otherwise
    // the part's dimensions, each id owned by the part, and 0.
    Tsrn::ErrorStatus getClientDimensions(const TsDbObjectId& object, const TsGeVector3d& first,
                                          const TsGeVector3d& second, TsKdClientDimIdPtrArray& ids) const override;
};

namespace FwDrawAppX {
// Gives the part's row of the protocol-extension holder its maker (once).
void install();
} // namespace FwDrawAppX
