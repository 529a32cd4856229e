#pragma once
// A sketch point. The kinds differ in where the position lives (a host point,
// an end of a curve, a model vertex).
#include "sketch/TsFwVirtualGeometry.h"

#include <tsge/TsGePoint3d.h>

class TsFwVirtualPoint : public TsFwVirtualGeometry {
    FW_DECLARE_MEMBERS(TsFwVirtualPoint);

    virtual TsGePoint3d thePoint() const = 0;
    // Refuses a position that is not finite (eInvalidInput).
    virtual Tsrn::ErrorStatus setPoint(const TsGePoint3d& p) = 0;
    Tsrn::ErrorStatus transform(const TsGeMatrix3d& m) override;
};
