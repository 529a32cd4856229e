#pragma once
// What a part gives the drawing manager's views, attached to the part class
// while the module is loaded: datum planes, client dimensions and the view
// annotations; and what host solids and bodies give (annotations only).
#include "app/FwRxClass.h"

#include <kd/TsKdDrawAppXProtocol.h>

class TsFwDrawAppXProtocol : public TsKdDrawAppXProtocol {
public:
    FW_DECLARE_MEMBERS(TsFwDrawAppXProtocol);

    bool supportsDatumPlanes() const override { return true; }
    // 3 for a null object, one that does not open or is no part; otherwise the
    // part's work planes that suit the view (FwDatumPlanes.h) and 0.
    Tsrn::ErrorStatus getDatumPlanes(const TsDbObjectId& object, const TsGeVector3d& first,
                                     const TsGeVector3d& second, int flags, const TsGeMatrix3d& transform,
                                     TsRfPlanePtrArray& planes, std::vector<std::string>& names) const override;
    Tsrn::ErrorStatus getRadialDatumPlanes(const TsDbObjectId& object, const TsGeVector3d& first,
                                           const TsGeVector3d& second, TsRfPlanePtrArray& planes) const override;
    bool supportsCreateView() const override { return true; }
    // updateView with flags 3.
    Tsrn::ErrorStatus createView(const TsDbObjectId& object, TsKdDwgView& view) const override;
    bool supportsUpdateView() const override { return true; }
    // The view-annotation update (FwViewAnnotations.h).
    Tsrn::ErrorStatus updateView(const TsDbObjectId& object, TsKdDwgView& view, int flags) const override;

    bool supportsClientDimensions() const override { return true; }
    // 3 for a null object, one that does not open or is no part; otherwise
    // the part's dimensions, each id owned by the part, and 0.
    Tsrn::ErrorStatus getClientDimensions(const TsDbObjectId& object, const TsGeVector3d& first,
                                          const TsGeVector3d& second, TsKdClientDimIdPtrArray& ids) const override;
};

// What host 3D solids and bodies give views: no datum planes and no client
// dimensions (1), the view annotations as a part's.
class TsFwDrawAppGenericXProtocol : public TsKdDrawAppXProtocol {
public:
    FW_DECLARE_MEMBERS(TsFwDrawAppGenericXProtocol);

    bool supportsCreateView() const override { return true; }
    Tsrn::ErrorStatus createView(const TsDbObjectId& object, TsKdDwgView& view) const override;
    bool supportsUpdateView() const override { return true; }
    Tsrn::ErrorStatus updateView(const TsDbObjectId& object, TsKdDwgView& view, int flags) const override;
};

namespace FwDrawAppX {
// Gives the part's row of the protocol-extension holder its maker (once).
void install();
} // namespace FwDrawAppX
